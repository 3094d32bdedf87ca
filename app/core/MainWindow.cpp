/*
 * Builds the main launcher window: a toolbar and a menu bar whose paired actions run the same
 * handlers, a background picture decoded off the GUI thread, and a status bar showing the year,
 * the workbook and the version from globals. FormCreate runs once, from the constructor, after all
 * actions exist: it reads the module filter, sets which commands are shown and enabled, stores the
 * program path, creates the program folders and starts the background load. Show and activation
 * events refresh the commands and the status panels. The menu commands open work windows, show the
 * login window for a workbook switch, or reset the current workbook's database.
 */
#include "MainWindow.h"

#include "About.h"
#include "Common.h"
#include "Datam.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "Login.h"
#include "MainIcons.h"
#include "ProgramFolder.h"
#include "Progress.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "SetDir.h"
#include "SettingsStore.h"
#include "ShellActions.h"
#include "WorkbookReset.h"
#include "Workbooks.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

TfrmMain* frmMain = nullptr;

namespace {

const QString kCaller = QStringLiteral("TfrmMain");
const QColor kColourN(46, 139, 87);   // 收支
const QColor kColourM(210, 120, 30);  // 审计
const QColor kColourP(40, 100, 180);  // 验收
const QColor kColourSystem(90, 100, 120);
const QStringList kComponents = {QStringLiteral("CellCtrl5.ocx"), QStringLiteral("YRWXls.ocx"),
                                 QStringLiteral("OfficeControl.ocx")};

// Falls back to gsProgramName when Qt reports no executable path.
QString programExecutableName()
{
    const QString path = QCoreApplication::applicationFilePath();
    return path.isEmpty() ? gsProgramName : QFileInfo(path).fileName();
}

} // namespace

// Input is trimmed, so " N " counts as "N". Any other value, "P" and empty included, returns a
// default-constructed filter.
ModuleFilter moduleFilterFor(const QString& moduleValue)
{
    const QString v = moduleValue.trimmed();
    if (v == QStringLiteral("N"))
        return {.showN = true, .showM = false, .showP = false};
    if (v == QStringLiteral("M"))
        return {.showN = false, .showM = true, .showP = false};
    return {};
}

// For example, a screen 1366 wide gets R1280, and one 1920 wide gets R1800.
QString backgroundPictureFor(int screenWidth)
{
    if (screenWidth < 1280)
        return QStringLiteral("Image/R1024.jpg");
    if (screenWidth < 1600)
        return QStringLiteral("Image/R1280.jpg");
    if (screenWidth < 1800)
        return QStringLiteral("Image/R1600.jpg");
    return QStringLiteral("Image/R1800.jpg");
}

bool WriteProgramRegistry()
{
    // && stops early: ProgramName is not written when writing ProgramPath fails. FormCreate
    // ignores the result.
    const QString key = QStringLiteral("SOFTWARE\\") + gsCompanyKey + QLatin1Char('\\') + gsSystemTitle;
    auto& store = vantrel::SettingsStore::instance();
    return store.writeValue(key, QStringLiteral("ProgramPath"), gsExePath) &&
           store.writeValue(key, QStringLiteral("ProgramName"), programExecutableName());
}

bool DeleteFolderTree(const QString& path) { return vantrel::deleteFolderTree(path); }

// A blank name or a file that cannot be read gives an empty sheet, which removes any style applied
// before. The sheet is set only when it changed, since setting it restyles the whole application.
void applySkin(const QString& skinName)
{
    QString sheet;
    if (!skinName.trimmed().isEmpty()) {
        QFile file(programPath(QStringLiteral("Skins/")) + skinName.trimmed() + QStringLiteral(".qss"));
        if (file.open(QIODevice::ReadOnly))
            sheet = QString::fromUtf8(file.readAll());
    }
    if (qApp->styleSheet() != sheet)
        qApp->setStyleSheet(sheet);
}

BackgroundPicture::BackgroundPicture(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Image1"));
    setAutoFillBackground(false);
}

void BackgroundPicture::setPicture(const QPixmap& picture)
{
    // Destroying a std::async future waits for its task, and the decoded result is then dropped,
    // so an older file can no longer replace this picture.
    decoding_ = {}; // after a decoding under way has ended
    picture_ = picture;
    update();
}

