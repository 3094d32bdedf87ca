#include "MainWindow.h"

#include "PublicVar.h"

#include <QLabel>

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    FormCreate();
}

void TfrmMain::FormCreate()
{
    setWindowTitle(gsSystemTitle);
    resize(1024, 700);
}
