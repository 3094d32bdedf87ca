// Editing a statement as the user does it: typed amounts, rows of a floating area and their totals,
// the rounding of the last changed cell, and reported papers that refuse every change.

#include "AppendRow.h"
#include "InputData.h"
#include "StatementFixture.h"

#include "Common.h"
#include "PublicVar.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

const QString kProject = QStringLiteral("2013ZX01001");
const QString kOther = QStringLiteral("2013ZX01002");
const QString kReportedText = QStringLiteral("当前节点的数据已经上报，不允许修改！");

class InputDataEditingTest : public StatementFixture {
public: // the cases of a table drive the window through these
    TfrmInputDataN* window = nullptr;

    void SetUp() override
    {
        StatementFixture::SetUp();
        addProject(kProject, QStringLiteral("测试项目"), 1);
        addProject(kOther, QStringLiteral("另一项目"), 1);
        // One stored asset row, so that 表8 opens with a data row.
        for (const QString& id : {kProject, kOther})
            user(QStringLiteral("insert into TBNDE09 (sProjID, iYear, iRowID) values (?, 0, 1)"), {id});
        window = new TfrmInputDataN;
        window->showNormal();
        window->resize(2400, 1600); // a cell must be on screen to be typed into
    }
    void TearDown() override
    {
        delete window;
        StatementFixture::TearDown();
    }

    void open(const QString& id)
    {
        for (QTreeWidgetItemIterator it(window->UnitTree); *it; ++it)
            if (TCommon::NodeStringData(*it) == id && TCommon::NodeStringData2(*it).isEmpty()) {
                window->UnitTree->setCurrentItem(*it);
                window->UnitTreeDblClick();
                return;
            }
        FAIL() << id.toStdString();
    }
    // Shows 表8 and answers its layout: 4 the format row, 5 the stored asset, then the list total,
    // the small assets and the grand total.
    int showTable8()
    {
        const int sheet = window->Cell1->workbook().indexOfLabel(QStringLiteral("表8"));
        window->Cell1->SetCurSheet(sheet);
        return sheet;
    }
    int rowLabelled(int sheet, const QString& label) const
    {
        for (int r = 1; r < window->Cell1->GetRows(sheet); ++r)
            if (window->Cell1->GetCellString(1, r, sheet).trimmed() == label)
                return r;
        return 0;
    }
    void type(int col, int row, const QString& text)
    {
        window->Cell1->setFocus();
        window->Cell1->MoveToCell(col, row);
        QTest::keyClicks(window->Cell1, text);
        QTest::keyClick(window->Cell1, Qt::Key_Return);
    }
    void appendRows(int rows)
    {
        prompts.dialogHandler = [rows](QDialog& d) {
            auto* dialog = qobject_cast<TfrmAppendRow*>(&d);
            dialog->spinRows->setValue(rows);
            dialog->cmdOKClick();
            return 1;
        };
        window->cmdBatchAddRowClick();
    }
    double assetsTotal(const char* column) const
    {
        return userValue(QStringLiteral("select %1 from TBNDE09F where sProjID=? and iYear=0").arg(QLatin1String(column)),
                         {kProject})
            .toDouble();
    }
};

} // namespace

