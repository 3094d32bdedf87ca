#include "StartUp.h"

#include "About.h"
#include "Common.h"
#include "Datam.h"
#include "Login.h"
#include "MainWindow.h"
#include "Progress.h"
#include "PublicVar.h"
#include "SetDir.h"
#include "ShownProbe.h"
#include "WorkWindows.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>

#include <dlfcn.h>
#include <thread>

namespace {

// Fontconfig reads its configuration files and font caches the first time any text is measured,
// which costs tens of milliseconds. Begun on a thread of its own before the display connection is
// made, that reading overlaps the connection; Qt's own first call then finds it done. Qt's
// graphics library has already loaded fontconfig; without it nothing is read ahead.
class FontConfigReadAhead {
public:
    FontConfigReadAhead()
    {
        void* library = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD);
        auto* init = library ? reinterpret_cast<int (*)()>(dlsym(library, "FcInit")) : nullptr;
        if (init)
            thread_ = std::thread([init] { init(); });
        if (library)
            dlclose(library);
    }
    ~FontConfigReadAhead() { wait(); }
    FontConfigReadAhead(const FontConfigReadAhead&) = delete;
    FontConfigReadAhead& operator=(const FontConfigReadAhead&) = delete;
    void wait()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

} // namespace

void createApplicationObjects(const QString& programFolder)
{
    Datam = new TDatam;
    Datam->DataModuleCreate(programFolder);
    frmMain = new TfrmMain;
    Common = new TCommon;
    frmProgress = new TfrmProgress;
    frmLogin = new TfrmLogin;
    // The About box shows nothing until the user asks for it: it is created on first use (ensureAbout).
}

void destroyApplicationObjects()
{
    // Windows that freed themselves are deleted first, then the rest in reverse order of creation.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    destroyWorkWindows();
    delete frmSetDir;
    frmSetDir = nullptr;
    delete frmLogin;
    frmLogin = nullptr;
    delete Form_about;
    Form_about = nullptr;
    delete frmProgress;
    frmProgress = nullptr;
    delete Common;
    Common = nullptr;
    delete frmMain;
    frmMain = nullptr;
    delete Datam;
    Datam = nullptr;
}

void nameApplication()
{
    QApplication::setApplicationName(gsSystemTitle);
    QApplication::setApplicationDisplayName(QString());
}

bool installChineseQtTexts()
{
    // Qt's own dialogs (file dialogs, spin box menus) speak the program's language.
    auto* translator = new QTranslator(qApp);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    return false;
}

int runProgram(int argc, char** argv)
{
    FontConfigReadAhead fonts; // while the display connection is made
    QApplication app(argc, argv);
    fonts.wait();
    nameApplication();
    installChineseQtTexts();
    // The main window hides itself while a work window is open, so closing a window must not end the
    // program: only closing the main window or cancelling the first login does.
    QApplication::setQuitOnLastWindowClosed(false);
    createApplicationObjects(QCoreApplication::applicationDirPath());
    frmMain->showMaximized();
    frmLogin->show();
    frmLogin->raise();
    vantrel::exitWhenShownIfAsked(frmLogin);
    const int rc = app.exec();
    destroyApplicationObjects();
    return rc;
}
