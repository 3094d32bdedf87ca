#include "MainWindow.h"
#include "About.h"
#include "Common.h"
#include "Datam.h"
#include "ImportJournal.h"
#include "IniFile.h"
#include "Login.h"
#include "PublicVar.h"
#include "SafeFile.h"
#include "ScriptedPrompts.h"
#include "SettingsStore.h"
#include "ShellActions.h"
#include "SmallDisk.h"
#include "StartUp.h"
#include "TestFiles.h"
#include "TestProgramFolder.h"
#include "WorkWindows.h"
#include "WorkbookFixture.h"
#include "WorkbookReset.h"
#include "Workbooks.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

struct MainFixture : ::testing::Test {
    vantrel::ScriptedPrompts prompts;
    vantrel::RecordingShell shell;
    TestProgramFolder folder;

    void SetUp() override
    {
        prepareTemplates(folder);
        clearWorkbooks(folder);
        addWorkbook(folder, QStringLiteral("2014验收"), 2014);
    }
    void TearDown() override
    {
        clearWorkWindowFactories();
        qApp->setStyleSheet(QString());
    }
    void start()
    {
        folder.start();
        frmMain->show();
    }
    void loginTo(const QString& workbook)
    {
        TfrmLogin* login = ensureLogin();
        login->cmbWorkbook->setCurrentIndex(login->cmbWorkbook->findText(workbook));
        login->cmdOK->click();
        flushDeletes();
        ASSERT_EQ(gsWorkBook, workbook) << prompts.texts().join(QLatin1Char('\n')).toStdString();
    }
};

} // namespace

TEST(MainWindowRules, ModuleFilter)
{
    struct Case { QString value; bool n, m, p; };
    const Case cases[] = {
        {QStringLiteral("N"), true, false, false},  {QStringLiteral(" M "), false, true, false},
        {QStringLiteral("P"), true, true, true},    {QStringLiteral("X"), true, true, true},
        {QStringLiteral("n"), true, true, true},    {QString(), true, true, true},
    };
    for (const Case& c : cases) {
        const ModuleFilter f = moduleFilterFor(c.value);
        EXPECT_EQ(std::tuple(f.showN, f.showM, f.showP), std::tuple(c.n, c.m, c.p)) << c.value.toStdString();
    }
}

TEST(MainWindowRules, BackgroundPictureByScreenWidth)
{
    struct Case { int width; const char* picture; };
    const Case cases[] = {{800, "Image/R1024.jpg"},  {1279, "Image/R1024.jpg"}, {1280, "Image/R1280.jpg"},
                          {1599, "Image/R1280.jpg"}, {1600, "Image/R1600.jpg"}, {1799, "Image/R1600.jpg"},
                          {1800, "Image/R1800.jpg"}, {2560, "Image/R1800.jpg"}};
    for (const Case& c : cases)
        EXPECT_EQ(backgroundPictureFor(c.width), QString::fromLatin1(c.picture)) << c.width;
}

TEST_F(MainFixture, CreationPreparesFoldersRegistryComponentsAndBackground)
{
    vantrel::deleteFolderTree(folder.file(QStringLiteral("Temp")));
    start();
    for (const char* name : {"DataBackup", "Receivedata", "UserData", "Temp"})
        EXPECT_TRUE(QDir(folder.file(QString::fromLatin1(name))).exists()) << name;
    const QString key = QStringLiteral("SOFTWARE\\") + gsCompanyKey + QLatin1Char('\\') + gsSystemTitle;
    EXPECT_EQ(vantrel::SettingsStore::instance().readValue(key, QStringLiteral("ProgramPath")), folder.path());
    EXPECT_FALSE(vantrel::SettingsStore::instance().readValue(key, QStringLiteral("ProgramName")).isEmpty());
    EXPECT_EQ(shell.registered, (QStringList{folder.file(QStringLiteral("CellCtrl5.ocx")), folder.file(QStringLiteral("YRWXls.ocx")),
                                             folder.file(QStringLiteral("OfficeControl.ocx"))}));
    EXPECT_FALSE(frmMain->Image1->picture().isNull());
    EXPECT_EQ(frmMain->windowTitle(), gsSystemTitle);
    EXPECT_EQ(prompts.count(QStringLiteral("message")), 0) << prompts.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainFixture, AFolderThatCannotBeCreatedIsReportedAndTheRestIsSkipped)
{
    vantrel::deleteFolderTree(folder.file(QStringLiteral("Receivedata")));
    QFile blocker(folder.file(QStringLiteral("Receivedata"))); // a file where the folder belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    folder.start();
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("无法创建文件夹") + folder.path() + QStringLiteral("Receivedata")});
    EXPECT_TRUE(shell.registered.isEmpty());
    EXPECT_TRUE(frmMain->Image1->picture().isNull());
}

