/*
 * Tests the login window that picks a workbook at start-up and on a switch. The tests check what a
 * confirmed or refused choice does to the globals, the connections, the workbook lock, the main
 * window and the workbook databases. The fixture prepares the templates, four workbooks and a
 * stray file in UserData before any start, because the list is read from disk; each test then
 * calls folder.start(), which creates frmLogin. login and switchTo get a window from ensureLogin,
 * choose a workbook by name, click OK and flush deferred deletes. After that flush, frmLogin is
 * null once the window has closed. Unwritable makes a path unwritable for the scope of the guard.
 */
#include "Login.h"
#include "Common.h"
#include "Datam.h"
#include "FileSizeLimit.h"
#include "IniFile.h"
#include "MainWindow.h"
#include "PublicVar.h"
#include "ScriptedPrompts.h"
#include "SetDir.h"
#include "ShellActions.h"
#include "TestProgramFolder.h"
#include "WorkbookFixture.h"
#include "WorkbookLock.h"
#include "Workbooks.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Collects the items in display order, so the sort order can be compared as a single list.
QStringList comboItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Opens its own connection, so the columns are those on disk rather than what the program's
// connection sees.
QStringList columnsOf(const QString& db, const QString& table)
{
    vantrel::db::Connection cn;
    cn.open(db);
    return cn.columnNames(table);
}

int countRows(const QString& db, const QString& sql)
{
    vantrel::db::Connection cn;
    cn.open(db);
    return cn.scalar(sql).toInt();
}

// Windows closed with delete-on-close are only deleted when DeferredDelete events run. The tests
// that expect frmLogin to be null after a close need these events sent first.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

struct LoginFixture : ::testing::Test {
    vantrel::ScriptedPrompts prompts;
    vantrel::RecordingShell shell;
    TestProgramFolder folder;

    void SetUp() override
    {
        // clearWorkbooks runs after prepareTemplates, so UserData ends up with only the four
        // workbooks added here.
        prepareTemplates(folder);
        clearWorkbooks(folder);
        addWorkbook(folder, QStringLiteral("2013验收"), 2013);
        addWorkbook(folder, QStringLiteral("2011验收"), 2011);
        addWorkbook(folder, QStringLiteral("beta"), 2014);
        addWorkbook(folder, QStringLiteral("Alpha"), 2015);
        // A plain file in UserData checks that only folders are listed as workbooks.
        QFile stray(folder.file(QStringLiteral("UserData/not-a-folder.txt")));
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    }

    // Writes the workbook that the next FormCreate preselects.
    void setOffered(const QString& dir)
    {
        vantrel::IniFile(folder.file(QStringLiteral("Login.ini")))
            .writeString(QStringLiteral("Wookbook"), QStringLiteral("Dir"), dir);
    }

    void choose(const QString& workbook)
    {
        ASSERT_NE(frmLogin, nullptr);
        // findText gives -1 for a name that is not in the list, and setting index -1 leaves no
        // item selected.
        frmLogin->cmbWorkbook->setCurrentIndex(frmLogin->cmbWorkbook->findText(workbook));
    }

    // Chooses a workbook in the (possibly new) login window and confirms it.
    void login(const QString& workbook)
    {
        TfrmLogin* window = ensureLogin();
        window->show();
        choose(workbook);
        window->cmdOK->click();
        flushDeletes();
    }

    // Offers the login as the workbook switch does, chooses a workbook and confirms it.
    void switchTo(const QString& workbook)
    {
        TfrmLogin* window = ensureLogin();
        // Puts the window into its switch form before it is shown. In that form, cancel keeps the
        // current workbook.
        window->prepareForSwitch();
        window->show();
        choose(workbook);
        window->cmdOK->click();
        flushDeletes();
    }
};

} // namespace