void BackgroundPicture::setPictureFile(const QString& path)
{
    // Paint shows the plain fill until the new decode is taken.
    setPicture(QPixmap());
    // The reader runs on its own thread and returns a QImage; it becomes a QPixmap only on the GUI
    // thread, in takeDecodedPicture.
    decoding_ = std::async(std::launch::async, [path] {
        QImageReader reader(path);
        Decoded decoded{path, reader.read(), {}};
        if (decoded.image.isNull())
            decoded.error = reader.errorString();
        return decoded;
    });
}

// get() blocks, so asking for the picture while a decode is still running waits for it to end.
const QPixmap& BackgroundPicture::picture() const
{
    takeDecodedPicture();
    return picture_;
}

// Called from const members, so picture_ and decoding_ change through const. get() leaves the
// future invalid, so only the first call after a decode does any work. When decoding fails,
// picture_ stays null and the error is shown once.
void BackgroundPicture::takeDecodedPicture() const
{
    if (!decoding_.valid())
        return;
    Decoded decoded = decoding_.get();
    if (!decoded.image.isNull()) {
        picture_ = QPixmap::fromImage(std::move(decoded.image));
        return;
    }
    // Reported from the event loop: a modal box must not open while the window paints.
    const QString text = QStringLiteral("无法读入背景图片 ") + decoded.path + QStringLiteral("：") + decoded.error;
    // With this as the context object, the message is dropped if the widget is destroyed before
    // the event loop runs it.
    QTimer::singleShot(0, this, [text] { vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle, text); });
}

void BackgroundPicture::paintEvent(QPaintEvent*)
{
    // The first paint after setPictureFile waits here until the decode is done.
    takeDecodedPicture();
    QPainter p(this);
    if (picture_.isNull()) {
        p.fillRect(rect(), QColor(226, 234, 244));
        return;
    }
    // Cover the whole area, keep the proportions, centre the picture.
    const QSize scaled = picture_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, picture_);
}

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    resize(1024, 700);

    // The actions must exist before connectCommands connects them, and Image1 must exist before
    // FormCreate starts its load.
    createToolBar();
    createMenus();
    Image1 = new BackgroundPicture(this);
    setCentralWidget(Image1);
    createStatusBar();
    connectCommands();

    setLauncherWindow(this);
    FormCreate();
}

// The tool bar: the work windows of the three modules, exchange, query, help and exit.
void TfrmMain::createToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(40, 40));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    // addToolButton returns the action, which connectCommands and refreshCommands use. The
    // separators group the buttons by module.
    btnProjSetup = addToolButton(QStringLiteral("btnProjSetup"), QStringLiteral("初始设置"),
                                 commandPicture(CommandPicture::Setup, kColourSystem));
    ToolBar1->addSeparator();
    btnInputDataN = addToolButton(QStringLiteral("btnInputDataN"), QStringLiteral("收支报表"),
                                  commandPicture(CommandPicture::Sheet, kColourN));
    btnInputTextN = addToolButton(QStringLiteral("btnInputTextN"), QStringLiteral("收支报告"),
                                  commandPicture(CommandPicture::Text, kColourN));
    ToolBar1->addSeparator();
    btnInputDataM = addToolButton(QStringLiteral("btnInputDataM"), QStringLiteral("审计报表"),
                                  commandPicture(CommandPicture::Sheet, kColourM));
    btnInputTextM = addToolButton(QStringLiteral("btnInputTextM"), QStringLiteral("审计报告"),
                                  commandPicture(CommandPicture::Text, kColourM));
    ToolBar1->addSeparator();
    btnInputDataP = addToolButton(QStringLiteral("btnInputDataP"), QStringLiteral("验收报表"),
                                  commandPicture(CommandPicture::Sheet, kColourP));
    btnInputTextP = addToolButton(QStringLiteral("btnInputTextP"), QStringLiteral("验收报告"),
                                  commandPicture(CommandPicture::Text, kColourP));
    ToolBar1->addSeparator();
    btnIO = addToolButton(QStringLiteral("btnIO"), QStringLiteral("导入导出"),
                          commandPicture(CommandPicture::Exchange, kColourSystem));
    btnSearch = addToolButton(QStringLiteral("btnSearch"), QStringLiteral("统计查询"),
                              commandPicture(CommandPicture::Search, kColourSystem));
    ToolBar1->addSeparator();
    btnHelp = addToolButton(QStringLiteral("btnHelp"), QStringLiteral("使用说明"),
                            commandPicture(CommandPicture::Help, kColourSystem));
    btnExit = addToolButton(QStringLiteral("btnExit"), QStringLiteral("退出系统"),
                            commandPicture(CommandPicture::Exit, QColor(170, 50, 50)));
}

