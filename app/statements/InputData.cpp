// Statement workspace: creation and layout, closing, the tree, panes and filter, and the three module
// windows. Opening a node, sheet shows and grid events, and editing and saving are in InputDataOpen.cpp,
// InputDataSheets.cpp and InputDataEditing.cpp; each new command family gets a file of its own.

#include "InputData.h"
#include "InputDataPrivate.h"

#include "AppendRow.h"
#include "Common.h"
#include "Database.h"
#include "DropBin.h"
#include "ErrorLog.h"
#include "PicInfo.h"
#include "ProgramFolder.h"
#include "ProjectPanel.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "StatementRules.h"
#include "StatementServices.h"
#include "SummarySheets.h"
#include "WorkWindows.h"
#include "WorkspaceToolBar.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

using vantrel::MessageKind;

// Each of these three pointers is set by its subclass's constructor and cleared by its destructor,
// so it is non-null only while that module's workspace exists.
TfrmInputDataN* frmInputDataN = nullptr;
TfrmInputDataM* frmInputDataM = nullptr;
TfrmInputDataP* frmInputDataP = nullptr;

using namespace statement_workspace;

// ---------------------------------------------------------------------------------------------
// Creation and layout

TfrmInputData::TfrmInputData(const StatementTraits& traits, QWidget* parent) : QWidget(parent, Qt::Window), traits_(traits)
{
    // The object name joins "frmInputData" with the module code, so the M workspace is named
    // "frmInputDataM".
    setObjectName(QStringLiteral("frmInputData") + traits_.moduleCode);
    // Closing deletes the window, and the subclass destructor then resets its global pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    setFont(f);

    // The order matters: connectCommands needs the buttons and the panels built by the three steps
    // before it, layoutPanels needs panelLeft from the project panel, and FormCreate needs
    // UnitTree, Cell1 and Cell2 to exist.
    createToolBar();
    createTreePanel();
    createStatementPanel();
    layoutPanels();
    connectCommands();
    connectReportTextCommands();
    FormCreate();
}

// The tool bar: the commands in their fixed order, the zoom list among them.
void TfrmInputData::createToolBar()
{
    // The buttons appear in the order of the addButton calls; the bar is completed by finish() at
    // the end.
    WorkspaceToolBar bar(this, QMargins(2, 2, 2, 2));
    ToolBar1 = bar.widget();
    cmdHideUnit = bar.addButton("cmdHideUnit", QStringLiteral("隐藏"), QStringLiteral("显示或隐藏树型结构"));
    cmdEdit = bar.addButton("cmdEdit", QStringLiteral("编辑"), QStringLiteral("填写或更改数据"));
    cmdSave = bar.addButton("cmdSave", QStringLiteral("保存"), QStringLiteral("保存数据"));
    cmdPrint = bar.addButton("cmdPrint", QStringLiteral("打印"), QStringLiteral("打印报表"));
    cmdBatchAddRow = bar.addButton("cmdBatchAddRow", QStringLiteral("追加表行"), QStringLiteral("添加多行"));
    cmdInsertRow = bar.addButton("cmdInsertRow", QStringLiteral("＋"), QStringLiteral("插入一行"));
    cmdRemoveRow = bar.addButton("cmdRemoveRow", QStringLiteral("－"), QStringLiteral("删除本行"));
    cmdExportExcel = bar.addButton("cmdExportExcel", QStringLiteral("另存为Excel"), QStringLiteral("将报表另存为Excel"));
    cmdDoc = bar.addButton("cmdDoc", QStringLiteral("提示"), QStringLiteral("打开提示"));
    // The checked state follows whether the help pane is open; cmdHelpExitClick and
    // cmdVerifyExitClick uncheck it.
    cmdDoc->setCheckable(true);
    comboZoom = bar.addZoomList();
    comboZoom->setToolTip(QStringLiteral("调整缩放比例"));
    cmdVerify = bar.addButton("cmdVerify", QStringLiteral("审核"), QStringLiteral("审核当前用户数据的有效性"));
    compareVerify = bar.addButton("compareVerify", QStringLiteral("对比审核"), QStringLiteral("审核当前用户数据的有效性"));
    btnGetData = bar.addButton("btnGetData", QStringLiteral("获取数据"), QStringLiteral("获取当前用户的财务收支执行情况数据"));
    cmdReport = bar.addButton("cmdReport", QStringLiteral("上报"), QStringLiteral("上报当前数据"));
    cmdUnreport = bar.addButton("cmdUnreport", QStringLiteral("撤报"), QStringLiteral("撤报当前数据"));
    cmdText = bar.addButton("cmdText", QStringLiteral("转报告"), QStringLiteral("跳转到当前用户的财务审计报告界面"));
    btnPDF = bar.addButton("btnPDF", QStringLiteral("转PDF"), QStringLiteral("转换成PDF"));
    cmdExit = bar.addButton("cmdExit", QStringLiteral("关闭"), QStringLiteral("返回主界面"));
    bar.finish();
}

