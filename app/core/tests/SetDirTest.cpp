/*
 * Tests the workbook settings dialog, TfrmSetDir, on a test program folder that holds five
 * workbooks. The fixture builds the workbooks before starting the folder, marks "current" as the
 * open workbook, then creates and shows the dialog. ScriptedPrompts records every message and
 * answers yes/no questions from a queue, and RecordingShell records the folders the dialog asks to
 * open, so nothing appears on screen. Each test drives the buttons or the click handlers and
 * checks the recorded messages, the folders under UserData and the list rows. Later tests cover
 * failing copies, workbooks locked by another program, and an add killed partway through.
 */
#include "SetDir.h"
#include "Common.h"
#include "Login.h"
#include "PublicVar.h"
#include "ScriptedPrompts.h"
#include "ShellActions.h"
#include "SmallDisk.h"
#include "TestFiles.h"
#include "TestProgramFolder.h"
#include "WorkbookFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QToolButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "WorkbookLock.h"
#include "WorkbookReset.h"
#include "Workbooks.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads column 0 of each top-level row, in the order the list shows them.
QStringList rowNames(const TfrmSetDir& dialog)
{
    QStringList names;
    for (int i = 0; i < dialog.lvDirList->topLevelItemCount(); ++i)
        names << dialog.lvDirList->topLevelItem(i)->text(0);
    return names;
}