TEST_F(MainFixture, ToolbarAndMenusInOrderWithTheirCaptions)
{
    start();
    QStringList toolbar;
    for (QAction* a : frmMain->ToolBar1->actions())
        toolbar << (a->isSeparator() ? QStringLiteral("|") : a->objectName() + QLatin1Char('=') + a->text());
    EXPECT_EQ(toolbar.join(QLatin1Char(' ')),
              QStringLiteral("btnProjSetup=初始设置 | btnInputDataN=收支报表 btnInputTextN=收支报告 | btnInputDataM=审计报表 "
                             "btnInputTextM=审计报告 | btnInputDataP=验收报表 btnInputTextP=验收报告 | btnIO=导入导出 "
                             "btnSearch=统计查询 | btnHelp=使用说明 btnExit=退出系统"));
    auto* button = frmMain->ToolBar1->findChild<QToolButton*>(QStringLiteral("btnInputDataN"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(63, 61));

    QStringList menus;
    for (QAction* top : frmMain->menuBar()->actions()) {
        QStringList items;
        for (QAction* a : top->menu()->actions())
            items << (a->isSeparator() ? QStringLiteral("|") : a->text());
        menus << top->text() + QStringLiteral(": ") + items.join(QLatin1Char(' '));
    }
    EXPECT_EQ(menus, (QStringList{QStringLiteral("系统任务: 退出系统"),
                                  QStringLiteral("报表功能: 收支报表 收支报告 | 审计报表 审计报告 | 验收报表 验收报告"),
                                  QStringLiteral("系统功能: 初始设置 导入导出 统计查询 | 工作簿设置 工作簿切换 数据库初始化 注册组件"),
                                  QStringLiteral("视窗管理: 水平平铺 垂直平铺 重叠显示 排列图标 | 全部最小化 全部关闭"),
                                  QStringLiteral("帮助: 软件使用说明 | 关于软件")}));
    EXPECT_FALSE(frmMain->btnSearch->isVisible());
    EXPECT_FALSE(frmMain->btnSearch->isEnabled());
    EXPECT_FALSE(frmMain->mnuSearch->isVisible());
    // Work windows that are not registered leave their commands disabled.
    EXPECT_FALSE(frmMain->btnInputDataN->isEnabled());
    EXPECT_FALSE(frmMain->mnuIO->isEnabled());
    EXPECT_TRUE(frmMain->N5->isEnabled());
}

TEST_F(MainFixture, SetupIniModuleFilterHidesTheOtherModules)
{
    vantrel::IniFile(folder.file(QStringLiteral("Setup.ini"))).writeString(QStringLiteral("ModuleShow"), QStringLiteral("Module"), QStringLiteral(" M "));
    start();
    for (QAction* a : {frmMain->btnInputDataM, frmMain->btnInputTextM, frmMain->mnuInputDataM, frmMain->mnuInputTextM})
        EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
    for (QAction* a : {frmMain->btnInputDataN, frmMain->btnInputTextN, frmMain->mnuInputDataN, frmMain->mnuInputTextN,
                       frmMain->btnInputDataP, frmMain->btnInputTextP, frmMain->mnuInputDataP, frmMain->mnuInputTextP})
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    EXPECT_TRUE(frmMain->btnProjSetup->isVisible());
}

TEST_F(MainFixture, WorkWindowsAreCreatedOnceHideTheMainWindowAndFreeThemselves)
{
    int created = 0;
    registerWorkWindowFactory(WorkWindow::InputDataN, [&created] {
        ++created;
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("frmInputDataN"));
        return w;
    });
    registerWorkWindowFactory(WorkWindow::InputTextN, [] { return new QWidget; });
    start();
    EXPECT_TRUE(frmMain->btnInputDataN->isEnabled());
    EXPECT_FALSE(frmMain->btnInputDataM->isEnabled());

    frmMain->mnuInputDataN->trigger();
    EXPECT_EQ(gsModuleCode, QStringLiteral("N"));
    QWidget* data = workWindow(WorkWindow::InputDataN);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->isVisible());
    EXPECT_FALSE(frmMain->isVisible());
    frmMain->btnInputDataN->trigger();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(workWindow(WorkWindow::InputDataN), data);

    // The statement window switches to its report text and hides itself; closing the report text
    // shows it again, and closing it shows the main window.
    QWidget* text = openWorkWindow(WorkWindow::InputTextN);
    data->hide();
    text->close();
    EXPECT_EQ(workWindow(WorkWindow::InputTextN), text); // deleted later, not inside its handler
    flushDeletes();
    EXPECT_EQ(workWindow(WorkWindow::InputTextN), nullptr);
    EXPECT_TRUE(data->isVisible());
    EXPECT_FALSE(frmMain->isVisible());
    data->close();
    flushDeletes();
    EXPECT_EQ(workWindow(WorkWindow::InputDataN), nullptr);
    EXPECT_TRUE(frmMain->isVisible());
    frmMain->btnInputDataN->trigger();
    EXPECT_EQ(created, 2);
}