// 表8: an asset of 28 and small assets of 20, a second row appended and 3 typed into it: the list
// total and the grand total count the new row, in the grid, in the tables and after reopening.
TEST_F(InputDataEditingTest, AnAppendedAssetRowCountsInTheTotals)
{
    open(kProject);
    const int sheet = showTable8();
    window->cmdEditClick();
    ASSERT_TRUE(window->cmdBatchAddRow->isEnabled());
    type(6, 5, QStringLiteral("28"));
    type(6, rowLabelled(sheet, QStringLiteral("其他零星资产")), QStringLiteral("20"));
    appendRows(1);
    type(6, 6, QStringLiteral("3"));
    const int listTotal = rowLabelled(sheet, QStringLiteral("清单合计"));
    EXPECT_FALSE(window->Cell1->GetCellFormula(6, listTotal, sheet).isEmpty());
    EXPECT_DOUBLE_EQ(window->Cell1->GetCellDouble(6, listTotal, sheet), 31);

    window->cmdSaveClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("报表数据保存成功！"));
    EXPECT_DOUBLE_EQ(assetsTotal("F0105"), 31);
    EXPECT_DOUBLE_EQ(assetsTotal("F0205"), 20);
    EXPECT_DOUBLE_EQ(assetsTotal("F0305"), 51);
    EXPECT_DOUBLE_EQ(userValue(QStringLiteral("select sum(F05) from TBNDE09 where sProjID=?"), {kProject}).toDouble(), 31);

    open(kOther);
    open(kProject);
    showTable8();
    EXPECT_DOUBLE_EQ(window->Cell1->GetCellDouble(6, rowLabelled(sheet, QStringLiteral("清单合计")), sheet), 31);
    EXPECT_DOUBLE_EQ(window->Cell1->GetCellDouble(6, rowLabelled(sheet, QStringLiteral("合计")), sheet), 51);
}

// A typed date of the cover that is no date is refused as an amount is: the user is told why, the
// cell keeps its date and the cursor moves on. Dates in the accepted forms are taken as before.
TEST_F(InputDataEditingTest, ARefusedDateSaysWhy)
{
    open(kProject);
    const int cover = window->Cell1->workbook().indexOfLabel(QStringLiteral("封面"));
    ASSERT_GE(cover, 0);
    window->Cell1->SetCurSheet(cover);
    window->cmdEditClick();
    ASSERT_TRUE(window->cmdSave->isEnabled());
    const int col = 3, row = 13; // the start date
    // As an input method delivers it: the whole text at once, then Enter.
    const auto type = [this](int col, int row, const QString& text) {
        window->Cell1->setFocus();
        window->Cell1->MoveToCell(col, row);
        QTest::keyClick(window->Cell1, Qt::Key_F2);
        auto* editor = window->Cell1->findChild<QLineEdit*>(QStringLiteral("cellEditor"));
        ASSERT_TRUE(editor && editor->isVisible());
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
    };
    type(col, row, QStringLiteral("2015-02-28"));
    ASSERT_EQ(window->Cell1->GetCellString(col, row, cover), QStringLiteral("2015-02-28"));
    for (const QString& typed : {QStringLiteral("2015-02-30"), QStringLiteral("20150230"), QStringLiteral("2015-13-01"),
                                 QStringLiteral("abc"), QStringLiteral("0000-01-01"), QStringLiteral("２０１５－０２－２８")}) {
        prompts.clear();
        type(col, row, typed);
        EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("“") + typed + QStringLiteral("”不是有效的日期，请重新输入！")})
            << typed.toStdString();
        EXPECT_EQ(window->Cell1->GetCellString(col, row, cover), QStringLiteral("2015-02-28")) << typed.toStdString();
        EXPECT_EQ(window->Cell1->GetCurrentRow(), row + 1) << typed.toStdString();
    }
    const struct {
        QString typed, shown;
    } accepted[] = {
        {QStringLiteral("20150301"), QStringLiteral("2015-03-01")},
        {QStringLiteral("2015/3/2"), QStringLiteral("2015-03-02")},
        {QStringLiteral("2015年3月3日"), QStringLiteral("2015-03-03")},
    };
    for (const auto& a : accepted) {
        prompts.clear();
        type(col, row, a.typed);
        EXPECT_EQ(prompts.count(QStringLiteral("message")), 0) << a.typed.toStdString();
        EXPECT_EQ(window->Cell1->GetCellString(col, row, cover), a.shown);
    }
    window->cmdSaveClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("报表数据保存成功！"));
    EXPECT_DOUBLE_EQ(userValue(QStringLiteral("select F05 from tBNDE0 where sProjID=? and iYear=0"), {kProject}).toDouble(),
                     double(QDate(1899, 12, 30).daysTo(QDate(2015, 3, 3))));
}

