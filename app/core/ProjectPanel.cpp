/*
 * Builds the left panel of the workspaces and the lower help pane, and runs the project filter.
 * The left panel has a project tree page with its status box and a filter page with four edits, a
 * button, a count and a result list. queryProjectFilter fetches ID and name rows, and
 * showProjectFilterResults refills the list and announces the count. The widgets are returned as
 * plain pointers owned by their Qt parents. The result list keeps its sort state in its own
 * dynamic properties.
 */
#include "ProjectPanel.h"

#include "Common.h"
#include "Database.h"
#include "Datam.h"
#include "ProjectFilter.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "TCell.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sorting state of one result list, kept on the list itself.
void sortByColumn(QTreeWidget* list, int column)
{
    // Both properties are absent until the first click and read as 0, so the first click on any
    // column, column 0 included, sorts ascending.
    const int lastColumn = list->property("sortColumn").toInt();
    int direction = list->property("sortDirection").toInt();
    // A second click on the same column flips the direction; any other column starts ascending.
    // Example: clicks on columns 0, 0, 1 give 1, -1, 1.
    direction = column == lastColumn && direction != 0 ? -direction : 1;
    list->setProperty("sortColumn", column);
    list->setProperty("sortDirection", direction);
    QList<QTreeWidgetItem*> items;
    // Every item is taken out, sorted and added back, so the list owns all of them again
    // afterwards.
    while (list->topLevelItemCount() > 0)
        items << list->takeTopLevelItem(0);
    // The direction flips the sign of a case-insensitive compare; the sort is stable, so rows with
    // equal text keep the order they had before.
    std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return QString::compare(a->text(column), b->text(column), Qt::CaseInsensitive) * direction < 0;
    });
    list->addTopLevelItems(items);
}

} // namespace

void typeUpperCase(QLineEdit* edit)
{
    // textEdited fires only when the user types, not for setText, so the upper-casing below does
    // not trigger itself again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const int pos = edit->cursorPosition();
        edit->setText(text.toUpper());
        // setText moves the cursor to the end; restoring it lets the user type in the middle of an
        // ID.
        edit->setCursorPosition(pos);
    });
}

