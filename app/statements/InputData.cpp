#include "InputData.h"

#include "AppendRow.h"
#include "Common.h"
#include "Database.h"
#include "Datam.h"
#include "DropBin.h"
#include "ErrorLog.h"
#include "PicInfo.h"
#include "ProgramFolder.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "StatementRules.h"
#include "StatementServices.h"
#include "SummarySheets.h"
#include "WorkWindows.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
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

using vantrel::db::DataSet;
using vantrel::MessageKind;

TfrmInputDataN* frmInputDataN = nullptr;
TfrmInputDataM* frmInputDataM = nullptr;
TfrmInputDataP* frmInputDataP = nullptr;

namespace {
const QString kCaller = QStringLiteral("TfrmInputData");
const QString kEditFirst = QStringLiteral("对不起，请先选择“编辑”按钮！");
} // namespace

// While a fill, save or total runs the window takes no other command: the tool bar and the tree are
// disabled and every handler returns at once.
class TfrmInputData::Busy {
public:
    explicit Busy(TfrmInputData* w) : w_(w)
    {
        if (w_->busy_++ == 0) {
            toolBarWasEnabled_ = w_->ToolBar1->isEnabled();
            w_->ToolBar1->setEnabled(false);
            w_->panelLeft->setEnabled(false);
        }
    }
    ~Busy()
    {
        if (--w_->busy_ == 0) {
            w_->ToolBar1->setEnabled(toolBarWasEnabled_);
            w_->panelLeft->setEnabled(true);
        }
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    void keepToolBar(bool enabled) { toolBarWasEnabled_ = enabled; }

private:
    TfrmInputData* w_;
    bool toolBarWasEnabled_ = true;
};

// ---------------------------------------------------------------------------------------------
// Creation and layout

TfrmInputData::TfrmInputData(const StatementTraits& traits, QWidget* parent) : QWidget(parent, Qt::Window), traits_(traits)
{
    setObjectName(QStringLiteral("frmInputData") + traits_.moduleCode);
    setAttribute(Qt::WA_DeleteOnClose);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    setFont(f);

    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(2, 2, 2, 2);
    auto button = [&](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setMinimumHeight(30);
        bar->addWidget(b);
        return b;
    };
    cmdHideUnit = button("cmdHideUnit", QStringLiteral("隐藏"), QStringLiteral("显示或隐藏树型结构"));
    cmdEdit = button("cmdEdit", QStringLiteral("编辑"), QStringLiteral("填写或更改数据"));
    cmdSave = button("cmdSave", QStringLiteral("保存"), QStringLiteral("保存数据"));
    cmdPrint = button("cmdPrint", QStringLiteral("打印"), QStringLiteral("打印报表"));
    cmdBatchAddRow = button("cmdBatchAddRow", QStringLiteral("追加表行"), QStringLiteral("添加多行"));
    cmdInsertRow = button("cmdInsertRow", QStringLiteral("＋"), QStringLiteral("插入一行"));
    cmdRemoveRow = button("cmdRemoveRow", QStringLiteral("－"), QStringLiteral("删除本行"));
    cmdExportExcel = button("cmdExportExcel", QStringLiteral("另存为Excel"), QStringLiteral("将报表另存为Excel"));
    cmdDoc = button("cmdDoc", QStringLiteral("提示"), QStringLiteral("打开提示"));
    cmdDoc->setCheckable(true);
    comboZoom = new QComboBox(ToolBar1);
    comboZoom->setObjectName(QStringLiteral("comboZoom"));
    comboZoom->setToolTip(QStringLiteral("调整缩放比例"));
    comboZoom->addItems({QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("120%"), QStringLiteral("100%"),
                         QStringLiteral("90%"), QStringLiteral("80%"), QStringLiteral("70%"), QStringLiteral("60%"),
                         QStringLiteral("40%")});
    comboZoom->setCurrentText(QStringLiteral("100%"));
    bar->addWidget(comboZoom);
    cmdVerify = button("cmdVerify", QStringLiteral("审核"), QStringLiteral("审核当前用户数据的有效性"));
    compareVerify = button("compareVerify", QStringLiteral("对比审核"), QStringLiteral("审核当前用户数据的有效性"));
    btnGetData = button("btnGetData", QStringLiteral("获取数据"), QStringLiteral("获取当前用户的财务收支执行情况数据"));
    cmdReport = button("cmdReport", QStringLiteral("上报"), QStringLiteral("上报当前数据"));
    cmdUnreport = button("cmdUnreport", QStringLiteral("撤报"), QStringLiteral("撤报当前数据"));
    cmdText = button("cmdText", QStringLiteral("转报告"), QStringLiteral("跳转到当前用户的财务审计报告界面"));
    btnPDF = button("btnPDF", QStringLiteral("转PDF"), QStringLiteral("转换成PDF"));
    cmdExit = button("cmdExit", QStringLiteral("关闭"), QStringLiteral("返回主界面"));
    bar->addStretch();

    // Left: tree tab and filter tab.
    panelLeft = new QWidget(this);
    panelLeft->setObjectName(QStringLiteral("panelLeft"));
    auto* leftLayout = new QVBoxLayout(panelLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    pcUnitView = new QTabWidget(panelLeft);
    pcUnitView->setObjectName(QStringLiteral("pcUnitView"));
    leftLayout->addWidget(pcUnitView);

    tsTreeView = new QWidget;
    tsTreeView->setObjectName(QStringLiteral("tsTreeView"));
    auto* treeLayout = new QVBoxLayout(tsTreeView);
    UnitTree = new QTreeWidget(tsTreeView);
    UnitTree->setObjectName(QStringLiteral("UnitTree"));
    UnitTree->setHeaderHidden(true);
    UnitTree->setToolTip(QStringLiteral("用户列表"));
    treeLayout->addWidget(UnitTree, 1);
    GroupBox1 = new QGroupBox(QStringLiteral("数据状态"), tsTreeView);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* statusForm = new QFormLayout(GroupBox1);
    lbCellStatus = new QLabel(QStringLiteral("没有通过"), GroupBox1);
    lbCellStatus->setObjectName(QStringLiteral("lbCellStatus"));
    lbTextStatus = new QLabel(QStringLiteral("没有通过"), GroupBox1);
    lbTextStatus->setObjectName(QStringLiteral("lbTextStatus"));
    lbStatus = new QLabel(QStringLiteral("尚未上报"), GroupBox1);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    cmdPicInfo = new QPushButton(QStringLiteral("点击查看"), GroupBox1);
    cmdPicInfo->setObjectName(QStringLiteral("cmdPicInfo"));
    cmdPicInfo->setFlat(true);
    cmdPicInfo->setStyleSheet(QStringLiteral("color: red;"));
    statusForm->addRow(QStringLiteral("报表审核："), lbCellStatus);
    statusForm->addRow(QStringLiteral("报告审核："), lbTextStatus);
    statusForm->addRow(QStringLiteral("上报状态："), lbStatus);
    statusForm->addRow(QStringLiteral("图标释义："), cmdPicInfo);
    treeLayout->addWidget(GroupBox1);
    pcUnitView->addTab(tsTreeView, QStringLiteral("树型结构显示"));

    tsFilter = new QWidget;
    tsFilter->setObjectName(QStringLiteral("tsFilter"));
    auto* filterLayout = new QVBoxLayout(tsFilter);
    auto edit = [&](const char* name, const QString& caption) {
        filterLayout->addWidget(new QLabel(caption, tsFilter));
        auto* e = new QLineEdit(tsFilter);
        e->setObjectName(QString::fromLatin1(name));
        filterLayout->addWidget(e);
        return e;
    };
    edtProjID = edit("edtProjID", QStringLiteral("编号："));
    connect(edtProjID, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = edtProjID->cursorPosition();
        edtProjID->setText(t.toUpper());
        edtProjID->setCursorPosition(pos);
    });
    edtProjName = edit("edtProjName", QStringLiteral("名称："));
    edtUnitName = edit("edtUnitName", QStringLiteral("承担单位："));
    edtManager = edit("edtManager", QStringLiteral("负责人："));
    cmdFilter = new QPushButton(QStringLiteral("过滤"), tsFilter);
    cmdFilter->setObjectName(QStringLiteral("cmdFilter"));
    cmdFilter->setDefault(true);
    lblCount = new QLabel(QStringLiteral("0条记录"), tsFilter);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(lblCount);
    filterRow->addStretch();
    filterRow->addWidget(cmdFilter);
    filterLayout->addLayout(filterRow);
    lvResults = new QTreeWidget(tsFilter);
    lvResults->setObjectName(QStringLiteral("lvResults"));
    lvResults->setRootIsDecorated(false);
    lvResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvResults->setHeaderLabels({QStringLiteral("编号"), QStringLiteral("名称")});
    lvResults->setColumnWidth(0, 90);
    lvResults->setColumnWidth(1, 200);
    lvResults->header()->setSectionsClickable(true);
    filterLayout->addWidget(lvResults, 1);
    pcUnitView->addTab(tsFilter, QStringLiteral("过滤显示"));

    // Right: the statement grid above, help and findings below.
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
    pageDown = new QTabWidget(splitterRight);
    pageDown->setObjectName(QStringLiteral("pageDown"));
    tsHelp = new QWidget;
    tsHelp->setObjectName(QStringLiteral("tsHelp"));
    auto* helpLayout = new QVBoxLayout(tsHelp);
    lsbHelp = new QTextEdit(tsHelp);
    lsbHelp->setObjectName(QStringLiteral("lsbHelp"));
    lsbHelp->setReadOnly(true);
    helpLayout->addWidget(lsbHelp);
    cmdHelpExit = new QPushButton(QStringLiteral("×"), tsHelp);
    cmdHelpExit->setObjectName(QStringLiteral("cmdHelpExit"));
    cmdHelpExit->setToolTip(QStringLiteral("隐藏平衡关系审核表格"));
    helpLayout->addWidget(cmdHelpExit, 0, Qt::AlignRight);
    pageDown->addTab(tsHelp, QStringLiteral("操作提示"));
    tsErrorMsg = new QWidget;
    tsErrorMsg->setObjectName(QStringLiteral("tsErrorMsg"));
    auto* errLayout = new QVBoxLayout(tsErrorMsg);
    Cell2 = new TCell(tsErrorMsg);
    Cell2->setObjectName(QStringLiteral("Cell2"));
    errLayout->addWidget(Cell2);
    pageDown->addTab(tsErrorMsg, QStringLiteral("平衡审核"));
    splitterRight->setStretchFactor(0, 4);
    splitterRight->setStretchFactor(1, 1);

    auto* body = new QSplitter(Qt::Horizontal, this);
    body->addWidget(panelLeft);
    body->addWidget(panelRight);
    body->setStretchFactor(1, 1);
    panelLeft->setMinimumWidth(170);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(body, 1);

    cmdSave->setEnabled(false);

    // Commands.
    connect(UnitTree, &QTreeWidget::itemDoubleClicked, this, [this] { UnitTreeDblClick(); });
    connect(cmdExit, &QToolButton::clicked, this, &TfrmInputData::cmdExitClick);
    connect(cmdHideUnit, &QToolButton::clicked, this, &TfrmInputData::cmdHideUnitClick);
    connect(cmdPicInfo, &QPushButton::clicked, this, &TfrmInputData::cmdPicInfoClick);
    connect(comboZoom, &QComboBox::textActivated, this, [this] { comboZoomClick(); });
    connect(cmdHelpExit, &QPushButton::clicked, this, &TfrmInputData::cmdHelpExitClick);
    connect(cmdDoc, &QToolButton::clicked, this, [this] {
        splitterRight->setSizes({splitterRight->height() * 4 / 5, splitterRight->height() / 5});
        pageDown->setCurrentWidget(tsHelp);
    });
    connect(cmdFilter, &QPushButton::clicked, this, &TfrmInputData::cmdFilterClick);
    // 过滤 is the tab's default button: Enter in any of its edits filters.
    for (QLineEdit* e : {edtProjID, edtProjName, edtUnitName, edtManager})
        connect(e, &QLineEdit::returnPressed, this, &TfrmInputData::cmdFilterClick);
    connect(lvResults, &QTreeWidget::itemDoubleClicked, this, [this] { lvResultsDblClick(); });
    connect(lvResults->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        sortDirection_ = column == sortColumn_ ? -sortDirection_ : 1;
        sortColumn_ = column;
        QList<QTreeWidgetItem*> items;
        while (lvResults->topLevelItemCount() > 0)
            items << lvResults->takeTopLevelItem(0);
        std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            return QString::compare(a->text(column), b->text(column), Qt::CaseInsensitive) * sortDirection_ < 0;
        });
        lvResults->addTopLevelItems(items);
    });
    connect(cmdEdit, &QToolButton::clicked, this, &TfrmInputData::cmdEditClick);
    connect(cmdSave, &QToolButton::clicked, this, &TfrmInputData::cmdSaveClick);
    connect(cmdInsertRow, &QToolButton::clicked, this, &TfrmInputData::cmdInsertRowClick);
    connect(cmdBatchAddRow, &QToolButton::clicked, this, &TfrmInputData::cmdBatchAddRowClick);
    connect(cmdRemoveRow, &QToolButton::clicked, this, &TfrmInputData::cmdRemoveRowClick);
    // Audit, report, withdraw, transfer, print, PDF and report text are wired by their own commands.

    connect(Cell1, &TCell::OnSheetChanged, this, &TfrmInputData::Cell1SheetChanged);
    Cell1->setEditFinishHook([this](int, int, QString& text) {
        int approve = 0;
        Cell1EditFinish(text, approve);
        return true;
    });
    connect(Cell1, &TCell::OnSelChanged, this, &TfrmInputData::Cell1SelChanged);
    connect(Cell1, &TCell::OnChangeCell, this, &TfrmInputData::Cell1ChangeCell);
    connect(Cell1, &TCell::OnDropCellSelected, this, &TfrmInputData::Cell1DropCellSelected);

    FormCreate();
}