TEST_F(LoginFixture, ListsYearWorkbooksFirstThenTheOthersByNameWithoutRegardToCase)
{
    addWorkbook(folder, QStringLiteral("2016验收"), 2016);
    folder.start();
    // Year workbooks come first in ascending order. The others follow compared without case, so
    // Alpha comes before beta. The stray file does not appear.
    EXPECT_EQ(comboItems(frmLogin->cmbWorkbook),
              (QStringList{QStringLiteral("2011验收"), QStringLiteral("2013验收"), QStringLiteral("2016验收"),
                           QStringLiteral("Alpha"), QStringLiteral("beta")}));
    EXPECT_TRUE(frmLogin->cmdOK->isEnabled());
    // The year combo only shows the year of the chosen workbook; the user cannot change it.
    EXPECT_FALSE(frmLogin->cmbYearLX->isEnabled());
    EXPECT_EQ(frmLogin->cmdCancel->text(), QStringLiteral("退出"));
}

TEST_F(LoginFixture, PreselectsTheOfferedWorkbookAndShowsItsYear)
{
    struct Case { QString offered; QString chosen; QString year; };
    // The offer is matched without case, so BETA selects beta. An unknown offer or an empty one
    // falls back to the first listed workbook.
    const Case cases[] = {
        {QStringLiteral("BETA"), QStringLiteral("beta"), QStringLiteral("2014")},
        {QStringLiteral("2013验收"), QStringLiteral("2013验收"), QStringLiteral("2013")},
        {QStringLiteral("gone"), QStringLiteral("2011验收"), QStringLiteral("2011")},
        {QString(), QStringLiteral("2011验收"), QStringLiteral("2011")},
    };
    folder.start();
    for (const Case& c : cases) {
        setOffered(c.offered);
        // FormCreate is called again, so each case reads Login.ini afresh.
        frmLogin->FormCreate();
        EXPECT_EQ(frmLogin->cmbWorkbook->currentText(), c.chosen) << c.offered.toStdString();
        EXPECT_EQ(frmLogin->cmbYearLX->currentText(), c.year) << c.offered.toStdString();
    }
    choose(QStringLiteral("Alpha"));
    EXPECT_EQ(frmLogin->cmbYearLX->currentText(), QStringLiteral("2015"));
    EXPECT_EQ(prompts.count(QStringLiteral("message")), 0);
}

TEST_F(LoginFixture, WithoutWorkbooksOnlyCancelAndSettingsWork)
{
    clearWorkbooks(folder);
    folder.start();
    // With no workbook there is nothing to confirm, so OK is disabled and no year is shown.
    EXPECT_EQ(frmLogin->cmbWorkbook->count(), 0);
    EXPECT_FALSE(frmLogin->cmdOK->isEnabled());
    EXPECT_TRUE(frmLogin->cmbYearLX->currentText().isEmpty());
}

