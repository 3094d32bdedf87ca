#pragma once
// The report-text workspace of a module: the project tree on the left, the project's report
// document in the document control ntko1 on the right, help below. One implementation;
// TfrmInputTextN, TfrmInputTextM and TfrmInputTextP only choose their module's traits.
// Printing and the Word export live in InputTextPrint.cpp.

#include "ProjectPanel.h"
#include "ReportTextRules.h"
#include "WorkWindows.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolButton;
class QTreeWidget;
namespace vantrel::document {
class TOfficeControl;
}
namespace vantrel::sheet {
class TCell;
}

// The left panel's controls (UnitTree, edtProjID, lvResults, …) and the help pane's (pageDown, lsbHelp, …)
// are members through ProjectPanel and HelpPane, which build them for both workspaces.
class TfrmInputText : public QWidget, public ProjectWorkspace, public ProjectPanel, public HelpPane {
    Q_OBJECT
public:
    explicit TfrmInputText(const ReportTextTraits& traits, QWidget* parent = nullptr);
    ~TfrmInputText() override;

    const ReportTextTraits& traits() const { return traits_; }

    // Public fields.
    QString sProjID;
    QString sProjName;
    QString sUserText;
    int iYear = 0;
    QString sDataTypeCode;
    bool bfromData = false;
    double fReportDate = 0;
    int iReportFlag = 0;

    // Controls, by their names.
    QWidget* ToolBar1;
    QToolButton *cmdHideUnit, *cmdFullScreen, *cmdEdit, *cmdSave, *cmdPrint, *cmdReset, *cmdBatchAddRow, *cmdInsertRow,
        *cmdRemoveRow, *cmdExportWord, *cmdDoc, *cmdData, *cmdExit;
    QComboBox* comboZoom;
    QLabel *lblCellStatus, *lblTextStatus, *lblStatus; // the panel's status labels
    QWidget *panelRight, *pageText;
    vantrel::document::TOfficeControl* ntko1;
    QSplitter* splitterRight;
    vantrel::sheet::TCell* CellVerify; // the help pane's grid
    QStatusBar* StatusBar1;
    QMenu* PopupMenuPrint;
    QAction *mnuPrintReport, *menuPrintPreview, *mitRebuildText;

    // Commands and events.
    void UnitTreeDblClick();
    void SetStatusShow(const QString& sProjID) override;
    bool TipShow();
    void cmdEditClick();
    void cmdSaveClick();
    void cmdResetClick();
    void cmdDocClick();
    void cmdHideUnitClick();
    void cmdFullScreenClick();
    void ntko1OnScreenModeChanged(bool fullScreen);
    void cmdFilterClick();
    void lvResultsDblClick();
    void cmdPicInfoClick();
    void cmdDataClick();
    void cmdExitClick();
    // InputTextPrint.cpp
    void cmdPrintClick();
    void menuPrintPreviewClick();
    void mnuPrintReportClick();
    void cmdExportWordClick();

    // The editing state: 保存 is enabled.
    bool editing() const;

    // ProjectWorkspace
    void openProjectFromSibling(const QString& projID) override;
    void showTreePage() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createToolBar();
    void createLeftPanel();
    void createRightPanel();
    void connectCommands();
    void FormCreate();
    void FormShow();
    void openDocument();
    TextCommandStates applyStatusCommands();
    bool textMayChange();
    bool saveText();
    void setTreePanelHidden(bool hidden);
    double projectReportDate();
    QString caller() const;

    const ReportTextTraits& traits_;
    bool FUpdating = false;
    bool treePanelHidden_ = false;
    bool inFullScreenCommand_ = false;
    bool maximisedOnce_ = false;
};

class TfrmInputTextN : public TfrmInputText {
    Q_OBJECT
public:
    explicit TfrmInputTextN(QWidget* parent = nullptr);
    ~TfrmInputTextN() override;
};
class TfrmInputTextM : public TfrmInputText {
    Q_OBJECT
public:
    explicit TfrmInputTextM(QWidget* parent = nullptr);
    ~TfrmInputTextM() override;
};
class TfrmInputTextP : public TfrmInputText {
    Q_OBJECT
public:
    explicit TfrmInputTextP(QWidget* parent = nullptr);
    ~TfrmInputTextP() override;
};

extern TfrmInputTextN* frmInputTextN;
extern TfrmInputTextM* frmInputTextM;
extern TfrmInputTextP* frmInputTextP;

// Registers the three workspaces with the main window's work-window registry.
void registerReportTextWorkspaces();
