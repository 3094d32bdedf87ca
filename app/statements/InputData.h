#pragma once
// The statement workspace of a module: the project tree on the left, the project's statement
// workbook in the grid Cell1 on the right, help text or audit findings below. One implementation;
// TfrmInputDataN, TfrmInputDataM and TfrmInputDataP only choose their module's traits.

#include "SheetSetup.h"
#include "ProjectPanel.h"
#include "StatementTraits.h"
#include "WorkWindows.h"
#include "TCell.h"

#include <QPointer>
#include <QVector>
#include <QWidget>

class QComboBox;
class QLabel;
class QSplitter;
class QToolButton;
struct AuditRecord;

using vantrel::sheet::TCell;

// The left panel's controls (UnitTree, edtProjID, lvResults, …) and the help pane's (pageDown, lsbHelp, …)
// are members through ProjectPanel and HelpPane, which build them for both workspaces.
class TfrmInputData : public QWidget, public ProjectWorkspace, public ProjectPanel, public HelpPane {
    Q_OBJECT
public:
    explicit TfrmInputData(const StatementTraits& traits, QWidget* parent = nullptr);
    ~TfrmInputData() override;

    const StatementTraits& traits() const { return traits_; }

    // Public fields of the open node.
    QString sProjID;
    QString sUserText;
    QString sProjName;
    QString sProjType;
    QString sLoadFileName;
    int iYear = 0;
    int iBaseFlag = 0;

    // Controls, by their names.
    QWidget* ToolBar1;
    QToolButton *cmdHideUnit, *cmdEdit, *cmdSave, *cmdPrint, *cmdBatchAddRow, *cmdInsertRow, *cmdRemoveRow,
        *cmdExportExcel, *cmdDoc, *cmdVerify, *compareVerify, *btnGetData, *cmdReport, *cmdUnreport, *cmdText, *btnPDF,
        *cmdExit;
    QComboBox* comboZoom;
    QLabel *lbCellStatus, *lbTextStatus, *lbStatus; // the panel's status labels
    QWidget *panelRight, *panelTop;
    TCell* Cell1;
    TCell* Cell2; // the help pane's grid
    QSplitter* splitterRight;
    QToolButton *cmdVerifyExit, *cmdVerifyPrint, *cmdVerifyPreview;

    // Commands and events.
    void UnitTreeDblClick();
    void SetStatusShow(const QString& sProjID) override;
    void cmdExitClick();
    void cmdHideUnitClick();
    void cmdPicInfoClick();
    void comboZoomClick();
    void cmdHelpExitClick();
    void cmdFilterClick();
    void lvResultsDblClick();
    void cmdEditClick();
    void cmdSaveClick();
    void cmdInsertRowClick();
    void cmdBatchAddRowClick();
    void cmdRemoveRowClick();
    void cmdExpandClick();
    void cmdCollapseClick();
    // Audit, comparison and the findings grid's buttons (InputDataAudit.cpp).
    void cmdVerifyClick();
    void compareVerifyClick();
    void cmdVerifyExitClick();
    void cmdVerifyPrintClick();
    void cmdVerifyPreviewClick();
    // Reporting and withdrawal (InputDataReport.cpp).
    void cmdReportClick();
    void cmdUnreportClick();
    // Output commands (InputDataOutput.cpp).
    void cmdPrintAllClick();
    void mnuToExcelClick();
    void btnPDFClick();
    // 获取数据 (InputDataTransfer.cpp): the figures of the modules before, for M and P.
    void btnGetDataClick();

    void Cell1SheetChanged(int oldsheet, int newsheet);
    // The grid asks before it takes a typed entry: `text` may be rewritten (approve := 1).
    void Cell1EditFinish(int col, int row, QString& text, int& approve);
    void Cell1SelChanged(int col1, int row1, int col2, int row2);
    void Cell1ChangeCell(int col, int row);
    void Cell1DropCellSelected(int col, int row);

    // Whether a fill, save or total is running (the window then takes no command).
    bool isBusy() const { return busy_ > 0; }
    int sheetCountDescribed() const { return MaxPage; }
    bool sheetLoaded(int sheet) const { return sheet >= 0 && sheet < iLoaded.size() && iLoaded[sheet] == 1; }
    QString sheetLabelDescribed(int sheet) const
    {
        return sheet >= 0 && sheet < sheetSetups_.size() ? sheetSetups_[sheet].sSheetName : QString();
    }

