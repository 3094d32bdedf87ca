// The statistics query window: its layout, the query-kind tree, the result-field tree and the
// condition sheet's drop lists and entry check.
#include "Search.h"

#include "Common.h"
#include "Datam.h"
#include "ErrorLog.h"
#include "ListSort.h"
#include "ProgramFolder.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "StatementRules.h"
#include "TCell.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using vantrel::sheet::TCell;

// Set by the first window made while it is empty; a second window leaves it on the first, and a
// destructor clears it only when it points to its own window.
TfrmSearch* frmSearch = nullptr;

namespace {

// The caller name passed to runGuarded around the field query.
const QString kCaller = QStringLiteral("TfrmSearch");
// The sort column of the result list survives the window; the direction is reset at each creation.
int gSortColumn = 0;
// Holds 1 or -1; a repeat click on the sorted column negates it.
int gSortDirection = 1;
// Cell1DropCellSelected acts only on the sheet with this label.
const QString kLevelSheet = QStringLiteral("表1");

// The query kinds: caption and condition template (empty for a heading).
struct SearchKind {
    const char* caption;
    // The template file under Cell\Search; empty for a heading, which makes a double click load
    // the title template instead.
    const char* fileName;
    // The level in the query-kind tree: an entry of depth n hangs under the latest entry before it
    // of depth n-1.
    int depth;
};
// The array order builds the tree top-down, so a child must follow its parent.
const SearchKind kSearchKinds[] = {
    {"统计查询", "", 0},
    {"收支报表统计", "BR_1&5.cll", 1},
    {"统计数据查询", "BR_1&6.cll", 1},
};

// A page that holds one widget with a margin of 3, as the two trees and the sheet sit in their pages.
QVBoxLayout* pageLayout(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(3, 3, 3, 3);
    return layout;
}

// A year box of up to four digits; the validator also lets an empty or partial year stay in the
// box.
QLineEdit* yearEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(4);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), e));
    e->setFixedWidth(56);
    return e;
}

} // namespace

// The steps run in this order because layoutPanels needs both page sets built, connectCommands
// needs every widget, and FormCreate must come last: it opens the templates and loads the first
// query kind, which fills tvResultField and clears lvResult.
TfrmSearch::TfrmSearch(QWidget* parent) : QMainWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmSearch"));
    // Closing deletes the window, so the destructor runs and releases frmSearch.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowState(Qt::WindowMaximized);
    if (!frmSearch)
        frmSearch = this;
    createToolBar();
    createSearchTypePage();
    createConditionPage();
    createResultPage();
    createExportSheet();
    layoutPanels();
    connectCommands();
    FormCreate();
}

TfrmSearch::~TfrmSearch()
{
    if (frmSearch == this)
        frmSearch = nullptr;
}