TEST_F(MainFixture, TheDataExchangeWizardIsModalAndKept)
{
    int created = 0;
    registerWorkWindowFactory(WorkWindow::Output, [&created] {
        ++created;
        return new QDialog;
    });
    start();
    frmMain->btnIO->trigger();
    frmMain->mnuIO->trigger();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(prompts.count(QStringLiteral("execDialog")), 2);
    EXPECT_TRUE(frmMain->isVisible());
}

TEST_F(MainFixture, ExitAsksAndOnYesEmptiesTemp)
{
    start();
    const QString leftover = folder.file(QStringLiteral("Temp/part.pdf"));
    QFile f(leftover);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    prompts.yesNo = {false};
    frmMain->btnExit->trigger();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("是否要退出") + gsSystemTitle + QStringLiteral("？"));
    EXPECT_TRUE(frmMain->isVisible());
    EXPECT_TRUE(QFile::exists(leftover));

    prompts.yesNo = {true};
    frmMain->mnuExit->trigger();
    EXPECT_FALSE(frmMain->isVisible());
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("Temp"))).exists());
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("Temp"))).isEmpty());
}

TEST_F(MainFixture, DatabaseResetKeepsTheYearAndTheOldFileAsBackup)
{
    start();
    loginTo(QStringLiteral("2014验收"));
    Common->ExecSQLCommand(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX) values ('12345678', 'X', 2014)"));
    const QString db = workbookDb(folder, QStringLiteral("2014验收"));
    const auto projects = [](const QString& path) {
        vantrel::db::Connection cn;
        cn.open(path);
        return cn.scalar(QStringLiteral("select count(*) from tProjInfo")).toInt();
    };

    prompts.yesNo = {false};
    frmMain->mnuInit->trigger();
    EXPECT_EQ(projects(db), 1);
    EXPECT_FALSE(QFile::exists(db + QStringLiteral(".bak")));

    for (int round = 0; round < 2; ++round) {
        prompts.clear();
        prompts.yesNo = {true};
        frmMain->mnuInit->trigger();
        EXPECT_EQ(prompts.texts(), (QStringList{QStringLiteral("数据库初始化将使当前工作簿数据恢复到初始空白状态，是否继续？"),
                                                QStringLiteral("数据恢复成功！")}));
        EXPECT_EQ(projects(db), 0);
        EXPECT_EQ(projects(db + QStringLiteral(".bak")), round == 0 ? 1 : 0); // the second reset replaces the backup
        EXPECT_EQ(Common->GetWorkBookYear(QStringLiteral("2014验收")), QStringLiteral("2014"));
        EXPECT_TRUE(Datam->cn.connected());
        EXPECT_EQ(Datam->cn.path(), db);
        EXPECT_TRUE(frmMain->isEnabled());
    }
    // The next login of the reset workbook still works.
    frmMain->mnuShift->trigger();
    loginTo(QStringLiteral("2014验收"));
    EXPECT_EQ(giYearLX, 2014);
}

namespace {

int projectsIn(const QString& db)
{
    vantrel::db::Connection cn;
    cn.open(db);
    return cn.scalar(QStringLiteral("select count(*) from tProjInfo")).toInt();
}

// The files a reset may leave beside the database while it works.
QStringList resetLeftovers(const QString& db)
{
    QStringList found;
    for (const QString& suffix : {QStringLiteral(".new"), QStringLiteral(".new.part"), QStringLiteral(".new-journal"),
                                  QStringLiteral(".bak.part"), QStringLiteral(".bak.part.part"), QStringLiteral("-journal")})
        if (QFileInfo::exists(db + suffix))
            found << suffix;
    return found;
}

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

qint64 pagesOf(qint64 bytes)
{
    return (bytes + 4095) / 4096 * 4096;
}

} // namespace