// The menu bar, holding the same commands and the work-book and window commands.
void TfrmMain::createMenus()
{
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* system = MainMenu1->addMenu(QStringLiteral("系统任务"));
    mnuExit = addMenuItem(system, QStringLiteral("mnuExit"), QStringLiteral("退出系统"));
    QMenu* reports = MainMenu1->addMenu(QStringLiteral("报表功能"));
    mnuInputDataN = addMenuItem(reports, QStringLiteral("mnuInputDataN"), QStringLiteral("收支报表"));
    mnuInputTextN = addMenuItem(reports, QStringLiteral("mnuInputTextN"), QStringLiteral("收支报告"));
    reports->addSeparator();
    mnuInputDataM = addMenuItem(reports, QStringLiteral("mnuInputDataM"), QStringLiteral("审计报表"));
    mnuInputTextM = addMenuItem(reports, QStringLiteral("mnuInputTextM"), QStringLiteral("审计报告"));
    reports->addSeparator();
    mnuInputDataP = addMenuItem(reports, QStringLiteral("mnuInputDataP"), QStringLiteral("验收报表"));
    mnuInputTextP = addMenuItem(reports, QStringLiteral("mnuInputTextP"), QStringLiteral("验收报告"));
    QMenu* functions = MainMenu1->addMenu(QStringLiteral("系统功能"));
    mnuSetup = addMenuItem(functions, QStringLiteral("mnuSetup"), QStringLiteral("初始设置"));
    mnuIO = addMenuItem(functions, QStringLiteral("mnuIO"), QStringLiteral("导入导出"));
    mnuSearch = addMenuItem(functions, QStringLiteral("mnuSearch"), QStringLiteral("统计查询"));
    functions->addSeparator();
    N5 = addMenuItem(functions, QStringLiteral("N5"), QStringLiteral("工作簿设置"));
    mnuShift = addMenuItem(functions, QStringLiteral("mnuShift"), QStringLiteral("工作簿切换"));
    mnuInit = addMenuItem(functions, QStringLiteral("mnuInit"), QStringLiteral("数据库初始化"));
    mnuSetupOCX = addMenuItem(functions, QStringLiteral("mnuSetupOCX"), QStringLiteral("注册组件"));
    QMenu* windows = MainMenu1->addMenu(QStringLiteral("视窗管理"));
    mnuHorizontal = addMenuItem(windows, QStringLiteral("mnuHorizontal"), QStringLiteral("水平平铺"));
    mnuVertical = addMenuItem(windows, QStringLiteral("mnuVertical"), QStringLiteral("垂直平铺"));
    mnuCascade = addMenuItem(windows, QStringLiteral("mnuCascade"), QStringLiteral("重叠显示"));
    mnuArrangeIcons = addMenuItem(windows, QStringLiteral("mnuArrangeIcons"), QStringLiteral("排列图标"));
    windows->addSeparator();
    mnuAllMinimized = addMenuItem(windows, QStringLiteral("mnuAllMinimized"), QStringLiteral("全部最小化"));
    mnuAllClose = addMenuItem(windows, QStringLiteral("mnuAllClose"), QStringLiteral("全部关闭"));
    QMenu* help = MainMenu1->addMenu(QStringLiteral("帮助"));
    mnuHelp = addMenuItem(help, QStringLiteral("mnuHelp"), QStringLiteral("软件使用说明"));
    help->addSeparator();
    mnuAbout = addMenuItem(help, QStringLiteral("mnuAbout"), QStringLiteral("关于软件"));
}

// The status bar: four fixed-width panels.
void TfrmMain::createStatusBar()
{
    QStatusBar* StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Panel 3 always gets an empty text, because statusText has nothing for it.
    const int widths[4] = {190, 170, 50, 50};
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(StatusBar1);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[i]->setFixedWidth(widths[i]);
        StatusBar1->addWidget(StatusPanels[i]);
    }
}

