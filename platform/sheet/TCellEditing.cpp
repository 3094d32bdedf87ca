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

namespace {

// What is told of an entry a cell did not take: the value as typed (blanks trimmed) in quotes and
// why, e.g. "“abc”不是有效的数字".
QString refusedValue(const QString& value, const QString& why)
{
    return QStringLiteral("“") + value.trimmed() + QStringLiteral("”") + why;
}

// A line of a paste's closing message: the cell and what it did not take.
QString skippedEntry(int col, int row, const QString& value, const QString& why)
{
    return cellName(col, row) + QStringLiteral("：") + refusedValue(value, why);
}

} // namespace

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
    // The editor starts with a number's full digits, and with a date as it shows: the editor's text
    // is checked again when the edit ends, and a day number is no date.
    const QString current = cell->kind == Cell::Kind::Number && cell->format.numType != 2
                                ? formatNumber(cell->number, CellFormat())
                                : displayText(*cell);
    if (!cell->dropList.isEmpty()) {
        if (!m_combo) {
            m_combo = new QComboBox(viewport());
            m_combo->setObjectName(QStringLiteral("cellDropList"));
            m_combo->setInsertPolicy(QComboBox::NoInsert); // a typed text is an entry, never a new item
            m_combo->installEventFilter(this);
            connect(m_combo, &QComboBox::activated, this, [this](int) {
                if (!m_committing)
                    commitEdit(true);
            });
        }
        m_combo->blockSignals(true);
        m_combo->clear();
        // Typing starts an editable list whatever the list: a fixed list checks the text when the edit
        // ends and says so when it is none of its entries.
        m_combo->setEditable(cell->dropOption == 0 || replace);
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
    // What a number, date or fixed-list cell cannot take is refused with a message naming the value;
    // the cell keeps its value. A paste gathers its refusals and tells them once at its end.
    const auto refuse = [&](const QString& why) {
        if (m_pasteSkips)
            m_pasteSkips->append(skippedEntry(col, row, text, why));
        else
            vantrel::prompts().message(vantrel::MessageKind::Warning, window()->windowTitle(),
                                       refusedValue(text, why) + QStringLiteral("，请重新输入！"));
        return false;
    };
    double value = 0;
    if ((cell->inputMode == InputNumeric || cell->inputMode == InputInteger) && !text.trimmed().isEmpty()) {
        if (!Workbook::parseNumber(text, &value) || (cell->inputMode == InputInteger && value != std::trunc(value)))
            return refuse(cell->inputMode == InputInteger ? QStringLiteral("不是整数") : QStringLiteral("不是有效的数字"));
    }
    // A fixed list takes its entries only (blanks around an entry do not count).
    if (cell->dropOption != 0 && !cell->dropList.isEmpty() && !text.isEmpty()) {
        if (!dropItems(cell->dropList).contains(text.trimmed()))
            return refuse(QStringLiteral("不是下拉列表中的选项"));
        text = text.trimmed();
    }
    // A date cell takes dates only.
    if (cell->format.numType == 2 && !text.trimmed().isEmpty() && !Workbook::parseDate(text, &value))
        return refuse(QStringLiteral("不是有效的日期"));
    if (m_editFinishHook) {
        QString entry = text, reason;
        if (!m_editFinishHook(col, row, entry, reason)) {
            if (!reason.isEmpty())
                return refuse(reason);
            m_entryDeclined = true; // the owner refused the entry and has said why
            return false;
        }
        text = entry;
    }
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

// Ends the open edit. A list entry picked from the list is a choice; so is an entry of a fixed list
// typed in that the cell did not hold already.
bool TCell::commitEdit(bool picked)
{
    if (!isEditing() || m_committing)
        return false;
    m_committing = true;
    const bool combo = m_combo && m_combo->isVisible();
    const QString text = combo ? m_combo->currentText() : m_editor->text();
    const QString before = GetCellString(m_editCol, m_editRow);
    const Cell* cell = cellPtr(m_editCol, m_editRow, -1);
    const bool typedChoice = combo && m_combo->isEditable() && cell && cell->dropOption != 0;
    const bool accepted = acceptEditedText(m_editCol, m_editRow, text);
    closeEditor();
    m_committing = false;
    if (accepted && (picked || (typedChoice && text.trimmed() != before)))
        emit OnDropCellSelected(m_editCol, m_editRow);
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

// Pastes the clipboard's tab-separated text from the current cell on, each field entered as if typed;
// hidden rows are passed over, as the copy leaves them out. Fields that cannot go in (values refused
// by the grid or, with a reason, by the owner; locked or covered cells; beyond the sheet's edge) are
// skipped, their cells unchanged, and told in one message at the end. When the owner refuses an
// entry without a reason, the paste stops there: the owner has said why.
void TCell::pasteClipboard()
{
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList skipped;
    m_pasteSkips = &skipped;
    m_entryDeclined = false;
    int row = m_curRow;
    for (const QString& line : lines) {
        QString l = line;
        if (l.endsWith(u'\r'))
            l.chop(1);
        const QStringList fields = l.split(u'\t');
        if (const Sheet* sh = sheetPtr(-1))
            while (row <= sh->rows() && sh->isRowHidden(row))
                ++row;
        for (int k = 0; k < fields.size() && !m_entryDeclined; ++k) {
            const int col = m_curCol + k;
            const Sheet* sh = sheetPtr(-1);
            if (!sh)
                break;
            if (row > sh->rows() || col > sh->cols()) { // the user cannot grow the sheet
                if (!fields[k].trimmed().isEmpty())
                    skipped << skippedEntry(col, row, fields[k], QStringLiteral("超出表格范围"));
                continue;
            }
            const Cell* cell = sh->cellAt(col, row);
            const CellRange area = sh->areaAt(col, row);
            if (cell->inputMode == InputLocked || area.col1 != col || area.row1 != row) {
                // Nothing is lost where the cell already shows what was pasted (a copy pasted back).
                if (!fields[k].trimmed().isEmpty() && fields[k] != GetCellString(area.col1, area.row1))
                    skipped << skippedEntry(col, row, fields[k], QStringLiteral("所在单元格不能修改"));
                continue;
            }
            acceptEditedText(col, row, fields[k]);
        }
        if (m_entryDeclined)
            break;
        ++row;
    }
    m_pasteSkips = nullptr;
    if (m_entryDeclined || skipped.isEmpty())
        return;
    constexpr int kListed = 10;
    QString message = QStringLiteral("以下单元格未粘贴：");
    for (int i = 0; i < skipped.size() && i < kListed; ++i)
        message += u'\n' + skipped[i];
    if (skipped.size() > kListed)
        message += QStringLiteral("\n……共%1个单元格未粘贴").arg(skipped.size());
    vantrel::prompts().message(vantrel::MessageKind::Warning, window()->windowTitle(), message);
}

} // namespace vantrel::sheet
