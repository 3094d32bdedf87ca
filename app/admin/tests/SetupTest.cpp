/*
 * Tests for the administration window TfrmSetup and the commands that reach it. The window shows a
 * project tree and a 13-column project list, sorts the list and filters projects. It adds,
 * modifies and deletes records through the editor dialog, and exports the list to a sheet. Most
 * tests use the AdminWindow fixture: a fresh folder and workbook, and a window that is also stored
 * in the global `frmSetup`. The editor the window opens is handed to `prompts.dialogHandler`,
 * which fills it, clicks OK and returns the editor's result to the window. Two tests open the
 * window from the main window instead, one of them after logging in to a shipped year workbook.
 */
#include "Common.h"
#include "Datam.h"
#include "DayNumber.h"
#include "ProgramFolder.h"
#include "ProjectFixture.h"
#include "PublicVar.h"
#include "ScriptedPrompts.h"
#include "SetProjInfo.h"
#include "Setup.h"
#include "TCell.h"
#include "TestProgramFolder.h"
#include "Login.h"
#include "MainWindow.h"
#include "WorkWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A programme ID, two projects under it (programme ID + three characters) and a topic under the
// first project (project ID + three characters).
const QString P = QStringLiteral("2013ZX01");
const QString X1 = QStringLiteral("2013ZX01001");
const QString X2 = QStringLiteral("2013ZX01002");
const QString T1 = QStringLiteral("2013ZX01001001");

struct AdminWindow : ::testing::Test {
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;
    std::unique_ptr<ProjectWorkbook> wb;
    // Held in a QPointer so TearDown deletes the window only when it still exists.
    QPointer<TfrmSetup> win;

    void SetUp() override
    {
        folder.start();
        wb = std::make_unique<ProjectWorkbook>(folder);
    }
    void TearDown() override { delete win.data(); }
    void openWindow()
    {
        win = new TfrmSetup;
        // The global is set as well, so code that looks up the window through `frmSetup` finds
        // this instance.
        frmSetup = win;
        win->show();
    }
    QTreeWidgetItem* node(const QString& id) const
    {
        // FindTreeNode returns a handle, 0 when the ID is absent, and TreeNodeAt turns it into the
        // item.
        return TCommon::TreeNodeAt(win->tvUserinfo, Common->FindTreeNode(win->tvUserinfo, id));
    }
    void selectNode(const QString& id) { win->tvUserinfo->setCurrentItem(node(id)); }
    QStringList column(int c) const
    {
        QStringList out;
        for (int i = 0; i < win->lvUserInfo->topLevelItemCount(); ++i)
            out << win->lvUserInfo->topLevelItem(i)->text(c);
        return out;
    }
    void selectRow(const QString& caption)
    {
        for (int i = 0; i < win->lvUserInfo->topLevelItemCount(); ++i)
            if (win->lvUserInfo->topLevelItem(i)->text(0) == caption)
                win->lvUserInfo->setCurrentItem(win->lvUserInfo->topLevelItem(i));
    }
    // The next editor opened by the window is filled by `fill` and saved.
    void scriptEditor(std::function<void(TfrmSetProjInfo&)> fill)
    {
        // The handler assumes the next dialog is the editor. It returns `result()` after OK, so
        // the window sees accepted or rejected just as from a modal run.
        prompts.dialogHandler = [fill](QDialog& d) {
            auto& editor = static_cast<TfrmSetProjInfo&>(d);
            fill(editor);
            editor.btnOK->click();
            return static_cast<int>(editor.result());
        };
    }
    static void choose(QComboBox* box, const QString& text)
    {
        box->setCurrentIndex(box->findText(text));
        emit box->activated(box->currentIndex());
    }
};

} // namespace

