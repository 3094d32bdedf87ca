/*
 * Report-text workspace of one module: a project tree on the left, an office document control on
 * the right, and a toolbar that opens, edits, saves, resets, prints and exports a project's report
 * text. Opening a tree node, or being handed a project by the statement workspace, reads the
 * node's project id and year, loads its document read-only and sets the commands from the
 * project's reported state. 编辑 unlocks the document; 保存 first resets the text audit status, then
 * writes the file. Editing mode is read from whether 保存 is enabled, so every step that changes
 * that button also changes the mode. The three module subclasses differ only in their traits.
 */
#include "InputText.h"

#include "Common.h"
#include "Database.h"
#include "Datam.h"
#include "DropBin1.h"
#include "ErrorLog.h"
#include "PicInfo.h"
#include "ProgramFolder.h"
#include "ProjectPanel.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "TCell.h"
#include "TOfficeControl.h"
#include "WorkspaceToolBar.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

using vantrel::MessageKind;
using vantrel::document::TOfficeControl;

// Each points at the live window of its module: set by the subclass constructor and cleared by its
// destructor, which WA_DeleteOnClose runs after an accepted close.
TfrmInputTextN* frmInputTextN = nullptr;
TfrmInputTextM* frmInputTextM = nullptr;
TfrmInputTextP* frmInputTextP = nullptr;