// Left: the tab of the project tree with the data-status box below it.
void TfrmInputData::createTreePanel()
{
    // Assigning the ProjectPanel base subobject from the built panel fills the inherited members
    // such as UnitTree and panelLeft; the three status labels are then kept under this class's own
    // names.
    static_cast<ProjectPanel&>(*this) = createProjectPanel(this, QStringLiteral("lb"));
    lbCellStatus = cellStatus;
    lbTextStatus = textStatus;
    lbStatus = status;
}

// Right: the statement grid above, help and balance findings below.
void TfrmInputData::createStatementPanel()
{
    panelRight = new QWidget(this);
    panelRight->setObjectName(QStringLiteral("panelRight"));
    auto* rightLayout = new QVBoxLayout(panelRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    splitterRight = new QSplitter(Qt::Vertical, panelRight);
    rightLayout->addWidget(splitterRight);
    panelTop = new QWidget(splitterRight);
    panelTop->setObjectName(QStringLiteral("panelTop"));
    auto* topLayout = new QVBoxLayout(panelTop);
    topLayout->setContentsMargins(3, 3, 3, 3);
    Cell1 = new TCell(panelTop);
    Cell1->setObjectName(QStringLiteral("Cell1"));
    topLayout->addWidget(Cell1);
    // The help pane's members are filled the same way, and Cell2 is only another name for its
    // grid.
    static_cast<HelpPane&>(*this) = createHelpPane(splitterRight, QStringLiteral("Cell2"));
    Cell2 = grid;
    // The 4:1 factors give the statement grid four fifths of any added height.
    splitterRight->setStretchFactor(0, 4);
    splitterRight->setStretchFactor(1, 1);
}

// The tool bar above, the left and right panels side by side in a splitter.
void TfrmInputData::layoutPanels()
{
    auto* body = new QSplitter(Qt::Horizontal, this);
    body->addWidget(panelLeft);
    body->addWidget(panelRight);
    // Only the right panel stretches, so the tree keeps its width, never below 170 pixels.
    body->setStretchFactor(1, 1);
    panelLeft->setMinimumWidth(170);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(body, 1);

    // editing() reads this button's enabled state, so a disabled 保存 means the workspace starts out
    // of editing.
    cmdSave->setEnabled(false);
}

// Commands and grid events.
void TfrmInputData::connectCommands()
{
    connect(UnitTree, &QTreeWidget::itemDoubleClicked, this, [this] { UnitTreeDblClick(); });
    connect(cmdExit, &QToolButton::clicked, this, &TfrmInputData::cmdExitClick);
    connect(cmdHideUnit, &QToolButton::clicked, this, &TfrmInputData::cmdHideUnitClick);
    connect(cmdPicInfo, &QPushButton::clicked, this, &TfrmInputData::cmdPicInfoClick);
    connect(comboZoom, &QComboBox::textActivated, this, [this] { comboZoomClick(); });
    connect(cmdHelpExit, &QPushButton::clicked, this, &TfrmInputData::cmdHelpExitClick);
    connect(cmdDoc, &QToolButton::clicked, this, [this] {
        // The help pane gets one fifth of the splitter's height: at 500 pixels the sizes become
        // 400 and 100, with integer division.
        splitterRight->setSizes({splitterRight->height() * 4 / 5, splitterRight->height() / 5});
        pageDown->setCurrentWidget(tsHelp);
    });
    connect(cmdFilter, &QPushButton::clicked, this, &TfrmInputData::cmdFilterClick);
    // 过滤 is the tab's default button: Enter in any of its edits filters.
    for (QLineEdit* e : {edtProjID, edtProjName, edtUnitName, edtManager})
        connect(e, &QLineEdit::returnPressed, this, &TfrmInputData::cmdFilterClick);
    connect(lvResults, &QTreeWidget::itemDoubleClicked, this, [this] { lvResultsDblClick(); });
    connect(cmdEdit, &QToolButton::clicked, this, &TfrmInputData::cmdEditClick);
    connect(cmdSave, &QToolButton::clicked, this, &TfrmInputData::cmdSaveClick);
    connect(cmdInsertRow, &QToolButton::clicked, this, &TfrmInputData::cmdInsertRowClick);
    connect(cmdBatchAddRow, &QToolButton::clicked, this, &TfrmInputData::cmdBatchAddRowClick);
    connect(cmdRemoveRow, &QToolButton::clicked, this, &TfrmInputData::cmdRemoveRowClick);
    // For module N the 获取数据 button is left unconnected.
    if (traits_.moduleCode != QLatin1String("N"))
        connect(btnGetData, &QToolButton::clicked, this, &TfrmInputData::btnGetDataClick);
    // Audit, report, withdraw, transfer, print, PDF and report text are wired by their own commands.
    createAuditCommands();
    connectOutputCommands();

    connect(Cell1, &TCell::OnSheetChanged, this, &TfrmInputData::Cell1SheetChanged);
    // Returning false refuses the entry; `why` carries the reason when a paste is refused. The
    // hook returns true after Cell1EditFinish, which may rewrite `text`.
    Cell1->setEditFinishHook([this](int col, int row, QString& text, QString& why) {
        // Typing, pasting and clearing all end here: none of them reaches reported papers.
        if (refusedAsReported())
            return false;
        if (Cell1->isPasting()) {
            // The cell's numeric type is compared with 1 to pass a flag to the check; an empty
            // reason means the pasted text is accepted.
            why = pastedEntryRefusal(text, Cell1->GetCellNumType(col, row, Cell1->GetCurSheet()) == 1);
            if (!why.isEmpty())
                return false;
        }
        int approve = 0;
        Cell1EditFinish(col, row, text, approve);
        return true;
    });
    connect(Cell1, &TCell::OnSelChanged, this, &TfrmInputData::Cell1SelChanged);
    connect(Cell1, &TCell::OnChangeCell, this, &TfrmInputData::Cell1ChangeCell);
    // Only the last changed cell's row is tracked, and only on its own sheet; a row of 0 or less
    // means there is none.
    connect(Cell1, &TCell::OnRowsMoved, this, [this](int sheet, int at, int count) {
        // The last changed cell moves with its row; a deleted row takes it along.
        if (sheet != selSheet_ || iSelRow <= 0)
            return;
        // The row is shifted as a one-row interval; if shiftInterval returns false the row was
        // removed and the cell is forgotten.
        int first = iSelRow, last = iSelRow;
        if (vantrel::sheet::shiftInterval(first, last, at, count))
            iSelRow = first;
        else
            forgetChangedCell();
    });
    connect(Cell1, &TCell::OnDropCellSelected, this, &TfrmInputData::Cell1DropCellSelected);
}


TfrmInputData::~TfrmInputData() = default;

void TfrmInputData::FormCreate()
{
    // The title is the system title followed by the module's caption suffix.
    setWindowTitle(gsSystemTitle + traits_.captionSuffix);
    Cell1->LocalizeControl(2052);
    Cell2->LocalizeControl(2052);
    Cell1->setRdonlyCellColor(15853019);
    Cell1->setWndBkColor(16510175);
    iHelpTextFlag = 0;
    pcUnitView->setCurrentIndex(0);
    // Whether year nodes appear comes from the module's traits; only the top-level nodes are
    // expanded afterwards.
    statementServices().RefreshUnitTree(UnitTree, traits_.showYearNodes, gsTaskCode, gsModuleCode);
    for (int i = 0; i < UnitTree->topLevelItemCount(); ++i)
        UnitTree->topLevelItem(i)->setExpanded(true);
    // The help grid reopens errors.cll and puts the system title in cell (1, 2) of sheet 0.
    Cell2->closefile();
    Cell2->OpenFile(programPath(QStringLiteral("cell/errors.cll")), QString());
    Cell2->SetCellString(1, 2, 0, gsSystemTitle);
    Cell1->closefile();
    // Until a node is opened Cell1 shows title.cll, and sProjType "title" with an empty sProjID
    // marks that state.
    Cell1->OpenFile(programPath(QStringLiteral("cell/title.cll")), QString());
    Cell1->setExtendPaste(2);
    iCurSheet = 0;
    sProjID.clear();
    sProjType = QStringLiteral("title");
    pageDown->setCurrentIndex(0);
    // Nothing can be edited before a project is open.
    cmdEdit->setEnabled(false);
}

// The name is traits_.className, a dot, then the handler name.
QString TfrmInputData::operation(const QString& handler) const { return traits_.className + QLatin1Char('.') + handler; }

void TfrmInputData::runHandler(const QString& handler, const std::function<void()>& body)
{
    // Every command body runs inside runGuarded under the name built by operation().
    runGuarded(kCaller, operation(handler), body);
}

// The editing state is the 保存 button's own state, also while the tool bar is disabled by a running
// operation.
bool TfrmInputData::editing() const { return cmdSave->isEnabledTo(ToolBar1); }

void TfrmInputData::setStatusChar(int position, const QString& value)
{
    int result = 0;
    // The service sets result to 1 on success; any other value throws, which ends the handler that
    // called this.
    statementServices().SetDataStatusValue(sProjID, gsTaskCode, gsModuleCode, position, value, result);
    if (result != 1)
        throw std::runtime_error("状态写入失败");
}

void TfrmInputData::showPlaceholder()
{
    // The blocker holds back Cell1's signals, such as OnSheetChanged, while the placeholder loads;
    // it releases them when this method returns.
    const QSignalBlocker block(Cell1);
    // The changed cell is dropped first because its sheet and row no longer exist once the
    // workbook closes.
    forgetChangedCell();
    Cell1->closefile();
    Cell1->OpenFile(programPath(QStringLiteral("cell/title.cll")), QString());
    Cell1->PrintSetOrient(1);
    iCurSheet = 0;
    sLoadFileName = QStringLiteral("title.cll");
    sProjType = QStringLiteral("title");
    // A MaxPage of 0 makes sheetCountDescribed report no sheets.
    MaxPage = 0;
}

// ---------------------------------------------------------------------------------------------
// Closing, tree, panes and filter

void TfrmInputData::cmdExitClick() { close(); }

// The workspace fills the screen, as the statements need the room. The request goes out once the
// window is mapped: a window manager may ignore a maximised state set before.
void TfrmInputData::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show maximises, so later shows keep whatever size the window has.
    if (!maximisedOnce_) {
        maximisedOnce_ = true;
        // A zero-delay timer defers the request until control returns to the event loop, after the
        // window is mapped.
        QTimer::singleShot(0, this, [this] { showMaximized(); });
    }
}