TEST_F(LoginFixture, ConfirmingSwitchesConnectionSettingsAndCaptionAndCreatesTheDocFolder)
{
    // The DOC folder is removed first, to check that login creates it again.
    vantrel::deleteFolderTree(folder.file(QStringLiteral("UserData/2013验收/DOC")));
    folder.start();
    frmMain->show();
    login(QStringLiteral("2013验收"));
    EXPECT_EQ(frmLogin, nullptr);
    EXPECT_EQ(gsWorkBook, QStringLiteral("2013验收"));
    EXPECT_EQ(giYearLX, 2013);
    EXPECT_EQ(Datam->cn.path(), workbookDb(folder, QStringLiteral("2013验收")));
    EXPECT_EQ(Datam->cnLib.path(), folder.file(QStringLiteral("InitData/VANTRELLib.mdb")));
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("UserData/2013验收/DOC"))).exists());
    // The title has the year in brackets with two spaces on each side. The first status panel
    // shows the task name with the same year.
    EXPECT_EQ(frmMain->windowTitle(), gsSystemTitle + QStringLiteral("  [2013]  "));
    EXPECT_EQ(frmMain->StatusPanels[0]->text(), QStringLiteral("当前任务：财务验收管理 [2013]"));
    EXPECT_EQ(frmMain->StatusPanels[1]->text(), QStringLiteral("当前工作簿：2013验收"));
    EXPECT_EQ(frmMain->StatusPanels[2]->text(), QStringLiteral("程序版本：V2.0"));
    EXPECT_EQ(prompts.count(QStringLiteral("message")), 0) << prompts.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(LoginFixture, AWorkbookOfAnEarlierVersionGetsTheShippedViewsAndKeepsItsRows)
{
    const QString beta = workbookDb(folder, QStringLiteral("beta"));
    const QString shipped = folder.file(QStringLiteral("InitData/VANTRELdb.mdb"));
    // Reads a view's stored create statement, so views can be compared text for text.
    const auto viewSql = [](const QString& db, const QString& name) {
        vantrel::db::Connection cn;
        cn.open(db);
        return cn.scalar(QStringLiteral("select sql from sqlite_master where type='view' and name=?"), {name}).toString();
    };
    QStringList views;
    {
        vantrel::db::Connection cn;
        cn.open(shipped);
        vantrel::db::DataSet ds(&cn);
        // Takes the two views created last in the shipped database, by descending rowid.
        ds.open(QStringLiteral("select name from sqlite_master where type='view' order by rowid desc limit 2"));
        for (; !ds.eof(); ds.next())
            views << ds.asString(QStringLiteral("name"));
    }
    ASSERT_EQ(views.size(), 2);
    {
        // An older form of one view, and a view the earlier version did not have.
        vantrel::db::Connection cn;
        cn.open(beta);
        cn.execute(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX) values ('12345678', '专项甲', 2014)"));
        // One view gets a different body and the other is dropped, which gives one outdated view
        // and one missing view.
        cn.execute(QStringLiteral("drop view ") + views[0]);
        cn.execute(QStringLiteral("create view ") + views[0] + QStringLiteral(" as select 1 as x"));
        cn.execute(QStringLiteral("drop view ") + views[1]);
    }
    folder.start();
    login(QStringLiteral("beta"));
    for (const QString& view : views)
        EXPECT_EQ(viewSql(beta, view), viewSql(shipped, view)) << view.toStdString();
    // The row inserted before login is still there, so the views were refreshed without rebuilding
    // the database.
    EXPECT_EQ(countRows(beta, QStringLiteral("select count(*) from tProjInfo where sProjName='专项甲'")), 1);
}