TfrmInputData::~TfrmInputData() = default;

void TfrmInputData::FormCreate()
{
    setWindowTitle(gsSystemTitle + traits_.captionSuffix);
    Cell1->LocalizeControl(2052);
    Cell2->LocalizeControl(2052);
    Cell1->setRdonlyCellColor(15853019);
    Cell1->setWndBkColor(16510175);
    iHelpTextFlag = 0;
    sortDirection_ = 1;
    sortColumn_ = 0;
    pcUnitView->setCurrentIndex(0);
    statementServices().RefreshUnitTree(UnitTree, traits_.showYearNodes, gsTaskCode, gsModuleCode);
    for (int i = 0; i < UnitTree->topLevelItemCount(); ++i)
        UnitTree->topLevelItem(i)->setExpanded(true);
    Cell2->closefile();
    Cell2->OpenFile(programPath(QStringLiteral("cell/errors.cll")), QString());
    Cell2->SetCellString(1, 2, 0, gsSystemTitle);
    Cell1->closefile();
    Cell1->OpenFile(programPath(QStringLiteral("cell/title.cll")), QString());
    Cell1->setExtendPaste(2);
    iCurSheet = 0;
    sProjID.clear();
    sProjType = QStringLiteral("title");
    pageDown->setCurrentIndex(0);
    // Nothing can be edited before a project is open.
    cmdEdit->setEnabled(false);
}

