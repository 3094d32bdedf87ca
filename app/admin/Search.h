#pragma once
// The statistics query: a query kind chosen in a tree loads its condition template into a sheet;
// the user fills in conditions, picks up to 30 result fields, and gets the matching projects in a
// list that can be exported to Excel. The main window's command for it stays hidden and disabled.

#include "SearchSql.h"

#include <QMainWindow>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
namespace vantrel::sheet {
class TCell;
}

class TfrmSearch : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmSearch(QWidget* parent = nullptr);
    ~TfrmSearch() override;

    static constexpr int MaxResultFields = 30;

    QString sLoadFileName;  // the condition template loaded now (a file name under cell/Search)

    QTabWidget* pgcLeft;
    QWidget* tsSearchType;
    QTreeWidget* tvSearchType;
    QAction* btnShowTree;
    QTabWidget* pgcRight;
    QWidget* tsCondition;
    QWidget* tsResult;
    vantrel::sheet::TCell* Cell1;
    vantrel::sheet::TCell* Cell2;
    QCheckBox* chkProject;
    QCheckBox* chkTopic;
    QCheckBox* chkSubTopic;
    QCheckBox* chkTask;
    QLineEdit* edtYearLXFrom;
    QLineEdit* edtYearLXTo;
    QLineEdit* edtPeriodFrom;
    QLineEdit* edtPeriodTo;
    QPushButton* btnSearch;
    QPushButton* btnClear;
    QTreeWidget* tvResultField;
    QLabel* lblSelCount;
    QPushButton* btnSelectAll;
    QPushButton* btnSelectNone;
    QTreeWidget* lvResult;
    QAction* btnReSearch;
    QAction* btnToExcel;
    QAction* btnClose;

    void FormCreate();
    void btnShowTreeClick();
    void tvSearchTypeDblClick();
    void RefreshResultFieldTree(const QString& sFileName);
    int UpdateSelCount();
    void tvResultFieldChecked(QTreeWidgetItem* node);
    void btnSelectAllClick();
    void btnSelectNoneClick();
    void Cell1DropCellSelected(int col, int row);
    // The end of an edit in the condition sheet: an amount is checked and rounded as in the
    // statements (checkEntry), which may rewrite the typed text.
    void Cell1EditFinish(int col, int row, QString& text);
    void btnClearClick();
    void btnSearchClick();
    void lvResultColumnClick(int column);
    void btnToExcelClick();
    void GetPrintCurInfo();

    // The query of the search command for the current template, the result fields and the range
    // bar; empty when nothing can be queried.
    SearchQuery SearchSql();
    // The checked result fields, in tree order.
    QList<SearchField> CheckedFields() const;
    // GetSearchSql over this window's result-field tree and condition sheet.
    SearchQuery GetSearchSql(const QString& sFileName, const QString& sKeyTable, const QString& sKeyField,
                             const QString& sKeyValueType);
    // The text of a condition cell: a number as plain digits, anything else as shown.
    QString ConditionText(int col, int row, int sheet) const;

    static int sortColumn();
    static int sortDirection();

private:
    void createToolBar();
    void createSearchTypePage();
    void createConditionPage();
    QWidget* createRangeBar();
    void createResultPage();
    QWidget* createFieldPanel();
    QWidget* createListPanel();
    void createExportSheet();
    void layoutPanels();
    void connectCommands();
    void setFieldChecks(int firstUnchecked);
};

extern TfrmSearch* frmSearch;
