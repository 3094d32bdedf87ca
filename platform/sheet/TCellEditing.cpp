// Spreadsheet control: in-place editing, drop lists, clipboard.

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

#include <cmath>

namespace vantrel::sheet {

using namespace tcell;

// ---- Editing -------------------------------------------------------------------------------

bool TCell::isEditing() const
{
    return (m_editor && m_editor->isVisible()) || (m_combo && m_combo->isVisible());
}

void TCell::beginEdit(const QString& initialText, bool replace)
{
    Cell* cell = cellPtr(m_curCol, m_curRow, -1);
    if (!cell || !isEnabled() || cell->inputMode == InputLocked || isEditing())
        return;
    m_editCol = m_curCol;
    m_editRow = m_curRow;
    emit OnEditStart(m_editCol, m_editRow);
    cell = cellPtr(m_editCol, m_editRow, -1);   // the handler may have changed the sheet
    if (!cell || cell->inputMode == InputLocked)
        return;
    const QRect rect = cellRect(m_editCol, m_editRow);
    if (rect.isEmpty())
        return;
    QFont f = SheetRenderer::cellFont(cell->format);
    f.setPixelSize(std::max(6, int(f.pixelSize() * zoomFactor())));
    const QString current = cell->kind == Cell::Kind::Number ? formatNumber(cell->number, CellFormat())
                                                               : displayText(*cell);
    if (!cell->dropList.isEmpty()) {
        if (!m_combo) {
            m_combo = new QComboBox(viewport());
            m_combo->setObjectName(QStringLiteral("cellDropList"));
            m_combo->installEventFilter(this);
            connect(m_combo, &QComboBox::activated, this, [this](int) {
                if (!m_committing && commitEdit())
                    emit OnDropCellSelected(m_editCol, m_editRow);
            });
        }
        m_combo->blockSignals(true);
        m_combo->clear();
        m_combo->setEditable(cell->dropOption == 0);
        m_combo->addItems(dropItems(cell->dropList));
        m_combo->setCurrentIndex(m_combo->findText(current));
        if (m_combo->isEditable())
            m_combo->setEditText(replace ? initialText : current);
        m_combo->blockSignals(false);
        m_combo->setFont(f);
        m_combo->setGeometry(rect.adjusted(0, 0, 0, std::max(0, 24 - rect.height())));
        m_combo->show();
        m_combo->setFocus();
        if (!replace && cell->dropOption != 0)
            m_combo->showPopup();
        return;
    }
    if (!m_editor) {
        m_editor = new QLineEdit(viewport());
        m_editor->setObjectName(QStringLiteral("cellEditor"));
        m_editor->setFrame(false);
        m_editor->installEventFilter(this);
    }
    // Numbers are checked whole when the edit ends, never filtered key by key: a filter would keep
    // some characters of "1e15" or of full-width digits and store a number nobody typed.
    delete m_editor->validator();
    m_editor->setValidator(nullptr);
    m_editor->setFont(f);
    Qt::Alignment align = SheetRenderer::alignment(*cell) & Qt::AlignHorizontal_Mask;
    if ((cell->format.align & (AlignLeft | AlignRight | AlignCenter)) == 0
        && (cell->inputMode == InputNumeric || cell->inputMode == InputInteger || cell->format.numType == 1))
        align = Qt::AlignRight;   // numbers are typed where they will show
    m_editor->setAlignment(align | Qt::AlignVCenter);
    m_editor->setGeometry(rect.adjusted(1, 1, -1, -1));
    m_editor->setText(QString());
    if (replace)
        m_editor->insert(initialText);   // through the validator: "." is refused in mode 3
    else
        m_editor->setText(current);
    m_editor->show();
    m_editor->setFocus();
}

bool TCell::acceptEditedText(int col, int row, QString text)
{
    Cell* cell = cellPtr(col, row, -1);
    if (!cell || cell->inputMode == InputLocked)
        return false;
    // What a number or date cell cannot take is refused with a message; the cell keeps its value.
    const auto refuse = [&](const QString& why) {
        vantrel::prompts().message(vantrel::MessageKind::Warning, window()->windowTitle(),
                                   QStringLiteral("“") + text.trimmed() + QStringLiteral("”") + why +
                                       QStringLiteral("，请重新输入！"));
        return false;
    };
    double value = 0;
    if ((cell->inputMode == InputNumeric || cell->inputMode == InputInteger) && !text.trimmed().isEmpty()) {
        if (!Workbook::parseNumber(text, &value) || (cell->inputMode == InputInteger && value != std::trunc(value)))
            return refuse(cell->inputMode == InputInteger ? QStringLiteral("不是整数") : QStringLiteral("不是有效的数字"));
    }
    if (cell->dropOption != 0 && !cell->dropList.isEmpty() && !text.isEmpty()
        && !dropItems(cell->dropList).contains(text))
        return false;
    // A date cell takes dates only.
    if (cell->format.numType == 2 && !text.trimmed().isEmpty() && !Workbook::parseDate(text, &value))
        return refuse(QStringLiteral("不是有效的日期"));
    if (m_editFinishHook && !m_editFinishHook(col, row, text))
        return false;
    if (m_undoEnabled)
        m_undo.push_back({m_cur, col, row, *cell});
    // Numeric entry stores numbers; everything typed is a value, never a formula.
    if ((cell->inputMode == InputNumeric || cell->inputMode == InputInteger) && Workbook::parseNumber(text, &value))
        m_book.setCellNumber(m_cur, col, row, value);
    else
        m_book.setCellText(m_cur, col, row, text);
    emit OnEditFinish(col, row, text);
    emit OnChangeCell(col, row);
    viewport()->update();
    return true;
}

bool TCell::commitEdit()
{
    if (!isEditing() || m_committing)
        return false;
    m_committing = true;
    const bool combo = m_combo && m_combo->isVisible();
    const QString text = combo ? m_combo->currentText() : m_editor->text();
    const bool accepted = acceptEditedText(m_editCol, m_editRow, text);
    closeEditor();
    m_committing = false;
    return accepted;
}

void TCell::cancelEdit()
{
    closeEditor();
}

void TCell::closeEditor()
{
    const bool hadFocus = (m_editor && m_editor->hasFocus()) || (m_combo && m_combo->hasFocus());
    if (m_editor)
        m_editor->hide();
    if (m_combo)
        m_combo->hide();
    if (hadFocus)
        setFocus();
}

bool TCell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor || watched == m_combo) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Escape:
                cancelEdit();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                commitEdit();
                moveCurrent(0, 1, false);
                return true;
            case Qt::Key_Tab:
                commitEdit();
                moveCurrent(1, 0, false);
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
                if (watched == m_editor) {
                    commitEdit();
                    moveCurrent(0, key->key() == Qt::Key_Up ? -1 : 1, false);
                    return true;
                }
                break;
            default:
                break;
            }
        } else if (event->type() == QEvent::FocusOut && watched == m_editor && m_editor->isVisible()) {
            commitEdit();
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TCell::clearSelection()
{
    int c1, r1, c2, r2;
    GetSelectRange(c1, r1, c2, r2);
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            Cell* cell = cellPtr(c, r, -1);
            if (!cell || cell->inputMode == InputLocked || cell->hasFormula() || cell->isEmpty())
                continue;
            acceptEditedText(c, r, QString());
        }
}

