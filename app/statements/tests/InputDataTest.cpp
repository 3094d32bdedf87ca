/*
 * Tests of the statement input window, driven through the same handlers a user triggers. The
 * fixture builds a fresh TfrmInputDataN over two projects, the first with year nodes for 2011 and
 * 2013. `node` and `open` find a tree item by its two data roles, select it and fire the
 * double-click handler. Every other check depends on that open having happened first.
 * RecordingServices lists which sheet indexes were loaded and stored, and its hooks (failLoadOf,
 * failStoreOf, duringStore, beforeLoad) inject failures or observe a sheet just before its values
 * are read.
 */
#include "AppendRow.h"
#include "DropBin.h"
#include "InputData.h"
#include "StatementFixture.h"

#include "PublicVar.h"

#include "CllFile.h"
#include "Common.h"
#include "Datam.h"
#include "ProgramFolder.h"
#include "SheetTabs.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The project most tests open; SetUp gives it two year nodes, so its workbook ends with two year
// sheets.
const QString kProject = QStringLiteral("2013ZX01001");

// Both projects are added before the window is built, because the window fills UnitTree while it
// is constructed; the acceptance test below iterates the tree right after `new`.
class InputDataTest : public StatementFixture {
protected:
    // Tests read `loads` and `stores` as sheet indexes in the order they happened, and set its
    // failure and observer hooks before the step they target.
    RecordingServices services;
    // Owned by the fixture. Tests that switch to TfrmInputDataP delete it and set it to nullptr,
    // so that the delete in TearDown does nothing.
    TfrmInputDataN* window = nullptr;

    void SetUp() override
    {
        StatementFixture::SetUp();
        addProject(kProject, QStringLiteral("测试项目"), 1);
        addYears(kProject, {2011, 2013});
        addProject(QStringLiteral("2013ZX01002"), QStringLiteral("另一项目"), 1);
        window = new TfrmInputDataN;
    }
    void TearDown() override
    {
        // The window is destroyed before the base TearDown, while the fixture's database and
        // prompts still exist for its destructor.
        delete window;
        StatementFixture::TearDown();
    }

    // Linear scan of every tree item. A project node has an empty second role and a year node
    // carries its year text, so node(kProject, "2011") finds the 2011 child. Returns nullptr when
    // nothing matches.
    QTreeWidgetItem* node(const QString& id, const QString& year = QString())
    {
        for (QTreeWidgetItemIterator it(window->UnitTree); *it; ++it)
            if ((*it)->data(0, TCommon::StringDataRole).toString() == id &&
                (*it)->data(0, TCommon::StringData2Role).toString() == year)
                return *it;
        return nullptr;
    }
    // Selecting and then double-clicking follows the user's path, so any save-before-leaving
    // question is asked as it would be.
    void open(const QString& id, const QString& year = QString())
    {
        QTreeWidgetItem* n = node(id, year);
        ASSERT_NE(n, nullptr);
        window->UnitTree->setCurrentItem(n);
        window->UnitTreeDblClick();
    }
    // Sheet labels in index order, for comparing with the tabs and the year suffixes.
    QStringList labels() const
    {
        QStringList out;
        for (int i = 0; i < window->Cell1->GetTotalSheets(); ++i)
            out << window->Cell1->GetSheetLabel(i);
        return out;
    }
};

} // namespace

// The window maximises on show and keeps 编辑 off until a project is open. Opening reads only the
// current sheet, index 0.
TEST_F(InputDataTest, OpensAProjectWithItsYearSheets)
{
    window->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(window->cmdEdit->isEnabled());
    ASSERT_NE(node(kProject), nullptr);
    EXPECT_EQ(node(kProject)->childCount(), 2);
    open(kProject);
    EXPECT_EQ(window->sProjType, QStringLiteral("E"));
    EXPECT_EQ(window->sLoadFileName, QStringLiteral("BNE.cll"));
    const QStringList l = labels();
    ASSERT_GE(l.size(), 3);
    // The last two labels are the year sheets in year order: addYears({2011, 2013}) gives 表5-2011
    // then 表5-2013.
    EXPECT_EQ(l.mid(l.size() - 2), (QStringList{QStringLiteral("表5-2011"), QStringLiteral("表5-2013")}));
    // The tabs under the grid show the same sheets right after the open.
    const auto* tabs = window->Cell1->findChild<vantrel::sheet::SheetTabs*>(QStringLiteral("sheetLabels"));
    ASSERT_NE(tabs, nullptr);
    QStringList tabTexts;
    for (int i = 0; i < tabs->count(); ++i)
        tabTexts << tabs->tabText(i);
    EXPECT_EQ(tabTexts, l);
    EXPECT_EQ(window->sheetCountDescribed(), l.size());
    // The described label of a year sheet drops the year suffix and gives plain 表5.
    EXPECT_EQ(window->sheetLabelDescribed(l.size() - 1), QStringLiteral("表5"));
    EXPECT_EQ(window->windowTitle(), gsSystemTitle + QStringLiteral("（收支执行情况）  当前所选：项目  [2013ZX01001] 测试项目"));
    EXPECT_TRUE(window->cmdEdit->isEnabled());
    EXPECT_TRUE(window->cmdPrint->isEnabled());
    EXPECT_FALSE(window->cmdReport->isEnabled());
    EXPECT_FALSE(window->cmdSave->isEnabled());
    EXPECT_EQ(services.loads, QList<int>{0});
    EXPECT_TRUE(window->sheetLoaded(0));
}