void TfrmInputData::closeEvent(QCloseEvent* event)
{
    // While a fill, save or total runs, the close is refused without asking anything.
    if (isBusy()) {
        event->ignore();
        return;
    }
    // The question is asked only in the editing state and only when the grid reports a change.
    if (editing() && Cell1->IsModified()) {
        const auto answer = vantrel::prompts().askYesNoCancel(gsSystemTitle, QStringLiteral("数据已经被修改，是否保存？"));
        if (answer == vantrel::Answer::Cancel) {
            event->ignore();
            return;
        }
        if (answer == vantrel::Answer::Yes) {
            cmdSaveClick();
            // A successful save leaves editing; if editing() still holds, the save failed.
            if (editing()) {
                event->ignore(); // the save failed: the window stays open with the entries
                return;
            }
        }
    }
    // The tip window is shared, so it is hidden here; the status then goes to the report text
    // before the close is accepted.
    hideDropBin();
    statusToReportText();
    event->accept();
}

void TfrmInputData::cmdHideUnitClick()
{
    // The "tag" property toggles between 0 and 1; while it is unset it reads as 0, so the first
    // click hides the tree.
    const bool hide = cmdHideUnit->property("tag").toInt() == 0;
    panelLeft->setVisible(!hide);
    cmdHideUnit->setText(hide ? QStringLiteral("显示") : QStringLiteral("隐藏"));
    // The picture goes beside the caption, and only when the program folder has it: a missing
    // picture would otherwise leave an empty button.
    const QString picture = programPath(hide ? QStringLiteral("image/icon1.bmp") : QStringLiteral("image/icon2.bmp"));
    cmdHideUnit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cmdHideUnit->setIcon(QFile::exists(picture) ? QIcon(picture) : QIcon());
    cmdHideUnit->setProperty("tag", hide ? 1 : 0);
}

