/*
 * Runs the project administration window: a project tree on the left, a filter tab beside it, and
 * on the right the list of projects for the selected node or filter. Tree nodes carry a project ID
 * and, for year-of-expenditure rows, a year; tvUserinfoChange reads these and ShowProjList queries
 * the current acceptance year (giYearLX) to fill the list. Adding and modifying go through the
 * shared TfrmSetProjInfo dialog, which reports success through bHaveChanged and sProjIDModify; the
 * window then rebuilds or patches the tree. Deleting uses TProjInfo::DeleteProjComplete, and
 * export fills the hidden Cell1 grid from the list before dumping it to Excel.
 */
#include "Setup.h"

#include "CllFile.h"
#include "Common.h"
#include "Datam.h"
#include "DayNumber.h"
#include "ErrorLog.h"
#include "ListSort.h"
#include "PicInfo.h"
#include "ProgramFolder.h"
#include "Progress.h"
#include "ProjInfo.h"
#include "ProjectLevels.h"
#include "ProjectPanel.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "RavlClient.h"
#include "SetProjInfo.h"
#include "TCell.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using vantrel::sheet::TCell;

// Holds the first window created; the constructor sets it only when empty, and the destructor
// clears it only when it still points at that window.
TfrmSetup* frmSetup = nullptr;

namespace {

// Caller name passed to every runGuarded call in this window.
const QString kCaller = QStringLiteral("TfrmSetup");
// The sort column survives the window; the direction is reset at each creation.
int gSortColumn = 0;
// Multiplies each comparison result, so 1 keeps the order and -1 reverses it; FormCreate sets it
// back to 1.
int gSortDirection = 1;

void inform(const QString& text) { vantrel::prompts().message(vantrel::MessageKind::Information, gsSystemTitle, text); }

// The list query: every project row of the current acceptance year with its secrecy level. Both
// sides are joined on the year too, so a project kept in several years is listed once.
const QString kListSelect = QStringLiteral(
    "select vProjInfoWithYear.*,tProjInfo.sClassLevel from vProjInfoWithYear,tProjInfo "
    "where vProjInfoWithYear.sProjID=tProjInfo.sProjID and vProjInfoWithYear.iYearLX=tProjInfo.iYearLX "
    "and vProjInfoWithYear.iYearLX=");

// A list column: its header text and starting width.
struct Column {
    const char* caption;
    int width;
};
// Thirteen list columns. Column 0 holds the caption, is 0 wide and hidden, and is what modify and
// delete read. Columns 1 to 12 are shown and are also the ones exported.
const Column kColumns[] = {{"ProjID", 0},      {"编号", 200},    {"原编号", 200},   {"名称", 180},    {"级别", 60},
                           {"保密级别", 80},   {"开始年份", 80}, {"结束年份", 80},  {"承担单位", 180}, {"负责人", 80},
                           {"收支情况", 270},  {"审计报告", 270}, {"验收报告", 270}};

// The kind of data (iBaseFlag) of a project that may be modified; nothing, after saying why, for a
// project not found or one whose 财务验收报告 is reported.
std::optional<int> modifiableBaseFlag(const QString& sProjID)
{
    // Reads the project's row for the current acceptance year. No row means refusal, and so does a
    // '1' at position StatusReported of sDataStatusP.
    vantrel::db::DataSet ds(&Datam->cn);
    Common->ExecSQLQuery(ds, QStringLiteral("select * from vProjInfo where sProjID=? and iYearLX=?"), {sProjID, giYearLX});
    if (ds.recordCount() == 0) {
        inform(QStringLiteral("未查询到要修改的数据，请重试。"));
        return std::nullopt;
    }
    const QString statusP = ds.asString(QStringLiteral("sDataStatusP"));
    // StatusReported is a 1-based position. A status string shorter than that counts as not
    // reported, the same rule ReportStateText uses.
    if (statusP.size() >= TCommon::StatusReported && statusP.at(TCommon::StatusReported - 1) == QLatin1Char('1')) {
        inform(QStringLiteral("财务验收报告已经上报，不允许修改。"));
        return std::nullopt;
    }
    return ds.asInteger(QStringLiteral("iBaseFlag"));
}

// A base project's node holds one row per year of expenditure; a summary project's node holds none.
void removeYearNodes(QTreeWidgetItem* node)
{
    // Walks backwards because takeChild shifts the later indices. Only children with a year in
    // StringData2 are removed, so sub-project nodes stay.
    for (int i = node->childCount() - 1; i >= 0; --i)
        if (!TCommon::NodeStringData2(node->child(i)).isEmpty())
            delete node->takeChild(i);
    // Image 2 marks a node without year rows; addYearNodes sets 0, and each year row gets 1.
    TCommon::SetNodeImageIndex(node, 2);
}

void addYearNodes(QTreeWidgetItem* node, const QString& sProjID)
{
    // A span of 2019 to 2021 adds three rows, "2019年支出" to "2021年支出". Each holds the project ID
    // and its year, which tvUserinfoChange reads. With no span, only the image changes.
    if (const std::optional<YearSpan> span = yearSpanOf(sProjID)) {
        for (int y = span->first; y <= span->last; ++y) {
            auto* yearNode = new QTreeWidgetItem(node);
            yearNode->setText(0, QString::number(y) + QStringLiteral("年支出"));
            yearNode->setData(0, TCommon::StringDataRole, sProjID);
            yearNode->setData(0, TCommon::StringData2Role, QString::number(y));
            TCommon::SetNodeImageIndex(yearNode, 1);
        }
    }
    TCommon::SetNodeImageIndex(node, 0);
}

// A modified project's node after its kind of data changed: its year rows go or come.
void showBaseFlagChange(QTreeWidgetItem* node, const QString& sProjID, int oldBaseFlag, int newBaseFlag)
{
    // An old flag of 1 loses its year rows; any other differing old flag gains them.
    if (newBaseFlag == oldBaseFlag)
        return;
    if (oldBaseFlag == 1)
        removeYearNodes(node);
    else
        addYearNodes(node, sProjID);
}

} // namespace