namespace {
const QString kCaller = QStringLiteral("TfrmInputText");

// Any code other than N or M gives the P statement workspace, e.g. "X" maps to InputDataP.
WorkWindow statementKind(const QString& module)
{
    return module == QLatin1String("N") ? WorkWindow::InputDataN
           : module == QLatin1String("M") ? WorkWindow::InputDataM
                                          : WorkWindow::InputDataP;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Creation and layout

TfrmInputText::TfrmInputText(const ReportTextTraits& traits, QWidget* parent) : QWidget(parent, Qt::Window), traits_(traits)
{
    setObjectName(QStringLiteral("frmInputText") + traits_.moduleCode);
    setAttribute(Qt::WA_DeleteOnClose);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    setFont(f);
    createToolBar();
    createLeftPanel();
    createRightPanel();

    auto* body = new QSplitter(Qt::Horizontal, this);
    body->addWidget(panelLeft);
    body->addWidget(panelRight);
    body->setStretchFactor(1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(body, 1);
    layout->addWidget(StatusBar1);

    // The connections need the widgets made by both panels, so they come after them; FormCreate
    // comes last because it fills the tree and the audit grid.
    connectCommands();
    FormCreate();
}

TfrmInputText::~TfrmInputText() = default;

void TfrmInputText::createToolBar()
{
    WorkspaceToolBar bar(this, QMargins(2, 1, 2, 1));
    ToolBar1 = bar.widget();
    ToolBar1->setFixedHeight(34);
    cmdHideUnit = bar.addButton("cmdHideUnit", QStringLiteral("隐藏"), QStringLiteral("显示或隐藏树型结构"));
    cmdFullScreen = bar.addButton("cmdFullScreen", QStringLiteral("全屏"), QStringLiteral("全屏或还原"));
    cmdEdit = bar.addButton("cmdEdit", QStringLiteral("编辑"), QStringLiteral("填写或更改数据"));
    cmdSave = bar.addButton("cmdSave", QStringLiteral("保存"), QStringLiteral("保存数据"));
    cmdPrint = bar.addButton("cmdPrint", QStringLiteral("打印"), QStringLiteral("打印文本"));
    cmdReset = bar.addButton("cmdReset", QStringLiteral("重置"), QStringLiteral("重置文本内容，加载空白模板"));
    cmdBatchAddRow = bar.addButton("cmdBatchAddRow", QStringLiteral("追加表行"), QStringLiteral("添加多行"));
    cmdInsertRow = bar.addButton("cmdInsertRow", QStringLiteral("＋"), QStringLiteral("插入一行"));
    cmdRemoveRow = bar.addButton("cmdRemoveRow", QStringLiteral("－"), QStringLiteral("删除本行"));
    cmdExportWord = bar.addButton("cmdExportWord", QStringLiteral("另存为Word"), QStringLiteral("将文本另存为Word格式"));
    cmdDoc = bar.addButton("cmdDoc", QStringLiteral("提示"), QStringLiteral("打开提示"));
    comboZoom = bar.addZoomList();
    cmdData = bar.addButton("cmdData", QStringLiteral("转报表"), QStringLiteral("跳转到当前用户的预算报表界面"));
    cmdExit = bar.addButton("cmdExit", QStringLiteral("关闭"), QStringLiteral("返回主界面"));
    bar.finish();
    // 保存 starts disabled, so the window starts outside editing mode.
    cmdSave->setEnabled(false);

    PopupMenuPrint = new QMenu(this);
    PopupMenuPrint->setObjectName(QStringLiteral("PopupMenuPrint"));
    mnuPrintReport = PopupMenuPrint->addAction(QStringLiteral("打印上报文本"));
    mnuPrintReport->setObjectName(QStringLiteral("mnuPrintReport"));
    mnuPrintReport->setEnabled(false);
    PopupMenuPrint->addSeparator();
    menuPrintPreview = PopupMenuPrint->addAction(QStringLiteral("打印非上报文本"));
    menuPrintPreview->setObjectName(QStringLiteral("menuPrintPreview"));
    menuPrintPreview->setEnabled(false);
    mitRebuildText = PopupMenuPrint->addAction(QStringLiteral("重新生成预览文本"));
    mitRebuildText->setObjectName(QStringLiteral("mitRebuildText"));
    mitRebuildText->setVisible(false);
}

void TfrmInputText::createLeftPanel()
{
    // Copies the panel's widget pointers into the window's ProjectPanel base, then keeps the three
    // status labels under the names SetStatusShow writes to.
    static_cast<ProjectPanel&>(*this) = createProjectPanel(this, QStringLiteral("lbl"));
    lblCellStatus = cellStatus;
    lblTextStatus = textStatus;
    lblStatus = status;
    panelLeft->setMinimumWidth(170);
}

void TfrmInputText::createRightPanel()
{
    panelRight = new QWidget(this);
    panelRight->setObjectName(QStringLiteral("panelRight"));
    auto* rightLayout = new QVBoxLayout(panelRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    splitterRight = new QSplitter(Qt::Vertical, panelRight);
    rightLayout->addWidget(splitterRight);
    pageText = new QWidget(splitterRight);
    pageText->setObjectName(QStringLiteral("pageText"));
    auto* textLayout = new QVBoxLayout(pageText);
    textLayout->setContentsMargins(3, 3, 3, 3);
    ntko1 = new TOfficeControl(pageText);
    textLayout->addWidget(ntko1, 1);
    // The balance-audit page exists for its grid only; it is never shown.
    static_cast<HelpPane&>(*this) = createHelpPane(splitterRight, QStringLiteral("CellVerify"));
    CellVerify = grid;
    pageDown->setTabVisible(1, false);
    // The text page cannot be dragged shut; only cmdDocClick sizes the lower pane.
    splitterRight->setCollapsible(0, false);
}

void TfrmInputText::connectCommands()
{
    connect(UnitTree, &QTreeWidget::itemDoubleClicked, this, [this] { UnitTreeDblClick(); });
    connect(cmdHideUnit, &QToolButton::clicked, this, &TfrmInputText::cmdHideUnitClick);
    connect(cmdFullScreen, &QToolButton::clicked, this, &TfrmInputText::cmdFullScreenClick);
    connect(cmdEdit, &QToolButton::clicked, this, &TfrmInputText::cmdEditClick);
    connect(cmdSave, &QToolButton::clicked, this, &TfrmInputText::cmdSaveClick);
    connect(cmdReset, &QToolButton::clicked, this, &TfrmInputText::cmdResetClick);
    connect(cmdPrint, &QToolButton::clicked, this, &TfrmInputText::cmdPrintClick);
    connect(mnuPrintReport, &QAction::triggered, this, &TfrmInputText::mnuPrintReportClick);
    connect(menuPrintPreview, &QAction::triggered, this, &TfrmInputText::menuPrintPreviewClick);
    connect(cmdExportWord, &QToolButton::clicked, this, &TfrmInputText::cmdExportWordClick);
    connect(cmdDoc, &QToolButton::clicked, this, &TfrmInputText::cmdDocClick);
    connect(cmdHelpExit, &QPushButton::clicked, this, &TfrmInputText::cmdDocClick);
    connect(cmdData, &QToolButton::clicked, this, &TfrmInputText::cmdDataClick);
    connect(cmdExit, &QToolButton::clicked, this, &TfrmInputText::cmdExitClick);
    connect(cmdPicInfo, &QPushButton::clicked, this, &TfrmInputText::cmdPicInfoClick);
    connect(cmdFilter, &QPushButton::clicked, this, &TfrmInputText::cmdFilterClick);
    for (QLineEdit* e : {edtProjID, edtProjName, edtUnitName, edtManager})
        connect(e, &QLineEdit::returnPressed, this, &TfrmInputText::cmdFilterClick);
    connect(lvResults, &QTreeWidget::itemDoubleClicked, this, [this] { lvResultsDblClick(); });
    connect(ntko1, &TOfficeControl::OnScreenModeChanged, this, &TfrmInputText::ntko1OnScreenModeChanged);
}

void TfrmInputText::FormCreate()
{
    setWindowTitle(gsSystemTitle + traits_.captionSuffix);
    Common->ntkoInit(ntko1);
    bfromData = false;
    treePanelHidden_ = false;
    CellVerify->LocalizeControl(2052);
    // No project is open after creation; FormShow relies on the empty sProjID to open a first
    // node.
    sDataTypeCode.clear();
    sProjID.clear();
    Common->RefreshUnitTree(UnitTree, 0, gsTaskCode, gsModuleCode);
    for (int i = 0; i < UnitTree->topLevelItemCount(); ++i)
        UnitTree->topLevelItem(i)->setExpanded(true);
    CellVerify->closefile();
    CellVerify->OpenFile(programPath(QStringLiteral("cell/errors.cll")), QString());
    CellVerify->SetCellString(1, 2, 0, gsSystemTitle);
    Common->CreateHelp(QString(), 1, 0, lsbHelp, sDataTypeCode, gsModuleCode, gsTaskCode);
    pageDown->setCurrentIndex(0);
    pcUnitView->setCurrentIndex(0);
    StatusBar1->showMessage(QStringLiteral("文本编辑 [") + QString::number(giYearLX) + QLatin1Char(']'));
    // Nothing can be edited, reset, printed or exported before a project is open.
    for (QToolButton* b : {cmdEdit, cmdReset, cmdPrint, cmdExportWord})
        b->setEnabled(false);
    // Collapses the lower help pane so the text takes the whole height.
    cmdDocClick();
}

QString TfrmInputText::caller() const { return kCaller; }

// isEnabledTo ignores the toolbar's own enabled state, so saveText disabling ToolBar1 during a
// save does not end editing mode.
bool TfrmInputText::editing() const { return cmdSave->isEnabledTo(ToolBar1); }

// ---------------------------------------------------------------------------------------------
// Showing and opening a node

void TfrmInputText::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Maximised only on the first show, and deferred by a zero timer so it runs after the show
    // completes; later shows keep the user's size.
    if (!maximisedOnce_) {
        maximisedOnce_ = true;
        QTimer::singleShot(0, this, [this] { showMaximized(); });
    }
    // Shows caused while cmdFullScreenClick runs skip FormShow, so toggling full screen does not
    // refresh or reopen a node.
    if (!inFullScreenCommand_)
        FormShow();
}

void TfrmInputText::FormShow()
{
    cmdDocClick();
    // Shown again on the open node (back from the statements): its status may have changed there.
    if (!sProjID.isEmpty() && ntko1->ActiveDocument() && !editing()) {
        applyStatusCommands();
        SetStatusShow(sProjID);
    }
    // A node is opened automatically only on a show with a non-empty tree, no open project and no
    // project handed over by the statements.
    if (UnitTree->topLevelItemCount() == 0 || !sProjID.isEmpty() || bfromData)
        return;
    QTreeWidgetItem* second = TCommon::TreeNodeAt(UnitTree, 1);
    QTreeWidgetItem* first = TCommon::TreeNodeAt(UnitTree, 0);
    // When the first node has no project id, the second is opened instead; e.g. an id-less root
    // above project 2013ZX01001 opens that project.
    const bool rootWithoutId = first && TCommon::NodeStringData(first).isEmpty();
    QTreeWidgetItem* node = second && rootWithoutId ? second : first;
    UnitTree->setCurrentItem(node);
    node->setExpanded(true);
    UnitTreeDblClick();
}

void TfrmInputText::UnitTreeDblClick()
{
    // Pending edits are offered for saving before another node replaces them.
    if (editing()) {
        if (vantrel::prompts().askYesNo(gsSystemTitle, QStringLiteral("数据已经被修改，是否保存？"))) {
            cmdSaveClick();
            if (editing())
                return; // the save failed: the text stays open in editing
        }
    }
    QTreeWidgetItem* node = UnitTree->currentItem();
    if (!node)
        return;
    hideTextTip();
    // Disabled before loading, so a refused node leaves none of these enabled.
    for (QToolButton* b : {cmdPrint, cmdEdit, cmdExportWord, cmdReset})
        b->setEnabled(false);
    sProjID = TCommon::NodeStringData(node);
    sUserText = node->text(0);
    const QString yearText = TCommon::NodeStringData2(node).trimmed();
    // An empty year text gives 0; e.g. " 2012" gives 2012.
    iYear = yearText.isEmpty() ? 0 : yearText.toInt();
    const int bracket = sUserText.indexOf(QLatin1Char(']'));
    // The name follows the "] " after the id: "[2013ZX01001] 测试项目" has ']' at index 12, so mid(14)
    // gives "测试项目"; text with no ']' is used whole.
    sProjName = bracket < 0 ? sUserText.trimmed() : sUserText.mid(bracket + 2).trimmed();
    const bool opened = runGuarded(kCaller, traits_.openFailOperation, [&] {
        sDataTypeCode = Common->GetDataTypeCodeFromProjID(sProjID, iYear);
        CellVerify->closefile();
        CellVerify->OpenFile(programPath(QStringLiteral("cell/errors.cll")), QString());
        CellVerify->SetCellString(1, 2, 0, gsSystemTitle);
        setWindowTitle(gsSystemTitle + traits_.captionSuffix + traits_.captionOpenedSep + QStringLiteral("当前所选：") +
                       Common->GetProjTypeByID(sProjID) + QStringLiteral("  ") + sUserText.trimmed());
        // The window is disabled and FUpdating set while the document loads; Restore puts both
        // back even when openDocument throws, so a refused document never leaves the window
        // disabled.
        setEnabled(false);
        FUpdating = true;
        struct Restore {
            TfrmInputText* w;
            ~Restore()
            {
                w->FUpdating = false;
                w->setEnabled(true);
            }
        } restore{this};
        openDocument();
        Common->CreateHelp(QString(), 1, 0, lsbHelp, sDataTypeCode, gsModuleCode, gsTaskCode);
        FUpdating = false;
        setEnabled(true);
        cmdExportWord->setEnabled(true);

        // The tip is shown only when the command states ask for it.
        if (applyStatusCommands().tip)
            TipShow();
        // A freshly opened node is never in editing mode.
        cmdSave->setEnabled(false);
        cmdPrint->setEnabled(true);
        menuPrintPreview->setEnabled(true);
        mitRebuildText->setEnabled(true);
        for (QToolButton* b : {cmdBatchAddRow, cmdInsertRow, cmdRemoveRow})
            b->setEnabled(false);
        SetStatusShow(sProjID);
        show();
    });
    // A refused node still becomes the window's project: the status box shows its status, not
    // that of the project open before.
    if (!opened)
        SetStatusShow(sProjID);
}

// Sets the commands that follow the open node's reported state and data type, read now.
TextCommandStates TfrmInputText::applyStatusCommands()
{
    QString reported;
    int result = 0;
    Common->GetDataStatusValue(sProjID, gsTaskCode, gsModuleCode, TCommon::StatusReported, reported, result);
    const TextCommandStates states = textCommandStatesFor(reported, sDataTypeCode);
    mnuPrintReport->setEnabled(states.printReport);
    cmdEdit->setEnabled(states.edit);
    cmdExportWord->setEnabled(states.exportWord);
    return states;
}

// Whether the open project's text may change: never once it is reported, whatever the buttons
// say (the statements may have reported it meanwhile), and never a summary node's welcome text.
bool TfrmInputText::textMayChange()
{
    if (sProjID.isEmpty() || !ntko1->ActiveDocument() || sDataTypeCode == QLatin1String("A"))
        return false;
    QString reported;
    int result = 0;
    Common->GetDataStatusValue(sProjID, gsTaskCode, gsModuleCode, TCommon::StatusReported, reported, result);
    // Only a status that was read (result 1) with the value "0" lets the text change; a read
    // status with any other value also disables 编辑 and warns, while an unread status refuses
    // silently.
    if (result == 1 && reported == QLatin1String("0"))
        return true;
    if (result == 1) {
        cmdEdit->setEnabled(false);
        vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, QStringLiteral("对不起，数据已经上报，不允许修改文本！"));
    }
    return false;
}

// The document of the open node: the welcome text for summary nodes, else the project's report
// document (made from the module's empty template when missing); protected either way.
void TfrmInputText::openDocument()
{
    // Summary nodes (data type A) show the welcome document read-only; when that file is missing
    // the control stays closed.
    if (sDataTypeCode == QLatin1String("A")) {
        ntko1->Close();
        const QString welcome = programPath(QStringLiteral("InitData/Welcome.doc"));
        if (QFile::exists(welcome)) {
            ntko1->OpenLocalFile(welcome);
            Common->ntkoSetReadOnly(ntko1, true);
        }
        return;
    }
    if (!Common->ntkoOpenFile(ntko1, sProjID, gsTaskCode, gsModuleCode, sDataTypeCode)) {
        // A file the editor refuses stays as it is and nothing is open: the user is told why.
        const QString file = Common->GetTextFileName(sProjID, QString(), gsTaskCode, gsModuleCode);
        vantrel::document::ReportDocument probe;
        QString error;
        // The file is loaded once more only to learn why it was refused; if that load succeeds or
        // gives no message, a general message naming the file is used instead.
        if (probe.load(file, &error) || error.isEmpty())
            error = QStringLiteral("无法打开报告文本“%1”。").arg(file);
        // Throwing makes runGuarded in UnitTreeDblClick report the error and return false.
        throw std::runtime_error(error.toStdString());
    }
    Common->ntkoSetReadOnly(ntko1, true);
}

void TfrmInputText::SetStatusShow(const QString& id)
{
    QString p2, p1, p5;
    int r2 = 0, r1 = 0, r5 = 0;
    Common->GetDataStatusValue(id, gsTaskCode, gsModuleCode, TCommon::StatusCellAudited, p2, r2);
    Common->GetDataStatusValue(id, gsTaskCode, gsModuleCode, TCommon::StatusTextAudited, p1, r1);
    Common->GetDataStatusValue(id, gsTaskCode, gsModuleCode, TCommon::StatusReported, p5, r5);
    // The two audit labels pass only on the value "1", while the reported label counts any read
    // value other than "0" as reported.
    lblCellStatus->setText(r2 == 1 && p2 == QStringLiteral("1") ? QStringLiteral("已经通过") : QStringLiteral("没有通过"));
    lblTextStatus->setText(r1 == 1 && p1 == QStringLiteral("1") ? QStringLiteral("已经通过") : QStringLiteral("没有通过"));
    lblStatus->setText(r5 == 1 && p5 != QStringLiteral("0") ? QStringLiteral("已经上报") : QStringLiteral("尚未上报"));
}

bool TfrmInputText::TipShow()
{
    showTextTip(cmdExit);
    // Always returns false, whether or not the tip was shown.
    return false;
}

// ---------------------------------------------------------------------------------------------
// Editing, saving, reset

void TfrmInputText::cmdEditClick()
{
    if (!textMayChange())
        return;
    vantrel::waits().processEvents();
    Common->ntkoSetReadOnly(ntko1, false);
    FUpdating = true;
    vantrel::waits().processEvents();
    cmdEdit->setEnabled(false);
    cmdSave->setEnabled(true);
    cmdReset->setEnabled(true);
    FUpdating = false;
    ntko1->editor()->setFocus();
}

// Resets the text audit and writes the text to the project's file; the two succeed together. The
// status goes first: a status that cannot be reset leaves the file as it was (a text marked
// audited is never replaced unseen). A file that cannot be written puts the status back. Either
// failure is shown and keeps the window in editing with the text.
bool TfrmInputText::saveText()
{
    if (!textMayChange())
        return false;
    // The toolbar is off during the save; editing() still holds because it ignores the toolbar's
    // own state.
    ToolBar1->setEnabled(false);
    const QString operation = traits_.className + QStringLiteral(".cmdSaveClick");
    QString audited;
    int read = 0;
    // The audit value is read before the reset so that a failed file write can put it back.
    Common->GetDataStatusValue(sProjID, gsTaskCode, gsModuleCode, TCommon::StatusTextAudited, audited, read);
    bool reset = false;
    try {
        Common->WriteDataStatusValue(sProjID, gsTaskCode, gsModuleCode, TCommon::StatusTextAudited, QStringLiteral("0"));
        reset = true;
    } catch (...) {
        // Logged already, by the statement execution that failed.
        vantrel::prompts().message(MessageKind::Error, gsSystemTitle,
                                   QStringLiteral("文本没有保存：报告审核状态不能更改。") +
                                       userErrorText(std::current_exception()));
    }
    bool saved = false;
    if (reset)
        saved = runGuarded(kCaller, operation, [&] {
            const QString dir = Common->GetTextFileDir(sProjID, gsTaskCode, gsModuleCode);
            if (!QFileInfo(dir).isDir() && !QDir().mkdir(dir))
                throw std::runtime_error(QStringLiteral("无法创建文本目录“%1”。").arg(dir).toStdString());
            ntko1->SaveToLocal();
        });
    // A restore is due only when the reset happened, the file was not written, and the earlier
    // value was read and was not "0"; e.g. audited "1" with a failed write goes back to "1".
    const bool restoreDue = reset && !saved && read == 1 && audited != QStringLiteral("0");
    int restored = 0;
    if (restoreDue)
        Common->SetDataStatusValue(sProjID, gsTaskCode, gsModuleCode, TCommon::StatusTextAudited, audited, restored);
    SetStatusShow(sProjID);
    ToolBar1->setEnabled(true);
    // 上报 needs an audited text: it closes whenever the status stays reset.
    ProjectWorkspace* statements = projectWorkspace(statementKind(traits_.moduleCode));
    // A failed save with no restore due sends nothing to the statements.
    if (statements && (saved || (restoreDue && restored != 1)))
        statements->reportTextSaved();
    if (!saved)
        return false;
    for (QToolButton* b : {cmdInsertRow, cmdBatchAddRow, cmdRemoveRow, cmdSave, cmdReset})
        b->setEnabled(false);
    cmdEdit->setEnabled(true);
    vantrel::prompts().message(MessageKind::Information, gsSystemTitle, QStringLiteral("文本保存成功！"));
    Common->ntkoSetReadOnly(ntko1, true);
    return true;
}

void TfrmInputText::cmdSaveClick()
{
    // Saving needs editing mode, an open project and an active document; otherwise the click does
    // nothing.
    if (!editing() || sProjID.isEmpty() || !ntko1->ActiveDocument())
        return;
    saveText();
}

void TfrmInputText::cmdResetClick()
{
    if (!editing() || !textMayChange())
        return;
    if (!vantrel::prompts().askYesNo(
            gsSystemTitle,
            QStringLiteral("本操作将使用空白模板覆盖当前已填写内容，您填写的文本数据将丢失。是否要继续重置？")))
        return;
    // The template replaces the text in the editor only; the project's file changes when the user saves.
    runGuarded(kCaller, traits_.className + QStringLiteral(".cmdResetClick"),
               [&] { ntko1->ReplaceContentFrom(TCommon::GetEmptyTextFileName(gsModuleCode)); });
    // Still in editing mode after a confirmed reset, so the editor stays writable.
    Common->ntkoSetReadOnly(ntko1, !editing());
}

// ---------------------------------------------------------------------------------------------
// Panes, tree panel, full screen

void TfrmInputText::cmdDocClick()
{
    // max with 1 gives a non-zero size to a splitter not yet laid out (height 0).
    const int total = std::max(splitterRight->height(), 1);
    splitterRight->setSizes({total, 0});
}

void TfrmInputText::setTreePanelHidden(bool hidden)
{
    panelLeft->setVisible(!hidden);
    cmdHideUnit->setText(hidden ? QStringLiteral("显示") : QStringLiteral("隐藏"));
    const QString picture = programPath(hidden ? QStringLiteral("image/icon1.bmp") : QStringLiteral("image/icon2.bmp"));
    cmdHideUnit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cmdHideUnit->setIcon(QFile::exists(picture) ? QIcon(picture) : QIcon());
    // The tag records the state: cmdHideUnitClick reads 0 as shown and 1 as hidden.
    cmdHideUnit->setProperty("tag", hidden ? 1 : 0);
}

void TfrmInputText::cmdHideUnitClick()
{
    const bool hide = cmdHideUnit->property("tag").toInt() == 0;
    setTreePanelHidden(hide);
    // Remembers the user's choice so that leaving full screen restores it instead of the forced
    // hidden panel.
    treePanelHidden_ = hide;
}

void TfrmInputText::cmdFullScreenClick()
{
    inFullScreenCommand_ = true;
    // Tag 0 means the window is not in full screen; the tag is the only record of that state.
    if (cmdFullScreen->property("tag").toInt() == 0) {
        cmdFullScreen->setProperty("tag", 1);
        cmdFullScreen->setText(QStringLiteral("还原"));
        showMaximized();
        StatusBar1->setVisible(false);
        setTreePanelHidden(true);
        cmdDocClick();
        Common->ntkoFullScreen(ntko1, true);
        ntko1->setMenubar(true);
        // Save as, print and print preview are turned off in the control's own commands while in
        // full screen.
        for (auto c : {TOfficeControl::FileSaveAs, TOfficeControl::FilePrint, TOfficeControl::FilePrintPreview})
            ntko1->setFileCommand(c, false);
    } else {
        cmdFullScreen->setProperty("tag", 0);
        cmdFullScreen->setText(QStringLiteral("全屏"));
        ntko1->setFullScreenMode(false);
        StatusBar1->setVisible(true);
        setTreePanelHidden(treePanelHidden_);
        cmdDocClick();
    }
    inFullScreenCommand_ = false;
}

// The control tells that the user left full screen: the window leaves its full-screen state too.
void TfrmInputText::ntko1OnScreenModeChanged(bool fullScreen)
{
    // Only leaving full screen is handled; entering it is driven by cmdFullScreenClick.
    if (fullScreen)
        return;
    Common->ntkoFullScreen(ntko1, false);
    // Toggled back only when the window still holds its full-screen tag, so a control that left
    // full screen on its own does not switch the window into it.
    if (cmdFullScreen->property("tag").toInt() == 1)
        cmdFullScreenClick();
}

// ---------------------------------------------------------------------------------------------
// Filter and icon legend

void TfrmInputText::cmdFilterClick()
{
    // Cleared first, so a failed query leaves the result list empty.
    lvResults->clear();
    runGuarded(QStringLiteral("TfrmSetup"), QStringLiteral("TfrmSetup.cmdFilterClick"), [&] {
        showProjectFilterResults(
            *this, queryProjectFilter(giYearLX, edtProjID->text(), edtProjName->text(), edtUnitName->text(), edtManager->text()));
    });
}

void TfrmInputText::lvResultsDblClick()
{
    QTreeWidgetItem* item = lvResults->currentItem();
    // Nothing opens when the result's project is not found in the tree.
    if (item && selectProjectNode(UnitTree, item->text(0)))
        UnitTreeDblClick();
}

void TfrmInputText::cmdPicInfoClick()
{
    TfrmPicInfo* legend = ensurePicInfo(this);
    legend->show();
    legend->raise();
}

// ---------------------------------------------------------------------------------------------
// Switching to the statements and closing

void TfrmInputText::openProjectFromSibling(const QString& projID)
{
    // Set before the lookup so that FormShow, seeing a project and bfromData, does not open the
    // first node instead.
    sProjID = projID;
    bfromData = true;
    if (QTreeWidgetItem* node = TCommon::FindProjectNode(UnitTree, projID)) {
        UnitTree->setCurrentItem(node);
        UnitTreeDblClick();
    }
}

void TfrmInputText::showTreePage() { pcUnitView->setCurrentIndex(0); }

void TfrmInputText::cmdDataClick()
{
    // Switching is refused while editing, so unsaved text is never left behind in a hidden window.
    if (editing()) {
        vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, QStringLiteral("对不起，请先保存数据后再进入报表编辑！"));
        return;
    }
    const WorkWindow kind = statementKind(traits_.moduleCode);
    QWidget* window = ensureWorkWindow(kind);
    ProjectWorkspace* statements = projectWorkspace(kind);
    // Nothing happens when the statement window cannot be made or lacks its workspace.
    if (!window || !statements)
        return;
    // The statement workspace opens the same project and shows its status and tree before this
    // window hides.
    statements->openProjectFromSibling(sProjID);
    statements->SetStatusShow(sProjID);
    statements->showTreePage();
    hide();
    hideTextTip();
    window->show();
    window->raise();
    window->activateWindow();
}

void TfrmInputText::cmdExitClick() { close(); }

void TfrmInputText::closeEvent(QCloseEvent* event)
{
    if (editing()) {
        const auto answer = vantrel::prompts().askYesNoCancel(gsSystemTitle, QStringLiteral("数据已经被修改，是否保存？"));
        if (answer == vantrel::Answer::Cancel) {
            event->ignore();
            return;
        }
        if (answer == vantrel::Answer::Yes && !saveText()) {
            event->ignore(); // the save failed: the window stays open with the text
            return;
        }
    }
    hideTextTip();
    // The statement workspace is told the project's status, which saves made here may have
    // changed.
    if (ProjectWorkspace* statements = projectWorkspace(statementKind(traits_.moduleCode)))
        statements->SetStatusShow(sProjID);
    // Full screen is left before the document closes.
    if (ntko1->FullScreenMode())
        ntko1->setFullScreenMode(false);
    ntko1->Close();
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// The three module windows

TfrmInputTextN::TfrmInputTextN(QWidget* parent) : TfrmInputText(reportTextTraits(QStringLiteral("N")), parent) { frmInputTextN = this; }
TfrmInputTextN::~TfrmInputTextN() { frmInputTextN = nullptr; }
TfrmInputTextM::TfrmInputTextM(QWidget* parent) : TfrmInputText(reportTextTraits(QStringLiteral("M")), parent) { frmInputTextM = this; }
TfrmInputTextM::~TfrmInputTextM() { frmInputTextM = nullptr; }
TfrmInputTextP::TfrmInputTextP(QWidget* parent) : TfrmInputText(reportTextTraits(QStringLiteral("P")), parent) { frmInputTextP = this; }
TfrmInputTextP::~TfrmInputTextP() { frmInputTextP = nullptr; }

// Lets ensureWorkWindow create each module's text workspace on demand.
void registerReportTextWorkspaces()
{
    registerWorkWindowFactory(WorkWindow::InputTextN, [] { return new TfrmInputTextN; });
    registerWorkWindowFactory(WorkWindow::InputTextM, [] { return new TfrmInputTextM; });
    registerWorkWindowFactory(WorkWindow::InputTextP, [] { return new TfrmInputTextP; });
}