// The window's tool bar: "隐藏"/"显示" for the query-kind tree, and "关闭".
void TfrmSearch::createToolBar()
{
    auto* toolbar = addToolBar(QStringLiteral("工具栏"));
    toolbar->setObjectName(QStringLiteral("ToolBar1"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each tool button shows its text only, with the hint as its tool tip.
    const auto action = [&](const char* name, const QString& text, const QString& hint) {
        QAction* a = toolbar->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint);
        return a;
    };
    btnShowTree = action("btnShowTree", QStringLiteral("隐藏"), QStringLiteral("显示或隐藏树型结构"));
    toolbar->addSeparator();
    btnClose = action("btnClose", QStringLiteral("关闭"), QStringLiteral("返回主界面"));
}

// The left page "分类查询": the tree of query kinds.
void TfrmSearch::createSearchTypePage()
{
    pgcLeft = new QTabWidget(this);
    pgcLeft->setObjectName(QStringLiteral("pgcLeft"));
    tsSearchType = new QWidget(pgcLeft);
    tsSearchType->setObjectName(QStringLiteral("tsSearchType"));
    tvSearchType = new QTreeWidget(tsSearchType);
    tvSearchType->setObjectName(QStringLiteral("tvSearchType"));
    tvSearchType->setHeaderHidden(true);
    // Node texts are never cut off: the column is as wide as the widest node.
    tvSearchType->header()->setStretchLastSection(false);
    tvSearchType->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    pageLayout(tsSearchType)->addWidget(tvSearchType);
    pgcLeft->addTab(tsSearchType, QStringLiteral("分类查询"));
}

// The right page "查询条件": the range bar above the condition sheet.
void TfrmSearch::createConditionPage()
{
    pgcRight = new QTabWidget(this);
    pgcRight->setObjectName(QStringLiteral("pgcRight"));
    tsCondition = new QWidget(pgcRight);
    tsCondition->setObjectName(QStringLiteral("tsCondition"));
    Cell1 = new TCell(tsCondition);
    Cell1->setObjectName(QStringLiteral("Cell1"));
    QVBoxLayout* layout = pageLayout(tsCondition);
    layout->addWidget(createRangeBar());
    layout->addWidget(Cell1, 1);
    pgcRight->addTab(tsCondition, QStringLiteral("查询条件"));
}

// The right page "查询结果": the result-field tree beside the result list.
void TfrmSearch::createResultPage()
{
    tsResult = new QWidget(pgcRight);
    tsResult->setObjectName(QStringLiteral("tsResult"));
    QWidget* fieldPanel = createFieldPanel();
    QWidget* listPanel = createListPanel();
    auto* splitter = new QSplitter(tsResult);
    splitter->addWidget(fieldPanel);
    splitter->addWidget(listPanel);
    // Extra width goes to the result list; the field panel starts at 260 pixels.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 900});
    pageLayout(tsResult)->addWidget(splitter);
    pgcRight->addTab(tsResult, QStringLiteral("查询结果"));
}

// The result-field tree under its count label, with "全部选择" and "全部取消".
QWidget* TfrmSearch::createFieldPanel()
{
    tvResultField = new QTreeWidget(tsResult);
    tvResultField->setObjectName(QStringLiteral("tvResultField"));
    tvResultField->setHeaderHidden(true);
    tvResultField->setRootIsDecorated(false);
    lblSelCount = new QLabel(tsResult);
    lblSelCount->setObjectName(QStringLiteral("lblSelCount"));
    // The limit itself is MaxResultFields, enforced in tvResultFieldChecked.
    lblSelCount->setToolTip(QStringLiteral("最多选择30项"));
    btnSelectAll = new QPushButton(QStringLiteral("全部选择"), tsResult);
    btnSelectAll->setObjectName(QStringLiteral("btnSelectAll"));
    btnSelectNone = new QPushButton(QStringLiteral("全部取消"), tsResult);
    btnSelectNone->setObjectName(QStringLiteral("btnSelectNone"));
    auto* panel = new QWidget(tsResult);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblSelCount);
    layout->addWidget(tvResultField, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSelectAll);
    buttons->addWidget(btnSelectNone);
    layout->addLayout(buttons);
    return panel;
}

// The result list under its tool bar "重新查询", "导出至Excel".
QWidget* TfrmSearch::createListPanel()
{
    auto* panel = new QWidget(tsResult);
    auto* listBar = new QToolBar(panel);
    listBar->setObjectName(QStringLiteral("ToolBar2"));
    listBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnReSearch = listBar->addAction(QStringLiteral("重新查询"));
    btnReSearch->setObjectName(QStringLiteral("btnReSearch"));
    btnToExcel = listBar->addAction(QStringLiteral("导出至Excel"));
    btnToExcel->setObjectName(QStringLiteral("btnToExcel"));
    lvResult = new QTreeWidget(panel);
    lvResult->setObjectName(QStringLiteral("lvResult"));
    lvResult->setRootIsDecorated(false);
    lvResult->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvResult->setUniformRowHeights(true);
    // Header clicks reach lvResultColumnClick, which sorts the rows.
    lvResult->header()->setSectionsClickable(true);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(listBar);
    layout->addWidget(lvResult, 1);
    return panel;
}