// The order matters: the filter tab needs pgcLeft from createTreePanel, layoutPanels and
// connectCommands need every widget, and FormCreate, run last, fills the tree and list through
// those connections.
TfrmSetup::TfrmSetup(QWidget* parent) : QMainWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmSetup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowState(Qt::WindowMaximized);
    if (!frmSetup)
        frmSetup = this;

    createToolBar();
    createTreePanel();
    createFilterPanel();
    createProjectList();
    layoutPanels();
    connectCommands();

    FormCreate();
}

// The tool bar: add, delete, modify, export and close.
void TfrmSetup::createToolBar()
{
    auto* toolbar = addToolBar(QStringLiteral("工具栏"));
    toolbar->setObjectName(QStringLiteral("ToolBar1"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Creates a text-only tool bar action and names it, so it can be looked up by object name.
    const auto action = [&](const char* name, const QString& text) {
        QAction* a = toolbar->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    mnuAddProject = action("mnuAddProject", QStringLiteral("新增"));
    mnuDelProject = action("mnuDelProject", QStringLiteral("删除"));
    mnuModifyProjInfo = action("mnuModifyProjInfo", QStringLiteral("修改"));
    cmdToExcelCur = action("cmdToExcelCur", QStringLiteral("导出Excel"));
    toolbar->addSeparator();
    mnuExit = action("mnuExit", QStringLiteral("关闭"));
}

// Left: the tab of the project tree.
void TfrmSetup::createTreePanel()
{
    pgcLeft = new QTabWidget(this);
    pgcLeft->setObjectName(QStringLiteral("pgcLeft"));
    pgcLeft->setMinimumWidth(82);
    tsTree = new QWidget(pgcLeft);
    tsTree->setObjectName(QStringLiteral("tsTree"));
    tvUserinfo = new QTreeWidget(tsTree);
    tvUserinfo->setObjectName(QStringLiteral("tvUserinfo"));
    tvUserinfo->setHeaderHidden(true);
    // Node texts are never cut off: the column is as wide as the widest node and the tree scrolls sideways.
    tvUserinfo->header()->setStretchLastSection(false);
    tvUserinfo->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvUserinfo->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* treeLayout = new QVBoxLayout(tsTree);
    treeLayout->setContentsMargins(3, 3, 3, 3);
    treeLayout->addWidget(tvUserinfo);
    cmdPicInfo = new QPushButton(QStringLiteral("图标释义"), tsTree);
    cmdPicInfo->setObjectName(QStringLiteral("cmdPicInfo"));
    cmdPicInfo->hide(); // its panel is never shown
    pgcLeft->addTab(tsTree, QStringLiteral("树型结构显示"));
}

// Left: the filter tab with its four edits and the count.
void TfrmSetup::createFilterPanel()
{
    tsFilter = new QWidget(pgcLeft);
    tsFilter->setObjectName(QStringLiteral("tsFilter"));
    const auto edit = [&](const char* name) {
        auto* e = new QLineEdit(tsFilter);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    edtProjID = edit("edtProjID");
    edtProjName = edit("edtProjName");
    edtUnitName = edit("edtUnitName");
    edtManager = edit("edtManager");
    btnFilter = new QPushButton(QStringLiteral("过滤"), tsFilter);
    btnFilter->setObjectName(QStringLiteral("btnFilter"));
    // Default button of the filter tab; each filter edit also runs the filter on Enter.
    btnFilter->setDefault(true);
    lblCount = new QLabel(tsFilter);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    auto* filterLayout = new QFormLayout(tsFilter);
    // Puts each label above its edit, so the narrow left panel fits.
    filterLayout->setRowWrapPolicy(QFormLayout::WrapAllRows);
    filterLayout->addRow(QStringLiteral("编号："), edtProjID);
    filterLayout->addRow(QStringLiteral("名称："), edtProjName);
    filterLayout->addRow(QStringLiteral("承担单位："), edtUnitName);
    filterLayout->addRow(QStringLiteral("负责人："), edtManager);
    filterLayout->addRow(btnFilter);
    filterLayout->addRow(lblCount);
    pgcLeft->addTab(tsFilter, QStringLiteral("过滤显示"));
}

// Right: the list of the selected node's projects; the hidden grid that exports it.
void TfrmSetup::createProjectList()
{
    lvUserInfo = new QTreeWidget(this);
    lvUserInfo->setObjectName(QStringLiteral("lvUserInfo"));
    lvUserInfo->setRootIsDecorated(false);
    lvUserInfo->setSelectionMode(QAbstractItemView::SingleSelection);
    lvUserInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvUserInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvUserInfo->setUniformRowHeights(true);
    lvUserInfo->header()->setSectionsClickable(true);
    // Header clicks sort through lvUserInfoColumnClick and sortListRows, not the built-in sorting,
    // so no indicator is shown.
    lvUserInfo->header()->setSortIndicatorShown(false);

    // Hidden grid that GetPrintCurInfo fills and cmdToExcelCurClick exports.
    Cell1 = new TCell(this);
    Cell1->setObjectName(QStringLiteral("Cell1"));
    Cell1->hide();
}

// The tabs on the left and the list on the right, in a splitter.
void TfrmSetup::layoutPanels()
{
    auto* splitter = new QSplitter(this);
    splitter->addWidget(pgcLeft);
    splitter->addWidget(lvUserInfo);
    // Only the list grows when the window widens; 280 and 900 are just the starting widths.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 900});
    setCentralWidget(splitter);
}

// Commands and their handlers.
void TfrmSetup::connectCommands()
{
    connect(mnuAddProject, &QAction::triggered, this, &TfrmSetup::mnuAddProjectClick);
    connect(mnuDelProject, &QAction::triggered, this, &TfrmSetup::mnuDelProjectClick);
    connect(mnuModifyProjInfo, &QAction::triggered, this, &TfrmSetup::mnuModifyProjInfoClick);
    connect(cmdToExcelCur, &QAction::triggered, this, &TfrmSetup::cmdToExcelCurClick);
    connect(mnuExit, &QAction::triggered, this, &TfrmSetup::mnuExitClick);
    connect(cmdPicInfo, &QPushButton::clicked, this, &TfrmSetup::cmdPicInfoClick);
    // itemClicked is connected as well, because clicking the node that is already current emits no
    // currentItemChanged; clicking it lists it again.
    connect(tvUserinfo, &QTreeWidget::currentItemChanged, this, &TfrmSetup::tvUserinfoChange);
    connect(tvUserinfo, &QTreeWidget::itemClicked, this, &TfrmSetup::tvUserinfoChange);
    connect(lvUserInfo, &QTreeWidget::itemSelectionChanged, this, &TfrmSetup::lvUserInfoSelectItem);
    connect(lvUserInfo->header(), &QHeaderView::sectionClicked, this, &TfrmSetup::lvUserInfoColumnClick);
    connect(btnFilter, &QPushButton::clicked, this, &TfrmSetup::btnFilterClick);
    for (QLineEdit* e : {edtProjID, edtProjName, edtUnitName, edtManager})
        connect(e, &QLineEdit::returnPressed, this, &TfrmSetup::btnFilterClick);
    typeUpperCase(edtProjID);
}

TfrmSetup::~TfrmSetup()
{
    // Another window may hold the global, so it is cleared only when it names this one.
    if (frmSetup == this)
        frmSetup = nullptr;
}

// Static accessors to the file-scope sort state, which outlives any one window.
int TfrmSetup::sortColumn() { return gSortColumn; }
int TfrmSetup::sortDirection() { return gSortDirection; }

void TfrmSetup::FormCreate()
{
    // Both values are passed to RefreshUnitTree, so they are reset before rebuildTree runs.
    iShowYear = 0;
    gsModuleCode.clear();
    setWindowTitle(gsSystemTitle);
    Cell1->LocalizeControl(2052);
    rebuildTree();
    QStringList captions;
    for (const Column& c : kColumns)
        captions << QString::fromUtf8(c.caption);
    // The column count is set before the widths, because the loop below runs up to columnCount.
    lvUserInfo->setColumnCount(static_cast<int>(captions.size()));
    lvUserInfo->setHeaderLabels(captions);
    for (int i = 0; i < lvUserInfo->columnCount(); ++i)
        lvUserInfo->setColumnWidth(i, kColumns[i].width);
    lvUserInfo->setColumnHidden(0, true);
    gSortDirection = 1;
    selectFirstNode();
    pgcLeft->setCurrentWidget(tsTree);
    // Updates the delete and modify commands even when nothing got listed.
    lvUserInfoSelectItem();
}

void TfrmSetup::mnuExitClick() { close(); }

void TfrmSetup::rebuildTree() { Common->RefreshUnitTree(tvUserinfo, iShowYear, gsTaskCode, gsModuleCode); }

// An empty tree just empties the list. If the first node is already current, setCurrentItem would
// emit nothing, so the list is refreshed directly.
void TfrmSetup::selectFirstNode()
{
    QTreeWidgetItem* first = tvUserinfo->topLevelItem(0);
    if (!first) {
        lvUserInfo->clear();
        return;
    }
    first->setExpanded(true);
    if (tvUserinfo->currentItem() == first)
        tvUserinfoChange();
    else
        tvUserinfo->setCurrentItem(first); // lists it
}

// The signal blocker keeps setCurrentItem from listing the node, so the explicit tvUserinfoChange
// fills the list just once. A missing node empties the list.
void TfrmSetup::selectAndListNode(const QString& sProjID)
{
    QTreeWidgetItem* node = TCommon::TreeNodeAt(tvUserinfo, Common->FindTreeNode(tvUserinfo, sProjID));
    if (!node) {
        lvUserInfo->clear();
        return;
    }
    node->setExpanded(true);
    const QSignalBlocker block(tvUserinfo);
    tvUserinfo->setCurrentItem(node);
    tvUserinfoChange();
}

// A year row has its year in StringData2 and lists only that project's row for the year; a project
// node has none there and lists itself and its children.
void TfrmSetup::tvUserinfoChange()
{
    QTreeWidgetItem* node = tvUserinfo->currentItem();
    if (!node) {
        lvUserInfo->clear();
        return;
    }
    runGuarded(kCaller, QStringLiteral("TfrmSetup.tvUserinfoChange"), [&] {
        const QString year = TCommon::NodeStringData2(node);
        if (year.isEmpty()) {
            ShowProjList(TCommon::NodeStringData(node));
        } else {
            bool ok = false;
            const int y = year.toInt(&ok);
            // A year that is not a whole number throws, and the error is left to runGuarded.
            if (!ok)
                throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(year).toStdString());
            ShowProjList(TCommon::NodeStringData(node), y);
        }
    });
}

// The list is rebuilt with repainting off. The catch turns repainting back on before rethrowing,
// so an error never leaves the list frozen.
void TfrmSetup::ShowProjList(const QString& sID, std::optional<int> iYear)
{
    lvUserInfo->clear();
    lvUserInfo->setUpdatesEnabled(false);
    try {
        vantrel::db::DataSet ds(&Datam->cn);
        Common->ExecSQLQuery(ds, kListSelect + QString::number(giYearLX) + QStringLiteral(" and vProjInfoWithYear.sProjID=?"),
                             {sID});
        FillProjList(ds, iYear);
        // Without a year, the second query adds the node's descendants one ID length beyond it:
        // other IDs in the subtree at most n+4 long. A 专项 node of 8 characters takes 项目 IDs of 11
        // but not 课题 IDs of 14. "?1" binds sID in both places.
        if (!iYear) {
            const int n = static_cast<int>(sID.size());
            Common->ExecSQLQuery(
                ds,
                kListSelect + QString::number(giYearLX) +
                    QStringLiteral(" and vProjInfoWithYear.sProjID<>?1 and length(vProjInfoWithYear.sProjID)<=%1 and ")
                        .arg(n + 4) +
                    inSubtreeSql(QStringLiteral("vProjInfoWithYear.sProjID"), QStringLiteral("?1")) +
                    QStringLiteral(" order by vProjInfoWithYear.sProjID"),
                {sID});
            FillProjList(ds, std::nullopt);
        }
    } catch (...) {
        lvUserInfo->setUpdatesEnabled(true);
        throw;
    }
    lvUserInfo->setUpdatesEnabled(true);
    // Selecting the first row lets lvUserInfoSelectItem enable the commands for it.
    if (QTreeWidgetItem* first = lvUserInfo->topLevelItem(0))
        lvUserInfo->setCurrentItem(first);
    lvUserInfoSelectItem();
}

// Gives "未上报" unless position StatusReported holds '1'. Otherwise it gives "已上报", an ideographic
// space, the report date, a space and the check code for that project and date.
QString TfrmSetup::ReportStateText(const QString& sProjID, const QString& sDataStatus, double fReportDate)
{
    if (sDataStatus.size() < TCommon::StatusReported || sDataStatus.at(TCommon::StatusReported - 1) != QLatin1Char('1'))
        return QStringLiteral("未上报");
    return QStringLiteral("已上报\u3000") + vantrel::db::dayNumberText(fReportDate) + QLatin1Char(' ') +
           Common->GetReportPrintCheckCode(sProjID, fReportDate);
}

// Shows a progress window only while the filter tab is current.
void TfrmSetup::FillProjList(vantrel::db::DataSet& ds, std::optional<int> iYear)
{
    std::optional<ProgressRun> progress;
    if (pgcLeft->currentWidget() == tsFilter)
        progress.emplace(QStringLiteral("正在显示数据..."), ds.recordCount(), this);
    for (ds.first(); !ds.eof(); ds.next()) {
        const QString id = ds.asString(QStringLiteral("sProjID"));
        // Year rows get the caption "ID-year", for example "…-2021". It goes into both the hidden
        // column 0 and column 1, and lvUserInfoSelectItem looks for its dash.
        const QString caption = iYear ? id + QLatin1Char('-') + QString::number(*iYear) : id;
        // A null year stays blank rather than taking whatever asString gives for null.
        const auto yearText = [&](const char* field) {
            return ds.field(QLatin1String(field)).isNull() ? QString() : ds.asString(QLatin1String(field));
        };
        const QStringList texts = {
            caption,
            caption,
            ds.asString(QStringLiteral("sOldProjID")),
            ds.asString(QStringLiteral("sProjName")),
            TProjInfo::GetProjTypeByID(id),
            ds.asString(QStringLiteral("sClassLevel")),
            yearText("iMinYear"),
            yearText("iMaxYear"),
            ds.asString(QStringLiteral("sUnitName")),
            ds.asString(QStringLiteral("sManager")),
            ReportStateText(id, ds.asString(QStringLiteral("sDataStatusN")), ds.asFloat(QStringLiteral("fReportDateN"))),
            ReportStateText(id, ds.asString(QStringLiteral("sDataStatusM")), ds.asFloat(QStringLiteral("fReportDateM"))),
            ReportStateText(id, ds.asString(QStringLiteral("sDataStatusP")), ds.asFloat(QStringLiteral("fReportDateP"))),
        };
        new QTreeWidgetItem(lvUserInfo, texts);
        if (progress)
            progress->step();
    }
}

// Modify and delete need a selected row that is not a year row. With the 13-character caption
// "ABCDEFGH-2021", pos is 9 and the 9th character is '-', so both commands turn off.
void TfrmSetup::lvUserInfoSelectItem()
{
    const QList<QTreeWidgetItem*> selected = lvUserInfo->selectedItems();
    bool enable = !selected.isEmpty();
    if (enable) {
        const QString text = selected.first()->text(1);
        const qsizetype pos = text.size() - 4; // 1-based position (length - 4)
        if (pos >= 1 && text.at(pos - 1) == QLatin1Char('-'))
            enable = false; // a year row
    }
    mnuDelProject->setEnabled(enable);
    mnuModifyProjInfo->setEnabled(enable);
}

// Only one editor exists at a time; closing it gives up frmSetProjInfo, so the next command
// creates a new one.
void TfrmSetup::ensureEditor()
{
    if (!frmSetProjInfo)
        frmSetProjInfo = new TfrmSetProjInfo(this);
}

void TfrmSetup::mnuAddProjectClick()
{
    ensureEditor();
    // Cleared before the dialog so only this run's success counts, and cleared again afterwards so
    // no later command sees it.
    bHaveChanged = 0;
    frmSetProjInfo->iOperationSign = 1;
    vantrel::prompts().execDialog(*frmSetProjInfo);
    if (bHaveChanged) {
        runGuarded(kCaller, QStringLiteral("TfrmSetup.mnuAddProjectClick"), [&] {
            rebuildTree();
            selectFirstNode();
        });
    }
    bHaveChanged = 0;
}

void TfrmSetup::mnuModifyProjInfoClick()
{
    runGuarded(kCaller, QStringLiteral("TfrmSetup.mnuModifyProjInfoClick"), [&] {
        const QList<QTreeWidgetItem*> selected = lvUserInfo->selectedItems();
        if (selected.isEmpty())
            return;
        // Column 0 holds the plain ID here, because year rows, whose caption carries a year, keep
        // this command disabled.
        sProjIDSelected = selected.first()->text(0);
        if (sProjIDSelected.isEmpty())
            return;
        const std::optional<int> oldBaseFlag = modifiableBaseFlag(sProjIDSelected);
        if (!oldBaseFlag)
            return;

        ensureEditor();
        bHaveChanged = 0;
        frmSetProjInfo->sOriginalProjId = sProjIDSelected;
        frmSetProjInfo->iOperationSign = 2;
        vantrel::prompts().execDialog(*frmSetProjInfo);
        if (!bHaveChanged)
            return;
        bHaveChanged = 0;

        const auto rebuildAndShow = [&] {
            rebuildTree();
            selectAndListNode(sProjIDModify);
        };
        // A changed ID can move the project anywhere in the tree, so the whole tree is rebuilt and
        // the new ID's node is listed.
        if (sProjIDModify != sProjIDSelected) {
            rebuildAndShow();
            return;
        }
        // When the ID is unchanged, the node is patched in place: its "[ID] name" caption and, if
        // the kind of data changed, its year rows. A missing node or row falls back to a full
        // rebuild.
        QTreeWidgetItem* node = TCommon::TreeNodeAt(tvUserinfo, Common->FindTreeNode(tvUserinfo, sProjIDModify));
        vantrel::db::DataSet ds(&Datam->cn);
        Common->ExecSQLQuery(ds, QStringLiteral("select * from vProjInfo where sProjID=? and iYearLX=?"),
                             {sProjIDModify, giYearLX});
        if (ds.recordCount() == 0 || !node) {
            inform(QStringLiteral("未查询到修改后的数据，刷新数据。"));
            rebuildAndShow();
            return;
        }
        node->setText(0, QLatin1Char('[') + sProjIDModify + QStringLiteral("] ") + ds.asString(QStringLiteral("sProjName")));
        showBaseFlagChange(node, sProjIDModify, *oldBaseFlag, ds.asInteger(QStringLiteral("iBaseFlag")));
        node->setExpanded(true);
        tvUserinfoChange();
    });
}

void TfrmSetup::mnuDelProjectClick()
{
    const QList<QTreeWidgetItem*> selected = lvUserInfo->selectedItems();
    if (selected.isEmpty())
        return;
    auto& ui = vantrel::prompts();
    // Asks twice, and stops at the first No.
    if (!ui.askYesNo(gsSystemTitle, QStringLiteral("【") + selected.first()->text(0) +
                                        QStringLiteral("】的数据将全部被删除，是否继续?")) ||
        !ui.askYesNo(gsSystemTitle, QStringLiteral("该操作将删除所有汇总数据和分年度支出数据，并且数据无法恢复，是否继续?")))
        return;
    runGuarded(kCaller, QStringLiteral("TfrmSetup.mnuDelProjectClick"), [&] {
        bool allDeleted = true;
        {
            // The progress window lives only in this block, so it is gone before the result
            // message appears.
            ProgressRun progress(QStringLiteral("正在删除，请稍候..."), static_cast<int>(selected.size()), this);
            QStringList ids;
            // Only captions no longer than a task-level ID are passed to DeleteProjComplete.
            for (const QTreeWidgetItem* row : selected)
                if (row->text(0).size() <= projIDLength(ProjLevel::Task))
                    ids << row->text(0);
            for (const QString& id : ids) {
                TProjInfo record(id);
                // Any result other than 1 marks the run as failed, but the remaining IDs are still
                // processed.
                if (record.DeleteProjComplete() != 1)
                    allDeleted = false;
                progress.step();
            }
        }
        if (allDeleted)
            inform(QStringLiteral("删除完毕！"));
        else
            ui.message(vantrel::MessageKind::Error, gsSystemTitle, QStringLiteral("删除失败，请检查原因。"));
        // The tree is rebuilt whatever the outcome, since some projects may have been deleted.
        rebuildTree();
        selectFirstNode();
    });
}

int TfrmSetup::CompareText(const QString& a, const QString& b) { return compareListText(a, b); }

int TfrmSetup::lvUserInfoCompare(const QTreeWidgetItem* item1, const QTreeWidgetItem* item2) const
{
    // compareListText's result, reversed when gSortDirection is -1.
    return CompareText(item1->text(gSortColumn), item2->text(gSortColumn)) * gSortDirection;
}

void TfrmSetup::lvUserInfoColumnClick(int column)
{
    // Clicking the sorted column again reverses the order. Clicking another column sorts by it and
    // keeps the current direction.
    if (column == gSortColumn)
        gSortDirection = -gSortDirection;
    else
        gSortColumn = column;
    sortListRows(lvUserInfo, gSortColumn, gSortDirection);
}

void TfrmSetup::btnFilterClick()
{
    // Cleared first, so a failed or empty query leaves an empty list.
    lvUserInfo->clear();
    runGuarded(kCaller, QStringLiteral("TfrmSetup.cmdFilterClick"), [&] {
        QString sql = kListSelect + QString::number(giYearLX);
        const std::pair<QLineEdit*, QString> filters[] = {
            {edtProjID, QStringLiteral("vProjInfoWithYear.sProjID")},
            {edtProjName, QStringLiteral("vProjInfoWithYear.sProjName")},
            {edtUnitName, QStringLiteral("vProjInfoWithYear.sUnitName")},
            {edtManager, QStringLiteral("vProjInfoWithYear.sManager")},
        };
        // Each edit whose condition comes back non-empty adds " And (condition)", so only the
        // filled-in edits narrow the query.
        for (const auto& [edit, column] : filters) {
            // The library doubles typed quotes, so the words reach SQL as text only.
            const QString condition = vantrel::ravl::getPossibleSearchKeySql(column, edit->text().trimmed()).trimmed();
            if (!condition.isEmpty())
                sql += QStringLiteral(" And (") + condition + QLatin1Char(')');
        }
        sql += QStringLiteral(" order by vProjInfoWithYear.sProjID");
        vantrel::db::DataSet ds(&Datam->cn);
        Common->ExecSQLQuery(ds, sql);
        const int n = ds.recordCount();
        // The count is announced even when it is zero.
        announceFilterCount(lblCount, n);
        if (n == 0)
            return;
        FillProjList(ds, std::nullopt);
    });
    // Runs outside runGuarded, so the command states are updated even after an error.
    if (QTreeWidgetItem* first = lvUserInfo->topLevelItem(0))
        lvUserInfo->setCurrentItem(first);
    lvUserInfoSelectItem();
}

void TfrmSetup::GetPrintCurInfo()
{
    // Closes the previous file, so each export starts from a fresh copy of the template.
    Cell1->closefile();
    const QString templateFile = programPath(QStringLiteral("Cell/ProjInfo.cll"));
    // Fails unless OpenFile returns 1 and the template has a sheet; the error names the template
    // and the open failure.
    if (Cell1->OpenFile(templateFile) != 1 || Cell1->GetTotalSheets() == 0)
        throw vantrel::sheet::TemplateFileError(templateFile, Cell1->openFailure());
    for (int i = 0; i < lvUserInfo->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvUserInfo->topLevelItem(i);
        const int sheet = Cell1->GetCurSheet();
        const int row = Cell1->GetRows(sheet);
        // Adds a row at the sheet's end for each list row and writes list columns 1 to 12 into
        // sheet columns 1 to 12. The hidden column 0 is not written.
        Cell1->InsertRow(row, 1, sheet);
        const int r = Cell1->GetRows(sheet) - 1;
        for (int c = 1; c <= 12; ++c) {
            Cell1->SetCellString(c, r, sheet, item->text(c));
            Cell1->SetCellFontSize(c, r, sheet, 10);
        }
        Cell1->SetCellAlign(1, r, sheet, 33);
        Cell1->SetCellAlign(2, r, sheet, 33);
        const int best = Cell1->GetRowBestHeight(r);
        // Rows are never shorter than 35: a best height of 20 gives 35, and 48 stays 48.
        Cell1->SetRowHeight(1, best < 36 ? 35 : best, r, sheet);
    }
}

void TfrmSetup::cmdToExcelCurClick()
{
    runGuarded(kCaller, QStringLiteral("TfrmSetup.cmdToExcelCurClick"), [&] {
        // The sheet is rebuilt from the list as it is now, then its current sheet is dumped with
        // an empty file name argument.
        GetPrintCurInfo();
        Common->DumpCellToExcel(Cell1, QString(), Cell1->GetCurSheet());
    });
}

void TfrmSetup::cmdPicInfoClick()
{
    // ensurePicInfo supplies the legend window; raise brings it to the front if it is already
    // open.
    TfrmPicInfo* legend = ensurePicInfo(this);
    legend->show();
    legend->raise();
}
