#include "About.h"
#include "Common.h"
#include "Datam.h"
#include "IniFile.h"
#include "Login.h"
#include "MainWindow.h"
#include "PublicVar.h"
#include "ScriptedPrompts.h"
#include "SettingsStore.h"
#include "ShellActions.h"
#include "StartUp.h"
#include "TestProgramFolder.h"
#include "WorkbookFixture.h"
#include "WorkWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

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