// A statement template that cannot be read (declaring a grid far beyond any template's, cut short,
// empty, without sheets) is not shown as a blank workbook: the message names the file, the error log
// says why, the placeholder sheet is shown and the project's commands stay off. Another project with a readable template opens as before.
TEST_F(InputDataTest, ADamagedTemplateIsNamedAndNothingIsShownFromIt)
{
    // The shared template is overwritten with each damaged content and written back at the end, so
    // later opens read the real file.
    const QString path = programPath(QStringLiteral("cell/Input/BNE.cll"));
    const QByteArray whole = vantrel::readTestFile(path);
    ASSERT_FALSE(whole.isEmpty());
    // 200 columns × 200000 rows = 40000000 cells, which the cause text compares with the
    // 1000000-cell limit.
    const QByteArray huge(R"({"format":"vantrel-cll","version":1,"sheets":[{"label":"表1","cols":200,"rows":200000}]})");
    const QByteArray noSheet(R"({"format":"vantrel-cll","version":1,"sheets":[]})");
    // The user is told which file; the error log keeps why (its size, its sheets, where it ends).
    const struct {
        QByteArray content;
        QString cause;
    } cases[] = {
        {huge, QStringLiteral("the sheets declare more than 1000000 cells (sheet 0 of 200 cols x 200000 rows reaches 40000000)")},
        {whole.left(whole.size() / 2),
         QStringLiteral("the file ends after %1 bytes, before its content does (cut short)").arg(whole.size() / 2)},
        {QByteArray(), QStringLiteral("the file is empty")},
        {noSheet, QStringLiteral("a sheet file without sheets")},
    };
    // For each damage the user sees only the file-naming message. The log holds that message, then
    // "（", then the cause. The window falls back to type "title" with one placeholder sheet and
    // reads no sheet.
    for (const auto& [content, cause] : cases) {
        ASSERT_TRUE(vantrel::writeTestFile(path, content));
        prompts.clear();
        open(kProject);
        EXPECT_EQ(prompts.lastText(), vantrel::sheet::templateFileError(path)) << content.size();
        EXPECT_TRUE(folder.errorLog().contains(vantrel::sheet::templateFileError(path) + QStringLiteral("（") + cause))
            << folder.errorLog().toStdString();
        EXPECT_EQ(window->sProjType, QStringLiteral("title"));
        EXPECT_EQ(window->Cell1->GetTotalSheets(), 1);
        EXPECT_FALSE(window->cmdEdit->isEnabled());
        EXPECT_FALSE(window->cmdPrint->isEnabled());
        EXPECT_TRUE(services.loads.isEmpty());
    }
    // Restoring the original bytes proves the failure state does not stick: the same project opens
    // as type E with 编辑 enabled.
    ASSERT_TRUE(vantrel::writeTestFile(path, whole));
    prompts.clear();
    open(kProject);
    EXPECT_EQ(prompts.lastText(), QString());
    EXPECT_EQ(window->sProjType, QStringLiteral("E"));
    EXPECT_TRUE(window->cmdEdit->isEnabled());
}

// Showing 2, then 0, then 2 reads sheet 2 once: a sheet already read is not read again, and sheet
// 1, never shown, stays unread.
TEST_F(InputDataTest, ASecondShowReadsNothing)
{
    open(kProject);
    window->Cell1->SetCurSheet(2);
    window->Cell1->SetCurSheet(0);
    window->Cell1->SetCurSheet(2);
    EXPECT_EQ(services.loads, (QList<int>{0, 2}));
    EXPECT_TRUE(window->sheetLoaded(2));
    EXPECT_FALSE(window->sheetLoaded(1));
}

