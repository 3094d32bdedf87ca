#pragma once
// The row-append dialog "追加行": how many rows (1 to 50) to add after the last data row of the
// current sheet's floating area. Created for each use by the statement workspaces.

#include "TCell.h"

#include <QDialog>
#include <QPointer>

class QSpinBox;
class QPushButton;

class TfrmAppendRow : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAppendRow(QWidget* parent = nullptr);
    ~TfrmAppendRow() override;

    QSpinBox* spinRows;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    vantrel::sheet::TCell* Cell1 = nullptr;
    QString cUserType;
    int iBeginRow = 0;
    int iRowCount = 0;

    // Shows the dialog modally when the sheet has a floating area, else closes it at once.
    void Show();
    void cmdOKClick();
    void cmdCancelClick();
};

extern QPointer<TfrmAppendRow> frmAppendRow;