// Without QDir::Hidden, entries whose names start with a dot are left out, so half-built hidden
// folders never appear here. Sorting by name lets the lists be compared directly.
QStringList folders(const TestProgramFolder& folder)
{
    return QDir(folder.file(QStringLiteral("UserData"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Members are built in declaration order, so prompts and shell exist before the folder is started
// and the dialog is made.
struct SetDirFixture : ::testing::Test {
    vantrel::ScriptedPrompts prompts;
    vantrel::RecordingShell shell;
    TestProgramFolder folder;
    std::unique_ptr<TfrmSetDir> dialog;

    void SetUp() override
    {
        prepareTemplates(folder);
        clearWorkbooks(folder);
        // The workbooks are made before folder.start(): the protected 2012验收, alpha and Beta in
        // mixed case, the open workbook current, and empty with year 0.
        addWorkbook(folder, QStringLiteral("2012验收"), 2012);
        addWorkbook(folder, QStringLiteral("alpha"), 2014);
        addWorkbook(folder, QStringLiteral("Beta"), 2018);
        addWorkbook(folder, QStringLiteral("current"), 2015);
        addWorkbook(folder, QStringLiteral("empty"), 0);
        folder.start();
        // This is set after start and before the dialog is built, because the dialog marks the row
        // with this name as the current workbook.
        gsWorkBook = QStringLiteral("current");
        dialog = std::make_unique<TfrmSetDir>();
        dialog->setAttribute(Qt::WA_DeleteOnClose, false); // the test owns it
        dialog->show();
        // Drops anything recorded while the dialog was built and shown, so each test sees only its
        // own messages.
        prompts.clear();
    }
    void TearDown() override { dialog.reset(); }

    void select(const QString& name)
    {
        // An empty name leaves no row selected, which is the state the add cases start from.
        if (name.isEmpty()) {
            dialog->lvDirList->clearSelection();
            return;
        }
        QTreeWidgetItem* row = dialog->rowOf(name);
        // ASSERT_NE in this void helper returns from select only; the calling test goes on with
        // the failure recorded.
        ASSERT_NE(row, nullptr) << name.toStdString();
        dialog->lvDirList->setCurrentItem(row);
    }
};

} // namespace

TEST_F(SetDirFixture, ListsTheWorkbooksWithStatusYearAndLocation)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("工作薄设置"));
    // The expected order puts alpha before Beta, so it does not follow raw character codes.
    EXPECT_EQ(rowNames(*dialog), (QStringList{QStringLiteral("2012验收"), QStringLiteral("alpha"), QStringLiteral("Beta"),
                                              QStringLiteral("current"), QStringLiteral("empty")}));
    const QTreeWidgetItem* current = dialog->rowOf(QStringLiteral("current"));
    EXPECT_EQ(current->text(1), QStringLiteral("当前工作薄"));
    EXPECT_EQ(current->text(2), QStringLiteral("2015"));
    EXPECT_EQ(current->text(3), folder.file(QStringLiteral("UserData/current")));
    // A workbook added with year 0 shows an empty year cell.
    EXPECT_TRUE(dialog->rowOf(QStringLiteral("empty"))->text(2).isEmpty());
    EXPECT_TRUE(dialog->btnModifyDir->isEnabled()); // nothing selected yet: they ask for a selection
    EXPECT_TRUE(dialog->btnDelDir->isEnabled());
}

TEST_F(SetDirFixture, SelectionControlsTheButtonsNameAndYear)
{
    select(QStringLiteral("alpha"));
    EXPECT_TRUE(dialog->btnModifyDir->isEnabled());
    EXPECT_EQ(dialog->edtName->text(), QStringLiteral("alpha"));
    EXPECT_EQ(dialog->cmbNewYearLX->currentText(), QStringLiteral("2014"));
    EXPECT_FALSE(dialog->cmbNewYearLX->isEnabled());
    select(QStringLiteral("Beta")); // 2018 is not among the items
    EXPECT_EQ(dialog->cmbNewYearLX->currentIndex(), -1);
    select(QStringLiteral("current"));
    // The open workbook can be neither renamed nor deleted, and selecting it clears the name
    // field.
    EXPECT_FALSE(dialog->btnModifyDir->isEnabled());
    EXPECT_FALSE(dialog->btnDelDir->isEnabled());
    EXPECT_TRUE(dialog->edtName->text().isEmpty());
    EXPECT_FALSE(dialog->cmbNewYearLX->isEnabled());
    select(QString());
    // A year can be chosen only while nothing is selected; a selected workbook keeps its own year.
    EXPECT_TRUE(dialog->cmbNewYearLX->isEnabled());
}

TEST_F(SetDirFixture, AddChecksInOrderAndCreatesAWorkbookHoldingItsYear)
{
    struct Case { QString input; QString year; QString message; QString created; };
    // The cases follow the order in which the checks run: an empty or blank name, no year, names
    // made of dots, a name matching alpha regardless of case, then two successes, where '/' and
    // ':' become full-width forms and the surrounding spaces are trimmed.
    const Case cases[] = {
        {QString(), QStringLiteral("2013"), QStringLiteral("名称不能为空！"), {}},
        {QStringLiteral("   "), QStringLiteral("2013"), QStringLiteral("名称不能为空！"), {}},
        {QStringLiteral("新工作簿"), QString(), QStringLiteral("验收年度不能为空！"), {}},
        {QStringLiteral("."), QStringLiteral("2013"), QStringLiteral("工作簿名称无效！"), {}},
        {QStringLiteral(" .. "), QStringLiteral("2013"), QStringLiteral("工作簿名称无效！"), {}},
        {QStringLiteral(".hidden"), QStringLiteral("2013"), QStringLiteral("工作簿名称无效！"), {}},
        {QStringLiteral("ALPHA"), QStringLiteral("2013"), QStringLiteral("工作簿名称已经存在！"), {}},
        {QStringLiteral("a/b:c"), QStringLiteral("2016"), QStringLiteral("新增工作簿成功！"), QStringLiteral("a／b：c")},
        {QStringLiteral(" 新工作簿 "), QStringLiteral("2013"), QStringLiteral("新增工作簿成功！"), QStringLiteral("新工作簿")},
    };
    for (const Case& c : cases) {
        const QStringList before = folders(folder);
        select(QString());
        dialog->edtName->setText(c.input);
        // findText of an empty year returns -1, which leaves no year chosen.
        dialog->cmbNewYearLX->setCurrentIndex(dialog->cmbNewYearLX->findText(c.year));
        prompts.clear();
        dialog->btnAddDir->click();
        // Every click gives exactly one message: either the first check that fails, or the
        // success.
        EXPECT_EQ(prompts.texts(), QStringList{c.message}) << c.input.toStdString();
        if (c.created.isEmpty()) {
            // A refused name must leave the visible folders as they were.
            EXPECT_EQ(folders(folder), before) << c.input.toStdString();
            continue;
        }
        EXPECT_EQ(folders(folder).size(), before.size() + 1);
        const QString base = folder.file(QStringLiteral("UserData/") + c.created);
        EXPECT_TRUE(QDir(base + QStringLiteral("/DOC")).isEmpty());
        // The year is read back both through Common and through the single tWorkBookYear row of
        // the new database.
        EXPECT_EQ(Common->GetWorkBookYear(c.created), c.year);
        vantrel::db::Connection cn;
        cn.open(workbookDb(folder, c.created));
        EXPECT_EQ(cn.scalar(QStringLiteral("select count(*) from tWorkBookYear")).toInt(), 1);
        ASSERT_NE(dialog->rowOf(c.created), nullptr);
        // After the add, the new row is selected and its name fills the edit field.
        EXPECT_TRUE(dialog->rowOf(c.created)->isSelected());
        EXPECT_EQ(dialog->rowOf(c.created)->text(2), c.year);
        EXPECT_EQ(dialog->edtName->text(), c.created);
    }
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("UserData")))); // "." and ".." touched nothing
}