TEST_F(AdminWindow, OpensOnTheTreeAndListsAProjectWithItsDirectChildren)
{
    wb->addProject(P, QStringLiteral("专项"));
    wb->addProject(X1, QStringLiteral("项目一"));
    wb->addProject(T1, QStringLiteral("课题"), 1, 2011, 2013);
    wb->addProject(QStringLiteral("2013ZX01001001-001"), QStringLiteral("子课题")); // two levels down: not listed
    wb->addProject(X2, QStringLiteral("项目二"));
    gsModuleCode = QStringLiteral("N");
    openWindow();

    // Opening the window clears gsModuleCode, which was set to "N" above.
    EXPECT_TRUE(gsModuleCode.isEmpty());
    EXPECT_EQ(win->windowTitle(), gsSystemTitle);
    EXPECT_EQ(win->pgcLeft->currentWidget(), win->tsTree);
    ASSERT_EQ(win->lvUserInfo->columnCount(), 13);
    EXPECT_EQ(win->lvUserInfo->headerItem()->text(12), QStringLiteral("验收报告"));
    EXPECT_TRUE(win->lvUserInfo->isColumnHidden(0));
    // The root "汇总数据" is selected first and lists nothing.
    EXPECT_EQ(win->tvUserinfo->currentItem()->text(0), QStringLiteral("汇总数据"));
    // The root "汇总数据" is selected first and lists nothing, so delete has no target and is
    // disabled.
    EXPECT_EQ(win->lvUserInfo->topLevelItemCount(), 0);
    EXPECT_FALSE(win->mnuDelProject->isEnabled());

    selectNode(X1);
    EXPECT_EQ(column(1), (QStringList{X1, T1}));
    EXPECT_EQ(column(4), (QStringList{QStringLiteral("项目"), QStringLiteral("课题")}));
    EXPECT_EQ(column(6), (QStringList{QString(), QStringLiteral("2011")}));
    EXPECT_EQ(column(7), (QStringList{QString(), QStringLiteral("2013")}));
    EXPECT_EQ(column(10), (QStringList{QStringLiteral("未上报"), QStringLiteral("未上报")}));
    EXPECT_TRUE(win->mnuDelProject->isEnabled());
    EXPECT_TRUE(win->mnuModifyProjInfo->isEnabled());

    // A year row disables delete and modify.
    win->ShowProjList(T1, 2012);
    // A year row has the ID plus "-" plus the year in hidden column 0. Delete and modify are
    // disabled for it.
    EXPECT_EQ(column(0), QStringList{T1 + QStringLiteral("-2012")});
    EXPECT_FALSE(win->mnuDelProject->isEnabled());
    EXPECT_FALSE(win->mnuModifyProjInfo->isEnabled());
}

TEST_F(AdminWindow, AProjectOfSeveralAcceptanceYearsIsListedOnceForTheCurrentYear)
{
    wb->addProject(P, QStringLiteral("专项"));
    // The sixth argument gives 2013ZX01001 a second row for 2012. Only the current row, named
    // "本年度", is listed, both under the programme and on its own.
    wb->addProject(X1, QStringLiteral("旧年度"), 0, 0, 0, 2012);
    wb->addProject(X1, QStringLiteral("本年度"));
    wb->addProject(P, QStringLiteral("专项"), 0, 0, 0, 2012);
    openWindow();
    selectNode(P);
    EXPECT_EQ(column(1), (QStringList{P, X1}));
    EXPECT_EQ(column(3), (QStringList{QStringLiteral("专项"), QStringLiteral("本年度")}));
    win->ShowProjList(X1);
    EXPECT_EQ(column(3), QStringList{QStringLiteral("本年度")});
}

TEST_F(AdminWindow, ReportedModulesShowTheReportTimeAndCheckCode)
{
    wb->addProject(P, QStringLiteral("专项"));
    // A day number for 2013-05-06 07:08:09; the list shows it in the format yyyy-MM-dd hh:mm:ss.
    const double reported = vantrel::db::toDayNumber(QDateTime(QDate(2013, 5, 6), QTime(7, 8, 9)));
    wb->setStatus(P, QStringLiteral("M"), QStringLiteral("1100100000"), reported);
    wb->setStatus(P, QStringLiteral("N"), QStringLiteral("1100000000"), reported);
    openWindow();
    selectNode(P);
    EXPECT_EQ(column(10), QStringList{QStringLiteral("未上报")});
    // The reported column shows "已上报", an ideographic space (U+3000), the report time, a space and
    // the check code computed from the ID and the same day number. The text ends in four spaces.
    EXPECT_EQ(column(11), QStringList{QStringLiteral("已上报\u30002013-05-06 07:08:09") + QLatin1Char(' ') +
                                      Common->GetReportPrintCheckCode(P, reported)});
    EXPECT_TRUE(column(11).first().endsWith(QStringLiteral("    ")));
}