// The report texts belong to the database: a reset keeps the old ones beside the backup, so that a
// project entered again (same year and codes, so the same ID and file name) starts with no text,
// and putting the backup back brings its texts back with it.
TEST_F(MainFixture, AResetTakesTheReportTextsAlongWithTheOldDatabase)
{
    addWorkbook(folder, QStringLiteral("beta"), 2015);
    start();
    loginTo(QStringLiteral("2014验收"));
    const QString insert =
        QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX) values ('12345678001', 'X', 2014)");
    Common->ExecSQLCommand(insert);
    const QString workbook = gsWorkBook;
    const QString db = workbookDb(folder, workbook);
    const QString text = TCommon::GetTextFileName(QStringLiteral("12345678001"), {}, QStringLiteral("B"), QStringLiteral("N"));
    const QString kept = QString(text).replace(QStringLiteral("/DOC/"), QStringLiteral("/DOC.bak/"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(text).absolutePath()));
    ASSERT_TRUE(vantrel::writeTestFile(text, "课题二 / 示范大学"));
    // A link where the backup's texts go is replaced, not followed.
    const QString outside = folder.file(QStringLiteral("outside/N_12345678001.DOC"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(outside).absolutePath()) && vantrel::writeTestFile(outside, "not the workbook's"));
    ASSERT_TRUE(QFile::link(QFileInfo(outside).absolutePath(), workbookFolder(workbook) + QStringLiteral("/DOC.bak")));

    prompts.yesNo = {true};
    frmMain->mnuInit->trigger();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("数据恢复成功！"));
    const QString texts = workbookFolder(workbook) + QStringLiteral("/DOC");
    EXPECT_TRUE(QFileInfo(texts).isDir());
    EXPECT_TRUE(QDir(texts).isEmpty());
    EXPECT_EQ(vantrel::readTestFile(kept), QByteArray("课题二 / 示范大学"));
    EXPECT_FALSE(QFileInfo::exists(texts + QStringLiteral(".bak.part")));
    EXPECT_EQ(vantrel::readTestFile(outside), QByteArray("not the workbook's"));
    Common->ExecSQLCommand(insert);
    EXPECT_FALSE(QFileInfo::exists(text));

    // The backup put back, with its texts.
    frmMain->mnuShift->trigger();
    loginTo(QStringLiteral("beta"));
    ASSERT_TRUE(QFile::remove(db));
    prompts.clear();
    prompts.yesNo = {true};
    frmMain->mnuShift->trigger();
    loginTo(workbook);
    EXPECT_EQ(projectsIn(db), 1);
    EXPECT_EQ(vantrel::readTestFile(text), QByteArray("课题二 / 示范大学"));
    EXPECT_FALSE(QFileInfo::exists(texts + QStringLiteral(".bak")));
}

