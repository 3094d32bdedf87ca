#pragma once
// The print dialog of a module: the printable items of the project's print template (sheets and the
// report text), printed formally (reported data: footer with ID, report time and check code, bar
// code on the cover) or informally (background picture, "非上报报表"), to the printer or into one
// PDF file. One implementation; TfrmPrintN, TfrmPrintM and TfrmPrintP only choose their traits.
//
// Sources: PrintDialog.cpp (window, list, printing), PrintFill.cpp (filling a sheet for printing),
// PrintPdf.cpp (PDF export), PrintReportText.cpp (the report-text item).

#include "PrintDialogSeam.h"
#include "TCell.h"

#include <QDateTime>
#include <QDialog>
#include <QIcon>
#include <QString>
#include <memory>

namespace vantrel::db {
class WriteScope;
}

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

struct PrintTraits {
    QString moduleCode;       // "N", "M", "P"
    QString className;        // "TfrmPrintN" ...
    QString reportName;       // caption of the report item: "收支报告", "审计报告", "验收报告"
    bool yearRows;            // per-year "表5" rows in the list, year from a "表5" caption
    bool printFlagVisible;    // chkPrintFlag shown
    bool yearPdfRun;          // per-year PDF run of a base project at year 0
    bool attachedTable2;      // P: 附表2 filled from its summary views, else 表2 … 表5
    bool quietClose;          // an error while closing goes to the debug output only (M, P)
};

// Every row of the item list shows picture 8 of the statement tool bar's pictures (a printed
// sheet), whatever the item and the print mode; the row keeps the index under kImageIndexRole.
constexpr int kPrintRowImage = 8;
constexpr int kImageIndexRole = Qt::UserRole + 1;
QIcon printRowIcon();

const PrintTraits& printTraits(const QString& moduleCode);

class TfrmPrint : public QDialog, public StatementPrintDialog {
    Q_OBJECT
public:
    explicit TfrmPrint(const PrintTraits& traits, QWidget* parent = nullptr);
    ~TfrmPrint() override;

    const PrintTraits& traits() const { return traits_; }

    // Public fields (set by the callers before the dialog is shown).
    QString sPrintFlag;
    QString sProjID;
    QString sProjName;
    QString sProjType;
    QString sFileName;
    int iYear = 0;
    int iBaseFlag = 0;
    double fReportDate = 0;
    int iPDFPringFlag = 0;
    int iPDFPrintIndex = 0;
    QString sAutoSaveDir;

    // Controls, by their names.
    QGroupBox* GroupBox1;
    QTreeWidget* lvSheet;
    QLabel* Label1;
    QLabel* lblTip;
    QCheckBox* chkPrintFlag;
    QGroupBox* rgChoice;
    QRadioButton *rgChoice0, *rgChoice1;
    QPushButton *btnPDF, *cmdPreview, *cmdOK, *cmdSelectAll, *cmdSelectNone, *cmdSelectReverse, *cmdCancel;
    QStatusBar* StatusBar1;
    QLabel *StatusPanel0, *StatusPanel1;
    vantrel::sheet::TCell* Cell1;

    // Operations.
    void FormShow() override;
    void RefreshListView();
    void lvSheetSelectItem();
    void cmdSelectAllClick();
    void cmdSelectNoneClick();
    void cmdSelectReverseClick();
    void chkPrintFlagClick();
    void cmdOKClick();
    void cmdPreviewClick();
    void cmdCancelClick();
    // Closing keeps the dialog for the next use (hidden); it releases the template of the last show.
    void FormClose();
    void reject() override;
    void btnPDFClick();
    int PrintPDF(const QString& sAutoSaveDir, const QString& sFileName) override;
    // Prints the selected rows into part files; false when a row failed (logged and shown).
    bool PrintContent();
    void SetPDFPrintFileName();
    // Fills the current template sheet for printing; false when the fill failed (logged and shown).
    bool GetTableValue(int iSheet, int iYearArg);

    // The print mode: 0 informal, 1 formal.
    int printMode() const;
    bool isReportItem(const QTreeWidgetItem* item) const;