TEST_F(AdminWindow, ColumnClicksSortWithoutRegardToCase)
{
    wb->addProject(P, QStringLiteral("专项"));
    wb->addProject(X1, QStringLiteral("beta"));
    wb->addProject(X2, QStringLiteral("Alpha"));
    wb->addProject(QStringLiteral("2013ZX01003"), QStringLiteral("gamma"));
    openWindow();
    selectNode(P);
    // The sort column and direction are static, so they may come from an earlier test. If column 3
    // is already sorted, clicking it would reverse it, so column 1 is clicked first.
    const int start = TfrmSetup::sortColumn();
    if (start == 3)
        win->lvUserInfoColumnClick(1);
    win->lvUserInfoColumnClick(3);
    // The starting direction is unknown, so the expected order is built ascending and reversed
    // when needed.
    const bool ascending = TfrmSetup::sortDirection() == 1;
    QStringList sorted{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma"), QStringLiteral("专项")};
    if (!ascending)
        std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(column(3), sorted);
    win->lvUserInfoColumnClick(3); // the same column again reverses
    std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(column(3), sorted);
    const int direction = TfrmSetup::sortDirection();
    win->lvUserInfoColumnClick(1); // another column keeps the direction
    EXPECT_EQ(TfrmSetup::sortDirection(), direction);
    EXPECT_LT(TfrmSetup::CompareText(QStringLiteral("abc"), QStringLiteral("ABD")), 0);
    EXPECT_EQ(TfrmSetup::CompareText(QStringLiteral("aBc"), QStringLiteral("AbC")), 0);
    // '_' sorting after 'Z' means letters are compared as upper case; as lower case, '_' would
    // come before 'z'.
    EXPECT_GT(TfrmSetup::CompareText(QStringLiteral("_"), QStringLiteral("Z")), 0); // '_' (95) after 'Z' (90)
}

TEST_F(AdminWindow, ANewUserCreatesAProgrammeProjectTopicAndWorkPackage)
{
    openWindow();
    // A new workbook has no projects, so the tree starts empty.
    EXPECT_EQ(win->tvUserinfo->topLevelItemCount(), 0);
    struct Step { QString level; QString xm, kt, zkt, rw; QString name; bool base; };
    const Step steps[] = {
        {QStringLiteral("专项"), {}, {}, {}, {}, {}, false},
        {QStringLiteral("项目"), QStringLiteral("001"), {}, {}, {}, QStringLiteral("项目一"), false},
        {QStringLiteral("课题"), QStringLiteral("001"), QStringLiteral("001"), {}, {}, QStringLiteral("课题一"), false},
        {QStringLiteral("子课题"), QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("001"), {}, QStringLiteral("子课题一"), false},
        {QStringLiteral("任务"), QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("A01"),
         QStringLiteral("任务一"), true},
    };
    for (const Step& s : steps) {
        // The editor lambda holds `s` by reference. This holds because `trigger()` runs the editor
        // within the same loop pass.
        scriptEditor([&](TfrmSetProjInfo& e) {
            choose(e.cmbZX, QStringLiteral("[01] 重大专项一"));
            choose(e.cmbType, s.level);
            e.edtYear->setText(QStringLiteral("2013"));
            e.edtXMCode->setText(s.xm);
            e.edtKTCode->setText(s.kt);
            e.edtZKTCode->setText(s.zkt);
            e.edtRWCode->setText(s.rw);
            // The programme step sets no name and takes the programme's own name, as the node text
            // "[2013ZX01] 重大专项一" shows.
            if (!s.name.isEmpty())
                e.edtProjName->setText(s.name);
            if (s.base) {
                e.cmbStartYear->setCurrentText(QStringLiteral("2012"));
                e.cmbEndYear->setCurrentText(QStringLiteral("2014"));
            }
        });
        prompts.yesNo = {false}; // 新增成功，是否继续新增？ No
        win->mnuAddProject->trigger();
        EXPECT_EQ(prompts.lastText(), QStringLiteral("新增成功，是否继续新增？")) << s.level.toStdString();
        // After each save, bHaveChanged is back at 0.
        EXPECT_EQ(win->bHaveChanged, 0);
    }
    const QString work = QStringLiteral("2013ZX01001001-001-A01");
    ASSERT_NE(node(work), nullptr);
    // Tree nodes read "[ID] name", and the work package hangs under its sub-topic.
    EXPECT_EQ(node(work)->text(0), QStringLiteral("[2013ZX01001001-001-A01] 任务一"));
    EXPECT_EQ(node(work)->parent(), node(QStringLiteral("2013ZX01001001-001")));
    EXPECT_EQ(node(P)->text(0), QStringLiteral("[2013ZX01] 重大专项一"));
    // A base work package running from 2012 to 2014 gets three tProjYear rows, one per year.
    EXPECT_EQ(wb->count(QStringLiteral("select count(*) from tProjYear where sProjID=?"), {work}), 3);
    // The statement windows build their tree with the module's status and year nodes.
    QTreeWidget statementTree;
    Common->RefreshUnitTree(&statementTree, 1, gsTaskCode, QStringLiteral("N"));
    QTreeWidgetItem* workNode = TCommon::TreeNodeAt(&statementTree, Common->FindTreeNode(&statementTree, work));
    ASSERT_NE(workNode, nullptr);
    // Those three rows become the three child nodes of the work package in the statement tree.
    EXPECT_EQ(workNode->childCount(), 3);
}

TEST_F(AdminWindow, ModifyRenamesASubtreeAndItsDocumentsFollow)
{
    wb->addProject(P, QStringLiteral("专项"));
    wb->addProject(X1, QStringLiteral("项目一"));
    wb->addProject(T1, QStringLiteral("课题"));
    const QString doc = wb->addDocument(QStringLiteral("N"), T1);
    openWindow();
    selectNode(P);
    selectRow(X1);
    // Changing the project code to "00A" renames the project and its topic; the topic's "N"
    // document moves to the file name of the new topic ID.
    scriptEditor([](TfrmSetProjInfo& e) { e.edtXMCode->setText(QStringLiteral("00A")); });
    prompts.yesNo = {true};
    win->mnuModifyProjInfo->trigger();
    // The editor's opening is recorded as its object name, ahead of the rename question and the
    // success message.
    EXPECT_EQ(prompts.texts(), (QStringList{QStringLiteral("frmSetProjInfo"),
                                            QStringLiteral("确定将编号项目[2013ZX01001]修改为[2013ZX0100A]？"),
                                            QStringLiteral("修改成功！")}));
    // After the rename, the tree's current item is the renamed node, and the list shows the
    // renamed pair.
    EXPECT_EQ(win->tvUserinfo->currentItem(), node(QStringLiteral("2013ZX0100A")));
    EXPECT_EQ(column(1), (QStringList{QStringLiteral("2013ZX0100A"), QStringLiteral("2013ZX0100A001")}));
    EXPECT_FALSE(QFile::exists(doc));
    EXPECT_TRUE(QFile::exists(TCommon::GetTextFileName(QStringLiteral("2013ZX0100A001"), {}, gsTaskCode, QStringLiteral("N"))));

    // Summary to base data adds the year nodes at once.
    selectRow(QStringLiteral("2013ZX0100A001"));
    // The two Yes answers accept the change of kind and the rename to "课题改名". The topic then gets
    // one year node for each of 2012 and 2013, and the node's image index becomes 0.
    scriptEditor([](TfrmSetProjInfo& e) {
        e.rbIsBase->click();
        e.cmbStartYear->setCurrentText(QStringLiteral("2012"));
        e.cmbEndYear->setCurrentText(QStringLiteral("2013"));
        e.edtProjName->setText(QStringLiteral("课题改名"));
    });
    prompts.clear();
    prompts.yesNo = {true, true};
    win->mnuModifyProjInfo->trigger();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("修改成功！"));
    QTreeWidgetItem* topic = node(QStringLiteral("2013ZX0100A001"));
    ASSERT_NE(topic, nullptr);
    EXPECT_EQ(topic->text(0), QStringLiteral("[2013ZX0100A001] 课题改名"));
    ASSERT_EQ(topic->childCount(), 2);
    EXPECT_EQ(topic->child(0)->text(0), QStringLiteral("2012年支出"));
    EXPECT_EQ(TCommon::NodeImageIndex(topic), 0);
}