QString TfrmInputData::operation(const QString& handler) const { return traits_.className + QLatin1Char('.') + handler; }

void TfrmInputData::runHandler(const QString& handler, const std::function<void()>& body)
{
    runGuarded(kCaller, operation(handler), body);
}

// The editing state is the 保存 button's own state, also while the tool bar is disabled by a running
// operation.
bool TfrmInputData::editing() const { return cmdSave->isEnabledTo(ToolBar1); }

void TfrmInputData::setStatusChar(int position, const QString& value)
{
    int result = 0;
    statementServices().SetDataStatusValue(sProjID, gsTaskCode, gsModuleCode, position, value, result);
    if (result != 1)
        throw std::runtime_error("状态写入失败");
}

void TfrmInputData::showPlaceholder()
{
    const QSignalBlocker block(Cell1);
    Cell1->closefile();
    Cell1->OpenFile(programPath(QStringLiteral("cell/title.cll")), QString());
    Cell1->PrintSetOrient(1);
    iCurSheet = 0;
    sLoadFileName = QStringLiteral("title.cll");
    sProjType = QStringLiteral("title");
    MaxPage = 0;
}

// ---------------------------------------------------------------------------------------------
// Opening a node

void TfrmInputData::UnitTreeDblClick()
{
    if (isBusy() || UnitTree->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* node = UnitTree->currentItem();
    if (!node)
        return;
    if (editing() && Cell1->IsModified()) {
        const auto answer = vantrel::prompts().askYesNoCancel(gsSystemTitle, QStringLiteral("数据已经被修改，是否需要保存？"));
        // The project that stays open is selected in the tree again.
        const auto keepOpen = [this] {
            for (QTreeWidgetItemIterator it(UnitTree); *it; ++it)
                if ((*it)->data(0, TCommon::StringDataRole).toString() == sProjID &&
                    (*it)->data(0, TCommon::StringData2Role).toString().trimmed().toInt() == iYear) {
                    UnitTree->setCurrentItem(*it);
                    return;
                }
        };
        if (answer == vantrel::Answer::Cancel) {
            keepOpen();
            return;
        }
        if (answer == vantrel::Answer::Yes) {
            cmdSaveClick();
            if (editing()) {
                keepOpen();
                return; // the save failed: the entries stay open rather than being dropped
            }
        }
    }
    for (QToolButton* b : {cmdEdit, cmdSave, cmdPrint, cmdInsertRow, cmdBatchAddRow, cmdRemoveRow, cmdExportExcel, cmdVerify,
                           cmdReport, cmdUnreport, cmdText})
        b->setEnabled(false);
    if (traits_.touchesCompareAndGetData) {
        compareVerify->setEnabled(false);
        btnGetData->setEnabled(false);
    }
    sProjID = node->data(0, TCommon::StringDataRole).toString();
    sUserText = node->text(0);
    sProjName = TCommon::GetStrOutBrackets(sUserText);
    const QString yearText = node->data(0, TCommon::StringData2Role).toString();
    if (!yearText.trimmed().isEmpty()) {
        iYear = yearText.toInt();
        if (node->parent())
            sProjName = TCommon::GetStrOutBrackets(node->parent()->text(0));
    } else {
        iYear = 0;
    }
    if (sProjID.isEmpty()) {
        showPlaceholder();
        return;
    }
    runHandler(QStringLiteral("UnitTreeDblClick"), [&] {
        Busy busy(this);
        const QString previousType = sProjType;
        auto& services = statementServices();
        iBaseFlag = services.GetBaseFlag(sProjID);
        sProjType = services.GetDataTypeCodeFromProjID(sProjID, iYear);
        if (sProjType == QStringLiteral("X")) {
            showPlaceholder();
            return;
        }
        sLoadFileName = gsTaskCode + gsModuleCode + sProjType + QStringLiteral(".cll");
        Cell2->closefile();
        Cell2->OpenFile(programPath(QStringLiteral("cell/errors.cll")), QString());
        Cell2->SetCellString(1, 2, 0, gsSystemTitle);

        QString caption = gsSystemTitle + traits_.captionSuffix + traits_.captionOpenedSep + QStringLiteral("当前所选：") +
                          services.GetProjTypeByID(sProjID);
        if (traits_.captionShowsIdAndName)
            caption += QStringLiteral("  [") + sProjID + QStringLiteral("] ") + sProjName;
        else
            caption += QStringLiteral("  ") + sUserText.trimmed();
        if (iYear != 0)
            caption += QStringLiteral(" （") + QString::number(iYear) + QStringLiteral("年支出）");
        setWindowTitle(caption);

        int showSheet = sProjType == previousType ? Cell1->GetCurSheet() : 0;
        bSetCurSheetSign = false;
        QList<int> years;
        {
            const QSignalBlocker block(Cell1);
            Cell1->closefile();
            Cell1->OpenFile(programPath(QStringLiteral("cell/Input/") + sLoadFileName), QString());
            if (traits_.yearCopies && sProjType != QStringLiteral("F")) {
                const BoundSql q = yearsQuery(sProjID, giYearLX);
                DataSet ds(&Datam->cn);
                Common->ExecSQLQuery(ds, q.sql, q.params);
                for (ds.first(); !ds.eof(); ds.next())
                    years << ds.asInteger(QStringLiteral("iYear"));
                if (iBaseFlag == 0 || sProjType == QStringLiteral("E"))
                    addYearCopies(Cell1->workbook(), years);
            }
        }
        // The year copies were made on the workbook itself: the sheet tabs follow them here.
        Cell1->RefreshSheetLabels();
        years_ = years;
        Initialize(sLoadFileName);
        vantrel::waits().processEvents();
        Cell1->EnableUndo(true);
        bSetCurSheetSign = true;
        Cell1->SetModified(false);
        services.SetCellReadOnly(5, sProjType, Cell1);

        const CommandStates states =
            commandStatesFor(sProjID, statusOrZeros(services.GetDataStatusBatch(sProjID, gsTaskCode, gsModuleCode)));
        cmdUnreport->setEnabled(states.unreport);
        cmdEdit->setEnabled(states.edit);
        cmdReport->setEnabled(states.report);
        cmdPrint->setEnabled(states.print);
        cmdExportExcel->setEnabled(states.exportExcel);
        cmdText->setEnabled(states.text);
        cmdVerify->setEnabled(states.verify);
        if (traits_.touchesCompareAndGetData) {
            compareVerify->setEnabled(states.compareVerify);
            btnGetData->setEnabled(states.getData);
        }
        Cell1->DiscardUndo();
        SetStatusShow(sProjID);

        // A remembered sheet that the new workbook does not have falls back to the first sheet.
        if (showSheet >= Cell1->GetTotalSheets())
            showSheet = 0;
        if (showSheet < Cell1->GetTotalSheets()) {
            shownSheet_ = -1;
            if (Cell1->GetCurSheet() != showSheet)
                Cell1->SetCurSheet(showSheet);
            if (shownSheet_ != showSheet)
                Cell1SheetChanged(Cell1->GetCurSheet(), showSheet);
        }
        Cell1->setCalcManaually(false);
        ClearTrashData(sProjID, sProjType);
    });
}

void TfrmInputData::Initialize(const QString& sFileName)
{
    runHandler(QStringLiteral("Initialize"), [&] {
        DataSet lib(&Datam->cnLib);
        Common->ExecSQLQuery(lib, QStringLiteral(" Select * from tSheetSetupCell where sFileName=? order by iSheetIndex"), {sFileName});
        const int libCount = lib.recordCount();
        int count = libCount;
        const bool perYear = traits_.yearCopies && sProjType != QStringLiteral("F") && !years_.isEmpty();
        if (perYear)
            count += static_cast<int>(years_.size()) - 1;
        MaxPage = count;
        for (auto* v : {&sSheetName, &sActiveTableName, &sFullChineseName, &sDateTypeCode})
            v->fill(QString(), count);
        for (auto* v : {&iTop, &iLeft, &iBottom, &iRight, &iOriental, &iTitleStartRow, &iTitleEndRow, &iStartRow, &iEndRow,
                        &iRowCount, &iLoaded, &iAppended})
            v->fill(0, count);
        auto copyRow = [&](int i) {
            sSheetName[i] = lib.asString(QStringLiteral("sSheetName"));
            sActiveTableName[i] = lib.asString(QStringLiteral("sActiveTableName"));
            sFullChineseName[i] = lib.asString(QStringLiteral("sFullChineseName"));
            sDateTypeCode[i] = lib.asString(QStringLiteral("sDateTypeCode"));
            iTop[i] = lib.asInteger(QStringLiteral("iTop"));
            iLeft[i] = lib.asInteger(QStringLiteral("iLeft"));
            iBottom[i] = lib.asInteger(QStringLiteral("iBottom"));
            iRight[i] = lib.asInteger(QStringLiteral("iRight"));
            iTitleStartRow[i] = lib.asInteger(QStringLiteral("iTitleStartRow"));
            iTitleEndRow[i] = lib.asInteger(QStringLiteral("iTitleEndRow"));
            iStartRow[i] = lib.asInteger(QStringLiteral("iStartRow"));
            iRowCount[i] = lib.asInteger(QStringLiteral("iRowCount"));
            iOriental[i] = lib.asInteger(QStringLiteral("iOriental"));
            iLoaded[i] = 0;
        };
        int i = 0;
        for (lib.first(); !lib.eof() && i < count; lib.next(), ++i)
            copyRow(i);
        if (perYear && libCount > 0) {
            lib.last();
            for (int k = libCount; k < count; ++k)
                copyRow(k);
        }
    });
}

void TfrmInputData::ClearTrashData(const QString& id, const QString& type)
{
    try {
        for (const BoundSql& s : clearTrashStatements(traits_, id, type))
            Common->ExecSQLCommand(s.sql, s.params);
    } catch (...) {
        const QString text = exceptionText(std::current_exception());
        recordClientError(traits_.className, traits_.className + QStringLiteral(".ClearTrashData") + traits_.moduleCode, text);
        vantrel::prompts().message(MessageKind::Error, gsSystemTitle, text);
    }
}

void TfrmInputData::SetStatusShow(const QString& id)
{
    auto& services = statementServices();
    int r2 = 0, r1 = 0, r5 = 0;
    const QString p2 = services.GetDataStatusValue(id, gsTaskCode, gsModuleCode, 2, r2);
    const QString p1 = services.GetDataStatusValue(id, gsTaskCode, gsModuleCode, 1, r1);
    const QString p5 = services.GetDataStatusValue(id, gsTaskCode, gsModuleCode, 5, r5);
    lbCellStatus->setText(r2 == 1 && p2 == QStringLiteral("1") ? QStringLiteral("已经通过") : QStringLiteral("没有通过"));
    lbTextStatus->setText(r1 == 1 && p1 == QStringLiteral("1") ? QStringLiteral("已经通过") : QStringLiteral("没有通过"));
    lbStatus->setText(r5 == 1 && p5 != QStringLiteral("0") ? QStringLiteral("已经上报") : QStringLiteral("尚未上报"));
}

// ---------------------------------------------------------------------------------------------
// Sheet change: first show and every show

void TfrmInputData::Cell1SheetChanged(int, int newsheet)
{
    if (sLoadFileName.isEmpty() || !bSetCurSheetSign)
        return;
    Busy busy(this);
    shownSheet_ = newsheet;
    Cell1->setEnabled(false);
    Cell1->setCalcManaually(true);
    for (QToolButton* b : {cmdInsertRow, cmdBatchAddRow, cmdRemoveRow})
        b->setEnabled(false);
    iCurSheet = newsheet;
    // Filling a sheet and applying its rules are no edits of the user.
    const bool wasModified = Cell1->IsModified();
    const bool described = newsheet >= 0 && newsheet < MaxPage;
    bool ok = true;
    if (described && iLoaded[newsheet] == 0)
        ok = runGuarded(kCaller, operation(QStringLiteral("Cell1SheetChanged")), [&] { firstShow(newsheet); });
    if (ok)
        runGuarded(kCaller, operation(QStringLiteral("Cell1SheetChanged")), [&] { everyShow(newsheet); });
    Cell1->SetModified(wasModified);
    Cell1->setEnabled(true);
    Cell1->setCalcManaually(false);
}

void TfrmInputData::firstShow(int n)
{
    const QString label = sSheetName[n];
    Cell1->PrintSetOrient(iOriental[n]);
    Cell1->PrintSetMargin(iTop[n] * 10, iLeft[n] * 10, iBottom[n] * 10, iRight[n] * 10);
    Cell1->PrintSetTopTitle(iTitleStartRow[n], iTitleEndRow[n]);
    auto values = [&] {
        auto& services = statementServices();
        if (iRowCount[n] == 0) {
            services.GetTableValue(sProjID, iYear, sLoadFileName, QStringLiteral("tDescribeCell"), 0, n, Cell1);
            return;
        }
        // Rows appended by an earlier attempt that failed go first, so they are not appended twice.
        if (iAppended[n] > 0) {
            Cell1->workbook().deleteRows(n, iStartRow[n] + 1, iAppended[n]);
            iAppended[n] = 0;
        }
        DataSet ds(&Datam->cn);
        Common->ExecSQLQuery(ds, QStringLiteral("Select * from ") + sActiveTableName[n] + QStringLiteral(" Where sProjID=? And iYear=?"),
                             {sProjID, iYear});
        const int m = ds.recordCount();
        ds.close();
        vantrel::waits().processEvents();
        services.AppendRowEx(iStartRow[n], m, iStartRow[n], 0, Cell1);
        iAppended[n] = m;
        services.GetTableValue(sProjID, iYear, sLoadFileName, QStringLiteral("tDescribeCell"), m, n, Cell1);
    };
    if (traits_.attachedTable2) {
        values();
        if (label == QStringLiteral("封面"))
            coverPage(n);
        if (label == QStringLiteral("表1"))
            provinceList(n);
        if (label == QStringLiteral("附表2") && sProjType != QStringLiteral("E")) {
            SummaryOptions options;
            options.progressOwner = this;
            SummarySheets(traits_, Cell1->workbook(), n, sProjName, options).GetSumAttachedTable2(sProjID);
        }
    } else {
        if (label == QStringLiteral("表1"))
            provinceList(n);
        if (traits_.summarySheets)
            runSummary(n, label);
        values();
        if (label == QStringLiteral("封面"))
            coverPage(n);
    }
    iLoaded[n] = 1;
    iAppended[n] = 0;
}

void TfrmInputData::runSummary(int n, const QString& label)
{
    SummaryOptions options;
    options.progressOwner = this;
    options.rowBestHeight = [this](int row) { return Cell1->GetRowBestHeight(row); };
    SummarySheets sums(traits_, Cell1->workbook(), n, sProjName, options);
    if (label == QStringLiteral("表2"))
        sums.GetSumTable2(sProjID);
    else if (label == QStringLiteral("表3"))
        sums.GetSumTable3(sProjID);
    else if (label == QStringLiteral("表4"))
        sums.GetSumTable4(sProjID);
    else if (label.left(2) == QStringLiteral("表5") && sProjType != QStringLiteral("F"))
        sums.GetSumTable5(sProjID);
}

void TfrmInputData::coverPage(int n)
{
    DataSet ds(&Datam->cn);
    Common->ExecSQLQuery(ds, QStringLiteral("Select * from tProjInfo Where sProjID=?"), {sProjID});
    const bool row = ds.recordCount() > 0;
    const QString classText =
        row ? coverClassText(ds.asString(QStringLiteral("sClassLevel")), ds.asInteger(QStringLiteral("iClassPeriodFlag")),
                             ds.asInteger(QStringLiteral("iClassPeriodYear")), ds.asInteger(QStringLiteral("iClassPeriodMonth")))
            : QString();
    if (!classText.isEmpty())
        Cell1->SetCellString(14, 1, n, classText);
    Cell1->SetCellString(14, 2, n, coverBaseText(iBaseFlag));
    const QString level = coverLevelText(sProjID);
    if (!level.isEmpty())
        Cell1->SetCellString(5, 5, n, level);
    const QString oldId = row ? coverOldIdText(sProjID, ds.asString(QStringLiteral("sOldProjID"))) : QString();
    if (!oldId.isEmpty())
        Cell1->SetCellString(3, 8, n, oldId);
}

void TfrmInputData::provinceList(int n)
{
    DataSet ds(&Datam->cnLib);
    Common->ExecSQLQuery(ds, QStringLiteral("Select * from tRegion Where length(sRegionID)=2 Order by sRegionID"));
    QStringList names;
    for (ds.first(); !ds.eof(); ds.next())
        names << ds.asString(QStringLiteral("sRegionName"));
    Cell1->SetDroplistCell(5, 16, n, dropListText(names), 0);
}

void TfrmInputData::fundingModeLock(int n, bool editStartOrChoice)
{
    if (Cell1->GetCellString(5, 6, n) != kFundingModeAdvance) {
        Cell1->SetCellDouble(11, 6, n, 0);
        Cell1->SetCellInput(11, 6, n, vantrel::sheet::InputLocked);
    } else if (editStartOrChoice) {
        Cell1->SetCellInput(11, 6, n, vantrel::sheet::InputInteger);
    }
}

void TfrmInputData::unitSubKindList(int n, bool onChoice)
{
    if (onChoice)
        Cell1->SetCellString(9, 8, n, QString());
    Cell1->SetDroplistCell(9, 8, n, dropListText(unitSubKinds(Cell1->GetCellString(5, 8, n))), 0);
}

void TfrmInputData::cityList(int n, bool onChoice)
{
    const QString province = Cell1->GetCellString(5, 16, n);
    if (onChoice)
        Cell1->SetCellString(7, 16, n, QString());
    const BoundSql q = cityQuery(traits_, province, !onChoice);
    DataSet ds(&Datam->cnLib);
    Common->ExecSQLQuery(ds, q.sql, q.params);
    QStringList names;
    for (ds.first(); !ds.eof(); ds.next())
        names << ds.asString(QStringLiteral("sRegionName"));
    Cell1->SetDroplistCell(7, 16, n, dropListText(names), 0);
    if (isMunicipality(province)) {
        Cell1->SetCellString(7, 16, n, QStringLiteral("——"));
        Cell1->SetCellInput(7, 16, n, vantrel::sheet::InputLocked);
    } else {
        Cell1->SetCellInput(7, 16, n, vantrel::sheet::InputFree);
    }
}

void TfrmInputData::municipalityLock(int n)
{
    if (isMunicipality(Cell1->GetCellString(5, 16, n))) {
        Cell1->SetCellString(7, 16, n, QStringLiteral("——"));
        Cell1->SetCellInput(7, 16, n, vantrel::sheet::InputLocked);
    }
}

void TfrmInputData::fundingTotalsOpen(int n)
{
    for (int r = 9; r < Cell1->GetRows(n); ++r)
        if (isFundingTotalLabel(Cell1->GetCellString(1, r, n)))
            Cell1->SetCellInput(3, r, n, vantrel::sheet::InputNumeric);
}

void TfrmInputData::everyShow(int n)
{
    const QString label = n < MaxPage ? sSheetName[n] : Cell1->GetSheetLabel(n);
    Cell1->DiscardUndo();
    if (label.left(2) == QStringLiteral("表5") && sProjType != QStringLiteral("F")) {
        lsbHelp->clear();
        lsbHelp->append(QStringLiteral("1.") + label + QStringLiteral("中的数据是汇总生成，无需填写。"));
    } else {
        Common->CreateHelp(sLoadFileName, iHelpTextFlag, n, lsbHelp, sProjType, gsModuleCode, gsTaskCode);
    }
    comboZoom->setCurrentText(QString::number(Cell1->GetZoom(n)) + QLatin1Char('%'));
    hideDropBin();
    if (editing()) {
        if (n < MaxPage && iRowCount[n] != 0) {
            for (QToolButton* b : {cmdInsertRow, cmdBatchAddRow, cmdRemoveRow})
                b->setEnabled(true);
            TipShowHere();
        }
        if (traits_.table2Rule && label == QStringLiteral("表2") && sProjType == QStringLiteral("E"))
            fundingTotalsOpen(n);
    }
    if (label == QStringLiteral("表1")) {
        fundingModeLock(n, false);
        municipalityLock(n);
    }
    if (traits_.table6Copy && label == QStringLiteral("表6") && sProjType != QStringLiteral("A") && sheetLoaded(0))
        Cell1->SetCellDouble(4, 5, n, Cell1->GetCellDouble(6, 17, 0));
    Cell1->setEnabled(true);
    Cell1->CalculateSheet(n);
    Cell1->setCalcManaually(false);
    // 表6 is stored on showing only to carry changed yearly data into it (status position 9): with
    // nothing changed nothing is written, so merely looking at a sheet never writes the workbook.
    int changedResult = 0;
    if (traits_.table6Store && !editing() && label == QStringLiteral("表6") &&
        statementServices().GetDataStatusValue(sProjID, gsTaskCode, gsModuleCode, 9, changedResult) == QStringLiteral("1")) {
        if (sProjType == QStringLiteral("E")) {
            vantrel::waits().pause(500);
            statementServices().SaveTableValue(sProjID, iYear, sLoadFileName, QStringLiteral("tDescribeCell"), 0, n, Cell1);
        }
        setStatusChar(9, QStringLiteral("0"));
    }
}

void TfrmInputData::TipShowHere() { TipShow(cmdExit->mapToGlobal(QPoint(0, 0)).x()); }

// ---------------------------------------------------------------------------------------------
// Grid events

void TfrmInputData::Cell1DropCellSelected(int col, int row)
{
    if (isBusy())
        return;
    const int n = Cell1->GetCurSheet();
    Cell1->CalculateSheet(n);
    if (Cell1->GetSheetLabel(n) != QStringLiteral("表1"))
        return;
    runHandler(QStringLiteral("Cell1DropCellSelected"), [&] {
        if (col == 5 && row == 6)
            fundingModeLock(n, true);
        else if (col == 5 && row == 8)
            unitSubKindList(n, true);
        else if (col == 5 && row == 16)
            cityList(n, true);
    });
}

void TfrmInputData::Cell1SelChanged(int, int, int, int)
{
    if (iSelCol > 0 && iSelRow > 0)
        statementServices().SetCellDigitalControl(iSelCol, iSelRow, Cell1->GetCurSheet(), Cell1);
}

void TfrmInputData::Cell1ChangeCell(int col, int row)
{
    iSelCol = col;
    iSelRow = row;
}

void TfrmInputData::Cell1EditFinish(QString& text, int& approve)
{
    const int sheet = Cell1->GetCurSheet();
    try {
        const bool numeric = Cell1->GetCellNumType(Cell1->GetCurrentCol(), Cell1->GetCurrentRow(), sheet) == 1;
        const EntryCheck check = checkEntry(text, numeric);
        if (check.tooLarge)
            vantrel::prompts().message(MessageKind::Error, gsSystemTitle, QStringLiteral("输入的数目过大，请重新输入！"));
        if (check.replace) {
            text = check.text;
            approve = 1;
        }
        if (check.recalc)
            Cell1->CalculateSheet(sheet);
    } catch (...) {
        Cell1->CalculateSheet(sheet);
    }
}

// ---------------------------------------------------------------------------------------------
// Editing, rows and saving

void TfrmInputData::cmdEditClick()
{
    if (isBusy() || !cmdEdit->isEnabledTo(ToolBar1) || sProjID.isEmpty() || MaxPage == 0)
        return;
    runHandler(QStringLiteral("cmdEditClick"), [&] {
        Busy busy(this);
        Cell1->setEnabled(false);
        iCurSheet = Cell1->GetCurSheet();
        const bool described = iCurSheet < MaxPage;
        if (described && iRowCount[iCurSheet] != 0) {
            for (QToolButton* b : {cmdInsertRow, cmdBatchAddRow, cmdRemoveRow})
                b->setEnabled(true);
            TipShowHere();
        }
        cmdEdit->setEnabled(false);
        cmdSave->setEnabled(true);
        for (QToolButton* b : {cmdPrint, cmdVerify, cmdUnreport, cmdReport})
            b->setEnabled(false);
        if (traits_.touchesCompareAndGetData) {
            compareVerify->setEnabled(false);
            btnGetData->setEnabled(false);
        }
        statementServices().SetCellReadOnly(0, sProjType, Cell1);
        const QString label = described ? sSheetName[iCurSheet] : Cell1->GetSheetLabel(iCurSheet);
        if (label == QStringLiteral("表1")) {
            fundingModeLock(iCurSheet, true);
            unitSubKindList(iCurSheet, false);
            cityList(iCurSheet, false);
        }
        if (traits_.table2Rule && label == QStringLiteral("表2") && sProjType == QStringLiteral("E"))
            fundingTotalsOpen(iCurSheet);
        Cell1->setEnabled(true);
        Cell1->DiscardUndo();
    });
    Cell1->setEnabled(true);
}

void TfrmInputData::saveFundingTotals(int sheet)
{
    const auto totals = fundingTotals(Cell1->workbook(), sheet);
    if (!totals)
        throw std::runtime_error("表2缺少“其他资金合计”等资金合计行，资金合计无法保存。");
    const QString t = traits_.fundingTable;
    Common->ExecSQLCommand(QStringLiteral("Delete from ") + t + QStringLiteral("  Where sProjID=?"), {sProjID});
    QVariantList params{sProjID};
    for (double v : *totals)
        params << roundEntryAmount(v);
    Common->ExecSQLCommand(QStringLiteral("Insert into ") + t + QStringLiteral("(sProjID,iYear,F01,F02,F03,F04) Values(?,0,?,?,?,?)"),
                           params);
}

void TfrmInputData::cmdSaveClick()
{
    if (isBusy() || sProjID.isEmpty() || MaxPage == 0)
        return;
    bool saved = false;
    {
        Busy busy(this);
        Cell1->SaveEdit();
        Cell1->setEnabled(false);
        Cell1->CalculateAll();
        const bool modified = Cell1->IsModified();
        auto& services = statementServices();
        runHandler(QStringLiteral("cmdSaveClick"), [&] {
            // The whole save is one unit: every sheet, the funding totals, the re-totalled yearly
            // tables and the status positions are kept together or not at all.
            // Undoing never throws, so the failure that stopped the save is the one shown.
            vantrel::db::WriteScope scope(Datam->cn, QStringLiteral("statement_save"));
            bool stored = true;
            for (int s = 0; s < MaxPage && s < Cell1->GetTotalSheets() && stored; ++s) {
                if (iLoaded[s] != 1)
                    continue;
                const int rows = iRowCount[s] != 0 ? Cell1->GetRows(s) - 1 - iRowCount[s] : 0;
                stored = services.SaveTableValue(sProjID, iYear, sLoadFileName, QStringLiteral("tDescribeCell"), rows, s, Cell1);
                if (stored && !traits_.fundingTable.isEmpty() && sSheetName[s] == QStringLiteral("表2") &&
                    sProjType == QStringLiteral("E"))
                    saveFundingTotals(s);
            }
            if (stored && traits_.totalTable5 && modified && iBaseFlag == 1 && iYear != 0) {
                stored = TotalTable5(traits_, sProjID, iYear, this);
                if (stored) {
                    // 表5's totals are formulas over what the detail sheets and TotalTable5 just
                    // stored: they are recalculated on the reloaded sheet before it is stored, so
                    // the stored totals equal their detail whichever sheet was shown.
                    services.GetTableValue(sProjID, iYear, sLoadFileName, QStringLiteral("tDescribeCell"), 0, 0, Cell1);
                    Cell1->CalculateSheet(0);
                    stored = services.SaveTableValue(sProjID, iYear, sLoadFileName, QStringLiteral("tDescribeCell"), 0, 0, Cell1);
                }
            }
            if (stored) {
                setStatusChar(2, QStringLiteral("0"));
                if (traits_.setsYearDetailStatus && sProjType == QStringLiteral("F"))
                    setStatusChar(9, QStringLiteral("1"));
            }
            if (!stored)
                return;
            scope.commit();
            saved = true;
        });
        if (saved)
            busy.keepToolBar(true);
    }
    Cell1->setEnabled(true);
    if (!saved)
        return; // the error was shown; the grid keeps the edits and stays open for another try
    runHandler(QStringLiteral("cmdSaveClick"), [&] {
        statementServices().SetCellReadOnly(5, sProjType, Cell1);
        SetStatusShow(sProjID);
    });
    hideDropBin();
    Cell1->SetModified(false);
    afterSaveCommands();
    vantrel::prompts().message(MessageKind::Information, gsSystemTitle, QStringLiteral("报表数据保存成功！"));
}

void TfrmInputData::afterSaveCommands()
{
    for (QToolButton* b : {cmdEdit, cmdPrint, cmdVerify})
        b->setEnabled(true);
    for (QToolButton* b : {cmdSave, cmdUnreport, cmdReport, cmdInsertRow, cmdBatchAddRow, cmdRemoveRow})
        b->setEnabled(false);
    if (traits_.touchesCompareAndGetData) {
        compareVerify->setEnabled(true);
        btnGetData->setEnabled(sProjID.size() > 7);
    }
    Cell1->setEnabled(true);
    ToolBar1->setEnabled(true);
}

void TfrmInputData::cmdInsertRowClick()
{
    if (isBusy())
        return;
    if (!editing()) {
        vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, kEditFirst);
        return;
    }
    Cell1->SaveEdit();
    runHandler(QStringLiteral("cmdInsertRowClick"), [&] {
        const int sheet = Cell1->GetCurSheet();
        DataSet lib(&Datam->cnLib);
        Common->ExecSQLQuery(lib, QStringLiteral("Select * from tSheetSetupCell Where sFileName=? and iSheetIndex=?"
                                                 " and (iStartRow<>0 or iEndRow<>0)"),
                             {sLoadFileName, sheet});
        if (lib.recordCount() == 0)
            return;
        const int fmt = lib.asInteger(QStringLiteral("iStartRow"));
        const int n = Cell1->GetRows(sheet) - 1 - lib.asInteger(QStringLiteral("iRowCount"));
        const int start = insertRowStart(fmt, n, lib.asInteger(QStringLiteral("iEndRow")), Cell1->GetCurrentRow());
        if (start >= 0)
            statementServices().AppendRowEx(start, 1, fmt, n, Cell1);
        Cell1->ReDraw();
    });
}