// Typed into a selected cell and ended with Enter: a value that a fixed drop list does not offer,
// or a date that is none, is refused with a message naming it; lists that take free text take it.
// A date cell opened with F2 shows its date, which Enter keeps.
TEST_F(InputDataEditingTest, TypedListValuesAndDatesAreKeptOrRefusedByName)
{
    const QString notInList = QStringLiteral("不是下拉列表中的选项");
    const QString noDate = QStringLiteral("不是有效的日期");
    const struct Case {
        const char* sheet;
        int col, row;
        QString typed; // null: F2 and Enter, nothing typed
        QString shown, why;
    } cases[] = {
        {"表1", 9, 8, QStringLiteral("科研机构"), QStringLiteral("科研机构"), {}}, // 单位类别, free text
        {"表1", 5, 8, QStringLiteral("外星机构"), QString(), notInList},           // 单位性质, fixed list
        {"表1", 5, 8, QStringLiteral("企业"), QStringLiteral("企业"), {}},
        {"表1", 11, 10, QStringLiteral("外星所属"), QString(), notInList},               // 隶属关系, coded list
        {"表1", 5, 16, QStringLiteral("火星省"), QStringLiteral("火星省"), {}},          // the province takes free text
        {"封面", 3, 13, QStringLiteral("2011-01-01"), QStringLiteral("2011-01-01"), {}}, // 起止时间
        {"封面", 9, 13, QStringLiteral("2011-01"), QStringLiteral("2011-01-01"), {}},
        {"封面", 9, 13, QStringLiteral("2011-13"), QStringLiteral("2011-01-01"), noDate},
        {"封面", 3, 13, QString(), QStringLiteral("2011-01-01"), {}},
        {"封面", 3, 14, QStringLiteral("2025-13-45"), QString(), noDate}, // 填报日期
        {"封面", 3, 14, QStringLiteral("2025/3/1"), QStringLiteral("2025-03-01"), {}},
        {"封面", 3, 14, QString(), QStringLiteral("2025-03-01"), {}},
    };
    open(kProject);
    window->cmdEditClick();
    ASSERT_TRUE(window->cmdSave->isEnabled());
    for (const Case& c : cases) {
        const int sheet = window->Cell1->workbook().indexOfLabel(QString::fromUtf8(c.sheet));
        ASSERT_GE(sheet, 0) << c.sheet;
        window->Cell1->SetCurSheet(sheet);
        const QString what = c.sheet + QStringLiteral(" (%1,%2) ").arg(c.col).arg(c.row) + c.typed;
        prompts.clear();
        if (c.typed.isNull()) {
            window->Cell1->setFocus();
            window->Cell1->MoveToCell(c.col, c.row);
            QTest::keyClick(window->Cell1, Qt::Key_F2);
            auto* editor = window->Cell1->findChild<QLineEdit*>(QStringLiteral("cellEditor"));
            ASSERT_TRUE(editor && editor->isVisible()) << what.toStdString();
            EXPECT_EQ(editor->text(), c.shown) << what.toStdString();
            QTest::keyClick(editor, Qt::Key_Return);
        } else {
            // As an input method delivers it: the whole text in one key event, then Enter.
            window->Cell1->setFocus();
            window->Cell1->MoveToCell(c.col, c.row);
            QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c.typed);
            QApplication::sendEvent(window->Cell1, &typed);
            ASSERT_TRUE(window->Cell1->isEditing()) << what.toStdString();
            QTest::keyClick(window->Cell1, Qt::Key_Return);
        }
        EXPECT_EQ(prompts.texts(), c.why.isEmpty() ? QStringList()
                                                   : QStringList{QStringLiteral("“") + c.typed + QStringLiteral("”") + c.why +
                                                                 QStringLiteral("，请重新输入！")})
            << what.toStdString();
        EXPECT_EQ(window->Cell1->GetCellString(c.col, c.row, sheet), c.shown) << what.toStdString();
        EXPECT_FALSE(window->Cell1->isEditing()) << what.toStdString();
    }
    // 企业 typed into 单位性质 is a choice from its list: 单位类别 is emptied for the kinds of 企业.
    const int basic = window->Cell1->workbook().indexOfLabel(QStringLiteral("表1"));
    EXPECT_EQ(window->Cell1->GetCellString(9, 8, basic), QString());

    window->cmdSaveClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("报表数据保存成功！"));
    EXPECT_EQ(userValue(QStringLiteral("select C02 from tBNDE0 where sProjID=? and iYear=0"), {kProject}).toString(),
              QStringLiteral("2025-03-01"));
    EXPECT_EQ(userValue(QStringLiteral("select C09 from tBNDE01 where sProjID=? and iYear=0"), {kProject}).toString(),
              QStringLiteral("企业"));
}

