#include "Login.h"

#include "Datam.h"
#include "ProgramFolder.h"
#include "PublicVar.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

TfrmLogin* frmLogin = nullptr;

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(gsSystemTitle);
    cmbWorkbook = new QComboBox(this);
    cmbWorkbook->setObjectName(QStringLiteral("cmbWorkbook"));
    cmbYearLX = new QComboBox(this);
    cmbYearLX->setObjectName(QStringLiteral("cmbYearLX"));
    cmbYearLX->setEnabled(false);
    cmdOK = new QPushButton(QStringLiteral("选择"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("工作簿"), cmbWorkbook);
    form->addRow(QStringLiteral("验收年度"), cmbYearLX);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    form->addRow(buttons);
    const auto dirs = QDir(programPath(QStringLiteral("UserData"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    cmbWorkbook->addItems(dirs);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmLogin::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmLogin::cmdCancelClick);
}

TfrmLogin::~TfrmLogin()
{
    if (frmLogin == this)
        frmLogin = nullptr;
}

void TfrmLogin::cmdOKClick()
{
    if (cmbWorkbook->currentText().isEmpty())
        return;
    gsWorkBook = cmbWorkbook->currentText();
    Datam->cn.close();
    Datam->cn.setConnectionString(TDatam::connectionStringFor(programPath(QStringLiteral("UserData/")) + gsWorkBook +
                                                              QLatin1Char('/') + gsDBFileName));
    Datam->cn.setConnected(true);
    bStartUp = false;
    close();
}

void TfrmLogin::cmdCancelClick()
{
    const bool quit = bStartUp;
    close();
    if (quit)
        QApplication::quit();
}