void TfrmInputData::cmdBatchAddRowClick()
{
    if (isBusy() || MaxPage == 0)
        return;
    if (!editing()) {
        vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, kEditFirst);
        return;
    }
    const int sheet = Cell1->GetCurSheet();
    if (sheet >= MaxPage)
        return;
    if (!frmAppendRow)
        frmAppendRow = new TfrmAppendRow(this);
    frmAppendRow->Cell1 = Cell1;
    frmAppendRow->cUserType = sProjType.trimmed();
    frmAppendRow->iBeginRow = iStartRow[sheet];
    frmAppendRow->iRowCount = iRowCount[sheet];
    frmAppendRow->Show();
}

void TfrmInputData::cmdRemoveRowClick()
{
    if (isBusy())
        return;
    if (!editing()) {
        vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, kEditFirst);
        return;
    }
    runHandler(QStringLiteral("cmdRemoveRowClick"), [&] {
        const int sheet = Cell1->GetCurSheet();
        DataSet lib(&Datam->cnLib);
        Common->ExecSQLQuery(lib, QStringLiteral("Select * from tSheetSetupCell Where sFileName=? and iSheetIndex=?"
                                                 " and (iStartRow<>0 or iEndRow<>0)"),
                             {sLoadFileName, sheet});
        if (lib.recordCount() == 0) {
            vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, QStringLiteral("对不起，固定表不能删除表行！"));
            return;
        }
        const int b = lib.asInteger(QStringLiteral("iStartRow"));
        const int n = Cell1->GetRows(sheet) - 1 - lib.asInteger(QStringLiteral("iRowCount"));
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        Cell1->GetSelectRange(c1, r1, c2, r2);
        if (r2 >= b + 1 && r1 <= b + n)
            statementServices().DeleteRows(b, n, Cell1);
    });
}