    // StatementPrintDialog
    void setProject(const Project& project) override;
    void setPdfRun(bool pdf) override;
    void showModal() override;
    QString pdfError() const override { return pdfError_; }
    void hideDialog() override { hide(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void createSheetList();
    void createHints();
    void createPrintChoice();
    void createButtons();
    void createStatusBar();
    void createTemplateCell();
    void layoutPanels();
    void connectCommands();
    void setButtons(bool enabled);
    void applyPreviewRule();
    void emptyTempFolder();
    bool listsYearRows() const;
    // One row of the list: the sheet or the report text, to the current print target.
    void printRow(QTreeWidgetItem* item, bool pdf);
    void printReportTextRow(QTreeWidgetItem* item, bool pdf);
    void printSheetRow(QTreeWidgetItem* item, bool pdf);
    // The footer of a formal printout: ID, report time and check code.
    QString formalFooter() const;
    QString sheetFooter(const QString& caption, bool formal) const;
    void decorateSheet(const QString& caption, int sheet, bool formal);
    void undecorateSheet(bool formal);
    void prepareSheet(QTreeWidgetItem* item, int& sheet);
    QString printTemplatePath() const;
    bool openPrintTemplate();
    void requirePrintTemplate();
    void restoreTemplateSheet(int sheet);
    bool fillSummary(int iSheet, const QString& label, int year);
    void fillCover(int iSheet);
    // A sheet filled from the summary views rather than through the print dictionary.
    bool summarySheet(const QString& label, const QString& dataType) const;
    bool yearPdfRunDue() const;
    void yearPdfRun();
    void writeYearKeyRows();
    void writeKeyRowsOfYear(const QString& id, int year);
    bool printLoop(bool pdf);
    bool copyFinished(const QString& part, const QString& target);

    const PrintTraits& traits_;
    // The print template as read (restoreTemplateSheet): its file and the file's time.
    vantrel::sheet::Workbook template_;
    QString templateFile_;
    QDateTime templateTime_;
    bool showing_ = false;
    QString pdfError_;
};

class TfrmPrintN : public TfrmPrint {
    Q_OBJECT
public:
    explicit TfrmPrintN(QWidget* parent = nullptr);
    ~TfrmPrintN() override;
};
class TfrmPrintM : public TfrmPrint {
    Q_OBJECT
public:
    explicit TfrmPrintM(QWidget* parent = nullptr);
    ~TfrmPrintM() override;
};
class TfrmPrintP : public TfrmPrint {
    Q_OBJECT
public:
    explicit TfrmPrintP(QWidget* parent = nullptr);
    ~TfrmPrintP() override;
};

extern TfrmPrintN* frmPrintN;
extern TfrmPrintM* frmPrintM;
extern TfrmPrintP* frmPrintP;

// The dialog of a module, created on first use and kept.
TfrmPrint* printDialog(const QString& moduleCode);
// Registers the three dialogs with the statement workspaces.
void registerPrintDialogs();

// The rows that the fills of a print run write (key rows of empty tables, the year totals) in one
// transaction for the whole run: one write to disk instead of one per statement. What was written
// is kept when the run fails, as it was row by row; a read-only workbook is left alone.
class FillWriteBatch {
public:
    FillWriteBatch();
    ~FillWriteBatch();
    FillWriteBatch(const FillWriteBatch&) = delete;
    FillWriteBatch& operator=(const FillWriteBatch&) = delete;

private:
    std::unique_ptr<vantrel::db::WriteScope> scope_;
};

// The report-text item: prints the project's report document as one print job to the current
// print target, with the footer of the print mode (0 informal: watermark and "非上报报表"; 1 formal:
// the footer text). False with `error` set when it could not be printed.
struct ReportTextPrintRequest {
    QString sProjID;
    QString sModuleCode;
    QString sDataTypeCode;
    int iReportFlag = 0;
    QString sFooterText;
};
bool printReportText(const ReportTextPrintRequest& request, QString* error);
// Whether the project has a report document to print.
bool reportTextAvailable(const ReportTextPrintRequest& request);
