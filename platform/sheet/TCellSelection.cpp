// Spreadsheet control: the current cell, selection, mouse and keyboard.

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

// ---- Selection and keyboard ----------------------------------------------------------------

void TCell::setCurrent(int col, int row, bool extend)
{
    const Sheet* sh = sheetPtr(-1);
    // This does nothing on a sheet with no rows or columns.
    if (!sh || sh->rows() < 1 || sh->cols() < 1)
        return;
    col = std::clamp(col, 1, sh->cols());
    row = std::clamp(row, 1, sh->rows());
    // The current cell of a merged area is its top left cell.
    const CellRange area = sh->areaAt(col, row);
    // Extending keeps the exact cell, so the selection grows from the anchor; a plain move lands
    // on the top left of the merged area.
    if (!extend) {
        col = area.col1;
        row = area.row1;
    }
    // The open edit is committed before the move, while m_editCol and m_editRow still point at its
    // cell.
    commitEdit();
    m_curCol = col;
    m_curRow = row;
    if (!extend) {
        m_anchorCol = col;
        m_anchorRow = row;
    }
    ensureVisible(col, row);
    viewport()->update();
    int c1, r1, c2, r2;
    GetSelectRange(c1, r1, c2, r2);
    emit OnSelChanged(c1, r1, c2, r2);
}

void TCell::moveCurrent(int dcol, int drow, bool extend)
{
    const Sheet* sh = sheetPtr(-1);
    if (!sh)
        return;
    const CellRange area = sh->areaAt(m_curCol, m_curRow);
    // A step leaves a merged area from its far edge. For an area over columns 2–4, Right gives
    // column 5 and Left column 1; a zero step keeps the column.
    int col = dcol > 0 ? area.col2 + dcol : (dcol < 0 ? area.col1 + dcol : m_curCol);
    int row = drow > 0 ? area.row2 + drow : (drow < 0 ? area.row1 + drow : m_curRow);
    // Extending steps from the current cell itself, ignoring merged areas.
    if (extend) {
        col = m_curCol + dcol;
        row = m_curRow + drow;
    }
    // Hidden rows are skipped in the direction of a vertical move.
    while (drow != 0 && row >= 1 && row <= sh->rows() && sh->isRowHidden(row))
        row += drow > 0 ? 1 : -1;
    // A target off the sheet does nothing: Down on the last row stays put.
    if (row < 1 || row > sh->rows() || col < 1 || col > sh->cols())
        return;   // the user cannot grow the sheet
    setCurrent(col, row, extend);
}

void TCell::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    int col = 0, row = 0;
    // Shift-click grows the selection from the anchor.
    if (event->button() == Qt::LeftButton && hitTest(event->pos(), &col, &row))
        setCurrent(col, row, event->modifiers() & Qt::ShiftModifier);
}

void TCell::mouseMoveEvent(QMouseEvent* event)
{
    int col = 0, row = 0;
    // Dragging extends only when the cell under the mouse changes, so a move within one cell sends
    // no new signal.
    if ((event->buttons() & Qt::LeftButton) && hitTest(event->pos(), &col, &row)
        && (col != m_curCol || row != m_curRow))
        setCurrent(col, row, true);
}

void TCell::mouseDoubleClickEvent(QMouseEvent* event)
{
    int col = 0, row = 0;
    if (hitTest(event->pos(), &col, &row)) {
        setCurrent(col, row, false);
        beginEdit(QString(), false);
    }
}

void TCell::keyPressEvent(QKeyEvent* event)
{
    // Keys that reach the control while its editor is open belong to the editor.
    // A key the editor ignores comes back up here: it ends here rather than going round again.
    if (isEditing()) {
        // Set while a key is handed to the editor below; an ignored key bubbling back stops here.
        if (m_forwardingKey) {
            event->ignore();
            return;
        }
        QWidget* editor = m_combo && m_combo->isVisible() ? static_cast<QWidget*>(m_combo) : m_editor;
        m_forwardingKey = true;
        // The event filter handles Escape, Enter, Tab and arrows itself; other keys are sent to
        // the editor.
        if (!eventFilter(editor, event))
            QApplication::sendEvent(editor, event);
        m_forwardingKey = false;
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (event->matches(QKeySequence::Copy)) {
        copySelectionToClipboard();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        pasteClipboard();
        return;
    }
    if (event->matches(QKeySequence::Undo)) {
        if (!m_undo.empty()) {
            // An undo restores the whole saved cell. A zero calcStamp marks it for recalculation,
            // done at once unless the book calculates manually.
            UndoStep step = std::move(m_undo.back());
            m_undo.pop_back();
            if (Cell* c = cellPtr(step.col, step.row, step.sheet)) {
                *c = std::move(step.before);
                c->calcStamp = 0;
                if (!m_book.manualCalc())
                    m_book.calculateSheet(step.sheet);
                changed();
                emit OnChangeCell(step.col, step.row);
            }
        }
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up: moveCurrent(0, -1, shift); return;
    case Qt::Key_Down: moveCurrent(0, 1, shift); return;
    case Qt::Key_Left: moveCurrent(-1, 0, shift); return;
    case Qt::Key_Right: moveCurrent(1, 0, shift); return;
    case Qt::Key_Tab: moveCurrent(1, 0, false); return;
    case Qt::Key_Backtab: moveCurrent(-1, 0, false); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: moveCurrent(0, shift ? -1 : 1, false); return;
    case Qt::Key_PageDown: moveCurrent(0, 10, shift); return;
    case Qt::Key_PageUp: moveCurrent(0, -10, shift); return;
    // Home goes to column 1 of the same row.
    case Qt::Key_Home: setCurrent(1, m_curRow, shift); return;
    case Qt::Key_F2: beginEdit(QString(), false); return;
    case Qt::Key_Delete: clearSelection(); return;
    default: break;
    }
    const QString text = event->text();
    // Printable text without Ctrl or Alt opens the editor, replacing the cell's text with that
    // key.
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        beginEdit(text, true);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool TCell::focusNextPrevChild(bool next)
{
    Q_UNUSED(next);
    // Returning false keeps Tab inside the control for moving between cells instead of moving
    // focus away.
    return false;
}

} // namespace vantrel::sheet