// The export sheet: never shown.
void TfrmSearch::createExportSheet()
{
    // Parented to the window but placed in no layout; size 0 and hidden, so it never takes room.
    Cell2 = new TCell(this);
    Cell2->setObjectName(QStringLiteral("Cell2"));
    Cell2->setFixedSize(0, 0);
    Cell2->hide();
}

// The query-kind pages left of the condition and result pages, the right side taking the width.
void TfrmSearch::layoutPanels()
{
    auto* splitter = new QSplitter(this);
    splitter->addWidget(pgcLeft);
    splitter->addWidget(pgcRight);
    splitter->setStretchFactor(1, 1);
    // Extra width goes to the right-hand pages; the query-kind pages start at 220 pixels.
    splitter->setSizes({220, 1000});
    setCentralWidget(splitter);
}

QWidget* TfrmSearch::createRangeBar()
{
    auto* bar = new QWidget(tsCondition);
    bar->setObjectName(QStringLiteral("pnlRange"));
    const auto check = [&](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, bar);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    chkProject = check("chkProject", QStringLiteral("项目"));
    chkTopic = check("chkTopic", QStringLiteral("课题"));
    chkSubTopic = check("chkSubTopic", QStringLiteral("子课题"));
    chkTask = check("chkTask", QStringLiteral("任务"));
    edtYearLXFrom = yearEdit("edtYearLXFrom", bar);
    edtYearLXTo = yearEdit("edtYearLXTo", bar);
    edtPeriodFrom = yearEdit("edtPeriodFrom", bar);
    edtPeriodTo = yearEdit("edtPeriodTo", bar);
    btnSearch = new QPushButton(QStringLiteral("查询"), bar);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnClear = new QPushButton(QStringLiteral("清空"), bar);
    btnClear->setObjectName(QStringLiteral("btnClear"));

    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("查询范围："), bar));
    for (QCheckBox* c : {chkProject, chkTopic, chkSubTopic, chkTask})
        row->addWidget(c);
    row->addSpacing(16);
    // Each range is its label, the from box, "至", the to box, then a 16-pixel gap.
    const auto pair = [&](const QString& label, QLineEdit* from, QLineEdit* to) {
        row->addWidget(new QLabel(label, bar));
        row->addWidget(from);
        row->addWidget(new QLabel(QStringLiteral("至"), bar));
        row->addWidget(to);
        row->addSpacing(16);
    };
    pair(QStringLiteral("立项年度："), edtYearLXFrom, edtYearLXTo);
    pair(QStringLiteral("实施期间："), edtPeriodFrom, edtPeriodTo);
    row->addWidget(btnSearch);
    row->addWidget(btnClear);
    // The stretch keeps the range controls packed to the left.
    row->addStretch(1);
    return bar;
}

void TfrmSearch::connectCommands()
{
    connect(btnShowTree, &QAction::triggered, this, &TfrmSearch::btnShowTreeClick);
    // Close goes through QWidget::close, so WA_DeleteOnClose deletes the window.
    connect(btnClose, &QAction::triggered, this, &QWidget::close);
    connect(tvSearchType, &QTreeWidget::itemDoubleClicked, this, &TfrmSearch::tvSearchTypeDblClick);
    connect(tvResultField, &QTreeWidget::itemChanged, this, &TfrmSearch::tvResultFieldChecked);
    connect(btnSelectAll, &QPushButton::clicked, this, &TfrmSearch::btnSelectAllClick);
    connect(btnSelectNone, &QPushButton::clicked, this, &TfrmSearch::btnSelectNoneClick);
    connect(btnSearch, &QPushButton::clicked, this, &TfrmSearch::btnSearchClick);
    // "重新查询" runs the same handler as "查询".
    connect(btnReSearch, &QAction::triggered, this, &TfrmSearch::btnSearchClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmSearch::btnClearClick);
    connect(btnToExcel, &QAction::triggered, this, &TfrmSearch::btnToExcelClick);
    connect(lvResult->header(), &QHeaderView::sectionClicked, this, &TfrmSearch::lvResultColumnClick);
    connect(Cell1, &TCell::OnDropCellSelected, this, &TfrmSearch::Cell1DropCellSelected);
    // A pasted entry is first judged by pastedEntryRefusal, given whether the cell's number type
    // is 1; a non-empty reason is returned in `why` and the paste is refused without reaching
    // Cell1EditFinish. A typed entry goes straight to Cell1EditFinish and is always accepted.
    Cell1->setEditFinishHook([this](int col, int row, QString& text, QString& why) {
        if (Cell1->isPasting()) {
            why = pastedEntryRefusal(text, Cell1->GetCellNumType(col, row, Cell1->GetCurSheet()) == 1);
            if (!why.isEmpty())
                return false;
        }
        Cell1EditFinish(col, row, text);
        return true;
    });
}