// A tBNDD0 row, and a tBNDE0 row for a year above 0, are both removed when the type E project
// opens.
TEST_F(InputDataTest, StrayRowsOfTheOtherTypeAreRemoved)
{
    user(QStringLiteral("insert into tBNDD0 (sProjID, iYear) values (?, 0)"), {kProject});
    user(QStringLiteral("insert into tBNDE0 (sProjID, iYear) values (?, 2012)"), {kProject});
    open(kProject);
    EXPECT_EQ(userValue(QStringLiteral("select count(*) from tBNDD0 where sProjID=?"), {kProject}).toInt(), 0);
    EXPECT_EQ(userValue(QStringLiteral("select count(*) from tBNDE0 where sProjID=? and iYear>0"), {kProject}).toInt(), 0);
}

// With this status the only command left on is 撤销上报 (cmdUnreport). The status labels show reported
// and passed.
TEST_F(InputDataTest, ReportedProjectsCanOnlyBeWithdrawn)
{
    setStatus(kProject, QStringLiteral("N"), QStringLiteral("1100100000"));
    open(kProject);
    EXPECT_TRUE(window->cmdUnreport->isEnabled());
    EXPECT_FALSE(window->cmdEdit->isEnabled());
    EXPECT_FALSE(window->cmdReport->isEnabled());
    EXPECT_EQ(window->lbStatus->text(), QStringLiteral("已经上报"));
    EXPECT_EQ(window->lbCellStatus->text(), QStringLiteral("已经通过"));
}

// Choosing 上海市 as the province fills the city cell with "——" and sets its input type to 5.
// Choosing another province empties the city, sets input type 0 and refills its drop list, which
// then starts with 石家庄市 for 河北省.
TEST_F(InputDataTest, ShanghaiLocksTheCity)
{
    open(kProject);
    const int sheet = window->Cell1->workbook().indexOfLabel(QStringLiteral("表1"));
    ASSERT_GE(sheet, 0);
    window->Cell1->SetCurSheet(sheet);
    window->cmdEditClick();
    // The city is written first, so the test sees the province choice replace it.
    window->Cell1->SetCellString(7, 16, sheet, QStringLiteral("浦东"));
    window->Cell1->SetCellString(5, 16, sheet, QStringLiteral("上海市"));
    window->Cell1DropCellSelected(5, 16);
    EXPECT_EQ(window->Cell1->GetCellString(7, 16, sheet), QStringLiteral("——"));
    EXPECT_EQ(window->Cell1->GetCellInput(7, 16, sheet), 5);

    window->Cell1->SetCellString(5, 16, sheet, QStringLiteral("河北省"));
    window->Cell1DropCellSelected(5, 16);
    EXPECT_EQ(window->Cell1->GetCellString(7, 16, sheet), QString());
    EXPECT_EQ(window->Cell1->GetCellInput(7, 16, sheet), 0);
    EXPECT_TRUE(window->Cell1->workbook().sheet(sheet).cellAt(7, 16)->dropList.startsWith(QStringLiteral("石家庄市\n\r")));
}

// The scan does not break, so the last row labelled 中央财政资金合计 from row 9 on is used. Its amount
// cell is input type 2 before the save.
TEST_F(InputDataTest, EditTypeSaveAndTheFundingTotals)
{
    setStatus(kProject, QStringLiteral("N"), QStringLiteral("1100000000"));
    open(kProject);
    const int sheet = window->Cell1->workbook().indexOfLabel(QStringLiteral("表2"));
    ASSERT_GE(sheet, 0);
    window->Cell1->SetCurSheet(sheet);
    window->cmdEditClick();
    EXPECT_TRUE(window->cmdSave->isEnabled());
    EXPECT_FALSE(window->cmdEdit->isEnabled());
    int row = 0;
    for (int r = 9; r < window->Cell1->GetRows(sheet); ++r)
        if (window->Cell1->GetCellString(1, r, sheet).trimmed() == QStringLiteral("中央财政资金合计"))
            row = r;
    ASSERT_GT(row, 0);
    EXPECT_EQ(window->Cell1->GetCellInput(3, row, sheet), 2);

    // The window must be shown for the typed keys to reach the focused grid.
    window->show();
    window->Cell1->setFocus();
    window->Cell1->MoveToCell(3, row);
    QTest::keyClicks(window->Cell1, QStringLiteral("12.345"));
    QTest::keyClick(window->Cell1, Qt::Key_Return);
    // The typed 12.345 is rounded to 12.35 when Enter ends the entry, before any save.
    EXPECT_DOUBLE_EQ(window->Cell1->GetCellDouble(3, row, sheet), 12.35);
    EXPECT_TRUE(window->Cell1->IsModified());

    window->cmdSaveClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("报表数据保存成功！"));
    // A successful save changes the status from 1100000000 to 1000000000, leaving the amount cell
    // input type 5.
    EXPECT_EQ(status(kProject, QStringLiteral("N")), QStringLiteral("1000000000"));
    EXPECT_DOUBLE_EQ(userValue(QStringLiteral("select F01 from tBNDE10 where sProjID=?"), {kProject}).toDouble(), 12.35);
    EXPECT_FALSE(window->Cell1->IsModified());
    EXPECT_TRUE(window->cmdEdit->isEnabled());
    EXPECT_FALSE(window->cmdSave->isEnabled());
    EXPECT_FALSE(window->cmdReport->isEnabled());
    EXPECT_EQ(window->Cell1->GetCellInput(3, row, sheet), 5);
    EXPECT_TRUE(services.stores.contains(sheet));
    EXPECT_FALSE(services.stores.contains(1)); // never shown, never stored
}

