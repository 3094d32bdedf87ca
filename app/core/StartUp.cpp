#include "StartUp.h"

#include "About.h"
#include "Common.h"
#include "Datam.h"
#include "Login.h"
#include "MainWindow.h"
#include "Progress.h"
#include "PublicVar.h"

#include <QApplication>

void createApplicationObjects(const QString& programFolder)
{
    Datam = new TDatam;
    Datam->DataModuleCreate(programFolder);
    frmMain = new TfrmMain;
    Common = new TCommon;
    frmProgress = new TfrmProgress;
    frmLogin = new TfrmLogin;
    Form_about = new TForm_about;
}

void destroyApplicationObjects()
{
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

int runProgram(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(gsSystemTitle);
    QApplication::setApplicationDisplayName(gsSystemTitle);
    createApplicationObjects(QCoreApplication::applicationDirPath());
    frmMain->showMaximized();
    frmLogin->show();
    frmLogin->raise();
    const int rc = app.exec();
    destroyApplicationObjects();
    return rc;
}