void TfrmSearch::FormCreate()
{
    setWindowTitle(gsSystemTitle);
    Cell1->LocalizeControl(2052);
    Cell2->LocalizeControl(2052);
    Cell1->setRdonlyCellColor(15853019);
    Cell1->setWndBkColor(16510175);
    Cell1->setAllowExtend(false);
    // All four range boxes start checked; btnClearClick unchecks them all.
    for (QCheckBox* c : {chkProject, chkTopic, chkSubTopic, chkTask})
        c->setChecked(true);
    pgcLeft->setCurrentIndex(0);
    pgcRight->setCurrentIndex(0);

    // `parents` holds the latest node of each depth; cutting it to the kind's depth drops deeper
    // ones, so last() is the node one level up. With the table: 统计查询 (0) gives [root]; 收支报表统计 (1)
    // keeps [root], hangs under it, giving [root, n1]; 统计数据查询 (1) cuts back to [root] and also
    // hangs under it.
    QList<QTreeWidgetItem*> parents;
    for (const SearchKind& kind : kSearchKinds) {
        parents.resize(kind.depth);
        auto* node = kind.depth == 0 ? new QTreeWidgetItem(tvSearchType) : new QTreeWidgetItem(parents.last());
        node->setText(0, QString::fromUtf8(kind.caption));
        // tvSearchTypeDblClick reads this file name back through NodeStringData.
        node->setData(0, TCommon::StringDataRole, QString::fromUtf8(kind.fileName));
        parents << node;
    }
    tvSearchType->expandAll();
    // The title template shows until a query kind is loaded.
    Cell1->OpenFile(programPath(QStringLiteral("Cell\\title.cll")));
    Cell1->SetCurSheet(0);
    gSortDirection = 1;
    // When TreeNodeAt gives a node for 1, it is made current and loaded as if double-clicked.
    if (QTreeWidgetItem* second = TCommon::TreeNodeAt(tvSearchType, 1)) {
        tvSearchType->setCurrentItem(second);
        tvSearchTypeDblClick();
    }
}

void TfrmSearch::btnShowTreeClick()
{
    // The button text names the next action: "隐藏" while the tree is visible, "显示" while hidden.
    const bool show = !pgcLeft->isVisible();
    pgcLeft->setVisible(show);
    btnShowTree->setText(show ? QStringLiteral("隐藏") : QStringLiteral("显示"));
}

// Loads the current node's template into Cell1, resets the field tree and empties the result list.
void TfrmSearch::tvSearchTypeDblClick()
{
    QTreeWidgetItem* node = tvSearchType->currentItem();
    if (!node)
        return;
    const QString file = TCommon::NodeStringData(node);
    // Loading the same file again does nothing, so conditions already entered survive a repeat
    // double click; a heading while no template is loaded also stops here, as both names are
    // empty.
    if (file == sLoadFileName)
        return;
    if (!file.isEmpty()) {
        Cell1->OpenFile(programPath(QStringLiteral("Cell\\Search\\") + file));
        sLoadFileName = file;
    } else {
        Cell1->OpenFile(programPath(QStringLiteral("Cell\\title.cll")));
        sLoadFileName.clear();
    }
    Cell1->SetCurSheet(0);
    Cell1->MoveToCell(1, 1);
    // BR_1&5.cll takes the result fields listed for BR_1&6.cll; a heading passes an empty name,
    // which leaves the field tree empty.
    RefreshResultFieldTree(sLoadFileName == QStringLiteral("BR_1&5.cll") ? QStringLiteral("BR_1&6.cll") : sLoadFileName);
    // The old columns belonged to the previous kind, so the list loses its rows, columns and
    // header labels.
    lvResult->clear();
    lvResult->setColumnCount(0);
    lvResult->setHeaderLabels({});
}