// A store that fails on any shown sheet keeps nothing: the stored F01 of 1 and the status stay as
// they were.
TEST_F(InputDataTest, AFailedSaveKeepsNothing)
{
    user(QStringLiteral("insert into tBNDE10 (sProjID, iYear, F01, F02, F03, F04) values (?, 0, 1, 2, 3, 4)"), {kProject});
    setStatus(kProject, QStringLiteral("N"), QStringLiteral("1100000000"));
    open(kProject);
    const int sheet = window->Cell1->workbook().indexOfLabel(QStringLiteral("表2"));
    window->Cell1->SetCurSheet(sheet);
    // Showing sheet+1 makes it one of the sheets the save stores, so failStoreOf on it is reached.
    window->Cell1->SetCurSheet(sheet + 1);
    services.failStoreOf = sheet + 1;
    window->cmdEditClick();
    prompts.clear();
    window->cmdSaveClick();
    EXPECT_FALSE(prompts.texts().contains(QStringLiteral("报表数据保存成功！")));
    EXPECT_EQ(status(kProject, QStringLiteral("N")), QStringLiteral("1100000000"));
    EXPECT_DOUBLE_EQ(userValue(QStringLiteral("select F01 from tBNDE10 where sProjID=?"), {kProject}).toDouble(), 1.0);
    EXPECT_TRUE(window->cmdSave->isEnabled()); // still editing: the entries can be saved again
}

// Opening a year node switches the window to type F for that year. Its save sets status character
// 8 to 1 and character 1 to 0.
TEST_F(InputDataTest, SavingYearlyDataMarksTheYearDetailChanged)
{
    open(kProject, QStringLiteral("2011"));
    EXPECT_EQ(window->sProjType, QStringLiteral("F"));
    EXPECT_EQ(window->iYear, 2011);
    EXPECT_EQ(window->sProjName, QStringLiteral("测试项目"));
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" （2011年支出）")));
    // The year's 表5 names its project in the header.
    EXPECT_EQ(window->Cell1->GetCellString(3, 4, 0), kProject);
    EXPECT_EQ(window->Cell1->GetCellString(3, 5, 0), QStringLiteral("测试项目"));
    window->cmdEditClick();
    window->cmdSaveClick();
    EXPECT_EQ(status(kProject, QStringLiteral("N")).mid(8, 1), QStringLiteral("1"));
    EXPECT_EQ(status(kProject, QStringLiteral("N")).mid(1, 1), QStringLiteral("0"));
}

// With status character 8 set, merely showing 表6 stores it outside editing and clears that
// character.
TEST_F(InputDataTest, Table6OfTypeEIsStoredWhenShownOutsideEditing)
{
    setStatus(kProject, QStringLiteral("N"), QStringLiteral("0000000010"));
    open(kProject);
    const int sheet = window->Cell1->workbook().indexOfLabel(QStringLiteral("表6"));
    ASSERT_GE(sheet, 0);
    window->Cell1->SetCurSheet(sheet);
    EXPECT_TRUE(services.stores.contains(sheet));
    EXPECT_EQ(status(kProject, QStringLiteral("N")), QStringLiteral("0000000000"));
}

// With no yearly data changed, showing 表6 writes nothing: looking at a sheet is no save.
TEST_F(InputDataTest, Table6IsNotStoredWhenNothingChanged)
{
    setStatus(kProject, QStringLiteral("N"), QStringLiteral("0000000000"));
    open(kProject);
    const int sheet = window->Cell1->workbook().indexOfLabel(QStringLiteral("表6"));
    ASSERT_GE(sheet, 0);
    window->Cell1->SetCurSheet(sheet);
    EXPECT_FALSE(services.stores.contains(sheet));
    EXPECT_EQ(status(kProject, QStringLiteral("N")), QStringLiteral("0000000000"));
}