// ---------------------------------------------------------------------------------------------
// Closing, tree, panes and filter

void TfrmInputData::cmdExitClick() { close(); }

// The workspace fills the screen, as the statements need the room. The request goes out once the
// window is mapped: a window manager may ignore a maximised state set before.
void TfrmInputData::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!maximisedOnce_) {
        maximisedOnce_ = true;
        QTimer::singleShot(0, this, [this] { showMaximized(); });
    }
}

void TfrmInputData::closeEvent(QCloseEvent* event)
{
    if (isBusy()) {
        event->ignore();
        return;
    }
    if (editing() && Cell1->IsModified()) {
        const auto answer = vantrel::prompts().askYesNoCancel(gsSystemTitle, QStringLiteral("数据已经被修改，是否保存？"));
        if (answer == vantrel::Answer::Cancel) {
            event->ignore();
            return;
        }
        if (answer == vantrel::Answer::Yes) {
            cmdSaveClick();
            if (editing()) {
                event->ignore(); // the save failed: the window stays open with the entries
                return;
            }
        }
    }
    hideDropBin();
    event->accept();
}

void TfrmInputData::cmdHideUnitClick()
{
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
    TfrmPicInfo* legend = ensurePicInfo(this);
    vantrel::prompts().execDialog(*legend);
}