// Rebuilds the field tree from the tDescribeSearchResult rows of the file in iID order: each node
// shows sMemo, carries sFieldName and sAliasName, and starts checked when iShowFlag is "1".
void TfrmSearch::RefreshResultFieldTree(const QString& sFileName)
{
    // With signals blocked, the checks set while building do not call tvResultFieldChecked and its
    // limit warning.
    const QSignalBlocker detach(tvResultField);
    tvResultField->clear();
    if (!sFileName.isEmpty()) {
        runGuarded(kCaller, QStringLiteral("TfrmSearch.RefreshResultFieldTree"), [&] {
            vantrel::db::DataSet ds(&Datam->cnLib);
            Common->ExecSQLQuery(ds, QStringLiteral("Select * from tDescribeSearchResult Where sFileName=? Order by iID"), {sFileName});
            for (ds.first(); !ds.eof(); ds.next()) {
                auto* node = new QTreeWidgetItem(tvResultField);
                node->setText(0, ds.asString(QStringLiteral("sMemo")));
                node->setData(0, TCommon::StringDataRole, ds.asString(QStringLiteral("sFieldName")));
                node->setData(0, TCommon::StringData2Role, ds.asString(QStringLiteral("sAliasName")));
                node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
                node->setCheckState(0, ds.asString(QStringLiteral("iShowFlag")) == QStringLiteral("1") ? Qt::Checked : Qt::Unchecked);
            }
        });
    }
    // Runs for an empty tree too, so the label then reads (0/30).
    UpdateSelCount();
}

// Returns the number of checked top-level fields, which tvResultFieldChecked compares with
// MaxResultFields.
int TfrmSearch::UpdateSelCount()
{
    int n = 0;
    for (int i = 0; i < tvResultField->topLevelItemCount(); ++i)
        if (tvResultField->topLevelItem(i)->checkState(0) == Qt::Checked)
            ++n;
    lblSelCount->setText(QStringLiteral("选择结果显示字段（") + QString::number(n) + QStringLiteral("/30）"));
    return n;
}

// Reacts to each item change; only a count above MaxResultFields acts. Example: with 30 checked,
// checking one more gives 31, so the warning shows and that node is unchecked, bringing the label
// back to 30/30.
void TfrmSearch::tvResultFieldChecked(QTreeWidgetItem* node)
{
    if (UpdateSelCount() <= MaxResultFields)
        return;
    vantrel::prompts().message(vantrel::MessageKind::Warning, gsSystemTitle,
                               QStringLiteral("对不起，您所选择的结果显示字段已经超过30项，无法选择更多的结果显示字段！"));
    {
        // Blocked so the uncheck does not call this handler again.
        const QSignalBlocker detach(tvResultField);
        node->setCheckState(0, Qt::Unchecked);
    }
    UpdateSelCount();
}

// Checks the nodes before `firstUnchecked` and unchecks the rest, with the check handler detached.
void TfrmSearch::setFieldChecks(int firstUnchecked)
{
    // Signals are blocked so a mass change skips the per-item limit check; callers refresh the
    // label afterwards.
    const QSignalBlocker detach(tvResultField);
    for (int i = 0; i < tvResultField->topLevelItemCount(); ++i)
        tvResultField->topLevelItem(i)->setCheckState(0, i < firstUnchecked ? Qt::Checked : Qt::Unchecked);
}

// Example: with 45 fields the user is asked; yes checks the first 30 and unchecks the other 15, no
// leaves the checks as they were.
void TfrmSearch::btnSelectAllClick()
{
    const int count = tvResultField->topLevelItemCount();
    if (count <= MaxResultFields)
        setFieldChecks(count);
    else if (vantrel::prompts().askYesNo(gsSystemTitle,
                                         QStringLiteral("当前选择结果显示字段列表数量超过30项，系统将只选择前30项，是否继续？")))
        setFieldChecks(MaxResultFields);
    UpdateSelCount();
}