// A paste over cells of every kind fills what it can and says once, at its end, which cells it
// skipped and why; a cell it skips keeps its value. Hidden rows are passed over, as the copy leaves them out, and each cell's
// amount is rounded as its own entry.
TEST_F(InputDataEditingTest, APasteSaysOnceWhichCellsItSkippedAndWhy)
{
    const struct Case {
        const char* sheet;
        int col, row;
        QString clipboard;
        QStringList skipped;
        QList<std::tuple<int, int, QString>> shown;
        QList<std::tuple<int, int, double>> held = {}; // amounts the cells hold before the paste
    } cases[] = {
        {"表8",
         2,
         5,
         QStringLiteral("服务器\tX1\t台\t2.5\t12.345\t机房\t多余\n合计\t\t\t\t99\n"),
         {QStringLiteral("E5：“2.5”不是整数"), QStringLiteral("H5：“多余”超出表格范围"),
          QStringLiteral("B7：“合计”所在单元格不能修改"), QStringLiteral("F7：“99”所在单元格不能修改")},
         {{2, 5, QStringLiteral("服务器")},
          {5, 5, QStringLiteral("0")},
          {6, 5, QStringLiteral("12.35")},
          {7, 5, QStringLiteral("机房")}}},
        {"封面",
         3,
         10,
         QStringLiteral("另一专项\r\n某单位\r\n张三\r\n2011-13-01\r\n2025-13-45\r\n"),
         {QStringLiteral("C10：“另一专项”所在单元格不能修改"), QStringLiteral("C13：“2011-13-01”不是有效的日期"),
          QStringLiteral("C14：“2025-13-45”不是有效的日期")},
         {{3, 11, QStringLiteral("某单位")}, {3, 12, QStringLiteral("张三")}, {3, 13, QString()}, {3, 14, QString()}}},
        {"表1",
         5,
         8,
         QStringLiteral("外星机构\t\t单位类别\t\t科研机构"),
         {QStringLiteral("E8：“外星机构”不是下拉列表中的选项")},
         {{5, 8, QString()}, {7, 8, QStringLiteral("单位类别")}, {9, 8, QStringLiteral("科研机构")}}},
        {"表1", 5, 8, QStringLiteral("企业\t\t单位类别"), {}, {{5, 8, QStringLiteral("企业")}}},
        // Amounts beyond the limit are skipped and listed with the others; their cells keep what
        // they held.
        {"表6",
         7,
         11,
         QStringLiteral("abc\t1e15\n2e15\t5\n"),
         {QStringLiteral("G11：“abc”不是有效的数字"), QStringLiteral("H11：“1e15”数目过大"),
          QStringLiteral("G12：“2e15”数目过大")},
         {{7, 11, QStringLiteral("1.00")},
          {8, 11, QStringLiteral("2.00")},
          {7, 12, QStringLiteral("3.00")},
          {8, 12, QStringLiteral("5.00")}},
         {{7, 11, 1}, {8, 11, 2}, {7, 12, 3}, {8, 12, 4}}},
    };
    open(kProject);
    window->cmdEditClick();
    for (const Case& c : cases) {
        const int sheet = window->Cell1->workbook().indexOfLabel(QString::fromUtf8(c.sheet));
        ASSERT_GE(sheet, 0) << c.sheet;
        window->Cell1->SetCurSheet(sheet);
        SCOPED_TRACE(c.clipboard.toStdString());
        for (const auto& [col, row, value] : c.held)
            window->Cell1->SetCellDouble(col, row, sheet, value);
        prompts.clear();
        QApplication::clipboard()->setText(c.clipboard);
        window->Cell1->setFocus();
        window->Cell1->MoveToCell(c.col, c.row);
        QTest::keyClick(window->Cell1, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(prompts.texts(), c.skipped.isEmpty()
                                       ? QStringList()
                                       : QStringList{QStringLiteral("以下单元格未粘贴：\n") + c.skipped.join(u'\n')});
        for (const auto& [col, row, text] : c.shown)
            EXPECT_EQ(window->Cell1->GetCellString(col, row, sheet), text) << col << "," << row;
    }
    // Typed alone, an amount beyond the limit is answered as before: the message, and the cell 0.
    prompts.clear();
    type(8, 11, QStringLiteral("1e15"));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("输入的数目过大，请重新输入！")});
    EXPECT_DOUBLE_EQ(window->Cell1->GetCellDouble(8, 11, window->Cell1->GetCurSheet()), 0);
}