void TfrmInputData::comboZoomClick()
{
    QString text = comboZoom->currentText();
    text.chop(1);
    bool ok = false;
    const int percent = text.toInt(&ok);
    if (ok && percent > 0)
        Cell1->SetZoom(percent, Cell1->GetCurSheet());
}

void TfrmInputData::cmdHelpExitClick()
{
    splitterRight->setSizes({splitterRight->height(), 0});
    cmdDoc->setChecked(false);
}

void TfrmInputData::cmdExpandClick() { UnitTree->expandAll(); }
void TfrmInputData::cmdCollapseClick() { UnitTree->collapseAll(); }

void TfrmInputData::cmdFilterClick()
{
    if (isBusy())
        return;
    lvResults->clear();
    runHandler(QStringLiteral("cmdFilterClick"), [&] {
        const BoundSql q = filterQuery(giYearLX, edtProjID->text(), edtProjName->text(), edtUnitName->text(), edtManager->text());
        DataSet ds(&Datam->cn);
        Common->ExecSQLQuery(ds, q.sql, q.params);
        const int n = ds.recordCount();
        if (n == 0) {
            vantrel::prompts().message(MessageKind::Information, gsSystemTitle, QStringLiteral("没有找到符合条件的记录！"));
            lblCount->setText(QStringLiteral("0条记录"));
            return;
        }
        vantrel::prompts().message(MessageKind::Information, gsSystemTitle,
                                   QStringLiteral("找到") + QString::number(n) + QStringLiteral("条符合条件的记录。"));
        lblCount->setText(QString::number(n) + QStringLiteral("条记录"));
        for (ds.first(); !ds.eof(); ds.next())
            new QTreeWidgetItem(lvResults, {ds.asString(QStringLiteral("sProjID")), ds.asString(QStringLiteral("sProjName"))});
    });
}

void TfrmInputData::lvResultsDblClick()
{
    QTreeWidgetItem* item = lvResults->currentItem();
    if (!item)
        return;
    const QString id = item->text(0).trimmed();
    for (QTreeWidgetItemIterator it(UnitTree); *it; ++it) {
        if ((*it)->data(0, TCommon::StringDataRole).toString().trimmed() == id) {
            UnitTree->setCurrentItem(*it);
            UnitTreeDblClick();
            return;
        }
    }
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
    registerWorkWindowFactory(WorkWindow::InputDataN, [] { return new TfrmInputDataN; });
    registerWorkWindowFactory(WorkWindow::InputDataM, [] { return new TfrmInputDataM; });
    registerWorkWindowFactory(WorkWindow::InputDataP, [] { return new TfrmInputDataP; });
}