// When the workbook cannot take a save, the user is told why, once; undoing the save (which
// SQLite may already have done) never replaces the cause; the entries stay for another try.
TEST_F(InputDataTest, AFailedSaveSaysWhyAndKeepsTheEntries)
{
    // duringStore runs inside the store: it rolls the transaction back itself and then throws a
    // disk-full DbError.
    setStatus(kProject, QStringLiteral("N"), QStringLiteral("1100000000"));
    open(kProject);
    const int sheet = window->Cell1->workbook().indexOfLabel(QStringLiteral("表2"));
    window->Cell1->SetCurSheet(sheet);
    window->cmdEditClick();
    services.duringStore = [] {
        Datam->cn.execute(QStringLiteral("ROLLBACK")); // what SQLite does itself on a full disk
        throw vantrel::db::DbError(QStringLiteral("database or disk is full"), 13 /* SQLITE_FULL */);
    };
    prompts.clear();
    window->cmdSaveClick();
    // Exactly one message, the disk-full text. Neither the rollback nor the undo of the save adds
    // or replaces a message.
    ASSERT_EQ(prompts.count(QStringLiteral("message")), 1) << prompts.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompts.lastText().startsWith(QStringLiteral("磁盘空间不足"))) << prompts.lastText().toStdString();
    EXPECT_FALSE(Datam->cn.inTransaction());
    EXPECT_TRUE(window->cmdSave->isEnabled());
    EXPECT_EQ(status(kProject, QStringLiteral("N")), QStringLiteral("1100000000"));

    // Without the hook the same entries save, which shows that editing and the entries survived
    // the failure.
    services.duringStore = nullptr;
    prompts.clear();
    window->cmdSaveClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("报表数据保存成功！"));
}

// The remembered index is the last sheet of a workbook with two year sheets. The next project has
// no years, so that index is out of range and the window shows and loads sheet 0 instead.
TEST_F(InputDataTest, ARememberedSheetBeyondTheNewWorkbookFallsBackToTheFirst)
{
    open(kProject);
    const int last = window->Cell1->GetTotalSheets() - 1;
    window->Cell1->SetCurSheet(last);
    open(QStringLiteral("2013ZX01002")); // same type, no years: one sheet fewer than before... and more
    ASSERT_LT(window->Cell1->GetTotalSheets(), last + 1);
    EXPECT_EQ(window->Cell1->GetCurSheet(), 0);
    EXPECT_TRUE(window->sheetLoaded(0));
}

// The name filter matches by the part "另一". Double-clicking the single result opens that project
// as the tree would.
TEST_F(InputDataTest, FilterListsMatchingProjects)
{
    window->edtProjName->setText(QStringLiteral("另一"));
    window->cmdFilterClick();
    EXPECT_EQ(window->lblCount->text(), QStringLiteral("1条记录"));
    EXPECT_EQ(prompts.lastText(), QStringLiteral("找到1条符合条件的记录。"));
    ASSERT_EQ(window->lvResults->topLevelItemCount(), 1);
    window->lvResults->setCurrentItem(window->lvResults->topLevelItem(0));
    window->lvResultsDblClick();
    EXPECT_EQ(window->sProjID, QStringLiteral("2013ZX01002"));
}

// Both Return and the keypad Enter in a filter edit run the filter. A manager nobody has gives the
// not-found message.
TEST_F(InputDataTest, EnterInAFilterEditFilters)
{
    window->edtManager->setText(QStringLiteral("无此人"));
    QTest::keyClick(window->edtManager, Qt::Key_Return);
    EXPECT_EQ(prompts.lastText(), QStringLiteral("没有找到符合条件的记录！"));
    window->edtManager->clear();
    window->edtProjID->setText(QStringLiteral("ZX01002"));
    QTest::keyClick(window->edtProjID, Qt::Key_Enter);
    EXPECT_EQ(window->lblCount->text(), QStringLiteral("1条记录"));
}

// The first full load of 表7 gives the row count to compare with. Reopening through the other
// project leaves 表7 unread again, so the failing load is a first load.
TEST_F(InputDataTest, AFailedFirstLoadLoadsAgainWithoutDoublingTheRows)
{
    for (int i = 1; i <= 3; ++i)
        user(QStringLiteral("insert into tBNDE08 (sProjID, iYear, iRowID, C01) values (?, 0, ?, ?)"), {kProject, i, QStringLiteral("资产%1").arg(i)});
    open(kProject);
    const int sheet = window->Cell1->workbook().indexOfLabel(QStringLiteral("表7"));
    ASSERT_GE(sheet, 0);
    window->Cell1->SetCurSheet(sheet);
    const int rowsLoaded = window->Cell1->GetRows(sheet);
    window->Cell1->SetCurSheet(0);

    open(QStringLiteral("2013ZX01002"));
    open(kProject);
    services.failLoadOf = sheet;
    window->Cell1->SetCurSheet(sheet);
    // A failed load leaves the sheet unread and the grid enabled, so showing it again retries the
    // read.
    EXPECT_FALSE(window->sheetLoaded(sheet));
    EXPECT_TRUE(window->Cell1->isEnabled());
    window->Cell1->SetCurSheet(0);
    window->Cell1->SetCurSheet(sheet);
    EXPECT_TRUE(window->sheetLoaded(sheet));
    // The retried load has the same row count as the first, so the failed attempt left no appended
    // rows behind.
    EXPECT_EQ(window->Cell1->GetRows(sheet), rowsLoaded);
    EXPECT_EQ(window->Cell1->GetCellString(2, 6, sheet), QStringLiteral("资产1"));
}