TEST_F(LoginFixture, AddsTheMissingSecrecyColumnsOnceAndKeepsTheRows)
{
    const QString beta = workbookDb(folder, QStringLiteral("beta"));
    {
        vantrel::db::Connection cn;
        cn.open(beta);
        cn.execute(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX) values ('12345678', '专项甲', 2014)"));
    }
    // makeOldProjInfo leaves tProjInfo with six columns, as the assert checks, and keeps the
    // inserted row.
    makeOldProjInfo(beta);
    ASSERT_EQ(columnsOf(beta, QStringLiteral("tProjInfo")).size(), 6);
    // A half-upgraded workbook: two of the four columns are already there.
    const QString alpha = workbookDb(folder, QStringLiteral("Alpha"));
    makeOldProjInfo(alpha);
    {
        vantrel::db::Connection cn;
        cn.open(alpha);
        cn.execute(QStringLiteral("alter table tProjInfo add column sClassLevel TEXT; "
                                  "alter table tProjInfo add column iClassPeriodFlag INTEGER"));
    }
    folder.start();
    login(QStringLiteral("beta"));
    const QStringList upgraded = columnsOf(beta, QStringLiteral("tProjInfo"));
    ASSERT_EQ(upgraded.size(), 10);
    // The four secrecy columns are appended after the original six, in this order.
    EXPECT_EQ(upgraded.mid(6), (QStringList{QStringLiteral("sClassLevel"), QStringLiteral("iClassPeriodFlag"),
                                             QStringLiteral("iClassPeriodYear"), QStringLiteral("iClassPeriodMonth")}));
    EXPECT_EQ(countRows(beta, QStringLiteral("select count(*) from tProjInfo where sProjName='专项甲'")), 1);

    login(QStringLiteral("beta")); // a second login changes nothing
    EXPECT_EQ(columnsOf(beta, QStringLiteral("tProjInfo")), upgraded);

    // Alpha already has two of the four columns, so only the other two are added, which again
    // gives ten columns.
    login(QStringLiteral("Alpha"));
    EXPECT_EQ(gsWorkBook, QStringLiteral("Alpha"));
    EXPECT_EQ(columnsOf(alpha, QStringLiteral("tProjInfo")).size(), 10);
    EXPECT_EQ(prompts.count(QStringLiteral("message")), 0) << prompts.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(LoginFixture, DeletesOrphanedAndOutOfPlaceRows)
{
    const QString yearly = QStringLiteral("tBNTest2F");
    const QString plain = QStringLiteral("tBNTest1");
    const QString db = workbookDb(folder, QStringLiteral("2013验收"));
    {
        vantrel::db::Connection cn;
        cn.open(db);
        // Project 11111111 exists and 99999999 does not. The test expects the status rows of the
        // existing project with an empty or null module code to be removed, along with every row
        // of the missing project.
        cn.execute(QStringLiteral(
            "insert into tProjInfo (sProjID, sProjName, iYearLX) values ('11111111', 'A', 2013);"
            "insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode) values ('11111111', 2013, 'B', 'N');"
            "insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode) values ('11111111', 2013, 'B', '');"
            "insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode) values ('11111111', 2013, 'B', NULL);"
            "insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode) values ('99999999', 2013, 'B', 'M');"));
        // Each table gets a year-0 row and a 2012 row for both projects. Afterwards the yearly
        // table keeps only the existing project's 2012 row, and the plain table keeps only its
        // year-0 row.
        for (const QString& t : {yearly, plain})
            for (const auto& [id, year] : {std::pair{"11111111", 0}, std::pair{"11111111", 2012}, std::pair{"99999999", 0},
                                           std::pair{"99999999", 2012}})
                cn.execute(QStringLiteral("insert into ") + t + QStringLiteral(" (sProjID, iYear) values (?, ?)"),
                           {QString::fromLatin1(id), year});
    }
    folder.start();
    login(QStringLiteral("2013验收"));
    ASSERT_EQ(gsWorkBook, QStringLiteral("2013验收")) << prompts.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(countRows(db, QStringLiteral("select count(*) from tDataStatus")), 1);
    EXPECT_EQ(countRows(db, QStringLiteral("select count(*) from tDataStatus where sModuleCode='N'")), 1);
    EXPECT_EQ(countRows(db, QStringLiteral("select count(*) from ") + yearly), 1);
    // countRows returns the first column of the first row, so here it reads the remaining row's
    // iYear, 2012.
    EXPECT_EQ(countRows(db, QStringLiteral("select iYear from ") + yearly), 2012);
    EXPECT_EQ(countRows(db, QStringLiteral("select count(*) from ") + plain), 1);
    EXPECT_EQ(countRows(db, QStringLiteral("select count(*) from ") + plain + QStringLiteral(" where iYear=0")), 1);
}

TEST_F(LoginFixture, AWorkbookWithoutAYearIsRefusedAndNothingIsSwitched)
{
    // A workbook stored with year 0 is the one without a year, so its year combo stays empty.
    addWorkbook(folder, QStringLiteral("noyear"), 0);
    folder.start();
    login(QStringLiteral("2011验收"));
    ASSERT_EQ(gsWorkBook, QStringLiteral("2011验收"));
    // The prompts are cleared, so lastText below refers to the refused switch only.
    prompts.clear();

    TfrmLogin* window = ensureLogin();
    window->prepareForSwitch();
    window->show();
    choose(QStringLiteral("noyear"));
    EXPECT_TRUE(window->cmbYearLX->currentText().isEmpty());
    window->cmdOK->click();
    flushDeletes();
    // The window stays open with both buttons enabled, and every global keeps the earlier
    // workbook.
    EXPECT_EQ(frmLogin, window); // still open
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->cmdOK->isEnabled());
    EXPECT_TRUE(window->cmdCancel->isEnabled());
    EXPECT_EQ(gsWorkBook, QStringLiteral("2011验收"));
    EXPECT_EQ(giYearLX, 2011);
    EXPECT_EQ(Datam->cn.path(), workbookDb(folder, QStringLiteral("2011验收")));
    EXPECT_TRUE(prompts.lastText().contains(QStringLiteral("没有验收年度")));
    // The refusal is also written to the error log under the window's method name.
    EXPECT_TRUE(folder.errorLog().contains(QStringLiteral("TfrmLogin@TfrmLogin.cmdOKClick")));
}

