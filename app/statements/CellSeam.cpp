/*
 * Exposes spreadsheet-control method names over a Workbook model and shows only the current
 * sheet's label in a QLabel. Accessors that take a sheet index check hasSheet and return 0, an
 * empty string or 1.0 for a missing sheet. Print setup acts on the current sheet cur_. Cursor and
 * selection live in fields and are reported through SelChanged. TypeText passes text through
 * EditFinish before storing it and marking the workbook modified.
 */
#include "CellSeam.h"

#include "CllFile.h"

#include <QLabel>
#include <QVBoxLayout>

SeamCell::SeamCell(QWidget* parent) : QWidget(parent), label_(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
}

// The password is ignored. A failed load returns 0 and keeps the previous workbook, while success
// resets to sheet 0.
int SeamCell::OpenFile(const QString& path, const QString&)
{
    vantrel::sheet::Workbook book;
    if (!vantrel::sheet::loadCllFile(path, book))
        return 0;
    book_ = std::move(book);
    cur_ = 0;
    ReDraw();
    return 1;
}

void SeamCell::closefile()
{
    book_ = vantrel::sheet::Workbook();
    cur_ = 0;
    ReDraw();
}

void SeamCell::SetCurSheet(int sheet)
{
    // An out-of-range index is ignored. Otherwise the label is redrawn, and SheetChanged fires
    // only when the index really changes.
    if (!book_.hasSheet(sheet))
        return;
    const int old = cur_;
    cur_ = sheet;
    ReDraw();
    if (old != sheet)
        emit SheetChanged(old, sheet);
}

QString SeamCell::GetSheetLabel(int sheet) const { return book_.hasSheet(sheet) ? book_.sheet(sheet).label() : QString(); }
// The model's count plus one, so a sheet of 30 rows reports 31. Callers subtract 1, as the append
// dialog does.
int SeamCell::GetRows(int sheet) const { return book_.hasSheet(sheet) ? book_.sheet(sheet).rows() + 1 : 0; }
int SeamCell::GetCols(int sheet) const { return book_.hasSheet(sheet) ? book_.sheet(sheet).cols() + 1 : 0; }

int SeamCell::GetCellNumType(int col, int row, int sheet) const
{
    if (!book_.hasSheet(sheet))
        return 0;
    const auto* c = book_.sheet(sheet).cellAt(col, row);
    // A position the model holds no cell for reads as number type 0.
    return c ? c->format.numType : 0;
}

int SeamCell::GetCellInput(int col, int row, int sheet) const
{
    if (!book_.hasSheet(sheet))
        return 0;
    const auto* c = book_.sheet(sheet).cellAt(col, row);
    return c ? c->inputMode : 0;
}

void SeamCell::SetCellInput(int col, int row, int sheet, int mode)
{
    if (!book_.hasSheet(sheet))
        return;
    // Writes to positions without a cell are dropped.
    if (auto* c = book_.sheet(sheet).cellAt(col, row))
        c->inputMode = mode;
}

QString SeamCell::GetDroplist(int col, int row, int sheet) const
{
    if (!book_.hasSheet(sheet))
        return {};
    const auto* c = book_.sheet(sheet).cellAt(col, row);
    return c ? c->dropList : QString();
}

void SeamCell::SetDroplistCell(int col, int row, int sheet, const QString& items, int option)
{
    if (!book_.hasSheet(sheet))
        return;
    if (auto* c = book_.sheet(sheet).cellAt(col, row)) {
        c->dropList = items;
        c->dropOption = option;
    }
}

void SeamCell::ReDraw()
{
    label_->setText(book_.hasSheet(cur_) ? book_.sheet(cur_).label() : QString());
}

void SeamCell::GetSelectRange(int& col1, int& row1, int& col2, int& row2) const
{
    col1 = selCol1_;
    row1 = selRow1_;
    col2 = selCol2_;
    row2 = selRow2_;
}

void SeamCell::PrintSetOrient(int orientation)
{
    if (book_.hasSheet(cur_))
        book_.sheet(cur_).printSetup().orientation = orientation;
}

void SeamCell::PrintSetMargin(int top, int left, int bottom, int right)
{
    if (!book_.hasSheet(cur_))
        return;
    auto& p = book_.sheet(cur_).printSetup();
    p.marginTop = top;
    p.marginLeft = left;
    p.marginBottom = bottom;
    p.marginRight = right;
}

void SeamCell::PrintSetTopTitle(int first, int last)
{
    if (!book_.hasSheet(cur_))
        return;
    book_.sheet(cur_).printSetup().titleRowFirst = first;
    book_.sheet(cur_).printSetup().titleRowLast = last;
}

// Zoom is stored as a percentage, so 150 reads back as 1.5.
double SeamCell::GetScreenScale(int sheet) const { return book_.hasSheet(sheet) ? book_.sheet(sheet).zoom() / 100.0 : 1.0; }

void SeamCell::SetScreenScale(int sheet, double scale)
{
    // Rounded to a whole percent, so 1.234 is stored as 123.
    if (book_.hasSheet(sheet))
        book_.sheet(sheet).setZoom(qRound(scale * 100));
}

void SeamCell::MoveTo(int col, int row)
{
    curCol_ = col;
    curRow_ = row;
    // Moving the cursor collapses the selection to that single cell.
    selCol1_ = selCol2_ = col;
    selRow1_ = selRow2_ = row;
    emit SelChanged(col, row, col, row);
}

void SeamCell::Select(int col1, int row1, int col2, int row2)
{
    curCol_ = col1;
    curRow_ = row1;
    selCol1_ = col1;
    selRow1_ = row1;
    selCol2_ = col2;
    selRow2_ = row2;
    emit SelChanged(col1, row1, col2, row2);
}

void SeamCell::TypeText(int col, int row, const QString& text)
{
    MoveTo(col, row);
    // A locked cell refuses the text before EditFinish is emitted, so nothing is stored or marked
    // modified.
    if (GetCellInput(col, row, cur_) == vantrel::sheet::InputLocked)
        return;
    QString entry = text;
    int approve = 0;
    // The text goes by reference, so a directly connected handler can rewrite it, and the
    // rewritten text is what gets stored.
    emit EditFinish(entry, approve);
    book_.setCellText(cur_, col, row, entry);
    book_.setModified(true);
    emit ChangeCell(col, row, entry);
}

void SeamCell::ChooseDropEntry(int col, int row, const QString& entry)
{
    MoveTo(col, row);
    // A drop-list choice skips the lock check and EditFinish, and is stored as given.
    book_.setCellText(cur_, col, row, entry);
    book_.setModified(true);
    emit DropCellSelected(col, row);
}