// A new workbook that cannot be made whole (a disk with no room for the template's copy, or room
// for the copy but not for writing the year into it; a template that is no database) is not added:
// the cause is named (the disk with the workbook's folder, or the template), and nothing of it stays.
TEST_F(SetDirFixture, AWorkbookThatCannotBeMadeWholeIsNotAddedAndTheCauseIsNamed)
{
    const QString templateFile = folder.file(QStringLiteral("InitData/VANTRELdb.mdb"));
    const QString userData = folder.file(QStringLiteral("UserData"));
    const QString created = userData + QStringLiteral("/新工作簿");
    // The template's size is rounded up to whole 4096-byte blocks; a 10,000-byte file gives 3
    // blocks, or 12,288 bytes. Half of that cannot hold the copy, while the full amount holds the
    // copy but leaves no room for writing the year.
    const qint64 pages = (QFileInfo(templateFile).size() + 4095) / 4096 * 4096;
    const QStringList rowsBefore = rowNames(*dialog);
    // An ASSERT inside this lambda ends only the lambda; the rest of the test still runs.
    const auto add = [&] {
        select(QString());
        dialog->edtName->setText(QStringLiteral("新工作簿"));
        dialog->cmbNewYearLX->setCurrentIndex(dialog->cmbNewYearLX->findText(QStringLiteral("2016")));
        prompts.clear();
        dialog->btnAddDir->click();
        ASSERT_EQ(prompts.texts().size(), 1) << prompts.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(prompts.recorded.last().kind, vantrel::MessageKind::Error);
        EXPECT_TRUE(prompts.lastText().startsWith(QStringLiteral("新增工作簿失败！\n"))) << prompts.lastText().toStdString();
        EXPECT_FALSE(QFileInfo::exists(created));
        EXPECT_EQ(rowNames(*dialog), rowsBefore);
    };
    // The intact template is kept so it can be written back after the not-a-database case.
    const QByteArray intact = vantrel::readTestFile(templateFile);
    // 8192 bytes of 'x' are not a database, so the copy cannot be opened.
    ASSERT_TRUE(vantrel::writeTestFile(templateFile, QByteArray(8192, 'x')));
    add();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("新增工作簿失败！\n文件不是有效的数据库：") + templateFile);
    ASSERT_TRUE(vantrel::writeTestFile(templateFile, intact));
    for (const qint64 room : {pages / 2, pages}) {
        SCOPED_TRACE(room);
        // SmallDisk mounts a file system of room bytes over UserData for this iteration. Where it
        // cannot mount, GTEST_SKIP ends the whole test, after the template case has already run.
        const vantrel::SmallDisk disk(userData, room);
        if (!disk.works())
            GTEST_SKIP() << "cannot mount a small file system here";
        add();
        EXPECT_TRUE(prompts.lastText().contains(QStringLiteral("磁盘空间不足"))) << prompts.lastText().toStdString();
        // The message must name the new workbook's folder, which lies on the disk that filled up.
        EXPECT_TRUE(prompts.lastText().contains(created)) << prompts.lastText().toStdString();
    }
}