// A disk that cannot take the new database whole (no room for the template's copy, or room for the
// copy but not for writing the year into it): no success is claimed, the old database stays in place
// with its data and year, nothing half-made is left, and the workbook can be selected again.
TEST_F(MainFixture, AResetOnAFullDiskKeepsTheOldDatabase)
{
    start();
    loginTo(QStringLiteral("2014验收"));
    const QString prepared = folder.file(QStringLiteral("prepared.mdb"));
    ASSERT_TRUE(QFile::copy(workbookDb(folder, QStringLiteral("2014验收")), prepared));
    {
        vantrel::db::Connection cn;
        cn.open(prepared);
        cn.execute(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX) values ('12345678', 'X', 2014)"));
    }
    const qint64 templateSize = QFileInfo(folder.file(QStringLiteral("InitData/VANTRELdb.mdb"))).size();
    const qint64 oldSize = QFileInfo(prepared).size();
    const QString workbook = QStringLiteral("满盘");
    const QString db = workbookDb(folder, workbook);
    struct Case {
        const char* name;
        qint64 room;
    };
    const Case cases[] = {{"no room for the copy", pagesOf(templateSize) / 2}, {"room for the copy only", pagesOf(templateSize)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vantrel::SmallDisk disk(workbookFolder(workbook), pagesOf(oldSize) + c.room);
        if (!disk.works())
            GTEST_SKIP() << "cannot mount a small file system here";
        ASSERT_TRUE(QFile::copy(prepared, db));
        frmMain->mnuShift->trigger();
        loginTo(workbook);
        const QByteArray before = vantrel::readTestFile(db);

        prompts.clear();
        prompts.yesNo = {true};
        frmMain->mnuInit->trigger();
        EXPECT_FALSE(prompts.texts().contains(QStringLiteral("数据恢复成功！")))
            << prompts.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(prompts.lastText(), QStringLiteral("初始化数据库时发生错误，过程被终止！"));
        EXPECT_TRUE(prompts.texts().join(QLatin1Char('\n')).contains(QStringLiteral("磁盘空间不足")))
            << prompts.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(vantrel::readTestFile(db), before);
        EXPECT_EQ(resetLeftovers(db), QStringList());
        EXPECT_TRUE(Datam->cn.connected());
        EXPECT_EQ(Datam->cn.path(), db);
        EXPECT_TRUE(frmMain->isEnabled());

        frmMain->mnuShift->trigger();
        loginTo(workbook);
        EXPECT_EQ(giYearLX, 2014);
        EXPECT_EQ(projectsIn(db), 1);
        frmMain->mnuShift->trigger();
        loginTo(QStringLiteral("2014验收"));
        vantrel::db::Connection::dropKeptConnection();
    }
}

// Whichever step of building the new database or putting it in place fails, the old database and
// the backup of the previous reset stay as they were and no success is claimed.
TEST_F(MainFixture, AResetThatFailsAtAnyStepKeepsTheOldDatabase)
{
    start();
    loginTo(QStringLiteral("2014验收"));
    const QString db = workbookDb(folder, gsWorkBook);
    const QByteArray earlierBackup = "the backup of an earlier reset";
    ASSERT_TRUE(vantrel::writeTestFile(db + QStringLiteral(".bak"), earlierBackup));
    const QString text = workbookFolder(gsWorkBook) + QStringLiteral("/DOC/N/N_12345678001.DOC");
    const QString earlierText = workbookFolder(gsWorkBook) + QStringLiteral("/DOC.bak/N/N_12345678001.DOC");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(text).absolutePath()) && QDir().mkpath(QFileInfo(earlierText).absolutePath()));
    ASSERT_TRUE(vantrel::writeTestFile(text, "the text of the project"));
    ASSERT_TRUE(vantrel::writeTestFile(earlierText, "the text of an earlier reset"));
    struct Case {
        vantrel::SafeFileStep step;
        int error;
        QString file;
    };
    const Case cases[] = {{vantrel::SafeFileStep::Write, ENOSPC, db + QStringLiteral(".new")},
                          {vantrel::SafeFileStep::Sync, EIO, db},
                          {vantrel::SafeFileStep::Rename, EIO, workbookFolder(gsWorkBook) + QStringLiteral("/DOC.bak.part/DOC")},
                          {vantrel::SafeFileStep::Rename, EIO, db}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        const QByteArray old = vantrel::readTestFile(db);
        prompts.clear();
        prompts.yesNo = {true};
        vantrel::injectSafeFileFault(c.step, c.error, c.file);
        frmMain->mnuInit->trigger();
        vantrel::injectSafeFileFault(c.step, 0);
        EXPECT_FALSE(prompts.texts().contains(QStringLiteral("数据恢复成功！")))
            << prompts.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(prompts.lastText(), QStringLiteral("初始化数据库时发生错误，过程被终止！"));
        EXPECT_EQ(vantrel::readTestFile(db), old);
        EXPECT_EQ(vantrel::readTestFile(db + QStringLiteral(".bak")), earlierBackup);
        EXPECT_EQ(vantrel::readTestFile(text), QByteArray("the text of the project"));
        EXPECT_EQ(vantrel::readTestFile(earlierText), QByteArray("the text of an earlier reset"));
        EXPECT_FALSE(QFileInfo::exists(workbookFolder(gsWorkBook) + QStringLiteral("/DOC.bak.part")));
        EXPECT_EQ(resetLeftovers(db), QStringList());
        EXPECT_TRUE(Datam->cn.connected());
    }
}

// A template in InitData that is no database (other bytes, or a database file cut short): the reset
// names the template, not the copy it made of it, and the workbook keeps its database and backup.
TEST_F(MainFixture, AResetFromADamagedTemplateNamesTheTemplate)
{
    start();
    loginTo(QStringLiteral("2014验收"));
    const QString db = workbookDb(folder, gsWorkBook);
    const QString templateFile = folder.file(QStringLiteral("InitData/VANTRELdb.mdb"));
    const QByteArray earlierBackup = "the backup of an earlier reset";
    ASSERT_TRUE(vantrel::writeTestFile(db + QStringLiteral(".bak"), earlierBackup));
    const QByteArray intact = vantrel::readTestFile(templateFile);
    const QByteArray damages[] = {QByteArray(8192, 'x'), intact.left(4096)};
    for (const QByteArray& damaged : damages) {
        ASSERT_TRUE(vantrel::writeTestFile(templateFile, damaged));
        const QByteArray old = vantrel::readTestFile(db);
        prompts.clear();
        prompts.yesNo = {true};
        frmMain->mnuInit->trigger();
        EXPECT_EQ(prompts.texts(), (QStringList{QStringLiteral("数据库初始化将使当前工作簿数据恢复到初始空白状态，是否继续？"),
                                                QStringLiteral("文件不是有效的数据库：") + templateFile,
                                                QStringLiteral("初始化数据库时发生错误，过程被终止！")}));
        EXPECT_EQ(vantrel::readTestFile(db), old);
        EXPECT_EQ(vantrel::readTestFile(db + QStringLiteral(".bak")), earlierBackup);
        EXPECT_EQ(resetLeftovers(db), QStringList());
        EXPECT_TRUE(Datam->cn.connected());
    }
}

