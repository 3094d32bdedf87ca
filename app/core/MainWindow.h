#pragma once
// The main window: a launcher whose toolbar and menu open the work windows of the three modules,
// the project administration, the data exchange wizard and the workbook dialogs; a background
// picture chosen by screen width and a status bar with the workbook and its acceptance year.
// It hides itself while a work window is open (see WorkWindows.h) and closing it ends the program.

#include "WorkWindows.h"

#include <QImage>
#include <QMainWindow>
#include <QPixmap>

#include <future>

class QAction;
class QLabel;
class QMenu;
class QToolBar;

// Which module commands the Setup.ini filter ([ModuleShow] Module, trimmed, compared exactly) shows.
struct ModuleFilter {
    bool showN = true;
    bool showM = true;
    bool showP = true;
};
ModuleFilter moduleFilterFor(const QString& moduleValue);

// The background picture for a screen width, relative to the program folder ("Image/R1280.jpg").
QString backgroundPictureFor(int screenWidth);

// Writes the program's folder and file name to the settings store (our registry); false, without a
// message, when the store cannot be written.
bool WriteProgramRegistry();
// Deletes a folder with all its content, without asking; true when it is gone.
bool DeleteFolderTree(const QString& path);

// Applies the skin named in Login.ini: the style sheet Skins/<name>.qss, or the plain look for an
// empty or unknown name.
void applySkin(const QString& skinName);

// The picture behind the commands, scaled to cover the client area.
class BackgroundPicture : public QWidget {
    Q_OBJECT
public:
    explicit BackgroundPicture(QWidget* parent = nullptr);
    void setPicture(const QPixmap& picture);
    // Decodes the picture file on a thread of its own while the program goes on starting; the
    // first paint (or picture()) waits for it, so the window is never shown without it. A file
    // that cannot be read is then reported with the platform's error box.
    void setPictureFile(const QString& path);
    const QPixmap& picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Decoded {
        QString path;
        QImage image;
        QString error;
    };
    void takeDecodedPicture() const;
    mutable QPixmap picture_;
    mutable std::future<Decoded> decoding_;
};

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    QToolBar* ToolBar1;
    BackgroundPicture* Image1;
    QLabel* StatusPanels[4];

    // Toolbar buttons (their actions; the buttons carry the same object names).
    QAction* btnProjSetup;
    QAction* btnInputDataN;
    QAction* btnInputTextN;
    QAction* btnInputDataM;
    QAction* btnInputTextM;
    QAction* btnInputDataP;
    QAction* btnInputTextP;
    QAction* btnIO;
    QAction* btnSearch;
    QAction* btnHelp;
    QAction* btnExit;
    // Menu items.
    QAction* mnuExit;
    QAction* mnuInputDataN;
    QAction* mnuInputTextN;
    QAction* mnuInputDataM;
    QAction* mnuInputTextM;
    QAction* mnuInputDataP;
    QAction* mnuInputTextP;
    QAction* mnuSetup;
    QAction* mnuIO;
    QAction* mnuSearch;
    QAction* N5;
    QAction* mnuShift;
    QAction* mnuInit;
    QAction* mnuSetupOCX;
    QAction* mnuHorizontal;
    QAction* mnuVertical;
    QAction* mnuCascade;
    QAction* mnuArrangeIcons;
    QAction* mnuAllMinimized;
    QAction* mnuAllClose;
    QAction* mnuHelp;
    QAction* mnuAbout;

    void FormCreate();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormClose();

    // The commands (a toolbar button and its menu item run the same handler).
    void btnProjSetupClick();
    void btnInputDataClick(const QString& moduleCode);
    void btnInputTextClick(const QString& moduleCode);
    void btnIOClick();
    void btnSearchClick();
    void btnHelpClick();
    void btnExitClick();
    void N5Click();
    void mnuShiftClick();
    void mnuInitClick();
    void mnuSetupOCXClick();
    void mnuAboutClick();

    // Applies the module filter and enables each work-window command whose window is registered.
    void refreshCommands();
    // The four status bar texts (also set by FormActivate).
    QString statusText(int panel) const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Construction, in the order the constructor runs them.
    void createToolBar();
    void createMenus();
    void createStatusBar();
    void connectCommands();
    QAction* addToolButton(const QString& name, const QString& caption, const QPixmap& icon);
    QAction* addMenuItem(QMenu* menu, const QString& name, const QString& caption);
    void registerComponents();
    ModuleFilter filter_;
    QString appliedSkin_;
    bool closing_ = false;
};

extern TfrmMain* frmMain;