TEST_F(AdminWindow, AReportedAcceptanceModuleCannotBeModified)
{
    wb->addProject(P, QStringLiteral("专项"));
    wb->setStatus(P, QStringLiteral("P"), QStringLiteral("0000100000"), 41000);
    openWindow();
    selectNode(P);
    bool editorOpened = false;
    // The handler only notes that a dialog was shown, so a refused modify can be told from an
    // opened editor.
    prompts.dialogHandler = [&](QDialog&) { editorOpened = true; return 0; };
    win->mnuModifyProjInfo->trigger();
    // A reported "P" status on the programme refuses modify with a message before any editor
    // opens.
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("财务验收报告已经上报，不允许修改。")});
    EXPECT_FALSE(editorOpened);
}

TEST_F(AdminWindow, DeleteRemovesTheSubtreeAndReportsFailures)
{
    wb->addProject(P, QStringLiteral("专项"));
    wb->addProject(X1, QStringLiteral("项目一"));
    wb->addProject(T1, QStringLiteral("课题"), 1, 2012, 2013);
    wb->addProject(X2, QStringLiteral("项目二"));
    // Statement rows and a "P" document belong to the topic, so deleting its project must also
    // remove them.
    wb->addStatementRows(T1, 2012);
    const QString doc = wb->addDocument(QStringLiteral("P"), T1);
    openWindow();
    selectNode(P);
    selectRow(X1);
    // Yes to the first question and No to the data-loss warning deletes nothing: all four rows
    // stay.
    prompts.yesNo = {true, false};
    win->mnuDelProject->trigger();
    EXPECT_EQ(wb->count(QStringLiteral("select count(*) from tProjInfo")), 4);

    prompts.clear();
    prompts.yesNo = {true, true};
    win->mnuDelProject->trigger();
    EXPECT_EQ(prompts.texts(), (QStringList{QStringLiteral("【2013ZX01001】的数据将全部被删除，是否继续?"),
                                            QStringLiteral("该操作将删除所有汇总数据和分年度支出数据，并且数据无法恢复，是否继续?"),
                                            QStringLiteral("删除完毕！")}));
    // With both answered Yes, the project and its topic are deleted, and so are the topic's
    // statement rows and its document.
    EXPECT_EQ(wb->count(QStringLiteral("select count(*) from tProjInfo")), 2);
    EXPECT_EQ(wb->count(QStringLiteral("select count(*) from tBNDF01")), 0);
    EXPECT_FALSE(QFile::exists(doc));
    // A deleted node gives the same answer as an ID that never existed.
    EXPECT_EQ(node(X1), node(QStringLiteral("no such id"))); // gone from the tree (FindTreeNode answers 0)
    EXPECT_NE(node(X2), nullptr);

    // A failing delete is reported as such and changes nothing.
    Datam->cn.execute(QStringLiteral("drop table tBNDE01"));
    // Dropping tBNDE01 makes the next delete fail.
    selectNode(P);
    selectRow(X2);
    prompts.clear();
    prompts.yesNo = {true, true};
    win->mnuDelProject->trigger();
    EXPECT_FALSE(prompts.texts().contains(QStringLiteral("删除完毕！")));
    // The failure ends in an Error message instead of the completion message. X2 keeps its row,
    // and the error log names the delete handler.
    EXPECT_EQ(prompts.recorded.last().kind, vantrel::MessageKind::Error);
    EXPECT_EQ(wb->count(QStringLiteral("select count(*) from tProjInfo where sProjID=?"), {X2}), 1);
    EXPECT_TRUE(folder.errorLog().contains(QStringLiteral("TfrmSetup@TfrmSetup.mnuDelProjectClick")));
}