// The last changed cell is rounded where it is now: it moves with inserted and deleted rows, and
// it is rounded on its own sheet of its own project only. (A value with more decimals than its cell
// shows stands for one that needs the rounding.)
TEST_F(InputDataEditingTest, TheLastChangedCellIsRoundedWhereItIsNow)
{
    open(kProject);
    const int sheet = showTable8();
    window->cmdEditClick();
    type(6, rowLabelled(sheet, QStringLiteral("其他零星资产")), QStringLiteral("20"));
    const auto roundedAfterAMove = [&](int col, int row, int onSheet) {
        window->Cell1->SetCellDouble(col, row, onSheet, 20.126);
        window->Cell1->MoveToCell(2, 5);
        window->Cell1->MoveToCell(3, 5);
        return window->Cell1->GetCellDouble(col, row, onSheet);
    };

    appendRows(2);
    EXPECT_DOUBLE_EQ(roundedAfterAMove(6, rowLabelled(sheet, QStringLiteral("其他零星资产")), sheet), 20.13);
    window->Cell1->SelectRange(1, 6, 7, 6);
    window->cmdRemoveRowClick();
    EXPECT_DOUBLE_EQ(roundedAfterAMove(6, rowLabelled(sheet, QStringLiteral("其他零星资产")), sheet), 20.13);
    const int listTotal = rowLabelled(sheet, QStringLiteral("清单合计"));
    EXPECT_FALSE(window->Cell1->GetCellFormula(6, listTotal, sheet).isEmpty());

    // The same position on another sheet, a numeric cell there, is left alone.
    const int row = rowLabelled(sheet, QStringLiteral("其他零星资产"));
    const int other = window->Cell1->workbook().indexOfLabel(QStringLiteral("表6"));
    window->Cell1->SetCurSheet(other);
    window->Cell1->SetCellNumType(6, row, other, 1);
    window->Cell1->SetCellDigital(6, row, other, 2);
    EXPECT_DOUBLE_EQ(roundedAfterAMove(6, row, other), 20.126);

    // Another project's workbook has no last changed cell.
    window->Cell1->SetCurSheet(sheet);
    type(6, row, QStringLiteral("20"));
    window->cmdSaveClick();
    open(kOther);
    showTable8();
    window->Cell1->SetCellNumType(6, row, sheet, 1);
    window->Cell1->SetCellDigital(6, row, sheet, 2);
    EXPECT_DOUBLE_EQ(roundedAfterAMove(6, row, sheet), 20.126);
}