// A switch that fails part way (a full disk while the orphaned rows of the chosen workbook are
// removed) leaves the program wholly in the workbook it was in: connection, lock, name, year,
// caption and status bar.
TEST_F(LoginFixture, AFailedSwitchLeavesTheProgramInTheOldWorkbook)
{
    folder.start();
    frmMain->show();
    login(QStringLiteral("beta"));
    ASSERT_EQ(gsWorkBook, QStringLiteral("beta"));
    {
        vantrel::db::Connection cn;
        cn.open(workbookDb(folder, QStringLiteral("Alpha")));
        cn.execute(QStringLiteral(
            "insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode) values ('99999999', 2015, 'B', 'N')"));
    }
    prompts.clear();
    // mnuShift opens the login in its switch form, the same form switchTo sets up directly.
    frmMain->mnuShift->trigger();
    choose(QStringLiteral("Alpha"));
    {
        // A zero limit makes writes fail, so removing the orphaned status row in Alpha fails part
        // way. The limit ends at the closing brace, before cancel is clicked.
        vantrel::FileSizeLimit full(0);
        frmLogin->cmdOK->click();
    }
    flushDeletes();
    ASSERT_NE(frmLogin, nullptr);
    EXPECT_TRUE(prompts.lastText().startsWith(QStringLiteral("磁盘空间不足"))) << prompts.lastText().toStdString();
    // Cancel after the failure must go back to beta with its connection open.
    frmLogin->cmdCancel->click();
    flushDeletes();
    EXPECT_EQ(gsWorkBook, QStringLiteral("beta"));
    EXPECT_EQ(giYearLX, 2014);
    EXPECT_EQ(Datam->cn.path(), workbookDb(folder, QStringLiteral("beta")));
    EXPECT_TRUE(Datam->cn.connected());
    EXPECT_EQ(frmMain->windowTitle(), gsSystemTitle + QStringLiteral("  [2014]  "));
    EXPECT_EQ(frmMain->StatusPanels[0]->text(), QStringLiteral("当前任务：财务验收管理 [2014]"));
    EXPECT_EQ(frmMain->StatusPanels[1]->text(), QStringLiteral("当前工作簿：beta"));
    QString error;
    WorkbookLock probe;
    // Alpha's lock was given back, while beta's lock is still held by this program.
    EXPECT_TRUE(probe.acquire(workbookFolder(QStringLiteral("Alpha")), QStringLiteral("Alpha"), error)) << error.toStdString();
    probe.release();
    EXPECT_FALSE(probe.acquire(workbookFolder(QStringLiteral("beta")), QStringLiteral("beta"), error));
    // The orphaned row inserted for Alpha is still there, so the failed cleanup changed nothing.
    EXPECT_EQ(countRows(workbookDb(folder, QStringLiteral("Alpha")), QStringLiteral("select count(*) from tDataStatus")), 1);
}

// A damaged workbook database (half of its bytes) is refused with the damage and the file named in
// the last word, not as a workbook without a year.
TEST_F(LoginFixture, ADamagedDatabaseIsRefusedNamingTheDamageAndTheFile)
{
    const QString db = workbookDb(folder, QStringLiteral("beta"));
    // Cutting the file to half its size leaves a damaged database at the same path.
    ASSERT_TRUE(QFile::resize(db, QFileInfo(db).size() / 2));
    folder.start();
    login(QStringLiteral("2011验收"));
    prompts.clear();
    switchTo(QStringLiteral("beta"));
    EXPECT_EQ(gsWorkBook, QStringLiteral("2011验收"));
    const QString last = prompts.lastText();
    EXPECT_FALSE(last.contains(QStringLiteral("没有验收年度"))) << last.toStdString();
    EXPECT_TRUE(last.contains(QStringLiteral("损坏"))) << last.toStdString();
    // The path appears with the platform's separators, as the message shows it.
    EXPECT_TRUE(last.contains(QDir::toNativeSeparators(db))) << last.toStdString();
}