// While the store runs, the tool bar is off and each command tried from inside it is ignored: no
// other project opens, no nested save, no new edit, no close.
TEST_F(InputDataTest, NoOtherCommandWhileASaveRuns)
{
    open(kProject);
    window->cmdEditClick();
    int tries = 0;
    services.duringStore = [&] {
        ++tries;
        EXPECT_FALSE(window->ToolBar1->isEnabled());
        window->UnitTree->setCurrentItem(node(QStringLiteral("2013ZX01002")));
        window->UnitTreeDblClick();
        window->cmdSaveClick();
        window->cmdEditClick();
        window->close();
    };
    window->cmdSaveClick();
    services.duringStore = nullptr;
    // tries is 1, so the nested cmdSaveClick never reached the store again.
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(window->sProjID, kProject);
    EXPECT_TRUE(window->ToolBar1->isEnabled());
    EXPECT_TRUE(window->cmdEdit->isEnabled());
    EXPECT_EQ(prompts.lastText(), QStringLiteral("报表数据保存成功！"));
}

// A modified workbook asks before another node opens. Cancel keeps the project, its editing and
// its tree selection.
TEST_F(InputDataTest, OpeningAnotherNodeAsksToSaveAndCancelKeepsTheProject)
{
    open(kProject);
    window->cmdEditClick();
    window->Cell1->SetModified(true);
    prompts.yesNoCancel = {vantrel::Answer::Cancel};
    open(QStringLiteral("2013ZX01002"));
    EXPECT_EQ(prompts.lastText(), QStringLiteral("数据已经被修改，是否需要保存？"));
    EXPECT_EQ(window->sProjID, kProject);
    EXPECT_TRUE(window->cmdSave->isEnabled());
    // The tree points at the project that stays open again.
    EXPECT_EQ(window->UnitTree->currentItem(), node(kProject));

    // Yes with a store that fails: the entries stay open instead of being dropped.
    services.failStoreOf = 0;
    prompts.yesNoCancel = {vantrel::Answer::Yes};
    open(QStringLiteral("2013ZX01002"));
    EXPECT_EQ(window->sProjID, kProject);
    EXPECT_TRUE(window->cmdSave->isEnabled());
    EXPECT_EQ(window->UnitTree->currentItem(), node(kProject));

    // Setting it to -1, an index no sheet has, lets the store succeed, so Yes saves and the other
    // project opens.
    services.failStoreOf = -1;
    prompts.yesNoCancel = {vantrel::Answer::Yes};
    open(QStringLiteral("2013ZX01002"));
    EXPECT_EQ(window->sProjID, QStringLiteral("2013ZX01002"));
    EXPECT_FALSE(window->cmdSave->isEnabled());
}