// A project reported while it is being edited (in another window or program): every command that
// would change its statements refuses with one message and ends the editing; nothing is stored.
TEST_F(InputDataEditingTest, ReportedPapersRefuseEveryChange)
{
    struct Case {
        const char* command;
        std::function<void(InputDataEditingTest&, int sheet)> run;
    };
    const Case cases[] = {
        {"typing", [](InputDataEditingTest& t, int) { t.type(6, 5, QStringLiteral("7")); }},
        {"paste",
         [](InputDataEditingTest& t, int) {
             QApplication::clipboard()->setText(QStringLiteral("7\n8"));
             t.window->Cell1->MoveToCell(6, 5);
             QTest::keyClick(t.window->Cell1, Qt::Key_V, Qt::ControlModifier);
         }},
        {"clear",
         [](InputDataEditingTest& t, int) {
             t.window->Cell1->SelectRange(6, 5, 6, 5);
             QTest::keyClick(t.window->Cell1, Qt::Key_Delete);
         }},
        {"insert row",
         [](InputDataEditingTest& t, int) {
             t.window->Cell1->MoveToCell(2, 5);
             t.window->cmdInsertRowClick();
         }},
        {"append rows", [](InputDataEditingTest& t, int) { t.appendRows(3); }},
        {"remove row",
         [](InputDataEditingTest& t, int) {
             t.window->Cell1->SelectRange(1, 5, 7, 5);
             t.window->cmdRemoveRowClick();
         }},
        {"save", [](InputDataEditingTest& t, int) { t.window->cmdSaveClick(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        user(QStringLiteral("update TBNDE09 set F05=5 where sProjID=?"), {kProject});
        setStatus(kProject, QStringLiteral("N"), QStringLiteral("0000000000"));
        open(kProject);
        const int sheet = showTable8();
        window->cmdEditClick();
        ASSERT_TRUE(window->cmdSave->isEnabled());
        const int rows = window->Cell1->GetRows(sheet);
        const int small = rowLabelled(sheet, QStringLiteral("其他零星资产"));
        if (QLatin1String(c.command) == QLatin1String("save"))
            type(6, small, QStringLiteral("9"));
        setStatus(kProject, QStringLiteral("N"), QStringLiteral("0000100000"));
        prompts.clear();

        c.run(*this, sheet);
        EXPECT_EQ(prompts.texts(), QStringList{kReportedText});
        EXPECT_EQ(window->Cell1->GetRows(sheet), rows);
        EXPECT_DOUBLE_EQ(window->Cell1->GetCellDouble(6, 5, sheet), 5);
        EXPECT_FALSE(window->cmdSave->isEnabled());
        EXPECT_FALSE(window->cmdEdit->isEnabled());
        EXPECT_TRUE(window->cmdUnreport->isEnabled());
        EXPECT_EQ(window->lbStatus->text(), QStringLiteral("已经上报"));
        EXPECT_EQ(window->Cell1->GetCellInput(6, small, sheet), 5);
        EXPECT_EQ(
            userValue(QStringLiteral("select count(*) from TBNDE09F where sProjID=? and F0205 is not null"), {kProject}).toInt(),
            0);
        EXPECT_DOUBLE_EQ(userValue(QStringLiteral("select sum(F05) from TBNDE09 where sProjID=?"), {kProject}).toDouble(), 5);
        EXPECT_EQ(status(kProject, QStringLiteral("N")), QStringLiteral("0000100000"));
    }
}

// "编辑" on a reported project refuses even when its button is enabled; showing 表6 of a reported
// project does not store it, even with changed yearly data waiting.
TEST_F(InputDataEditingTest, ReportedPapersAreNeitherOpenedForEditingNorStoredOnShowing)
{
    RecordingServices services;
    setStatus(kProject, QStringLiteral("N"), QStringLiteral("0000100010"));
    open(kProject);
    window->cmdEdit->setEnabled(true);
    prompts.clear();
    window->cmdEditClick();
    EXPECT_EQ(prompts.texts(), QStringList{kReportedText});
    EXPECT_FALSE(window->cmdSave->isEnabled());

    const int sheet = window->Cell1->workbook().indexOfLabel(QStringLiteral("表6"));
    window->Cell1->SetCurSheet(sheet);
    EXPECT_FALSE(services.stores.contains(sheet));
    EXPECT_EQ(status(kProject, QStringLiteral("N")), QStringLiteral("0000100010"));
}