namespace {

// An import of the workbook whose report document still waits to be put in place at the next login:
// its journal and the staged document beside the document it replaces.
struct PendingImport {
    QString journal;
    QString document;
    QString staged;

    explicit PendingImport(const QString& workbook)
        : journal(importJournalPath(workbookFolder(workbook))),
          document(workbookFolder(workbook) + QStringLiteral("/DOC/M/M_12345678001.DOC")),
          staged(document + QStringLiteral(".new"))
    {
        ImportJournal pending;
        pending.projID = QStringLiteral("12345678001");
        pending.yearLX = 2014;
        pending.module = QStringLiteral("M");
        pending.marker = 12345;
        pending.documents.emplace_back(staged, document);
        QDir().mkpath(QFileInfo(document).absolutePath());
        EXPECT_TRUE(vantrel::writeTestFile(document, "the document before the import"));
        EXPECT_TRUE(vantrel::writeTestFile(staged, "the imported document"));
        writeImportJournal(workbookFolder(workbook), pending);
    }
    // The document as the texts of the ".bak" copy hold it once a reset has taken it along.
    QString backupDocument() const { return QString(document).replace(QStringLiteral("/DOC/"), QStringLiteral("/DOC.bak/")); }
    // Whether the journal and the staged document are there; both or neither.
    bool waiting() const
    {
        EXPECT_EQ(QFileInfo::exists(journal), QFileInfo::exists(staged));
        return QFileInfo::exists(journal);
    }
};

} // namespace

// A reset killed after any of its steps leaves a whole database, the old one until the new one
// has taken its place, and what it left is cleared when the workbook is next selected. Where hard
// links are refused the old database is kept as a full copy: the next selection tells from the new
// database still beside it that this copy is a spare, and the backup of the earlier reset stays.
// An import waiting for the next login goes with the old database once the new one is in place.
TEST_F(MainFixture, AResetKilledAtAnyStepLeavesAWholeDatabase)
{
    start();
    loginTo(QStringLiteral("2014验收"));
    const QString workbook = gsWorkBook;
    const QString db = workbookDb(folder, workbook);
    Common->ExecSQLCommand(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX) values ('12345678', 'X', 2014)"));
    Datam->rs.close();
    Datam->cn.close();
    const QByteArray old = vantrel::readTestFile(db);
    struct Case {
        ResetStep step;
        bool replaced;
    };
    const Case cases[] = {{ResetStep::Copied, false},    {ResetStep::YearWritten, false}, {ResetStep::OldKept, false},
                          {ResetStep::TextsKept, false}, {ResetStep::Replaced, true},     {ResetStep::TextsBackedUp, true},
                          {ResetStep::Done, true}};
    const QString texts = workbookFolder(workbook) + QStringLiteral("/DOC");
    for (const bool linksRefused : {false, true}) {
        setHardLinksRefused(linksRefused);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "links refused " << linksRefused << ", step " << static_cast<int>(c.step));
            QFile::remove(db);
            ASSERT_TRUE(vantrel::writeTestFile(db, old));
            const ino_t oldFile = inodeOf(db);
            const QByteArray earlierBackup = "the backup of an earlier reset";
            ASSERT_TRUE(vantrel::writeTestFile(db + QStringLiteral(".bak"), earlierBackup));
            QDir(texts).removeRecursively();
            QDir(texts + QStringLiteral(".bak")).removeRecursively();
            const PendingImport pending(workbook);
            ASSERT_TRUE(QDir().mkpath(texts + QStringLiteral(".bak/M")));
            ASSERT_TRUE(vantrel::writeTestFile(pending.backupDocument(), "the text of an earlier reset"));
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                setResetStepHook([&](ResetStep step) {
                    if (step == c.step)
                        ::raise(SIGKILL);
                });
                resetWorkbookDatabase(workbook, folder.file(QStringLiteral("InitData/VANTRELdb.mdb")), 2014);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status));
            if (linksRefused && c.step == ResetStep::YearWritten) { // a copy of the old database cut short
                ASSERT_TRUE(vantrel::writeTestFile(vantrel::partFileOf(db + QStringLiteral(".bak.part")), old.left(4096)));
            }

            // On the disk: a whole database with its year, the new one only once it took the old one's place.
            if (c.replaced)
                EXPECT_NE(inodeOf(db), oldFile);
            else
                EXPECT_EQ(vantrel::readTestFile(db), old);
            EXPECT_EQ(readWorkbookYear(db), QStringLiteral("2014"));
            // What the next selection does first: the rest is cleared; the old database is the backup
            // once the new one is in place, else the earlier backup stays, and so does the import
            // that waits for the old database.
            EXPECT_FALSE(repairInterruptedReset(workbook));
            EXPECT_EQ(resetLeftovers(db), QStringList());
            EXPECT_EQ(vantrel::readTestFile(db + QStringLiteral(".bak")), c.replaced ? old : earlierBackup);
            EXPECT_EQ(pending.waiting(), !c.replaced);
            // The texts are with their database: the old ones in place until the new database is,
            // then beside the backup; the new database has none.
            EXPECT_FALSE(QFileInfo::exists(texts + QStringLiteral(".bak.part")));
            EXPECT_EQ(QFileInfo::exists(pending.document), !c.replaced);
            EXPECT_EQ(vantrel::readTestFile(c.replaced ? pending.backupDocument() : pending.document),
                      QByteArray("the document before the import"));
            if (!c.replaced) {
                EXPECT_EQ(vantrel::readTestFile(pending.backupDocument()), QByteArray("the text of an earlier reset"));
            }
            EXPECT_FALSE(QFileInfo::exists(pending.backupDocument() + QStringLiteral(".new")));
            EXPECT_EQ(projectsIn(db), c.replaced ? 0 : 1);
        }
    }
    setHardLinksRefused(false);
    Datam->cn.setConnected(true);
    frmMain->mnuShift->trigger();
    loginTo(workbook);
    EXPECT_EQ(giYearLX, 2014);
}