TEST_F(AdminWindow, FilterFindsProjectsByWordsAlsoWithATypedQuote)
{
    wb->addProject(P, QStringLiteral("专项"));
    wb->addProject(X1, QStringLiteral("O'Neil 合成 研究"));
    wb->addProject(X2, QStringLiteral("合成材料"));
    // This project belongs to another acceptance year, so no filter lists it, even one whose words
    // match its name.
    wb->addProject(QStringLiteral("2013ZX01003"), QStringLiteral("研究 合成"), 0, 0, 0, 2012); // another year
    openWindow();
    win->pgcLeft->setCurrentWidget(win->tsFilter);

    struct Case { QString words; QStringList ids; QString message; };
    // The words are split at spaces and every word must appear in the name. "研究 合成" finds only X1,
    // because "合成材料" lacks "研究". Quotes in the words are searched as plain characters. Empty words
    // list every current-year project.
    const Case cases[] = {
        {QStringLiteral("合成"), {X1, X2}, QStringLiteral("找到2条符合条件的记录。")},
        {QStringLiteral("研究 合成"), {X1}, QStringLiteral("找到1条符合条件的记录。")},
        {QStringLiteral("O'Neil"), {X1}, QStringLiteral("找到1条符合条件的记录。")},
        {QStringLiteral("x' or '1'='1"), {}, QStringLiteral("没有找到符合条件的记录！")},
        {QString(), {P, X1, X2}, QStringLiteral("找到3条符合条件的记录。")},
    };
    for (const Case& c : cases) {
        prompts.clear();
        win->edtProjName->setText(c.words);
        win->btnFilter->click();
        EXPECT_EQ(prompts.texts(), QStringList{c.message}) << c.words.toStdString();
        EXPECT_EQ(column(1), c.ids) << c.words.toStdString();
        // The count label follows each result, e.g. "2条记录" for two projects.
        EXPECT_EQ(win->lblCount->text(), QString::number(c.ids.size()) + QStringLiteral("条记录"));
    }
    win->edtProjName->clear();
    // The ID field matches part of an ID: "ZX01002" finds X2 only.
    win->edtProjID->setText(QStringLiteral("ZX01002"));
    win->btnFilter->click();
    EXPECT_EQ(column(1), QStringList{X2});
    EXPECT_FALSE(folder.errorLog().contains(QStringLiteral("cmdFilterClick")));
}