TEST_F(SetDirFixture, RenameChecksInOrder)
{
    struct Case { QString selected; QString input; QString message; QString renamedTo; };
    // The cases follow the order in which the checks run: nothing selected, the open workbook, the
    // protected 2012验收, a blank or invalid name, the unchanged name (accepted with nothing to
    // move), a name taken by Beta regardless of case, then two renames, the second changing only
    // the case.
    const Case cases[] = {
        {QString(), QStringLiteral("x"), QStringLiteral("请选择要修改的工作簿！"), {}},
        {QStringLiteral("current"), QStringLiteral("x"), QStringLiteral("不能修改当前工作簿！"), {}},
        {QStringLiteral("2012验收"), QStringLiteral("x"), QStringLiteral("不能修改2012验收工作簿！"), {}},
        {QStringLiteral("alpha"), QStringLiteral("  "), QStringLiteral("名称不能为空！"), {}},
        {QStringLiteral("alpha"), QStringLiteral(".."), QStringLiteral("工作簿名称无效！"), {}},
        {QStringLiteral("alpha"), QStringLiteral("alpha"), QStringLiteral("修改工作簿名称成功"), {}},
        {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("工作簿名称已经存在！"), {}},
        {QStringLiteral("alpha"), QStringLiteral("x/y"), QStringLiteral("修改工作簿名称成功"), QStringLiteral("x／y")},
        {QStringLiteral("x／y"), QStringLiteral("X／Y"), QStringLiteral("修改工作簿名称成功"), QStringLiteral("X／Y")},
    };
    for (const Case& c : cases) {
        const QStringList before = folders(folder);
        select(c.selected);
        dialog->edtName->setText(c.input);
        prompts.clear();
        dialog->btnModifyClick(); // also when the button is disabled for the current workbook
        EXPECT_EQ(prompts.texts(), QStringList{c.message}) << c.selected.toStdString() << " -> " << c.input.toStdString();
        if (c.renamedTo.isEmpty()) {
            EXPECT_EQ(folders(folder), before);
            continue;
        }
        EXPECT_FALSE(folders(folder).contains(c.selected));
        EXPECT_TRUE(folders(folder).contains(c.renamedTo));
        // Both renames start from alpha, so the year stays 2014.
        EXPECT_EQ(Common->GetWorkBookYear(c.renamedTo), QStringLiteral("2014"));
        ASSERT_NE(dialog->rowOf(c.renamedTo), nullptr);
        // The location column follows the renamed folder.
        EXPECT_EQ(dialog->rowOf(c.renamedTo)->text(3), folder.file(QStringLiteral("UserData/") + c.renamedTo));
    }
}

TEST_F(SetDirFixture, DeleteChecksInOrderAndAsksTwice)
{
    struct Case { QString selected; std::deque<bool> answers; QStringList prompts; bool deleted; };
    const QString ask1 = QStringLiteral("您将删除工作薄[alpha]的所有数据，确定要删除？");
    const QString ask2 = QStringLiteral("删除工作薄[alpha]将删除该工作簿下所有年度支出数据和汇总数据，是否继续？");
    // The cases run in sequence on the same dialog; alpha survives every case until both questions
    // are answered yes.
    const Case cases[] = {
        {QString(), {}, {QStringLiteral("请选择要删除的工作簿！")}, false},
        {QStringLiteral("current"), {}, {QStringLiteral("不能删除当前工作簿！")}, false},
        {QStringLiteral("2012验收"), {}, {QStringLiteral("不能删除2012验收工作簿！")}, false},
        {QStringLiteral("alpha"), {false}, {ask1}, false},
        {QStringLiteral("alpha"), {true, false}, {ask1, ask2}, false},
        {QStringLiteral("alpha"), {true, true}, {ask1, ask2, QStringLiteral("删除工作簿成功！")}, true},
    };
    for (const Case& c : cases) {
        select(c.selected);
        prompts.clear();
        // yesNo supplies the answers in order: false for the first question stops there, while
        // true then false stops after the second question.
        prompts.yesNo = c.answers;
        dialog->btnDelClick();
        EXPECT_EQ(prompts.texts(), c.prompts) << c.selected.toStdString();
        EXPECT_EQ(!folders(folder).contains(QStringLiteral("alpha")), c.deleted);
        EXPECT_EQ(dialog->rowOf(QStringLiteral("alpha")) == nullptr, c.deleted);
    }
    // The refused cases must leave the open workbook and the protected workbook in place.
    EXPECT_TRUE(folders(folder).contains(QStringLiteral("current")));
    EXPECT_TRUE(folders(folder).contains(QStringLiteral("2012验收")));
}

