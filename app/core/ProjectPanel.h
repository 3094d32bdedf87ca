#pragma once
// The left panel of the statement and report-text workspaces: the project tree page with the status
// box ("数据状态") and the filter page ("过滤显示") with its result list.

#include <QList>
#include <QString>
#include <QStringList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
namespace vantrel::sheet {
class TCell;
}

struct ProjectPanel {
    QWidget* panelLeft;
    QTabWidget* pcUnitView;
    QWidget *tsTreeView, *tsFilter;
    QTreeWidget* UnitTree;
    QGroupBox* GroupBox1;
    QLabel *cellStatus, *textStatus, *status;
    QPushButton* cmdPicInfo;
    QLineEdit *edtProjID, *edtProjName, *edtUnitName, *edtManager;
    QPushButton* cmdFilter;
    QLabel* lblCount;
    QTreeWidget* lvResults;
};

// Makes `edit` type upper case, as project IDs are written; the cursor stays where it was.
void typeUpperCase(QLineEdit* edit);

// Builds the panel inside `owner`. `statusPrefix` names the status labels: "lb" gives
// lbCellStatus, lbTextStatus, lbStatus; "lbl" gives lblCellStatus, … The project-ID edit types
// upper case; a click on a column header of the result list sorts by that column, a second click
// on the same column reverses the order.
ProjectPanel createProjectPanel(QWidget* owner, const QString& statusPrefix);

// The projects of the acceptance year that match the typed texts: sProjID and sProjName of each,
// in ID order. A failing query is raised to the caller.
QList<QStringList> queryProjectFilter(int yearLX, const QString& id, const QString& name, const QString& unit,
                                      const QString& manager);
// Tells the user how many projects a filter found ("没有找到符合条件的记录！", or "找到" n
// "条符合条件的记录。") and shows the count in `count` as n "条记录".
void announceFilterCount(QLabel* count, int n);
// Shows filter results in the panel's list and count, announced as announceFilterCount does.
void showProjectFilterResults(const ProjectPanel& panel, const QList<QStringList>& rows);

// The first tree node whose project ID (trimmed) equals `id`, selected; nullptr when there is none.
QTreeWidgetItem* selectProjectNode(QTreeWidget* tree, const QString& id);

// The lower pane of the workspaces' right side: the "操作提示" page with the help text and its ×
// button, and the "平衡审核" page holding one grid named `gridName`.
struct HelpPane {
    QTabWidget* pageDown;
    QWidget *tsHelp, *tsErrorMsg;
    QTextEdit* lsbHelp;
    QPushButton* cmdHelpExit;
    vantrel::sheet::TCell* grid;
};

// Builds the pane as a child of `parent` (a splitter of the owner).
HelpPane createHelpPane(QWidget* parent, const QString& gridName);