ProjectPanel createProjectPanel(QWidget* owner, const QString& statusPrefix)
{
    // Value-initialised, so every pointer starts null.
    ProjectPanel p{};
    p.panelLeft = new QWidget(owner);
    p.panelLeft->setObjectName(QStringLiteral("panelLeft"));
    auto* leftLayout = new QVBoxLayout(p.panelLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    p.pcUnitView = new QTabWidget(p.panelLeft);
    p.pcUnitView->setObjectName(QStringLiteral("pcUnitView"));
    leftLayout->addWidget(p.pcUnitView);

    // Made without a parent; addTab reparents the page into the tab widget.
    p.tsTreeView = new QWidget;
    p.tsTreeView->setObjectName(QStringLiteral("tsTreeView"));
    auto* treeLayout = new QVBoxLayout(p.tsTreeView);
    p.UnitTree = new QTreeWidget(p.tsTreeView);
    p.UnitTree->setObjectName(QStringLiteral("UnitTree"));
    p.UnitTree->setHeaderHidden(true);
    p.UnitTree->setToolTip(QStringLiteral("用户列表"));
    treeLayout->addWidget(p.UnitTree, 1);
    p.GroupBox1 = new QGroupBox(QStringLiteral("数据状态"), p.tsTreeView);
    p.GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* statusForm = new QFormLayout(p.GroupBox1);
    auto label = [&](const QString& name, const QString& text) {
        auto* l = new QLabel(text, p.GroupBox1);
        l->setObjectName(statusPrefix + name);
        return l;
    };
    p.cellStatus = label(QStringLiteral("CellStatus"), QStringLiteral("没有通过"));
    p.textStatus = label(QStringLiteral("TextStatus"), QStringLiteral("没有通过"));
    p.status = label(QStringLiteral("Status"), QStringLiteral("尚未上报"));
    p.cmdPicInfo = new QPushButton(QStringLiteral("点击查看"), p.GroupBox1);
    p.cmdPicInfo->setObjectName(QStringLiteral("cmdPicInfo"));
    p.cmdPicInfo->setFlat(true);
    p.cmdPicInfo->setStyleSheet(QStringLiteral("color: red;"));
    statusForm->addRow(QStringLiteral("报表审核："), p.cellStatus);
    statusForm->addRow(QStringLiteral("报告审核："), p.textStatus);
    statusForm->addRow(QStringLiteral("上报状态："), p.status);
    statusForm->addRow(QStringLiteral("图标释义："), p.cmdPicInfo);
    treeLayout->addWidget(p.GroupBox1);
    p.pcUnitView->addTab(p.tsTreeView, QStringLiteral("树型结构显示"));

    p.tsFilter = new QWidget;
    p.tsFilter->setObjectName(QStringLiteral("tsFilter"));
    auto* filterLayout = new QVBoxLayout(p.tsFilter);
    auto edit = [&](const char* name, const QString& caption) {
        filterLayout->addWidget(new QLabel(caption, p.tsFilter));
        auto* e = new QLineEdit(p.tsFilter);
        e->setObjectName(QString::fromLatin1(name));
        filterLayout->addWidget(e);
        return e;
    };
    p.edtProjID = edit("edtProjID", QStringLiteral("编号："));
    typeUpperCase(p.edtProjID);
    p.edtProjName = edit("edtProjName", QStringLiteral("名称："));
    p.edtUnitName = edit("edtUnitName", QStringLiteral("承担单位："));
    p.edtManager = edit("edtManager", QStringLiteral("负责人："));
    p.cmdFilter = new QPushButton(QStringLiteral("过滤"), p.tsFilter);
    p.cmdFilter->setObjectName(QStringLiteral("cmdFilter"));
    p.cmdFilter->setDefault(true);
    p.lblCount = new QLabel(QStringLiteral("0条记录"), p.tsFilter);
    p.lblCount->setObjectName(QStringLiteral("lblCount"));
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(p.lblCount);
    filterRow->addStretch();
    filterRow->addWidget(p.cmdFilter);
    filterLayout->addLayout(filterRow);
    p.lvResults = new QTreeWidget(p.tsFilter);
    p.lvResults->setObjectName(QStringLiteral("lvResults"));
    p.lvResults->setRootIsDecorated(false);
    p.lvResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    p.lvResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p.lvResults->setHeaderLabels({QStringLiteral("编号"), QStringLiteral("名称")});
    p.lvResults->setColumnWidth(0, 90);
    p.lvResults->setColumnWidth(1, 200);
    p.lvResults->header()->setSectionsClickable(true);
    QTreeWidget* list = p.lvResults;
    // The list is the connection's context, so the lambda is disconnected when the list is
    // destroyed.
    QObject::connect(list->header(), &QHeaderView::sectionClicked, list, [list](int column) { sortByColumn(list, column); });
    filterLayout->addWidget(p.lvResults, 1);
    p.pcUnitView->addTab(p.tsFilter, QStringLiteral("过滤显示"));
    return p;
}

QList<QStringList> queryProjectFilter(int yearLX, const QString& id, const QString& name, const QString& unit,
                                      const QString& manager)
{
    const ProjectFilterQuery q = projectFilterQuery(yearLX, id, name, unit, manager);
    // The query runs on the data module's connection with the year and then one pattern per
    // non-empty text as parameters.
    vantrel::db::DataSet ds(&Datam->cn);
    Common->ExecSQLQuery(ds, q.sql, q.params);
    QList<QStringList> rows;
    for (ds.first(); !ds.eof(); ds.next())
        rows.append({ds.asString(QStringLiteral("sProjID")), ds.asString(QStringLiteral("sProjName"))});
    return rows;
}

void announceFilterCount(QLabel* count, int n)
{
    // Example: 3 rows give the message 找到3条符合条件的记录。 and the label 3条记录.
    const QString text = n == 0 ? QStringLiteral("没有找到符合条件的记录！")
                                : QStringLiteral("找到") + QString::number(n) + QStringLiteral("条符合条件的记录。");
    vantrel::prompts().message(vantrel::MessageKind::Information, gsSystemTitle, text);
    count->setText(QString::number(n) + QStringLiteral("条记录"));
}

void showProjectFilterResults(const ProjectPanel& p, const QList<QStringList>& rows)
{
    // The old rows go first, so an empty result leaves an empty list and a count of 0 even though
    // the function returns early.
    p.lvResults->clear();
    announceFilterCount(p.lblCount, static_cast<int>(rows.size()));
    if (rows.isEmpty())
        return;
    // Repainting is off while the rows are added and back on after, so a long result is drawn
    // once.
    p.lvResults->setUpdatesEnabled(false);
    for (const QStringList& row : rows)
        new QTreeWidgetItem(p.lvResults, row);
    p.lvResults->setUpdatesEnabled(true);
}

QTreeWidgetItem* selectProjectNode(QTreeWidget* tree, const QString& id)
{
    // Both IDs are compared without surrounding blanks: the result list shows the stored text as it is.
    const QString wanted = id.trimmed();
    QTreeWidgetItem* node =
        TCommon::FindTreeItem(tree, [&](const QTreeWidgetItem* n) { return TCommon::NodeStringData(n).trimmed() == wanted; });
    // When no node matches, the tree's current item stays as it was and nullptr is returned.
    if (node)
        tree->setCurrentItem(node);
    return node;
}

HelpPane createHelpPane(QWidget* parent, const QString& gridName)
{
    HelpPane pane;
    // Both pages are made without a parent and reparented into pageDown by addTab; the help text
    // is read-only.
    pane.pageDown = new QTabWidget(parent);
    pane.pageDown->setObjectName(QStringLiteral("pageDown"));
    pane.tsHelp = new QWidget;
    pane.tsHelp->setObjectName(QStringLiteral("tsHelp"));
    auto* helpLayout = new QVBoxLayout(pane.tsHelp);
    pane.lsbHelp = new QTextEdit(pane.tsHelp);
    pane.lsbHelp->setObjectName(QStringLiteral("lsbHelp"));
    pane.lsbHelp->setReadOnly(true);
    helpLayout->addWidget(pane.lsbHelp);
    pane.cmdHelpExit = new QPushButton(QStringLiteral("×"), pane.tsHelp);
    pane.cmdHelpExit->setObjectName(QStringLiteral("cmdHelpExit"));
    pane.cmdHelpExit->setToolTip(QStringLiteral("隐藏平衡关系审核表格"));
    helpLayout->addWidget(pane.cmdHelpExit, 0, Qt::AlignRight);
    pane.pageDown->addTab(pane.tsHelp, QStringLiteral("操作提示"));
    pane.tsErrorMsg = new QWidget;
    pane.tsErrorMsg->setObjectName(QStringLiteral("tsErrorMsg"));
    auto* errLayout = new QVBoxLayout(pane.tsErrorMsg);
    pane.grid = new vantrel::sheet::TCell(pane.tsErrorMsg);
    // The grid alone takes its object name from the caller; every other widget has a fixed name.
    pane.grid->setObjectName(gridName);
    errLayout->addWidget(pane.grid);
    pane.pageDown->addTab(pane.tsErrorMsg, QStringLiteral("平衡审核"));
    return pane;
}