TEST_F(SetDirFixture, OpensTheUserDataFolder)
{
    dialog->btnOpenDir->click();
    // The shell records the folder instead of opening it; the expected path ends with a slash.
    EXPECT_EQ(shell.folders, QStringList{folder.file(QStringLiteral("UserData/"))});
}

TEST_F(SetDirFixture, TheLoginsSettingsButtonShowsItModallyAndListsTheWorkbooksAgain)
{
    // The fixture's dialog is destroyed first, so the only TfrmSetDir is the one the login window
    // makes.
    dialog.reset();
    ASSERT_NE(frmLogin, nullptr);
    // This runs in place of the modal loop: it adds zeta with year 2017 and then closes the dialog
    // with Cancel.
    prompts.dialogHandler = [](QDialog& shown) {
        auto& setDir = dynamic_cast<TfrmSetDir&>(shown);
        setDir.edtName->setText(QStringLiteral("zeta"));
        setDir.cmbNewYearLX->setCurrentIndex(setDir.cmbNewYearLX->findText(QStringLiteral("2017")));
        setDir.btnAddDir->click();
        setDir.btnCancel->click();
        return int(QDialog::Rejected);
    };
    frmLogin->btnSetDir->click();
    // Delivers the pending deferred deletions, so the dialog closed by Cancel is destroyed before
    // frmSetDir is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmSetDir, nullptr);
    EXPECT_EQ(prompts.count(QStringLiteral("execDialog")), 1);
    EXPECT_TRUE(prompts.texts().contains(QStringLiteral("新增工作簿成功！")));
    // The login's workbook list is filled again and now holds zeta.
    EXPECT_GE(frmLogin->cmbWorkbook->findText(QStringLiteral("zeta")), 0);
}

// The edit row fits the window: the name edit keeps its width and no label lies over a control.
TEST_F(SetDirFixture, EditRowFitsTheWindow)
{
    // Lets pending layout run so the widget geometries are final before they are measured.
    QCoreApplication::processEvents();
    const auto* lbl2 = dialog->findChild<QLabel*>(QStringLiteral("lbl2"));
    ASSERT_NE(lbl2, nullptr);
    EXPECT_GE(dialog->edtName->width(), dialog->edtName->minimumWidth());
    EXPECT_FALSE(dialog->edtName->geometry().intersects(lbl2->geometry()));
    EXPECT_FALSE(lbl2->geometry().intersects(dialog->cmbNewYearLX->geometry()));
    EXPECT_GE(dialog->width(), 642);
    EXPECT_GE(dialog->height(), 253);
}

// After a deletion no other workbook is selected, so a second click on 删除 cannot aim at the next row.
TEST_F(SetDirFixture, DeletionLeavesNoOtherWorkbookSelected)
{
    select(QStringLiteral("alpha"));
    // Two yes answers let the deletion go through.
    prompts.yesNo = {true, true};
    dialog->btnDelClick();
    ASSERT_EQ(dialog->rowOf(QStringLiteral("alpha")), nullptr);
    EXPECT_TRUE(dialog->lvDirList->selectedItems().isEmpty());
    EXPECT_TRUE(dialog->edtName->text().isEmpty());
    EXPECT_TRUE(dialog->cmbNewYearLX->isEnabled());
    prompts.clear();
    // A second click with nothing selected deletes nothing, and Beta, the row after alpha, stays.
    dialog->btnDelClick();
    EXPECT_FALSE(dialog->btnDelDir->isEnabled());
    EXPECT_TRUE(folders(folder).contains(QStringLiteral("Beta")));
}

// A workbook another program has logged in is neither renamed nor deleted under it.
TEST_F(SetDirFixture, AWorkbookInUseByAnotherProgramIsKept)
{
    // A lock taken in this process on alpha's folder stands in for another program; it is held
    // until the test ends.
    WorkbookLock otherProgram;
    QString error;
    ASSERT_TRUE(otherProgram.acquire(workbookFolder(QStringLiteral("alpha")), QStringLiteral("alpha"), error));
    const QString inUse = QStringLiteral("工作簿[alpha]正被另一个程序使用，请先在另一个程序中退出该工作簿。");
    select(QStringLiteral("alpha"));
    dialog->edtName->setText(QStringLiteral("gamma"));
    dialog->btnModifyClick();
    EXPECT_EQ(prompts.lastText(), inUse);
    prompts.yesNo = {true, true};
    // Even with both questions answered yes, the lock blocks the deletion.
    dialog->btnDelClick();
    EXPECT_EQ(prompts.lastText(), inUse);
    EXPECT_TRUE(folders(folder).contains(QStringLiteral("alpha")));
    EXPECT_FALSE(folders(folder).contains(QStringLiteral("gamma")));
}