    // The report text of the module (InputDataText.cpp): 转报告 and what the report-text workspace asks.
    void cmdTextClick();
    void openProjectFromSibling(const QString& projID) override;
    void showTreePage() override;
    void reportTextSaved() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Busy;
    bool maximisedOnce_ = false;
    // Construction, in the order the constructor runs them.
    void createToolBar();
    void createTreePanel();
    void createStatementPanel();
    void layoutPanels();
    void connectCommands();
    void FormCreate();
    void connectReportTextCommands();
    void statusToReportText();
    void showPlaceholder();
    void Initialize(const QString& sFileName);
    void ClearTrashData(const QString& sProjID, const QString& sProjType);
    QList<int> queryYears();
    void firstShow(int n);
    void everyShow(int n);
    void coverPage(int n);
    void runSummary(int n, const QString& label);
    void provinceList(int n);
    void fundingModeLock(int n, bool editStart);
    void unitSubKindList(int n, bool onChoice);
    void cityList(int n, bool onChoice);
    void municipalityLock(int n);
    void fundingTotalsOpen(int n);
    bool editing() const;
    bool rowCommandAllowed();
    bool openProjectReported();
    bool refusedAsReported();
    void setLockedCommands();
    // Opening a tree node, in the order UnitTreeDblClick runs them (InputDataOpen.cpp).
    bool openEditsSettled();
    void selectOpenNode();
    void disableNodeCommands();
    void readNodeFields(const QTreeWidgetItem* node);
    QString openNodeCaption() const;
    void openNodeWorkbook();
    void showSheetAgain(int sheet);
    void forgetChangedCell();
    void setStatusChar(int position, const QString& value);
    QString operation(const QString& handler) const;
    void runHandler(const QString& handler, const std::function<void()>& body);
    void saveFundingTotals(int sheet);
    // The steps of a save (InputDataEditing.cpp).
    bool saveInOneUnit(bool modified);
    bool storeOpenNode(bool modified);
    bool storeLoadedSheets();
    bool storeRetotalledTable5();
    void afterSaveCommands();
    void resizePanels();
    void TipShowHere();
    void createAuditCommands();
    bool prepareAudit(bool comparison, QList<AuditRecord>& records);
    void showAuditPane(bool findings);
    void setReported(bool reported);
    bool reportCommandAllowed(const QString& saveFirst);
    void connectOutputCommands();
    void pdfSingle();
    void pdfBatch();

    const StatementTraits& traits_;
    QString sSql;
    bool bSetCurSheetSign = false;
    int iSelCol = 0, iSelRow = 0;
    int selSheet_ = -1; // the sheet of the last changed cell (iSelCol, iSelRow)
    int iCurrentLine = 0;
    int iCurSheet = 0;
    int iRatioSheet = 0;
    int MaxPage = 0;
    int iHelpTextFlag = 0;
    int busy_ = 0;
    int shownSheet_ = -1;
    QList<int> years_;

    // Sheet set-up of the open workbook, one entry per sheet (the year copies of 表5 repeat its row),
    // and whether each sheet has been filled.
    QList<SheetSetup> sheetSetups_;
    QVector<int> iLoaded;
    // Rows appended by a first show that then failed: removed before the next attempt.
    QVector<int> iAppended;
};

class TfrmInputDataN : public TfrmInputData {
    Q_OBJECT
public:
    explicit TfrmInputDataN(QWidget* parent = nullptr);
    ~TfrmInputDataN() override;
};
class TfrmInputDataM : public TfrmInputData {
    Q_OBJECT
public:
    explicit TfrmInputDataM(QWidget* parent = nullptr);
    ~TfrmInputDataM() override;
};
class TfrmInputDataP : public TfrmInputData {
    Q_OBJECT
public:
    explicit TfrmInputDataP(QWidget* parent = nullptr);
    ~TfrmInputDataP() override;
};

extern TfrmInputDataN* frmInputDataN;
extern TfrmInputDataM* frmInputDataM;
extern TfrmInputDataP* frmInputDataP;

// Registers the three workspaces with the main window's work-window registry.
void registerStatementWorkspaces();