// The commands: a toolbar button and its menu item run the same handler.
void TfrmMain::connectCommands()
{
    // Null actions are skipped, so a menu-only command passes nullptr as its second action.
    const auto both = [this](QAction* a, QAction* b, void (TfrmMain::*handler)()) {
        for (QAction* action : {a, b})
            if (action)
                connect(action, &QAction::triggered, this, handler);
    };
    both(btnProjSetup, mnuSetup, &TfrmMain::btnProjSetupClick);
    // One tuple per module; each lambda copies code, because the loop's initializer list and its
    // strings end with the loop.
    for (const auto& [data, text, menuData, menuText, code] :
         {std::tuple{btnInputDataN, btnInputTextN, mnuInputDataN, mnuInputTextN, QStringLiteral("N")},
          std::tuple{btnInputDataM, btnInputTextM, mnuInputDataM, mnuInputTextM, QStringLiteral("M")},
          std::tuple{btnInputDataP, btnInputTextP, mnuInputDataP, mnuInputTextP, QStringLiteral("P")}}) {
        for (QAction* a : {data, menuData})
            connect(a, &QAction::triggered, this, [this, code = code] { btnInputDataClick(code); });
        for (QAction* a : {text, menuText})
            connect(a, &QAction::triggered, this, [this, code = code] { btnInputTextClick(code); });
    }
    both(btnIO, mnuIO, &TfrmMain::btnIOClick);
    both(btnSearch, mnuSearch, &TfrmMain::btnSearchClick);
    both(btnHelp, mnuHelp, &TfrmMain::btnHelpClick);
    both(btnExit, mnuExit, &TfrmMain::btnExitClick);
    both(N5, nullptr, &TfrmMain::N5Click);
    both(mnuShift, nullptr, &TfrmMain::mnuShiftClick);
    both(mnuInit, nullptr, &TfrmMain::mnuInitClick);
    both(mnuSetupOCX, nullptr, &TfrmMain::mnuSetupOCXClick);
    both(mnuAbout, nullptr, &TfrmMain::mnuAboutClick);
    // The window commands arrange child windows; the work windows are top-level, so they do nothing.
}

TfrmMain::~TfrmMain()
{
    // Each global is cleared only while it still points at this window.
    if (launcherWindow() == this)
        setLauncherWindow(nullptr);
    if (frmMain == this)
        frmMain = nullptr;
}

QAction* TfrmMain::addToolButton(const QString& name, const QString& caption, const QPixmap& icon)
{
    auto* action = new QAction(QIcon(icon), caption, this);
    action->setObjectName(name);
    ToolBar1->addAction(action);
    // The toolbar creates a QToolButton for each action. Fixing it at 63×61 keeps every button the
    // same size whatever the caption's length.
    if (QWidget* button = ToolBar1->widgetForAction(action)) {
        button->setObjectName(name);
        button->setFixedSize(63, 61);
    }
    return action;
}

QAction* TfrmMain::addMenuItem(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

void TfrmMain::FormCreate()
{
    // Setup.ini [ModuleShow] Module decides which module commands are shown; refreshCommands reads
    // filter_, so it must be set first.
    filter_ = moduleFilterFor(
        vantrel::IniFile(programPath(QStringLiteral("Setup.ini"))).readString(QStringLiteral("ModuleShow"), QStringLiteral("Module")));
    refreshCommands();
    WriteProgramRegistry();
    setWindowTitle(gsSystemTitle);

    // The first folder that cannot be created ends FormCreate, so the folders after it, component
    // registration and the background load are all skipped.
    for (const QString& folder : {QStringLiteral("DataBackup"), QStringLiteral("Receivedata"), QStringLiteral("UserData"),
                                  QStringLiteral("Temp")}) {
        const QString path = programPath(folder);
        if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) {
            vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle,
                                       QStringLiteral("无法创建文件夹") + gsExePath + folder);
            return;
        }
    }
    // What a 新增工作簿 that was killed left goes before the workbooks are listed.
    clearUnfinishedWorkbooks(programPath(QStringLiteral("UserData")));
    registerComponents();

    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the width 1024 is used, which picks R1024.
    Image1->setPictureFile(programPath(backgroundPictureFor(screen ? screen->geometry().width() : 1024)));
}