// 新增工作簿 killed while it copies the template or writes the year into it: nothing of it is listed,
// and the next start clears what it left without a word. A folder of that kind that another program
// is still building, and the user's own folders, stay. The name can then be added.
TEST_F(SetDirFixture, AKilledAddLeavesNothingTheNextStartShows)
{
    const QString userData = folder.file(QStringLiteral("UserData"));
    const QStringList before = folders(folder);
    // These are hidden folders with the prefix a new workbook is built under. One has a suffix
    // ending in "mine"; the other is being built by another program and is locked below.
    const QStringList decoys = {QStringLiteral(".VANTRELnew-mine"), QStringLiteral(".VANTRELnew-0000beef")};
    for (const QString& decoy : decoys)
        ASSERT_TRUE(QDir().mkpath(userData + QLatin1Char('/') + decoy + QStringLiteral("/DOC")));
    // A plain file with the same prefix belongs to the user and must survive the cleanup.
    ASSERT_TRUE(vantrel::writeTestFile(userData + QStringLiteral("/.VANTRELnew-0000cafe"), "a file of the user"));
    WorkbookLock building; // another program is building this one
    QString error;
    ASSERT_TRUE(building.acquire(userData + QLatin1Char('/') + decoys[1], decoys[1], error)) << error.toStdString();
    const auto add = [&] {
        select(QString());
        dialog->edtName->setText(QStringLiteral("新工作簿"));
        dialog->cmbNewYearLX->setCurrentIndex(dialog->cmbNewYearLX->findText(QStringLiteral("2016")));
        dialog->btnAddDir->click();
    };
    for (const ResetStep step : {ResetStep::Copied, ResetStep::YearWritten}) {
        SCOPED_TRACE(static_cast<int>(step));
        // Each step runs in a forked child, so the kill does not end the test process.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The hook kills the child with SIGKILL when the add reaches the chosen step, leaving
            // behind whatever the add had built so far.
            setResetStepHook([step](ResetStep reached) {
                if (reached == step)
                    ::raise(SIGKILL);
            });
            add();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A normal exit would mean the hook never fired, so the child must have died by a signal.
        ASSERT_TRUE(WIFSIGNALED(status));
        // The half-built workbook is hidden, so neither the folder list nor listWorkbooks shows
        // it.
        EXPECT_EQ(folders(folder), before);
        EXPECT_FALSE(listWorkbooks(userData).contains(QStringLiteral("新工作簿")));
    }
    QStringList hidden = QDir(userData).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(hidden.size(), before.size() + 5); // the decoys, the user's file and the two left by the kills

    // The next start.
    dialog.reset();
    // Stopping and starting the folder stands for the program's next start, which must remove only
    // the two folders the kills left.
    folder.stop();
    folder.start();
    // Set again, as in SetUp, before a new dialog is built.
    gsWorkBook = QStringLiteral("current");
    hidden = QDir(userData).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QStringList expected = before + decoys + QStringList{QStringLiteral(".VANTRELnew-0000cafe")};
    hidden.sort();
    expected.sort();
    EXPECT_EQ(hidden, expected);
    // The unlocked folder keeps its contents as well.
    EXPECT_TRUE(QFileInfo::exists(userData + QLatin1Char('/') + decoys[0] + QStringLiteral("/DOC")));

    dialog = std::make_unique<TfrmSetDir>();
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->show();
    prompts.clear();
    // With the leftovers gone, the same name adds normally and gets an empty DOC folder and its
    // year.
    add();
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("新增工作簿成功！")});
    EXPECT_EQ(Common->GetWorkBookYear(QStringLiteral("新工作簿")), QStringLiteral("2016"));
    EXPECT_TRUE(QDir(userData + QStringLiteral("/新工作簿/DOC")).isEmpty());
}