// 表7 has 8 fixed rows plus the last one. With 3 stored assets it has 12 rows: the format row at 5
// and data at 6 to 8.
TEST_F(InputDataTest, RowsAreAppendedInsertedAndRemovedInsideTheFloatingArea)
{
    for (int i = 1; i <= 3; ++i)
        user(QStringLiteral("insert into tBNDE08 (sProjID, iYear, iRowID, C01) values (?, 0, ?, ?)"), {kProject, i, QStringLiteral("资产%1").arg(i)});
    open(kProject);
    const int sheet = window->Cell1->workbook().indexOfLabel(QStringLiteral("表7"));
    window->Cell1->SetCurSheet(sheet);
    auto dataRows = [&] { return window->Cell1->GetRows(sheet) - 1 - 8; }; // iRowCount of 表7 is 8
    ASSERT_EQ(dataRows(), 3);

    window->cmdInsertRowClick();
    // Row commands outside editing are refused with the message asking for 编辑 first.
    EXPECT_EQ(prompts.lastText(), QStringLiteral("对不起，请先选择“编辑”按钮！"));
    window->cmdEditClick();
    EXPECT_TRUE(window->cmdBatchAddRow->isEnabled());

    prompts.dialogHandler = [](QDialog& d) {
        auto* dialog = qobject_cast<TfrmAppendRow*>(&d);
        dialog->spinRows->setValue(4);
        dialog->cmdOKClick();
        return 1;
    };
    window->cmdBatchAddRowClick();
    EXPECT_EQ(dataRows(), 7);
    // Appending 4 gives data rows 6 to 12. Column 1 numbers them, so row 12 shows 7.
    EXPECT_DOUBLE_EQ(window->Cell1->GetCellDouble(1, 12, sheet), 7.0);
    EXPECT_EQ(window->Cell1->GetCellString(2, 8, sheet), QStringLiteral("资产3"));

    window->Cell1->MoveToCell(2, 7);
    // Inserting at row 7 puts an empty row there and pushes 资产2 down to row 8.
    window->cmdInsertRowClick();
    EXPECT_EQ(dataRows(), 8);
    EXPECT_EQ(window->Cell1->GetCellString(2, 7, sheet), QString());
    EXPECT_EQ(window->Cell1->GetCellString(2, 8, sheet), QStringLiteral("资产2"));

    window->Cell1->SelectRange(1, 5, 4, 7); // the format row and two data rows
    // The range covers the format row and data rows 6 and 7. Only the two data rows go, so the
    // format row stays and numbering is redone: row 11 shows 6.
    window->cmdRemoveRowClick();
    EXPECT_EQ(dataRows(), 6);
    EXPECT_EQ(window->Cell1->GetCellString(2, 6, sheet), QStringLiteral("资产2"));
    EXPECT_DOUBLE_EQ(window->Cell1->GetCellDouble(1, 11, sheet), 6.0);

    window->Cell1->SetCurSheet(0);
    // On a sheet without a floating area, removing rows is refused.
    window->cmdRemoveRowClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("对不起，固定表不能删除表行！"));
}

// In editing, showing a sheet with a floating area shows the tip window frmDropBin beside 关闭.
TEST_F(InputDataTest, TheTipWindowFollowsItsSetting)
{
    user(QStringLiteral("insert into tBNDE08 (sProjID, iYear, iRowID) values (?, 0, 1)"), {kProject});
    window->show(); // maximised, 关闭 at the right end of the tool bar
    QCoreApplication::processEvents();
    open(kProject);
    const int sheet = window->Cell1->workbook().indexOfLabel(QStringLiteral("表7"));
    window->cmdEditClick();
    window->Cell1->SetCurSheet(sheet);
    ASSERT_NE(frmDropBin, nullptr);
    EXPECT_TRUE(frmDropBin->isVisible());
    // Beside 关闭, but wholly on the screen.
    EXPECT_TRUE(window->cmdExit->screen()->availableGeometry().contains(frmDropBin->frameGeometry()))
        << frmDropBin->frameGeometry().x() << " " << window->cmdExit->mapToGlobal(QPoint(0, 0)).x();
    // The gaps of the three steps show the faces of the row buttons.
    QStringList faces;
    for (const QLabel* l : frmDropBin->findChildren<QLabel*>())
        if (l->frameShape() == QFrame::Panel)
            faces << l->text();
    // The panel labels of the tip show the current captions of the three row buttons, in the order
    // append, insert, remove.
    EXPECT_EQ(faces, (QStringList{window->cmdBatchAddRow->text(), window->cmdInsertRow->text(), window->cmdRemoveRow->text()}));
    // Checking the box and confirming hides the tip and turns the setting off, so showing the
    // sheet again does not bring it back.
    frmDropBin->chkBox1->setChecked(true);
    frmDropBin->Button1Click();
    EXPECT_FALSE(frmDropBin->isVisible());
    EXPECT_FALSE(tipShowEnabled());
    window->Cell1->SetCurSheet(0);
    window->Cell1->SetCurSheet(sheet);
    EXPECT_FALSE(frmDropBin->isVisible());
}

TEST_F(InputDataTest, TheAcceptanceWorkspaceHasNoYearSheetsAndFillsItsAttachedTable)
{
    gsModuleCode = QStringLiteral("P");
    delete window;
    window = nullptr;
    // The N window is deleted first, so only one input window exists at a time.
    auto* p = new TfrmInputDataP;
    for (QTreeWidgetItemIterator it(p->UnitTree); *it; ++it)
        EXPECT_TRUE((*it)->data(0, TCommon::StringData2Role).toString().isEmpty());
    for (QTreeWidgetItemIterator it(p->UnitTree); *it; ++it)
        if ((*it)->data(0, TCommon::StringDataRole).toString() == QStringLiteral("2013ZX01001"))
            p->UnitTree->setCurrentItem(*it);
    p->UnitTreeDblClick();
    EXPECT_EQ(p->sLoadFileName, QStringLiteral("BPE.cll"));
    EXPECT_EQ(p->Cell1->GetTotalSheets(), 3);
    EXPECT_EQ(p->windowTitle(), gsSystemTitle + QStringLiteral("（财务验收报告） 当前所选：项目  [2013ZX01001] 测试项目"));
    p->Cell1->SetCurSheet(0);
    p->Cell1->SetCellDouble(6, 17, 0, 321.5);
    // Showing 表6 copies the loaded cover's (6, 17) into its own (4, 5). Showing it this way does
    // not store it.
    p->Cell1->SetCurSheet(2); // 表6 takes (6, 17) of the loaded cover into (4, 5)
    EXPECT_DOUBLE_EQ(p->Cell1->GetCellDouble(4, 5, 2), 321.5);
    EXPECT_FALSE(services.stores.contains(2));
    delete p;
}