TEST_F(AdminWindow, ExcelExportWritesTheListBelowTheTemplateHeader)
{
    // The shipped list template (title row, caption row); a stand-in of the same shape without it.
    const QString listTemplate = programPath(QStringLiteral("Cell/ProjInfo.cll"));
    // The template has 13 columns, a caption "编号" in row 2 and three rows in all. It is written
    // only when the program folder lacks one.
    if (!QFile::exists(listTemplate)) {
        vantrel::sheet::TCell header;
        header.InsertSheet(0);
        header.SetRows(3, 0);
        header.SetCols(13, 0);
        header.SetCellString(1, 2, 0, QStringLiteral("编号"));
        QDir().mkpath(QFileInfo(listTemplate).absolutePath());
        ASSERT_EQ(header.SaveFile(listTemplate), 1);
    }
    wb->addProject(P, QStringLiteral("专项"));
    wb->addProject(X1, QStringLiteral("项目一"));
    openWindow();
    selectNode(P);
    const QString target = folder.file(QStringLiteral("list.xlsx"));
    // `prompts.files` supplies the save-file name the export asks for.
    prompts.files = {target};
    win->cmdToExcelCur->trigger();
    EXPECT_TRUE(QFileInfo(target).size() > 0);
    // Two project rows follow the template's three: P is written in the row after the caption,
    // then X1 with its name and unreported status.
    EXPECT_EQ(win->Cell1->GetRows(0), 5);
    EXPECT_EQ(win->Cell1->GetCellString(1, 2, 0), QStringLiteral("编号"));
    EXPECT_EQ(win->Cell1->GetCellString(1, 3, 0), P);
    EXPECT_EQ(win->Cell1->GetCellString(3, 4, 0), QStringLiteral("项目一"));
    EXPECT_EQ(win->Cell1->GetCellString(12, 4, 0), QStringLiteral("未上报"));
    EXPECT_EQ(win->Cell1->GetCellAlign(1, 4, 0), 33);
}

TEST(AdminWindowCommand, InitialSetupOpensTheWindowAndClosingShowsTheMainWindowAgain)
{
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;
    // The factory lets the main window create the setup window on demand. This test registers it
    // itself and clears it at the end, since it has no fixture.
    registerWorkWindowFactory(WorkWindow::ProjSetup, [] { return new TfrmSetup; });
    folder.start();
    ProjectWorkbook wb(folder);
    wb.addProject(P, QStringLiteral("专项"));
    frmMain->show();
    QAction* command = frmMain->findChild<QAction*>(QStringLiteral("mnuSetup"));
    QAbstractButton* button = frmMain->findChild<QAbstractButton*>(QStringLiteral("btnProjSetup"));
    // The main window may offer the command as a button or as a menu action; whichever exists is
    // used.
    ASSERT_TRUE(command || button);
    if (button)
        button->click();
    else
        command->trigger();
    ASSERT_NE(frmSetup, nullptr);
    EXPECT_EQ(workWindow(WorkWindow::ProjSetup), frmSetup);
    EXPECT_TRUE(frmSetup->isVisible());
    // Opening the setup window hides the main window, and its tree has the single programme as its
    // one top-level node.
    EXPECT_FALSE(frmMain->isVisible());
    EXPECT_EQ(frmSetup->tvUserinfo->topLevelItemCount(), 1);
    frmSetup->mnuExit->trigger();
    // The window deletes itself later, so deferred deletes are run to clear `frmSetup` and the
    // registry entry before they are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmSetup, nullptr);
    EXPECT_EQ(workWindow(WorkWindow::ProjSetup), nullptr);
    EXPECT_TRUE(frmMain->isVisible());
    folder.stop();
    clearWorkWindowFactories();
}