void TfrmMain::registerComponents()
{
    for (const QString& file : kComponents)
        vantrel::shell().registerComponent(gsExePath + file);
}

void TfrmMain::refreshCommands()
{
    // Visibility comes from the module filter, and enabled from whether a factory exists, so a
    // command that is shown but has no factory appears greyed out.
    const auto set = [](std::initializer_list<QAction*> actions, bool visible, bool enabled) {
        for (QAction* a : actions) {
            a->setVisible(visible);
            a->setEnabled(enabled);
        }
    };
    set({btnInputDataN, mnuInputDataN}, filter_.showN, hasWorkWindowFactory(WorkWindow::InputDataN));
    set({btnInputTextN, mnuInputTextN}, filter_.showN, hasWorkWindowFactory(WorkWindow::InputTextN));
    set({btnInputDataM, mnuInputDataM}, filter_.showM, hasWorkWindowFactory(WorkWindow::InputDataM));
    set({btnInputTextM, mnuInputTextM}, filter_.showM, hasWorkWindowFactory(WorkWindow::InputTextM));
    set({btnInputDataP, mnuInputDataP}, filter_.showP, hasWorkWindowFactory(WorkWindow::InputDataP));
    set({btnInputTextP, mnuInputTextP}, filter_.showP, hasWorkWindowFactory(WorkWindow::InputTextP));
    set({btnProjSetup, mnuSetup}, true, hasWorkWindowFactory(WorkWindow::ProjSetup));
    set({btnIO, mnuIO}, true, hasWorkWindowFactory(WorkWindow::Output));
    set({btnSearch, mnuSearch}, false, false); // the statistics query stays hidden and disabled
}

void TfrmMain::FormShow()
{
    // Login.ini [Skin] SkinName is applied, then the value read is written back.
    vantrel::IniFile login(programPath(QStringLiteral("Login.ini")));
    const QString skin = login.readString(QStringLiteral("Skin"), QStringLiteral("SkinName"));
    applySkin(skin);
    login.writeString(QStringLiteral("Skin"), QStringLiteral("SkinName"), skin);
}

// Panel 0 shows the year, panel 1 the workbook and panel 2 the version; any other panel gets an
// empty text.
QString TfrmMain::statusText(int panel) const
{
    switch (panel) {
    case 0: return QStringLiteral("当前任务：财务验收管理 [") + QString::number(giYearLX) + QLatin1Char(']');
    case 1: return QStringLiteral("当前工作簿：") + gsWorkBook;
    case 2: return QStringLiteral("程序版本：") + gsVersion;
    default: return {};
    }
}

void TfrmMain::FormActivate()
{
    for (int i = 0; i < 3; ++i)
        StatusPanels[i]->setText(statusText(i));
    // Panel 2 is widened from the 50 set in createStatusBar to 150, on every activation.
    StatusPanels[2]->setFixedWidth(150);
}

bool TfrmMain::FormCloseQuery()
{
    return vantrel::prompts().askYesNo(gsSystemTitle, QStringLiteral("是否要退出") + gsSystemTitle + QStringLiteral("？"));
}

void TfrmMain::FormClose()
{
    // Temp is deleted and created again empty on every close.
    DeleteFolderTree(programPath(QStringLiteral("Temp")));
    QDir().mkpath(programPath(QStringLiteral("Temp")));
    runClosing([] {
        if (Common)
            Common->close();
        if (frmProgress)
            frmProgress->hide();
    });
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore from minimised, so
    // the skin is applied only when the program itself shows the window.
    if (!event->spontaneous())
        FormShow();
    refreshCommands();
    FormActivate();
}

void TfrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // ActivationChange arrives both when the window gains focus and when it loses it; only a gain
    // refreshes the panels.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // Once closing_ is set, any further close event is ignored without asking again.
    if (closing_ || !FormCloseQuery()) {
        event->ignore();
        return;
    }
    closing_ = true;
    FormClose();
    event->accept();
    QCoreApplication::exit(0); // quit() would ask every window to close again
}

void TfrmMain::btnProjSetupClick() { openWorkWindow(WorkWindow::ProjSetup); }

