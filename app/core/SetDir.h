#pragma once
// The workbook settings dialog: lists the workbooks with their acceptance years, adds a workbook
// for a chosen year (a copy of the empty template holding that year), renames and deletes one, and
// opens the UserData folder. Shown modally; it frees itself when closed.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmSetDir : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetDir(QWidget* parent = nullptr);
    ~TfrmSetDir() override;

    QTreeWidget* lvDirList;
    QLineEdit* edtName;
    QComboBox* cmbNewYearLX;
    QPushButton* btnAddDir;
    QPushButton* btnModifyDir;
    QPushButton* btnDelDir;
    QPushButton* btnOpenDir;
    QPushButton* btnCancel;

    void FormCreate();
    void FormShow();
    void lvDirListSelectItem();
    void btnAddClick();
    void btnModifyClick();
    void btnDelClick();
    void btnOpenDirClick();
    void btnCancelClick();

    // The row of a workbook, or nullptr.
    QTreeWidgetItem* rowOf(const QString& name) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidgetItem* addRow(const QString& name, const QString& year);
    void inform(const QString& text);
};

extern TfrmSetDir* frmSetDir;
// Creates the dialog when absent and shows it modally through prompts(); it is freed afterwards.
void showSetDirModally(QWidget* parent);