// The tProjInfo fields make the cover read "A★2年6个月", and the old project number is appended in
// brackets after the current one.
TEST_F(InputDataTest, FirstShowOrderAndTheCover)
{
    user(QStringLiteral("update tProjInfo set sClassLevel='A', iClassPeriodFlag=0, iClassPeriodYear=2, iClassPeriodMonth=6,"
                        " sOldProjID='2012ZX01009' where sProjID=?"),
         {kProject});
    // N fills a summary sheet before its values: the header is written when the values are read.
    QString headerAtLoad = QStringLiteral("unset");
    // beforeLoad runs just before a sheet's values are read. For N, 表2's header already holds the
    // project number at that point.
    services.beforeLoad = [&](int sheet, TCell* cell) {
        if (cell->GetSheetLabel(sheet) == QStringLiteral("表2"))
            headerAtLoad = cell->GetCellString(2, 3, sheet);
    };
    open(kProject);
    EXPECT_EQ(window->Cell1->GetCellString(14, 1, 0), QStringLiteral("A★2年6个月"));
    EXPECT_EQ(window->Cell1->GetCellString(14, 2, 0), QStringLiteral("（基础）"));
    EXPECT_EQ(window->Cell1->GetCellString(5, 5, 0), QStringLiteral("（项目级）"));
    EXPECT_EQ(window->Cell1->GetCellString(3, 8, 0), QStringLiteral("2013ZX01001（原2012ZX01009）"));
    window->Cell1->SetCurSheet(window->Cell1->workbook().indexOfLabel(QStringLiteral("表2")));
    EXPECT_EQ(headerAtLoad, kProject);

    // P reads the values before it fills 附表2 (of a summary project).
    addProject(QStringLiteral("2013ZX01003"), QStringLiteral("汇总项目"), 0);
    gsModuleCode = QStringLiteral("P");
    delete window;
    window = nullptr;
    auto* p = new TfrmInputDataP;
    headerAtLoad = QStringLiteral("unset");
    services.beforeLoad = [&](int sheet, TCell* cell) {
        if (cell->GetSheetLabel(sheet) == QStringLiteral("附表2"))
            headerAtLoad = cell->GetCellString(4, 3, sheet);
    };
    for (QTreeWidgetItemIterator it(p->UnitTree); *it; ++it)
        if ((*it)->data(0, TCommon::StringDataRole).toString() == QStringLiteral("2013ZX01003"))
            p->UnitTree->setCurrentItem(*it);
    p->UnitTreeDblClick();
    ASSERT_EQ(p->sProjType, QStringLiteral("D"));
    const int attached = p->Cell1->workbook().indexOfLabel(QStringLiteral("附表2"));
    p->Cell1->SetCurSheet(attached);
    // For P the header of 附表2 is still empty when its values are read, and holds the project
    // number once the sheet is shown.
    EXPECT_EQ(headerAtLoad, QString());
    EXPECT_EQ(p->Cell1->GetCellString(4, 3, attached), QStringLiteral("2013ZX01003"));
    delete p;
}

// Hiding the tree switches the button caption to 显示, and showing it switches the caption back to
// 隐藏.
TEST_F(InputDataTest, HideAndShowTheTreeKeepTheButtonReadable)
{
    window->show();
    window->cmdHideUnitClick();
    EXPECT_FALSE(window->panelLeft->isVisible());
    EXPECT_EQ(window->cmdHideUnit->text(), QStringLiteral("显示"));
    // The caption shows: an icon-only button with a missing picture would be blank.
    EXPECT_TRUE(window->cmdHideUnit->toolButtonStyle() != Qt::ToolButtonIconOnly || window->cmdHideUnit->icon().isNull());
    window->cmdHideUnitClick();
    EXPECT_TRUE(window->panelLeft->isVisible());
    EXPECT_EQ(window->cmdHideUnit->text(), QStringLiteral("隐藏"));
}