// The whole road of a new user on a shipped year workbook: login, 初始设置, add a programme, a
// project, a topic, a sub-topic and a base work package, see them in a statement tree, rename a
// subtree with its documents, filter, export and delete.
TEST(ShippedWorkbook, ANewUserKeepsTheProjectsOfAYearWorkbook)
{
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;
    // The test needs a generated program folder holding the "2013验收" workbook; without one it is
    // skipped.
    if (!QFile::exists(folder.file(QStringLiteral("UserData/2013验收/VANTRELdb.mdb"))))
        GTEST_SKIP() << "no generated program folder";
    registerWorkWindowFactory(WorkWindow::ProjSetup, [] { return new TfrmSetup; });
    folder.start();
    frmLogin->show();
    frmLogin->cmbWorkbook->setCurrentIndex(frmLogin->cmbWorkbook->findText(QStringLiteral("2013验收")));
    frmLogin->cmdOK->click();
    // Runs the login window's deferred deletion before the globals chosen by the login are
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(gsWorkBook, QStringLiteral("2013验收"));
    ASSERT_EQ(giYearLX, 2013);

    frmMain->findChild<QAbstractButton*>(QStringLiteral("btnProjSetup"))->click();
    ASSERT_NE(frmSetup, nullptr);
    TfrmSetup* win = frmSetup;
    // The handler refers to the lambda's arguments by reference, which holds only because
    // `trigger()` runs it before `add` returns. It picks the first programme and answers No to
    // "continue adding?". It returns the last message, so each step can compare it with the
    // success text.
    const auto add = [&](const QString& level, const QStringList& codes, const QString& name, bool base) {
        prompts.dialogHandler = [&](QDialog& d) {
            auto& e = static_cast<TfrmSetProjInfo&>(d);
            e.cmbZX->setCurrentIndex(0);
            emit e.cmbZX->activated(0);
            e.cmbType->setCurrentIndex(e.cmbType->findText(level));
            emit e.cmbType->activated(e.cmbType->currentIndex());
            e.edtYear->setText(QStringLiteral("2013"));
            const QList<QLineEdit*> edits{e.edtXMCode, e.edtKTCode, e.edtZKTCode, e.edtRWCode};
            for (int i = 0; i < codes.size(); ++i)
                edits[i]->setText(codes[i]);
            if (e.edtProjName->isEnabled())
                e.edtProjName->setText(name);
            if (base) {
                e.cmbStartYear->setCurrentText(QStringLiteral("2012"));
                e.cmbEndYear->setCurrentText(QStringLiteral("2014"));
            }
            e.btnOK->click();
            return 1;
        };
        prompts.yesNo = {false};
        win->mnuAddProject->trigger();
        return prompts.lastText();
    };
    const QString ok = QStringLiteral("新增成功，是否继续新增？");
    ASSERT_EQ(add(QStringLiteral("专项"), {}, {}, false), ok);
    ASSERT_EQ(add(QStringLiteral("项目"), {QStringLiteral("001")}, QStringLiteral("O'Neil 合成研究"), false), ok);
    ASSERT_EQ(add(QStringLiteral("课题"), {QStringLiteral("001"), QStringLiteral("001")}, QStringLiteral("课题一"), false), ok);
    ASSERT_EQ(add(QStringLiteral("子课题"), {QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("001")},
                  QStringLiteral("子课题一"), false),
              ok);
    ASSERT_EQ(add(QStringLiteral("任务"),
                  {QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("A01")},
                  QStringLiteral("任务一"), true),
              ok);
    const QString work = QStringLiteral("2013ZX01001001-001-A01");
    EXPECT_NE(Common->FindTreeNode(win->tvUserinfo, work), 0);
    QTreeWidget statementTree;
    Common->RefreshUnitTree(&statementTree, 1, gsTaskCode, QStringLiteral("N"));
    QTreeWidgetItem* workNode = TCommon::TreeNodeAt(&statementTree, Common->FindTreeNode(&statementTree, work));
    ASSERT_NE(workNode, nullptr);
    EXPECT_EQ(workNode->childCount(), 3);

    // Rename the project 001 to 002: the subtree and its documents follow.
    const QString doc = TCommon::GetTextFileName(QStringLiteral("2013ZX01001001"), {}, gsTaskCode, QStringLiteral("M"));
    // Creates an empty "M" document for the topic, so the rename has a file to move.
    QDir().mkpath(QFileInfo(doc).absolutePath());
    QFile(doc).open(QIODevice::WriteOnly);
    win->ShowProjList(QStringLiteral("2013ZX01"));
    for (int i = 0; i < win->lvUserInfo->topLevelItemCount(); ++i)
        if (win->lvUserInfo->topLevelItem(i)->text(0) == QStringLiteral("2013ZX01001"))
            win->lvUserInfo->setCurrentItem(win->lvUserInfo->topLevelItem(i));
    prompts.dialogHandler = [](QDialog& d) {
        auto& e = static_cast<TfrmSetProjInfo&>(d);
        e.edtXMCode->setText(QStringLiteral("002"));
        e.btnOK->click();
        return 1;
    };
    prompts.yesNo = {true};
    win->mnuModifyProjInfo->trigger();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("修改成功！"));
    // The rename from 001 to 002 carries the whole subtree: the work package is found under its
    // new ID, and the document moves to the new topic ID.
    EXPECT_NE(Common->FindTreeNode(win->tvUserinfo, QStringLiteral("2013ZX01002001-001-A01")), 0);
    EXPECT_FALSE(QFile::exists(doc));
    EXPECT_TRUE(QFile::exists(TCommon::GetTextFileName(QStringLiteral("2013ZX01002001"), {}, gsTaskCode, QStringLiteral("M"))));

    // Filter by part of the name, with the quote typed.
    win->pgcLeft->setCurrentWidget(win->tsFilter);
    // "O'Neil 合成" matches the renamed project's name "O'Neil 合成研究", quote included.
    win->edtProjName->setText(QStringLiteral("O'Neil 合成"));
    win->btnFilter->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("找到1条符合条件的记录。"));
    ASSERT_EQ(win->lvUserInfo->topLevelItemCount(), 1);
    EXPECT_EQ(win->lvUserInfo->topLevelItem(0)->text(1), QStringLiteral("2013ZX01002"));

    // Export the list.
    const QString target = folder.file(QStringLiteral("列表.xlsx"));
    prompts.files = {target};
    win->cmdToExcelCur->trigger();
    EXPECT_GT(QFileInfo(target).size(), 0);

    // Delete the project with its subtree.
    win->lvUserInfo->setCurrentItem(win->lvUserInfo->topLevelItem(0));
    // Two Yes answers confirm the delete. Only the programme row remains, and the renamed topic's
    // document is removed as well.
    prompts.yesNo = {true, true};
    win->mnuDelProject->trigger();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("删除完毕！"));
    EXPECT_EQ(Datam->cn.scalar(QStringLiteral("select count(*) from tProjInfo")).toInt(), 1);
    EXPECT_FALSE(QFile::exists(TCommon::GetTextFileName(QStringLiteral("2013ZX01002001"), {}, gsTaskCode, QStringLiteral("M"))));
    // No error from the setup window may appear in the log over the whole run.
    EXPECT_FALSE(folder.errorLog().contains(QStringLiteral("TfrmSetup")));

    // Closing deletes the window later, so deferred deletes run before the folder is stopped.
    win->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    folder.stop();
    clearWorkWindowFactories();
}

// Deep project nodes keep their whole text: the tree scrolls sideways instead of cutting the text off.
TEST_F(AdminWindow, TreeShowsWholeNodeTextsAndScrollsSideways)
{
    // The long topic name makes the node text wider than a narrow tree can show.
    wb->addProject(P, QStringLiteral("专项"));
    wb->addProject(X1, QStringLiteral("项目一"));
    wb->addProject(T1, QStringLiteral("一个名称相当长的课题，用来检查树的横向滚动"));
    openWindow();
    win->tvUserinfo->expandAll();
    QApplication::processEvents();
    const QTreeWidgetItem* topic = node(T1);
    ASSERT_NE(topic, nullptr);
    // The width the topic's text needs in the tree's font. The first column must be at least that
    // wide.
    const int needed = win->tvUserinfo->fontMetrics().horizontalAdvance(topic->text(0));
    EXPECT_GE(win->tvUserinfo->header()->sectionSize(0), needed);
    // Only when the column is wider than the viewport must the horizontal scroll bar have
    // somewhere to scroll.
    if (win->tvUserinfo->header()->sectionSize(0) > win->tvUserinfo->viewport()->width()) {
        EXPECT_GT(win->tvUserinfo->horizontalScrollBar()->maximum(), 0);
    }
}
