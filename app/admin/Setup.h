#pragma once
// The project administration window: the project tree (or the filter) on the left, the 13-column
// project list on the right, and the commands 新增, 删除, 修改, 导出Excel and 关闭. Adding and
// modifying go through the project editor; deleting goes straight to the project record.

#include <QMainWindow>

#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
namespace vantrel::db {
class DataSet;
}
namespace vantrel::sheet {
class TCell;
}

class TfrmSetup : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmSetup(QWidget* parent = nullptr);
    ~TfrmSetup() override;

    int iShowYear = 0;
    QString sProjIDSelected;
    QString sProjIDModify;    // written by the project editor after a modification
    qint32 bHaveChanged = 0;  // set by the project editor when it added or modified a project

    QTabWidget* pgcLeft;
    QWidget* tsTree;
    QWidget* tsFilter;
    QTreeWidget* tvUserinfo;
    QTreeWidget* lvUserInfo;
    QLineEdit* edtProjID;
    QLineEdit* edtProjName;
    QLineEdit* edtUnitName;
    QLineEdit* edtManager;
    QPushButton* btnFilter;
    QLabel* lblCount;
    QAction* mnuAddProject;
    QAction* mnuDelProject;
    QAction* mnuModifyProjInfo;
    QAction* cmdToExcelCur;
    QAction* mnuExit;
    QPushButton* cmdPicInfo;
    vantrel::sheet::TCell* Cell1;

    void FormCreate();
    void mnuExitClick();
    void tvUserinfoChange();
    void ShowProjList(const QString& sID, std::optional<int> iYear = std::nullopt);
    void FillProjList(vantrel::db::DataSet& ds, std::optional<int> iYear);
    void lvUserInfoSelectItem();
    void mnuAddProjectClick();
    void mnuModifyProjInfoClick();
    void mnuDelProjectClick();
    void lvUserInfoColumnClick(int column);
    // CompareText of the two rows in the sort column, times the direction.
    int lvUserInfoCompare(const QTreeWidgetItem* item1, const QTreeWidgetItem* item2) const;
    void btnFilterClick();
    void cmdToExcelCurClick();
    void GetPrintCurInfo();
    void cmdPicInfoClick();

    // The sort state of the list: the column survives the window, the direction is reset when a
    // window is created.
    static int sortColumn();
    static int sortDirection();

    // Texts compared as Delphi's CompareText: ASCII letters without regard to case, everything
    // else by its code; negative, 0 or positive.
    static int CompareText(const QString& a, const QString& b);
    // "已上报　" + report time + " " + check code when position 5 of the status is "1", else "未上报".
    static QString ReportStateText(const QString& sProjID, const QString& sDataStatus, double fReportDate);

private:
    // Construction, in the order the constructor runs them.
    void createToolBar();
    void createTreePanel();
    void createFilterPanel();
    void createProjectList();
    void layoutPanels();
    void connectCommands();
    void rebuildTree();
    void selectFirstNode();
    void selectAndListNode(const QString& sProjID);
    void ensureEditor();
};

extern TfrmSetup* frmSetup;