void TfrmInputData::cmdPicInfoClick()
{
    // The legend dialog is obtained through ensurePicInfo and shown modally.
    TfrmPicInfo* legend = ensurePicInfo(this);
    vantrel::prompts().execDialog(*legend);
}

void TfrmInputData::comboZoomClick()
{
    QString text = comboZoom->currentText();
    // The last character is dropped before parsing, so a text such as "75%" becomes 75; text that
    // does not parse, or gives 0 or less, leaves the zoom unchanged.
    text.chop(1);
    bool ok = false;
    const int percent = text.toInt(&ok);
    if (ok && percent > 0)
        Cell1->SetZoom(percent, Cell1->GetCurSheet());
}

void TfrmInputData::cmdHelpExitClick()
{
    // All of the height goes to the grid, which collapses the help pane to 0.
    splitterRight->setSizes({splitterRight->height(), 0});
    cmdDoc->setChecked(false);
}

void TfrmInputData::cmdExpandClick() { UnitTree->expandAll(); }
void TfrmInputData::cmdCollapseClick() { UnitTree->collapseAll(); }

void TfrmInputData::cmdFilterClick()
{
    // A busy window ignores the filter. The list is cleared before the query, so a failed query
    // leaves it empty.
    if (isBusy())
        return;
    lvResults->clear();
    runHandler(QStringLiteral("cmdFilterClick"), [&] {
        // The query uses giYearLX and the four edits; the results are shown by
        // showProjectFilterResults.
        showProjectFilterResults(*this, statementServices().filterProjects(giYearLX, edtProjID->text(), edtProjName->text(),
                                                                           edtUnitName->text(), edtManager->text()));
    });
}

