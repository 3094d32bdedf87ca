/*
 * A modal dialog that asks how many rows to append (1 to 50) and, on OK, passes that count with
 * positions taken from the current sheet to statementServices().AppendRowEx. Callers set Cell1,
 * iBeginRow and iRowCount before calling Show, and Show closes the dialog unshown when iRowCount
 * is 0. Every close destroys the dialog, and frmAppendRow, being a QPointer, then reads as null.
 */
#include "AppendRow.h"

#include "Prompts.h"
#include "StatementServices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// A QPointer is reset to null when the dialog it tracks is deleted, so holders can test it before
// use.
QPointer<TfrmAppendRow> frmAppendRow;

TfrmAppendRow::TfrmAppendRow(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAppendRow"));
    // Every exit path (Show with no rows, OK, Cancel) ends in close(), so the dialog is deleted
    // each time.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("追加行"));
    spinRows = new QSpinBox(this);
    spinRows->setObjectName(QStringLiteral("spinRows"));
    spinRows->setRange(1, 50);
    spinRows->setValue(1);
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("共追加"), this));
    row->addWidget(spinRows);
    row->addWidget(new QLabel(QStringLiteral("行"), this));
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("（注：一次最多只能追加50行）"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    // This must follow the layout setup, since the fixed size is taken from the finished layout's
    // size hint.
    setFixedSize(sizeHint());

    connect(cmdOK, &QPushButton::clicked, this, &TfrmAppendRow::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmAppendRow::cmdCancelClick);
}

TfrmAppendRow::~TfrmAppendRow() = default;

void TfrmAppendRow::Show()
{
    if (iRowCount == 0) {
        close();
        return;
    }
    vantrel::prompts().execDialog(*this);
}

void TfrmAppendRow::cmdOKClick()
{
    // The dialog is hidden and pending events are processed before the append runs.
    hide();
    vantrel::waits().processEvents();
    if (iRowCount != 0 && Cell1) {
        const int sheet = Cell1->GetCurSheet();
        // GetRows returns the sheet's row count plus one. For example, 31 from GetRows with
        // iRowCount 5 gives n = 25, and with iBeginRow 3 the first argument is 28.
        const int n = Cell1->GetRows(sheet) - 1 - iRowCount;
        statementServices().AppendRowEx(iBeginRow + n, spinRows->value(), iBeginRow, n, Cell1);
    }
    // accept() sets the Accepted result before close() deletes the dialog.
    accept();
    close();
}

void TfrmAppendRow::cmdCancelClick()
{
    reject();
    close();
}