void TCell::copySelectionToClipboard() const
{
    int c1, r1, c2, r2;
    GetSelectRange(c1, r1, c2, r2);
    QStringList lines;
    for (int r = r1; r <= r2; ++r) {
        if (IsRowHidden(r))
            continue;
        QStringList fields;
        for (int c = c1; c <= c2; ++c)
            fields << GetCellString(c, r);
        lines << fields.join(u'\t');
    }
    QApplication::clipboard()->setText(lines.join(u'\n'));
}

void TCell::pasteClipboard()
{
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    int row = m_curRow;
    for (const QString& line : lines) {
        const Sheet* sh = sheetPtr(-1);
        if (!sh || row > sh->rows())
            break;   // the user cannot grow the sheet
        QString l = line;
        if (l.endsWith(u'\r'))
            l.chop(1);
        const QStringList fields = l.split(u'\t');
        for (int k = 0; k < fields.size() && m_curCol + k <= sh->cols(); ++k) {
            const Cell* cell = sh->cellAt(m_curCol + k, row);
            if (cell->inputMode != InputLocked && !sh->mergeAt(m_curCol + k, row))
                acceptEditedText(m_curCol + k, row, fields[k]);
            else if (cell->inputMode != InputLocked && sh->areaAt(m_curCol + k, row).col1 == m_curCol + k
                     && sh->areaAt(m_curCol + k, row).row1 == row)
                acceptEditedText(m_curCol + k, row, fields[k]);
        }
        ++row;
    }
}

} // namespace vantrel::sheet