void TfrmInputData::lvResultsDblClick()
{
    QTreeWidgetItem* item = lvResults->currentItem();
    // The result's first column is the project ID; when a tree node matches, it is opened just as
    // a double-click would open it.
    if (item && selectProjectNode(UnitTree, item->text(0)))
        UnitTreeDblClick();
}

// ---------------------------------------------------------------------------------------------
// The three module windows and their opening from the main window

TfrmInputDataN::TfrmInputDataN(QWidget* parent) : TfrmInputData(statementTraits(QStringLiteral("N")), parent) { frmInputDataN = this; }
TfrmInputDataN::~TfrmInputDataN() { frmInputDataN = nullptr; }
TfrmInputDataM::TfrmInputDataM(QWidget* parent) : TfrmInputData(statementTraits(QStringLiteral("M")), parent) { frmInputDataM = this; }
TfrmInputDataM::~TfrmInputDataM() { frmInputDataM = nullptr; }
TfrmInputDataP::TfrmInputDataP(QWidget* parent) : TfrmInputData(statementTraits(QStringLiteral("P")), parent) { frmInputDataP = this; }
TfrmInputDataP::~TfrmInputDataP() { frmInputDataP = nullptr; }

void registerStatementWorkspaces()
{
    // Each factory creates its workspace without a parent, so it becomes a top-level window that
    // deletes itself on close.
    registerWorkWindowFactory(WorkWindow::InputDataN, [] { return new TfrmInputDataN; });
    registerWorkWindowFactory(WorkWindow::InputDataM, [] { return new TfrmInputDataM; });
    registerWorkWindowFactory(WorkWindow::InputDataP, [] { return new TfrmInputDataP; });
}