// A workbook whose database is gone while the ".bak" copy of its last reset is there: no reset was
// interrupted (a reset never leaves the workbook without its database), so the copy, perhaps months
// old, is only offered, with its date; answered No, nothing changes.
TEST_F(MainFixture, ALoneBackupIsOfferedAndPutBackOnlyWhenTheUserAgrees)
{
    addWorkbook(folder, QStringLiteral("beta"), 2015);
    const QString db = workbookDb(folder, QStringLiteral("beta"));
    {
        vantrel::db::Connection cn;
        cn.open(db);
        cn.execute(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX) values ('12345678', 'X', 2015)"));
    }
    ASSERT_TRUE(QFile::rename(db, db + QStringLiteral(".bak")));
    const QDateTime saved(QDate(2026, 3, 9), QTime(8, 30));
    {
        QFile backup(db + QStringLiteral(".bak"));
        ASSERT_TRUE(backup.open(QIODevice::ReadWrite));
        ASSERT_TRUE(backup.setFileTime(saved, QFileDevice::FileModificationTime));
    }
    const QByteArray backup = vantrel::readTestFile(db + QStringLiteral(".bak"));
    start();
    const QString offer =
        QStringLiteral("对不起，数据文件损坏，请进行数据库初始化操作后重新切换！\n\n工作簿[beta]中有一份数据库初始化前的备份"
                       "（保存于2026-03-09 08:30）。是否用这份备份恢复该工作簿的数据库？");

    TfrmLogin* login = ensureLogin();
    login->cmbWorkbook->setCurrentIndex(login->cmbWorkbook->findText(QStringLiteral("beta")));
    prompts.clear();
    prompts.yesNo = {false};
    login->cmdOK->click();
    EXPECT_EQ(prompts.texts(), QStringList{offer});
    EXPECT_TRUE(gsWorkBook.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(db));
    EXPECT_EQ(vantrel::readTestFile(db + QStringLiteral(".bak")), backup);

    prompts.clear();
    prompts.yesNo = {true};
    loginTo(QStringLiteral("beta"));
    EXPECT_EQ(prompts.texts(), QStringList{offer});
    EXPECT_EQ(giYearLX, 2015);
    EXPECT_EQ(projectsIn(db), 1);
    EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral(".bak")));
}