void TfrmSearch::btnSelectNoneClick()
{
    setFieldChecks(0);
    UpdateSelCount();
}

void TfrmSearch::Cell1DropCellSelected(int col, int row)
{
    const int sheet = Cell1->GetCurSheet();
    // The sheet is recalculated before the dependent cells are set.
    if (Cell1->GetSheetLabel(sheet) != kLevelSheet)
        return;
    Cell1->CalculateSheet(sheet);
    // Cell (5,6) holds the funding mode, which decides the start-up funds cell (11,6).
    if (col == 5 && row == 6) {
        // Start-up funds are entered for the advance funding mode only; otherwise they are 0 and locked.
        if (Cell1->GetCellString(5, 6, sheet) != kFundingModeAdvance) {
            Cell1->SetCellDouble(11, 6, sheet, 0);
            Cell1->SetCellInput(11, 6, sheet, vantrel::sheet::InputLocked);
        } else {
            Cell1->SetCellInput(11, 6, sheet, vantrel::sheet::InputInteger);
        }
    } else if (col == 5 && row == 8) {
        // Emptied first, then filled with the sub-kinds for the value now in (5,8).
        Cell1->SetDroplistCell(9, 8, sheet, QString());
        Cell1->SetDroplistCell(9, 8, sheet, dropListText(unitSubKinds(Cell1->GetCellString(5, 8, sheet))));
    }
}

// A typed amount is checked and rounded as in the statements: beyond 1e14 either way it becomes 0,
// with the message. What the check leaves as typed (a cell that is not numeric, 0, no number)
// recalculates the sheet.
void TfrmSearch::Cell1EditFinish(int col, int row, QString& text)
{
    const int sheet = Cell1->GetCurSheet();
    // The second argument is whether the cell's number type is 1, the same test the paste check
    // uses.
    const EntryCheck entry = checkEntry(text, Cell1->GetCellNumType(col, row, sheet) == 1);
    if (entry.tooLarge)
        vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle, QStringLiteral("输入的数目过大，请重新输入！"));
    // A replaced text reaches the cell through `text`, and the sheet is not recalculated here in
    // that case.
    if (entry.replace)
        text = entry.text;
    else
        Cell1->CalculateSheet(sheet);
}

// Unlike start-up, all range boxes end unchecked.
void TfrmSearch::btnClearClick()
{
    for (QCheckBox* c : {chkProject, chkTopic, chkSubTopic, chkTask})
        c->setChecked(false);
    for (QLineEdit* e : {edtYearLXFrom, edtYearLXTo, edtPeriodFrom, edtPeriodTo})
        e->clear();
    // Loops start at 1, so row 0 and column 0 are never touched; locked cells and empty cells are
    // skipped, leaving the template's fixed text in place.
    for (int s = 0; s < Cell1->GetTotalSheets(); ++s)
        for (int r = 1; r < Cell1->GetRows(s); ++r)
            for (int c = 1; c < Cell1->GetCols(s); ++c)
                if (Cell1->GetCellInput(c, r, s) != vantrel::sheet::InputLocked && !Cell1->GetCellString(c, r, s).isEmpty())
                    Cell1->SetCellString(c, r, s, QString());
}

// Give the remembered sort state to code outside the window.
int TfrmSearch::sortColumn() { return gSortColumn; }
int TfrmSearch::sortDirection() { return gSortDirection; }

// A click on the sorted column reverses the direction; a new column keeps the current direction.
// Example: column 2 sorted at -1, a click on column 3 sorts by column 3 at -1.
void TfrmSearch::lvResultColumnClick(int column)
{
    if (column == gSortColumn)
        gSortDirection = -gSortDirection;
    else
        gSortColumn = column;
    sortListRows(lvResult, gSortColumn, gSortDirection);
}