// A workbook whose database keeps other columns in its year table, or whose database is damaged, is
// named in the message of the workbook lists (the login's and the settings') with the file and the
// cause in words, not with the raw field message.
TEST_F(LoginFixture, AWorkbookWhoseYearCannotBeReadIsNamedWithItsCause)
{
    const QString other = workbookDb(folder, QStringLiteral("beta"));
    {
        vantrel::db::Connection cn;
        cn.open(other);
        // tWorkBookYear is recreated with iYear instead of iYearLX, so reading the year fails on
        // the missing column.
        cn.execute(QStringLiteral("drop table tWorkBookYear"));
        cn.execute(QStringLiteral("create table tWorkBookYear (iYear integer, sNote text)"));
        cn.execute(QStringLiteral("insert into tWorkBookYear values (2014, 'x')"));
    }
    const QString damaged = workbookDb(folder, QStringLiteral("Alpha"));
    ASSERT_TRUE(QFile::resize(damaged, QFileInfo(damaged).size() / 2));
    folder.start();
    struct Case {
        QString workbook, database, cause;
    };
    const Case cases[] = {
        {QStringLiteral("Alpha"), damaged, QStringLiteral("数据库文件已损坏")},
        {QStringLiteral("beta"), other, QStringLiteral("数据库的结构与本系统不符：表tWorkBookYear中没有字段iYearLX")},
    };
    // Builds the expected message from the workbook name, the native path and the cause, joined
    // with Chinese punctuation.
    const auto expected = [](const Case& c) {
        return QStringLiteral("工作簿[") + c.workbook + QStringLiteral("]：无法读取数据库文件“") +
               QDir::toNativeSeparators(c.database) + QStringLiteral("”（") + c.cause + QStringLiteral("）。");
    };
    TfrmLogin* window = ensureLogin();
    for (const Case& c : cases) {
        prompts.clear();
        // Choosing a workbook reads its year at once, so each choice prompts without OK being
        // clicked.
        choose(c.workbook);
        EXPECT_EQ(prompts.lastText(), expected(c));
    }
    window->close();
    flushDeletes();

    prompts.clear();
    TfrmSetDir settings;
    // The window lives on the stack, so it must not delete itself when closed.
    settings.setAttribute(Qt::WA_DeleteOnClose, false);
    settings.show();
    QStringList shown; // in the list's order
    for (const Case& c : cases)
        shown << expected(c);
    // Showing the settings window reads each workbook, so the same two messages arrive, Alpha's
    // first.
    EXPECT_EQ(prompts.texts(), shown);
}

TEST_F(LoginFixture, AMissingDatabaseIsReportedAndChangesNothing)
{
    folder.start();
    // The database is removed after start, so beta is still in the list but has no database when
    // it is confirmed.
    QFile::remove(workbookDb(folder, QStringLiteral("beta")));
    choose(QStringLiteral("beta"));
    frmLogin->cmdOK->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("对不起，数据文件损坏，请进行数据库初始化操作后重新切换！"));
    EXPECT_NE(frmLogin, nullptr);
    EXPECT_TRUE(gsWorkBook.isEmpty());
    // No workbook is set, and the connection stays on the template database that start opened.
    EXPECT_EQ(Datam->cn.path(), folder.file(QStringLiteral("InitData/VANTRELdb.mdb")));
}

TEST_F(LoginFixture, CancelAtStartUpEndsTheProgram)
{
    folder.start();
    frmLogin->show();
    QApplication::setQuitOnLastWindowClosed(false); // as in the program: only an explicit end quits
    bool ended = false;
    // The click happens once the event loop runs. exec returns 0 only if cancel ended the program;
    // the 5000 ms timer exits with 1 otherwise.
    QTimer::singleShot(0, [] { frmLogin->cmdCancel->click(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); }); // safety net
    ended = QCoreApplication::exec() == 0;
    QApplication::setQuitOnLastWindowClosed(true);
    EXPECT_TRUE(ended);
    flushDeletes();
    EXPECT_EQ(frmLogin, nullptr);
}