// 数据库初始化 of a workbook whose import waits for the next login to put a document in place: the
// import went into the old database and goes with it, and the next selection says nothing of it.
// A journal damaged on the disk no longer lists its staged documents; they go all the same.
TEST_F(MainFixture, AResetTakesAPendingImportAlongWithTheOldDatabase)
{
    start();
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged journal" : "whole journal");
        loginTo(QStringLiteral("2014验收"));
        const PendingImport pending(gsWorkBook);
        if (damaged) {
            ASSERT_TRUE(vantrel::writeTestFile(pending.journal, QByteArray("VANTREL-IMP\0\x13\xff\ndocument\t", 25)));
        }
        prompts.clear();
        prompts.yesNo = {true};
        frmMain->mnuInit->trigger();
        EXPECT_EQ(prompts.lastText(), QStringLiteral("数据恢复成功！"));
        EXPECT_FALSE(pending.waiting());
        EXPECT_FALSE(QFileInfo::exists(pending.document));
        EXPECT_EQ(vantrel::readTestFile(pending.backupDocument()), QByteArray("the document before the import"));
        EXPECT_FALSE(QFileInfo::exists(pending.backupDocument() + QStringLiteral(".new")));

        prompts.clear();
        frmMain->mnuShift->trigger();
        loginTo(QStringLiteral("2014验收"));
        EXPECT_EQ(prompts.texts(), QStringList());
        EXPECT_FALSE(pending.waiting());
        frmMain->mnuShift->trigger();
    }
}

// Starting the program changes nothing in a Login.ini that already holds its values, whatever the
// code page of its other lines.
TEST_F(MainFixture, StartingLeavesLoginIniAsItIs)
{
    // A comment and the workbook in code page 936, as Windows editors save them.
    const QByteArray login(
        "; \xB5\xC7\xC2\xBC\xC9\xE8\xD6\xC3\r\n[Wookbook]\r\nDir=2014\xD1\xE9\xCA\xD5\r\n[Skin]\r\nSkinName=\r\n");
    ASSERT_TRUE(vantrel::writeTestFile(folder.file(QStringLiteral("Login.ini")), login));
    start();
    EXPECT_EQ(frmLogin->cmbWorkbook->currentText(), QStringLiteral("2014验收"));
    loginTo(QStringLiteral("2014验收"));
    EXPECT_EQ(vantrel::readTestFile(folder.file(QStringLiteral("Login.ini"))), login);
}

TEST_F(MainFixture, SkinFromLoginIniIsAppliedAndWrittenBack)
{
    struct Case { QString skin; bool styled; };
    const Case cases[] = {{QStringLiteral("Graphite"), true}, {QStringLiteral("Calm Blue"), true},
                          {QStringLiteral("NoSuchSkin"), false}, {QString(), false}};
    folder.start();
    for (const Case& c : cases) {
        vantrel::IniFile login(folder.file(QStringLiteral("Login.ini")));
        login.writeString(QStringLiteral("Skin"), QStringLiteral("SkinName"), c.skin);
        frmMain->hide();
        frmMain->show();
        EXPECT_EQ(!qApp->styleSheet().isEmpty(), c.styled) << c.skin.toStdString();
        EXPECT_EQ(login.readString(QStringLiteral("Skin"), QStringLiteral("SkinName"), QStringLiteral("?")), c.skin);
    }
}

TEST_F(MainFixture, HelpAboutAndComponentRegistration)
{
    start();
    frmMain->btnHelp->trigger();
    frmMain->mnuHelp->trigger();
    EXPECT_EQ(shell.opened, QStringList(2, folder.file(QStringLiteral("Help/help.doc"))));
    frmMain->mnuAbout->trigger();
    EXPECT_TRUE(Form_about->isVisible());
    shell.registered.clear();
    frmMain->mnuSetupOCX->trigger();
    EXPECT_EQ(shell.registered.size(), 4);
    EXPECT_EQ(prompts.lastText(), QStringLiteral("注册成功！"));
    QFile::remove(folder.file(QStringLiteral("Help/help.doc")));
    frmMain->btnHelp->trigger();
    EXPECT_EQ(shell.opened.size(), 2);
    EXPECT_EQ(prompts.count(QStringLiteral("message")), 2);
}

// The captions are the windows' own: the application has no display name that the window system
// would append to them ("… [2013]   — title").
TEST(ApplicationNames, NoDisplayNameAppendedToCaptions)
{
    nameApplication();
    EXPECT_EQ(QApplication::applicationName(), gsSystemTitle);
    EXPECT_TRUE(QGuiApplication::applicationDisplayName().isEmpty());
}

// Qt's own dialogs (the file dialog of 导出Excel) show Chinese texts.
TEST(ApplicationNames, QtDialogsSpeakChinese)
{
    if (!installChineseQtTexts())
        GTEST_SKIP() << "Qt's Chinese translation is not installed";
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Save As"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}