void TfrmMain::btnInputDataClick(const QString& moduleCode)
{
    gsModuleCode = moduleCode;
    // Any code other than "N" or "M" opens the P window; gsModuleCode is set before the window is
    // opened.
    openWorkWindow(moduleCode == QStringLiteral("N")   ? WorkWindow::InputDataN
                   : moduleCode == QStringLiteral("M") ? WorkWindow::InputDataM
                                                       : WorkWindow::InputDataP);
}

void TfrmMain::btnInputTextClick(const QString& moduleCode)
{
    gsModuleCode = moduleCode;
    openWorkWindow(moduleCode == QStringLiteral("N")   ? WorkWindow::InputTextN
                   : moduleCode == QStringLiteral("M") ? WorkWindow::InputTextM
                                                       : WorkWindow::InputTextP);
}

// Unlike the other work windows, this one runs modally.
void TfrmMain::btnIOClick() { execModalWorkWindow(WorkWindow::Output); }

void TfrmMain::btnSearchClick()
{
    // Never reachable: the command stays hidden and disabled.
    openWorkWindow(WorkWindow::Search);
}

void TfrmMain::btnHelpClick()
{
    const QString path = programPath(QStringLiteral("Help/help.doc"));
    // A missing file and a failed open give the same message.
    if (!QFileInfo(path).isFile() || !vantrel::shell().openDocument(path))
        vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle, QStringLiteral("无法打开文件 ") + path);
}

void TfrmMain::btnExitClick() { close(); }

void TfrmMain::N5Click() { showSetDirModally(this); }

void TfrmMain::mnuShiftClick()
{
    // The main window stays disabled while the login window is up; the login's FormClose enables
    // it again and sets its title with the chosen year.
    setEnabled(false);
    TfrmLogin* login = ensureLogin();
    login->prepareForSwitch();
    login->show();
    login->raise();
    login->activateWindow();
}

void TfrmMain::mnuInitClick()
{
    // A workbook must have been chosen, because the reset works on gsWorkBook.
    if (gsWorkBook.isEmpty()) {
        vantrel::prompts().message(vantrel::MessageKind::Warning, gsSystemTitle, QStringLiteral("请先选择工作簿！"));
        return;
    }
    if (!vantrel::prompts().askYesNo(gsSystemTitle,
                                     QStringLiteral("数据库初始化将使当前工作簿数据恢复到初始空白状态，是否继续？")))
        return;
    // The year lives in the workbook's database and the template holds none: the year the workbook
    // was selected with (read from its database at login) is written into the new one.
    const int year = giYearLX;
    // The record set and connection are closed before the reset, and reconnected at the end
    // whether or not the reset succeeded.
    Datam->rs.close();
    Datam->cn.close();
    setEnabled(false);
    // reset is set only when resetWorkbookDatabase returns without throwing. A failure shows two
    // boxes, first the cause and then the abort notice.
    bool reset = false;
    try {
        resetWorkbookDatabase(gsWorkBook, programPath(QStringLiteral("InitData/")) + gsDBFileName, year);
        reset = true;
    } catch (...) {
        // The old database is still in place: the cause is told and nothing claims success.
        recordClientError(kCaller, QStringLiteral("TfrmMain.mnuDbRestoreClick"), exceptionText(std::current_exception()));
        vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle, userErrorText(std::current_exception()));
        vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle,
                                   QStringLiteral("初始化数据库时发生错误，过程被终止！"));
    }
    if (reset)
        vantrel::prompts().message(vantrel::MessageKind::Information, gsSystemTitle, QStringLiteral("数据恢复成功！"));
    setEnabled(true);
    runGuarded(kCaller, QStringLiteral("TfrmMain.mnuDbRestoreClick"), [] { Datam->cn.setConnected(true); });
}

void TfrmMain::mnuSetupOCXClick()
{
    // Registers the same components as at start-up, plus one system file.
    registerComponents();
    vantrel::shell().registerComponent(QStringLiteral("%windir%/system32/ole32.dll"));
    vantrel::prompts().message(vantrel::MessageKind::Information, gsSystemTitle, QStringLiteral("注册成功！"));
}

void TfrmMain::mnuAboutClick()
{
    TForm_about* about = ensureAbout();
    about->show();
    about->raise();
}