TEST_F(LoginFixture, TheSwitchOffersTheLoginAndACancelKeepsTheWorkbook)
{
    folder.start();
    frmMain->show();
    login(QStringLiteral("beta"));
    frmMain->mnuShift->trigger();
    ASSERT_NE(frmLogin, nullptr);
    // The main window stays disabled while the switch window is open, and it is enabled again
    // after either button.
    EXPECT_FALSE(frmMain->isEnabled());
    EXPECT_EQ(frmLogin->cmdCancel->text(), QStringLiteral("取消"));
    EXPECT_TRUE(frmLogin->btnSetDir->isHidden());
    // In the switch form the settings button is hidden and the workbook combo has a fixed width.
    EXPECT_EQ(frmLogin->cmbWorkbook->width(), 233);
    choose(QStringLiteral("Alpha"));
    frmLogin->cmdCancel->click();
    flushDeletes();
    EXPECT_EQ(frmLogin, nullptr);
    EXPECT_TRUE(frmMain->isEnabled());
    EXPECT_EQ(gsWorkBook, QStringLiteral("beta"));
    EXPECT_EQ(giYearLX, 2014);
    EXPECT_EQ(Datam->cn.path(), workbookDb(folder, QStringLiteral("beta")));

    // A second switch, confirmed this time, moves the globals, the connection, the title and the
    // status bar to Alpha.
    frmMain->mnuShift->trigger();
    choose(QStringLiteral("Alpha"));
    frmLogin->cmdOK->click();
    flushDeletes();
    EXPECT_TRUE(frmMain->isEnabled());
    EXPECT_EQ(gsWorkBook, QStringLiteral("Alpha"));
    EXPECT_EQ(giYearLX, 2015);
    EXPECT_EQ(Datam->cn.path(), workbookDb(folder, QStringLiteral("Alpha")));
    EXPECT_EQ(frmMain->windowTitle(), gsSystemTitle + QStringLiteral("  [2015]  "));
    EXPECT_EQ(frmMain->StatusPanels[1]->text(), QStringLiteral("当前工作簿：Alpha"));
}

namespace {

// Makes a file or folder unwritable for this program, also when the tests run as root (which
// ignores permission bits but not the immutable flag). Undone when the guard ends.
class Unwritable {
public:
    // Keeps the path in the file system's encoding for the POSIX calls below.
    explicit Unwritable(const QString& path) : path_(QFile::encodeName(path))
    {
        struct stat st;
        ::stat(path_.constData(), &st);
        // Keeps only the permission bits, so the destructor can restore them exactly.
        mode_ = st.st_mode & 07777;
        ::chmod(path_.constData(), mode_ & ~0222);
        if (::access(path_.constData(), W_OK) == 0) {
            // The flags ioctl needs a descriptor. A read-only open also works on a folder, and
            // O_NONBLOCK keeps the open from waiting.
            const int fd = ::open(path_.constData(), O_RDONLY | O_NONBLOCK);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags |= FS_IMMUTABLE_FL;
                // Records whether the flag was set, so the destructor only clears a flag this
                // guard set.
                immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            }
            if (fd >= 0)
                ::close(fd);
        }
    }
    ~Unwritable()
    {
        // The immutable flag is cleared before chmod, because the mode of an immutable file cannot
        // be changed.
        if (immutable_) {
            const int fd = ::open(path_.constData(), O_RDONLY | O_NONBLOCK);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        }
        ::chmod(path_.constData(), mode_);
    }
    // True only when writing is actually refused, by the permission bits or by the flag. The test
    // skips otherwise.
    bool works() const { return ::access(path_.constData(), W_OK) != 0; }

private:
    QByteArray path_;
    // Holds the original permission bits, which chmod restores on destruction.
    mode_t mode_ = 0;
    bool immutable_ = false;
};

} // namespace

// A workbook's name is a folder name, taken whole: ";" and "=" reach no connection string, and
// names that are also the program's own folder names keep their spelling.
TEST_F(LoginFixture, WorkbookNamesAreUsedExactlyAsStored)
{
    // Each name is added as a workbook, and each switch must reach that exact folder and database.
    const QStringList names = {QStringLiteral("单位;Data Source=x"), QStringLiteral("doc"), QStringLiteral("Input"),
                               QStringLiteral("print"), QStringLiteral("SEARCH")};
    for (const QString& name : names)
        addWorkbook(folder, name, 2014);
    folder.start();
    login(QStringLiteral("2011验收"));
    for (const QString& name : names) {
        switchTo(name);
        EXPECT_EQ(gsWorkBook, name);
        EXPECT_EQ(Datam->cn.path(), workbookDb(folder, name));
        // A module's text file folder is built under the workbook name as stored, ending in
        // DOC/<module>/.
        EXPECT_EQ(Common->GetTextFileDir(QStringLiteral("11"), gsTaskCode, QStringLiteral("N")),
                  folder.file(QStringLiteral("UserData/") + name + QStringLiteral("/DOC/N/")));
    }
    EXPECT_EQ(prompts.count(QStringLiteral("message")), 0) << prompts.texts().join(QLatin1Char('\n')).toStdString();
}

