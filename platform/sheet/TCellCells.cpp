// Spreadsheet control: cells, rows and columns, input modes.

#include "TCell.h"
#include "TCellPrivate.h"

#include "CllFile.h"
#include "Prompts.h"
#include "PrintRouter.h"
#include "SheetPrinter.h"
#include "SheetRenderer.h"
#include "XlsxExport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTabBar>

namespace vantrel::sheet {

using namespace tcell;

// ---- Cells ---------------------------------------------------------------------------------

int TCell::GetRows(int sheet) const
{
    // Sheet rows are numbered from 1, and the count reported is one more than the sheet's rows: a
    // sheet of 20 rows gives 21, and a sheet that cannot be found gives 0. SetRows undoes the
    // offset, so SetRows(GetRows()) leaves the size as it was.
    const Sheet* sh = sheetPtr(sheet);
    return sh ? sh->rows() + 1 : 0;
}

int TCell::GetCols(int sheet) const
{
    const Sheet* sh = sheetPtr(sheet);
    return sh ? sh->cols() + 1 : 0;
}

void TCell::SetRows(int rows, int sheet)
{
    if (Sheet* sh = sheetPtr(sheet)) {
        // resize takes columns first, so the column count is kept. The subtraction matches
        // GetRows' offset, e.g. SetRows(21) leaves 20 rows; 0 or 1 leaves none, and a negative
        // count cannot reach resize.
        sh->resize(sh->cols(), std::max(0, rows - 1));
        changed();
        updateScrollBars();
    }
}

void TCell::SetCols(int cols, int sheet)
{
    if (Sheet* sh = sheetPtr(sheet)) {
        // The same offset as SetCols' row twin, with rows kept: SetCols(11) leaves 10 columns.
        sh->resize(std::max(0, cols - 1), sh->rows());
        changed();
        updateScrollBars();
    }
}

QString TCell::GetCellString(int col, int row, int sheet) const
{
    return m_book.cellText(sheetIndex(sheet), col, row);
}

void TCell::SetCellString(int col, int row, int sheet, const QString& text)
{
    // The view is repainted only when the book reports that it set the text.
    if (m_book.setCellText(sheetIndex(sheet), col, row, text))
        viewport()->update();
}

double TCell::GetCellDouble(int col, int row, int sheet) const
{
    return m_book.cellNumber(sheetIndex(sheet), col, row);
}

void TCell::SetCellDouble(int col, int row, int sheet, double value)
{
    if (m_book.setCellNumber(sheetIndex(sheet), col, row, value))
        viewport()->update();
}

void TCell::SetCellFormula(int col, int row, int sheet, const QString& formula)
{
    if (m_book.setCellFormula(sheetIndex(sheet), col, row, formula))
        viewport()->update();
}

QString TCell::GetCellFormula(int col, int row, int sheet) const
{
    return m_book.cellFormula(sheetIndex(sheet), col, row);
}

int TCell::GetCellNumType(int col, int row, int sheet) const
{
    // Getters fall back to 0 when cellPtr finds no cell; setters then do nothing and call no
    // changed().
    const Cell* c = cellPtr(col, row, sheet);
    return c ? c->format.numType : 0;
}

void TCell::SetCellNumType(int col, int row, int sheet, int type)
{
    if (Cell* c = cellPtr(col, row, sheet)) {
        c->format.numType = type;
        changed();
    }
}

int TCell::GetCellDigital(int col, int row, int sheet) const
{
    const Cell* c = cellPtr(col, row, sheet);
    // A negative decimal count is stored as given by SetCellDigital but read back as 0.
    return c ? std::max(0, c->format.decimals) : 0;
}

void TCell::SetCellDigital(int col, int row, int sheet, int decimals)
{
    if (Cell* c = cellPtr(col, row, sheet)) {
        c->format.decimals = decimals;
        changed();
    }
}

void TCell::MergeCells(int col1, int row1, int col2, int row2, int sheet)
{
    if (Sheet* sh = sheetPtr(sheet)) {
        // The corners may come in any order: MergeCells(5,3,2,1) merges columns 2–5, rows 1–3.
        // changed() runs only when merge reports success.
        if (sh->merge({std::min(col1, col2), std::min(row1, row2), std::max(col1, col2), std::max(row1, row2)}))
            changed();
    }
}

void TCell::UnmergeCells(int col1, int row1, int col2, int row2, int sheet)
{
    if (Sheet* sh = sheetPtr(sheet)) {
        // Unlike MergeCells, changed() runs whether or not anything was unmerged.
        sh->unmerge({std::min(col1, col2), std::min(row1, row2), std::max(col1, col2), std::max(row1, row2)});
        changed();
    }
}

void TCell::MoveToCell(int col, int row)
{
    // Not extending: the selection collapses to this cell, and setCurrent moves it to the top left
    // of any merged area holding it.
    setCurrent(col, row, false);
}

void TCell::GetSelectRange(int& col1, int& row1, int& col2, int& row2) const
{
    // Anchor and current cell can lie on either side of each other, so the corners are sorted
    // first.
    col1 = std::min(m_anchorCol, m_curCol);
    col2 = std::max(m_anchorCol, m_curCol);
    row1 = std::min(m_anchorRow, m_curRow);
    row2 = std::max(m_anchorRow, m_curRow);
    // A selection always covers the merged areas it touches.
    if (const Sheet* sh = sheetPtr(-1)) {
        // Growing over one merged area can make the rectangle touch another, so passes repeat
        // until one grows nothing. With (2,2) selected, an area over columns 2–3 of row 2 widens
        // it to 2–3; an area over column 3, rows 2–4, then touches it and the next pass makes it
        // rows 2–4. This works on the current sheet only.
        bool grown = true;
        while (grown) {
            grown = false;
            for (const CellRange& m : sh->merges()) {
                if (!m.intersects({col1, row1, col2, row2}))
                    continue;
                if (m.col1 < col1 || m.row1 < row1 || m.col2 > col2 || m.row2 > row2) {
                    col1 = std::min(col1, m.col1);
                    row1 = std::min(row1, m.row1);
                    col2 = std::max(col2, m.col2);
                    row2 = std::max(row2, m.row2);
                    grown = true;
                }
            }
        }
    }
}

void TCell::SelectRange(int col1, int row1, int col2, int row2)
{
    const Sheet* sh = sheetPtr(-1);
    // Both corners must lie in the current sheet or nothing changes. The first corner becomes the
    // anchor, the second the current cell. The signal's range is sorted but not grown over merged
    // areas, as GetSelectRange's would be.
    if (!sh || !sh->contains(col1, row1) || !sh->contains(col2, row2))
        return;
    m_anchorCol = col1;
    m_anchorRow = row1;
    m_curCol = col2;
    m_curRow = row2;
    viewport()->update();
    emit OnSelChanged(std::min(col1, col2), std::min(row1, row2), std::max(col1, col2), std::max(row1, row2));
}

void TCell::CopyRange(int col1, int row1, int col2, int row2, int sheet)
{
    // The copy is kept in the control, not in the system clipboard; Paste and PasteDown read it.
    m_clip = m_book.copyRange(sheetIndex(sheet), {std::min(col1, col2), std::min(row1, row2), std::max(col1, col2),
                                                  std::max(row1, row2)});
}

void TCell::Paste(int col, int row, int type, int sameSize, int skipBlanks)
{
    // Nothing is pasted until a CopyRange has left a non-empty copy. The paste goes to the current
    // sheet, and the int flags count as true when non-zero.
    if (m_clip.isEmpty())
        return;
    m_book.paste(m_cur, col, row, m_clip, type, sameSize != 0, skipBlanks != 0);
    viewport()->update();
}

void TCell::PasteDown(int col, int row, int times, int type, int skipBlanks)
{
    if (m_clip.isEmpty())
        return;
    // As Paste, with times passed on to the book's pasteDown unchanged.
    m_book.pasteDown(m_cur, col, row, times, m_clip, type, skipBlanks != 0);
    viewport()->update();
}

void TCell::SetCellAlign(int col, int row, int sheet, int align)
{
    if (Cell* c = cellPtr(col, row, sheet)) {
        c->format.align = align;
        changed();
    }
}

int TCell::GetCellAlign(int col, int row, int sheet) const
{
    const Cell* c = cellPtr(col, row, sheet);
    return c ? c->format.align : 0;
}

int TCell::FindColorIndex(int color, int addWhenMissing)
{
    // Any non-zero addWhenMissing counts as true.
    return m_book.findColorIndex(color, addWhenMissing != 0);
}

void TCell::SetCellTextColor(int col, int row, int sheet, int colorIndex)
{
    // The index goes through the book's palette, and the cell stores the resulting colour value
    // rather than the index.
    SetCellTextColorValue(col, row, sheet, m_book.paletteColor(colorIndex));
}

void TCell::SetCellBackColor(int col, int row, int sheet, int colorIndex)
{
    SetCellBackColorValue(col, row, sheet, m_book.paletteColor(colorIndex));
}

void TCell::SetCellTextColorValue(int col, int row, int sheet, int color)
{
    if (Cell* c = cellPtr(col, row, sheet)) {
        c->format.textColor = color;
        changed();
    }
}

void TCell::SetCellBackColorValue(int col, int row, int sheet, int color)
{
    if (Cell* c = cellPtr(col, row, sheet)) {
        c->format.backColor = color;
        changed();
    }
}

void TCell::SetCellFontSize(int col, int row, int sheet, double points)
{
    if (Cell* c = cellPtr(col, row, sheet)) {
        c->format.fontSize = points;
        changed();
    }
}

void TCell::SetCellFontBold(int col, int row, int sheet, bool bold)
{
    if (Cell* c = cellPtr(col, row, sheet)) {
        c->format.bold = bold;
        changed();
    }
}

void TCell::SetCellWrap(int col, int row, int sheet, bool wrap)
{
    if (Cell* c = cellPtr(col, row, sheet)) {
        c->format.wrap = wrap;
        changed();
    }
}

void TCell::SetCellBorder(int col1, int row1, int col2, int row2, int sheet, int borders)
{
    // Corners may come in any order; cells cellPtr cannot find are passed over, and changed() runs
    // even when none was found.
    for (int r = std::min(row1, row2); r <= std::max(row1, row2); ++r)
        for (int c = std::min(col1, col2); c <= std::max(col1, col2); ++c)
            if (Cell* cell = cellPtr(c, r, sheet))
                cell->format.borders = borders;
    changed();
}

void TCell::SetCellBarcode(int col, int row, int sheet, bool barcode)
{
    if (Cell* c = cellPtr(col, row, sheet)) {
        c->barcode = barcode;
        changed();
    }
}

// ---- Rows and columns ----------------------------------------------------------------------

void TCell::InsertRow(int start, int count, int sheet)
{
    // An open edit is dropped, not committed: closeEditor only hides the editor.
    closeEditor();
    m_book.insertRows(sheetIndex(sheet), start, count);
    updateScrollBars();
    viewport()->update();
    // The count is positive for inserted rows and negative for deleted ones; column changes emit
    // no such signal.
    emit OnRowsMoved(sheetIndex(sheet), start, count);
}

void TCell::DeleteRow(int start, int count, int sheet)
{
    closeEditor();
    m_book.deleteRows(sheetIndex(sheet), start, count);
    if (const Sheet* sh = sheetPtr(-1)) {
        // Cursor, anchor and first shown row are kept within 1..rows of the current sheet. The
        // max(1, …) keeps the upper bound at least 1, as std::clamp needs, so a sheet left with no
        // rows clamps them all to 1.
        m_curRow = std::clamp(m_curRow, 1, std::max(1, sh->rows()));
        m_anchorRow = std::clamp(m_anchorRow, 1, std::max(1, sh->rows()));
        m_firstRow = std::clamp(m_firstRow, 1, std::max(1, sh->rows()));
    }
    updateScrollBars();
    viewport()->update();
    emit OnRowsMoved(sheetIndex(sheet), start, -count);
}

void TCell::InsertCol(int start, int count, int sheet)
{
    closeEditor();
    m_book.insertCols(sheetIndex(sheet), start, count);
    updateScrollBars();
    viewport()->update();
}

void TCell::DeleteCol(int start, int count, int sheet)
{
    closeEditor();
    m_book.deleteCols(sheetIndex(sheet), start, count);
    if (const Sheet* sh = sheetPtr(-1)) {
        m_curCol = std::clamp(m_curCol, 1, std::max(1, sh->cols()));
        m_anchorCol = std::clamp(m_anchorCol, 1, std::max(1, sh->cols()));
        m_firstCol = std::clamp(m_firstCol, 1, std::max(1, sh->cols()));
    }
    updateScrollBars();
    viewport()->update();
}

void TCell::SetRowHidden(int from, int to)
{
    if (Sheet* sh = sheetPtr(-1)) {
        // This acts on the current sheet only, with the bounds in either order.
        for (int r = std::min(from, to); r <= std::max(from, to); ++r)
            sh->setRowHidden(r, true);
        changed();
    }
}

void TCell::SetRowUnhidden(int from, int to)
{
    if (Sheet* sh = sheetPtr(-1)) {
        for (int r = std::min(from, to); r <= std::max(from, to); ++r)
            sh->setRowHidden(r, false);
        changed();
    }
}

bool TCell::IsRowHidden(int row, int sheet) const
{
    const Sheet* sh = sheetPtr(sheet);
    return sh && sh->isRowHidden(row);
}

void TCell::SetRowHeight(int type, int height, int row, int sheet)
{
    // The type argument has no effect on the height.
    Q_UNUSED(type);
    if (Sheet* sh = sheetPtr(sheet)) {
        sh->setRowHeight(row, height);
        changed();
    }
}

int TCell::GetRowHeight(int type, int row, int sheet) const
{
    Q_UNUSED(type);
    const Sheet* sh = sheetPtr(sheet);
    return sh ? sh->rowHeight(row) : 0;
}

void TCell::SetColWidth(int type, int width, int col, int sheet)
{
    Q_UNUSED(type);
    if (Sheet* sh = sheetPtr(sheet)) {
        sh->setColWidth(col, width);
        changed();
    }
}

int TCell::GetColWidth(int type, int col, int sheet) const
{
    Q_UNUSED(type);
    const Sheet* sh = sheetPtr(sheet);
    return sh ? sh->colWidth(col) : 0;
}

int TCell::GetRowBestHeight(int row) const
{
    // This measures on the current sheet, whatever sheet the caller means.
    return bestRowHeight(m_book, m_cur, row);
}

// ---- Input modes ---------------------------------------------------------------------------

void TCell::SetCellInput(int col, int row, int sheet, int mode)
{
    // This only repaints; unlike the format setters, it does not call changed().
    if (Cell* c = cellPtr(col, row, sheet)) {
        c->inputMode = mode;
        viewport()->update();
    }
}

int TCell::GetCellInput(int col, int row, int sheet) const
{
    const Cell* c = cellPtr(col, row, sheet);
    return c ? c->inputMode : 0;
}

void TCell::SetDroplistCell(int col, int row, int sheet, const QString& items, int option)
{
    if (Cell* c = cellPtr(col, row, sheet)) {
        c->dropList = items;
        c->dropOption = option;
        // When the drop list of the cell being edited exists, it is rebuilt at once, keeping the
        // text it shows. Signals are blocked because activated would commit the edit. findText
        // gives -1 when the old text is no longer an entry, which leaves nothing picked.
        if (m_combo && m_editCol == col && m_editRow == row && sheetIndex(sheet) == m_cur) {
            const QString text = m_combo->currentText();
            m_combo->blockSignals(true);
            m_combo->clear();
            m_combo->addItems(dropItems(items));
            m_combo->setCurrentIndex(m_combo->findText(text));
            if (m_combo->isEditable())
                m_combo->setEditText(text);
            m_combo->blockSignals(false);
        }
    }
}

} // namespace vantrel::sheet
