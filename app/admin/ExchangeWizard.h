#pragma once
// The data exchange wizard 数据导入导出: exports a project subtree of one module as a data package
// (.zov) or imports such packages into the current workbook. The work itself is done by
// PackageExchange; the wizard asks, shows progress and lists the outcome.

#include "PackageExchange.h"

#include <QDialog>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

class TfrmOutput : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOutput(QWidget* parent = nullptr);
    ~TfrmOutput() override;

    int bIOmark = 0;
    QString sIOModule = QStringLiteral("N");
    QString sIOModuleTip = QStringLiteral("收支执行情况");
    QString sCurPageName = QStringLiteral("tabStep1");
    QString sSelProjID;

    QStackedWidget* pages;
    QButtonGroup* RadioGroup1;
    QButtonGroup* RadioGroup2;
    QLabel* lblDescription;
    QTreeWidget* UnitTree;
    QTreeWidget* lvProject;
    QLineEdit* txtStep3path;
    QPushButton* btnStep3path;
    QLabel* txtStatus;
    QLabel* txtPosition;
    QLabel* txtTime;
    QProgressBar* gProgram;
    QCheckBox* chkIgnore;
    QTreeWidget* lvImpProject;
    QProgressBar* gProgram2;
    QLabel* lblUnzipTip;
    QPushButton* btnStep3import;
    QPushButton* btnPrev;
    QPushButton* btnNext;
    QPushButton* btnBegin;
    QPushButton* btnClose;
    QCheckBox* chkCloseAuto;

    void FormShow();
    void RadioGroup1Click();
    void RadioGroup2Click();
    void btnNextClick();
    void btnPrevClick();
    void UnitTreeClick();
    void btnStep3pathClick();
    void btnBeginClick();
    void btnStep3importClick();
    void ExportPackageData();
    void ImportPackageData();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QWidget* createStep1();
    QWidget* createStep2Output();
    QWidget* createStep3Output();
    QWidget* createStep3Import();
    void showPage(const QString& name);
    void setBusy(bool busy);
    void importListedPackage(size_t i);
    std::vector<PackageExchange::PackageRow> packages_;
    // The 完成后自动关闭 setting as read from Setup.ini when the wizard was shown.
    bool closeAutoShown_ = false;
};

// Registers the wizard as the main window's 导入导出.
void registerOutputWizard();