// One program per workbook: a workbook another program has logged in is refused by name, and the
// lock moves with the login and ends with the program.
TEST_F(LoginFixture, ASecondProgramCannotLogInToTheSameWorkbook)
{
    folder.start();
    WorkbookLock otherProgram;
    QString error;
    // otherProgram holds Alpha's lock the way a second program would.
    ASSERT_TRUE(otherProgram.acquire(workbookFolder(QStringLiteral("Alpha")), QStringLiteral("Alpha"), error));
    login(QStringLiteral("beta"));
    ASSERT_EQ(gsWorkBook, QStringLiteral("beta"));

    TfrmLogin* window = ensureLogin();
    window->prepareForSwitch();
    window->show();
    choose(QStringLiteral("Alpha"));
    window->cmdOK->click();
    flushDeletes();
    EXPECT_EQ(frmLogin, window);
    EXPECT_EQ(gsWorkBook, QStringLiteral("beta"));
    EXPECT_EQ(Datam->cn.path(), workbookDb(folder, QStringLiteral("beta")));
    EXPECT_TRUE(prompts.lastText().contains(QStringLiteral("工作簿[Alpha]正被另一个程序使用"))) << prompts.lastText().toStdString();

    // Meanwhile beta is this program's: the other one is refused in turn.
    WorkbookLock probe;
    EXPECT_FALSE(probe.acquire(workbookFolder(QStringLiteral("beta")), QStringLiteral("beta"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("beta")));

    otherProgram.release();
    // Once the other lock is released, OK in the same window succeeds.
    window->cmdOK->click();
    flushDeletes();
    EXPECT_EQ(gsWorkBook, QStringLiteral("Alpha"));
    EXPECT_TRUE(probe.acquire(workbookFolder(QStringLiteral("beta")), QStringLiteral("beta"), error)); // released on switching
    probe.release();
    const QString alpha = workbookFolder(QStringLiteral("Alpha"));
    EXPECT_FALSE(probe.acquire(alpha, QStringLiteral("Alpha"), error));
    folder.stop();
    EXPECT_TRUE(probe.acquire(alpha, QStringLiteral("Alpha"), error)) << error.toStdString(); // released at the end
}

// A workbook that cannot be written is refused at login with a Chinese reason naming it; nothing
// is switched and nothing is written.
TEST_F(LoginFixture, AReadOnlyWorkbookIsRefusedAndNothingIsSwitched)
{
    folder.start();
    login(QStringLiteral("2011验收"));
    // The database file and then its folder are made unwritable in turn. The guard is destroyed at
    // the end of each iteration, which restores write access before the next target.
    for (const QString& target : {workbookDb(folder, QStringLiteral("beta")), workbookFolder(QStringLiteral("beta"))}) {
        const Unwritable readOnly(target);
        // GTEST_SKIP returns from the test, so any remaining target is skipped as well.
        if (!readOnly.works())
            GTEST_SKIP() << "cannot make a file unwritable here";
        prompts.clear();
        switchTo(QStringLiteral("beta"));
        EXPECT_EQ(gsWorkBook, QStringLiteral("2011验收"));
        EXPECT_EQ(Datam->cn.path(), workbookDb(folder, QStringLiteral("2011验收")));
        ASSERT_EQ(prompts.count(QStringLiteral("message")), 1) << prompts.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(prompts.lastText().startsWith(QStringLiteral("工作簿文件只读，不能选择工作簿[beta]")))
            << prompts.lastText().toStdString();
        // No lock file appears in beta's folder, which shows that nothing was written there.
        EXPECT_FALSE(QFile::exists(workbookFolder(QStringLiteral("beta")) + QStringLiteral("/") + WorkbookLock::fileName()));
        // The refused window is closed and deleted, so each iteration starts without an open
        // login.
        frmLogin->close();
        flushDeletes();
    }
}
