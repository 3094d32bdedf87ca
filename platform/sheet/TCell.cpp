#include "TCell.h"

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
#include <QScrollBar>
#include <QTabBar>

#include <cmath>

namespace vantrel::sheet {

namespace {

constexpr int kTopLabelHeight = 20;
constexpr int kSideLabelWidth = 40;
constexpr int kTabHeight = 24;
const QColor kLabelBack(0xEE, 0xF1, 0xF6);
const QColor kLabelLine(0xB8, 0xC2, 0xD0);
const QColor kSelectionFill(0x33, 0x77, 0xDD, 40);
const QColor kSelectionLine(0x1E, 0x5A, 0xC8);

QStringList dropItems(const QString& list)
{
    QStringList items = list.split(QStringLiteral("\n\r"));
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return items;
}

} // namespace

TCell::TCell(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(false);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("sheetLabels"));
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_syncingTabs && index >= 0)
            SetCurSheet(index);
    });
    syncTabs();
}

TCell::~TCell() = default;

// ---- Helpers -------------------------------------------------------------------------------

Sheet* TCell::sheetPtr(int sheet)
{
    sheet = sheetIndex(sheet);
    return m_book.hasSheet(sheet) ? &m_book.sheet(sheet) : nullptr;
}

const Sheet* TCell::sheetPtr(int sheet) const
{
    sheet = sheetIndex(sheet);
    return m_book.hasSheet(sheet) ? &m_book.sheet(sheet) : nullptr;
}

Cell* TCell::cellPtr(int col, int row, int sheet)
{
    Sheet* sh = sheetPtr(sheet);
    return sh ? sh->cellAt(col, row) : nullptr;
}

const Cell* TCell::cellPtr(int col, int row, int sheet) const
{
    const Sheet* sh = sheetPtr(sheet);
    return sh ? sh->cellAt(col, row) : nullptr;
}

void TCell::changed()
{
    m_book.setModified(true);
    viewport()->update();
}

void TCell::syncTabs()
{
    m_syncingTabs = true;
    while (m_tabs->count() > m_book.sheetCount())
        m_tabs->removeTab(m_tabs->count() - 1);
    for (int i = 0; i < m_book.sheetCount(); ++i) {
        if (i < m_tabs->count())
            m_tabs->setTabText(i, m_book.sheet(i).label());
        else
            m_tabs->addTab(m_book.sheet(i).label());
    }
    if (m_cur >= 0 && m_cur < m_tabs->count())
        m_tabs->setCurrentIndex(m_cur);
    m_syncingTabs = false;
    const bool show = m_showSheetLabel && m_book.sheetCount() > 0;
    m_tabs->setVisible(show);
    setViewportMargins(0, 0, 0, show ? kTabHeight : 0);
    resizeEvent(nullptr);
    updateScrollBars();
    viewport()->update();
}

double TCell::zoomFactor() const
{
    const Sheet* sh = sheetPtr(-1);
    return sh ? sh->zoom() / 100.0 : 1.0;
}

int TCell::topLabelHeight() const
{
    const Sheet* sh = sheetPtr(-1);
    return sh && sh->showTopLabel() ? kTopLabelHeight : 0;
}

int TCell::sideLabelWidth() const
{
    const Sheet* sh = sheetPtr(-1);
    return sh && sh->showSideLabel() ? kSideLabelWidth : 0;
}

std::vector<int> TCell::visibleRows() const
{
    std::vector<int> rows;
    const Sheet* sh = sheetPtr(-1);
    if (!sh)
        return rows;
    const double z = zoomFactor();
    double y = topLabelHeight();
    for (int r = std::max(1, m_firstRow); r <= sh->rows() && y < viewport()->height(); ++r) {
        if (sh->isRowHidden(r))
            continue;
        rows.push_back(r);
        y += sh->rowHeight(r) * z;
    }
    return rows;
}

std::vector<int> TCell::visibleCols() const
{
    std::vector<int> cols;
    const Sheet* sh = sheetPtr(-1);
    if (!sh)
        return cols;
    const double z = zoomFactor();
    double x = sideLabelWidth();
    for (int c = std::max(1, m_firstCol); c <= sh->cols() && x < viewport()->width(); ++c) {
        cols.push_back(c);
        x += sh->colWidth(c) * z;
    }
    return cols;
}

QRect TCell::cellRect(int col, int row) const
{
    const Sheet* sh = sheetPtr(-1);
    if (!sh)
        return {};
    const CellRange area = sh->areaAt(col, row);
    const double z = zoomFactor();
    double x0 = -1, x1 = 0, y0 = -1, y1 = 0;
    double x = sideLabelWidth();
    for (int c : visibleCols()) {
        const double w = sh->colWidth(c) * z;
        if (c >= area.col1 && c <= area.col2) {
            if (x0 < 0)
                x0 = x;
            x1 = x + w;
        }
        x += w;
    }
    double y = topLabelHeight();
    for (int r : visibleRows()) {
        const double h = sh->rowHeight(r) * z;
        if (r >= area.row1 && r <= area.row2) {
            if (y0 < 0)
                y0 = y;
            y1 = y + h;
        }
        y += h;
    }
    if (x0 < 0 || y0 < 0)
        return {};
    return QRectF(x0, y0, x1 - x0, y1 - y0).toAlignedRect();
}

bool TCell::hitTest(const QPoint& pos, int* col, int* row) const
{
    const Sheet* sh = sheetPtr(-1);
    if (!sh)
        return false;
    const double z = zoomFactor();
    int hitCol = 0, hitRow = 0;
    double x = sideLabelWidth();
    for (int c : visibleCols()) {
        const double w = sh->colWidth(c) * z;
        if (pos.x() >= x && pos.x() < x + w) {
            hitCol = c;
            break;
        }
        x += w;
    }
    double y = topLabelHeight();
    for (int r : visibleRows()) {
        const double h = sh->rowHeight(r) * z;
        if (pos.y() >= y && pos.y() < y + h) {
            hitRow = r;
            break;
        }
        y += h;
    }
    if (!hitCol || !hitRow)
        return false;
    *col = hitCol;
    *row = hitRow;
    return true;
}

void TCell::updateScrollBars()
{
    const Sheet* sh = sheetPtr(-1);
    const int rows = sh ? sh->rows() : 0;
    const int cols = sh ? sh->cols() : 0;
    // A new range may clamp the old position and scroll on its own (another sheet shown): the
    // wanted first row and column are taken before and set after.
    const int firstRow = m_firstRow;
    const int firstCol = m_firstCol;
    verticalScrollBar()->setRange(0, std::max(0, rows - 1));
    verticalScrollBar()->setPageStep(10);
    horizontalScrollBar()->setRange(0, std::max(0, cols - 1));
    horizontalScrollBar()->setPageStep(3);
    verticalScrollBar()->setValue(firstRow - 1);
    horizontalScrollBar()->setValue(firstCol - 1);
    m_firstRow = verticalScrollBar()->value() + 1;
    m_firstCol = horizontalScrollBar()->value() + 1;
}

void TCell::scrollContentsBy(int, int)
{
    m_firstRow = verticalScrollBar()->value() + 1;
    m_firstCol = horizontalScrollBar()->value() + 1;
    if (isEditing())
        closeEditor();
    viewport()->update();
}

void TCell::ensureVisible(int col, int row)
{
    const Sheet* sh = sheetPtr(-1);
    if (!sh)
        return;
    if (row < m_firstRow)
        m_firstRow = row;
    if (col < m_firstCol)
        m_firstCol = col;
    const double z = zoomFactor();
    auto bottomOf = [&] {
        double y = topLabelHeight();
        for (int r = m_firstRow; r <= row; ++r)
            if (!sh->isRowHidden(r))
                y += sh->rowHeight(r) * z;
        return y;
    };
    while (m_firstRow < row && bottomOf() > viewport()->height())
        ++m_firstRow;
    auto rightOf = [&] {
        double x = sideLabelWidth();
        for (int c = m_firstCol; c <= col; ++c)
            x += sh->colWidth(c) * z;
        return x;
    };
    while (m_firstCol < col && rightOf() > viewport()->width())
        ++m_firstCol;
    updateScrollBars();
}

// ---- Files ---------------------------------------------------------------------------------

int TCell::OpenFile(const QString& path, const QString& password)
{
    Q_UNUSED(password);
    closeEditor();
    Workbook loaded;
    const bool ok = QFile::exists(path) && loadCllFileCached(path, loaded);
    m_book = ok ? std::move(loaded) : Workbook();
    m_book.setManualCalc(false);
    for (int s = 0; s < m_book.sheetCount(); ++s)
        if (m_book.sheet(s).readOnlyColor() != m_readOnlyColor && m_readOnlyColor != 15853019)
            m_book.sheet(s).setReadOnlyColor(m_readOnlyColor);
    m_cur = 0;
    m_curCol = m_curRow = m_anchorCol = m_anchorRow = 1;
    m_firstRow = m_firstCol = 1;
    m_undo.clear();
    m_book.setModified(false);
    syncTabs();
    return ok ? 1 : 0;
}

void TCell::closefile()
{
    closeEditor();
    m_book = Workbook();
    m_cur = 0;
    m_curCol = m_curRow = m_anchorCol = m_anchorRow = 1;
    m_firstRow = m_firstCol = 1;
    m_undo.clear();
    syncTabs();
}

int TCell::SaveFile(const QString& path)
{
    SaveEdit();
    if (!saveCllFile(m_book, path))
        return 0;
    return 1;
}

int TCell::ExportExcelFile(const QString& path)
{
    SaveEdit();
    return exportWorkbookToXlsx(m_book, path, m_cur) ? 1 : 0;
}

int TCell::ExportExcelDlg(const QString& proposedName)
{
    FileDialogRequest request;
    request.fileName = proposedName;
    request.filter = kExcelFilter;
    request.defaultSuffix = kExcelSuffix;
    QString name = prompts().saveFileName(request);
    if (name.isEmpty())
        return 0;
    if (QFileInfo(name).suffix().isEmpty())
        name += u'.' + kExcelSuffix;
    return ExportExcelFile(name);
}

// ---- Sheets --------------------------------------------------------------------------------

int TCell::GetTotalSheets() const
{
    return m_book.sheetCount();
}

void TCell::SetCurSheet(int sheet)
{
    if (!m_book.hasSheet(sheet) || sheet == m_cur)
        return;
    commitEdit();
    const int old = m_cur;
    m_cur = sheet;
    m_curCol = m_curRow = m_anchorCol = m_anchorRow = 1;
    m_firstRow = m_firstCol = 1;
    syncTabs();
    emit OnSheetChanged(old, sheet);
}

QString TCell::GetSheetLabel(int sheet) const
{
    return m_book.hasSheet(sheet) ? m_book.sheet(sheet).label() : QString();
}

void TCell::SetSheetLabel(int sheet, const QString& label)
{
    if (!m_book.hasSheet(sheet))
        return;
    m_book.sheet(sheet).setLabel(label);
    syncTabs();
}

void TCell::InsertSheet(int sheet, int count)
{
    sheet = std::clamp(sheet, 0, m_book.sheetCount());
    for (int i = 0; i < count; ++i) {
        const int index = m_book.insertSheet(sheet + i, QStringLiteral("Sheet%1").arg(m_book.sheetCount() + 1), 10, 20);
        m_book.sheet(index).setReadOnlyColor(m_readOnlyColor);
    }
    if (m_book.sheetCount() > 1 && sheet <= m_cur && m_book.sheetCount() - count > 0)
        m_cur += count;
    if (m_cur >= m_book.sheetCount())
        m_cur = 0;
    syncTabs();
}

void TCell::DeleteSheet(int sheet, int count)
{
    if (!m_book.hasSheet(sheet))
        return;
    closeEditor();
    for (int i = 0; i < count && m_book.hasSheet(sheet); ++i)
        m_book.removeSheet(sheet);
    if (m_cur >= m_book.sheetCount())
        m_cur = std::max(0, m_book.sheetCount() - 1);
    syncTabs();
}

void TCell::CopySheet(int dest, int source)
{
    if (!m_book.hasSheet(dest) || !m_book.hasSheet(source) || dest == source)
        return;
    const QString label = m_book.sheet(dest).label();
    m_book.sheet(dest) = m_book.sheet(source);
    m_book.sheet(dest).setLabel(label);
    m_book.setModified(true);
    syncTabs();
}

void TCell::ShowSheetLabel(bool show, int sheet)
{
    Q_UNUSED(sheet);
    m_showSheetLabel = show;
    syncTabs();
}

void TCell::ShowTopLabel(bool show, int sheet)
{
    if (Sheet* sh = sheetPtr(sheet))
        sh->setShowTopLabel(show);
    viewport()->update();
}

void TCell::ShowSideLabel(bool show, int sheet)
{
    if (Sheet* sh = sheetPtr(sheet))
        sh->setShowSideLabel(show);
    viewport()->update();
}

void TCell::ShowGridLine(bool show, int sheet)
{
    if (Sheet* sh = sheetPtr(sheet))
        sh->setShowGridLines(show);
    viewport()->update();
}

void TCell::SetZoom(int percent, int sheet)
{
    if (Sheet* sh = sheetPtr(sheet))
        sh->setZoom(std::clamp(percent, 10, 400));
    viewport()->update();
}

int TCell::GetZoom(int sheet) const
{
    const Sheet* sh = sheetPtr(sheet);
    return sh ? sh->zoom() : 100;
}

// ---- Cells ---------------------------------------------------------------------------------

int TCell::GetRows(int sheet) const
{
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
        sh->resize(sh->cols(), std::max(0, rows - 1));
        changed();
        updateScrollBars();
    }
}

void TCell::SetCols(int cols, int sheet)
{
    if (Sheet* sh = sheetPtr(sheet)) {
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
        if (sh->merge({std::min(col1, col2), std::min(row1, row2), std::max(col1, col2), std::max(row1, row2)}))
            changed();
    }
}

void TCell::UnmergeCells(int col1, int row1, int col2, int row2, int sheet)
{
    if (Sheet* sh = sheetPtr(sheet)) {
        sh->unmerge({std::min(col1, col2), std::min(row1, row2), std::max(col1, col2), std::max(row1, row2)});
        changed();
    }
}

void TCell::MoveToCell(int col, int row)
{
    setCurrent(col, row, false);
}

void TCell::GetSelectRange(int& col1, int& row1, int& col2, int& row2) const
{
    col1 = std::min(m_anchorCol, m_curCol);
    col2 = std::max(m_anchorCol, m_curCol);
    row1 = std::min(m_anchorRow, m_curRow);
    row2 = std::max(m_anchorRow, m_curRow);
    // A selection always covers the merged areas it touches.
    if (const Sheet* sh = sheetPtr(-1)) {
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
    m_clip = m_book.copyRange(sheetIndex(sheet), {std::min(col1, col2), std::min(row1, row2), std::max(col1, col2),
                                                  std::max(row1, row2)});
}

void TCell::Paste(int col, int row, int type, int sameSize, int skipBlanks)
{
    if (m_clip.isEmpty())
        return;
    m_book.paste(m_cur, col, row, m_clip, type, sameSize != 0, skipBlanks != 0);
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
    return m_book.findColorIndex(color, addWhenMissing != 0);
}

void TCell::SetCellTextColor(int col, int row, int sheet, int colorIndex)
{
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
    closeEditor();
    m_book.insertRows(sheetIndex(sheet), start, count);
    updateScrollBars();
    viewport()->update();
}

void TCell::DeleteRow(int start, int count, int sheet)
{
    closeEditor();
    m_book.deleteRows(sheetIndex(sheet), start, count);
    if (const Sheet* sh = sheetPtr(-1)) {
        m_curRow = std::clamp(m_curRow, 1, std::max(1, sh->rows()));
        m_anchorRow = std::clamp(m_anchorRow, 1, std::max(1, sh->rows()));
        m_firstRow = std::clamp(m_firstRow, 1, std::max(1, sh->rows()));
    }
    updateScrollBars();
    viewport()->update();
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
    return bestRowHeight(m_book, m_cur, row);
}

// ---- Input modes ---------------------------------------------------------------------------

void TCell::SetCellInput(int col, int row, int sheet, int mode)
{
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

// ---- Calculation and state -------------------------------------------------------------------

void TCell::CalculateSheet(int sheet)
{
    m_book.calculateSheet(sheetIndex(sheet));
    viewport()->update();
}

void TCell::CalculateAll()
{
    m_book.calculateAll();
    viewport()->update();
}

void TCell::EnableUndo(bool enable)
{
    m_undoEnabled = enable;
    if (!enable)
        m_undo.clear();
}

void TCell::DiscardUndo()
{
    m_undo.clear();
}

void TCell::SaveEdit()
{
    commitEdit();
}

void TCell::ReDraw()
{
    viewport()->update();
}

void TCell::Invalidate()
{
    viewport()->update();
}

void TCell::setRdonlyCellColor(int color)
{
    m_readOnlyColor = color;
    for (int s = 0; s < m_book.sheetCount(); ++s)
        m_book.sheet(s).setReadOnlyColor(color);
    viewport()->update();
}

void TCell::setWndBkColor(int color)
{
    m_wndBkColor = color;
    viewport()->update();
}

// ---- Printing ------------------------------------------------------------------------------

void TCell::PrintSetOrient(int orientation, int sheet)
{
    if (Sheet* sh = sheetPtr(sheet))
        sh->printSetup().orientation = orientation == 1 || orientation == 2 ? 1 : 0;
}

void TCell::PrintSetMargin(int top, int left, int bottom, int right, int sheet)
{
    if (Sheet* sh = sheetPtr(sheet)) {
        PrintSetup& p = sh->printSetup();
        p.marginTop = top;
        p.marginLeft = left;
        p.marginBottom = bottom;
        p.marginRight = right;
    }
}

void TCell::PrintSetTopTitle(int firstRow, int lastRow, int sheet)
{
    if (Sheet* sh = sheetPtr(sheet)) {
        sh->printSetup().titleRowFirst = std::max(0, firstRow);
        sh->printSetup().titleRowLast = std::max(0, lastRow);
    }
}

void TCell::PrintSetFoot(const QString& left, const QString& middle, const QString& right, int sheet)
{
    if (Sheet* sh = sheetPtr(sheet)) {
        sh->printSetup().footLeft = left;
        sh->printSetup().footCenter = middle;
        sh->printSetup().footRight = right;
    }
}

void TCell::PrintSetHead(const QString& left, const QString& middle, const QString& right, int sheet)
{
    if (Sheet* sh = sheetPtr(sheet)) {
        sh->printSetup().headLeft = left;
        sh->printSetup().headCenter = middle;
        sh->printSetup().headRight = right;
    }
}

void TCell::PrintSetPaper(const QString& paper, int sheet)
{
    if (Sheet* sh = sheetPtr(sheet))
        sh->printSetup().paper = paper;
}

void TCell::PrintSetFitWidth(bool fit, int sheet)
{
    if (Sheet* sh = sheetPtr(sheet))
        sh->printSetup().fitToWidth = fit;
}

void TCell::SetPrinter(const QString& name)
{
    PrintRouter::instance().setPrinterName(name);
}

void TCell::PrintSetDefaultPrinter()
{
    PrintRouter::instance().useDefaultPrinter();
}

int TCell::PrintSheet(int withDialog, int sheet)
{
    SaveEdit();
    const int s = sheetIndex(sheet);
    return printSheet(m_book, s, withDialog != 0, GetSheetLabel(s)) ? 1 : 0;
}

void TCell::PrintPreview(int pageSetup, int sheet)
{
    Q_UNUSED(pageSetup);
    SaveEdit();
    const int s = sheetIndex(sheet);
    previewSheet(m_book, s, GetSheetLabel(s));
}

int TCell::AddImage(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return m_book.addImage(f.readAll());
}

void TCell::SetBackImage(int image, int option, int sheet)
{
    if (Sheet* sh = sheetPtr(sheet)) {
        sh->printSetup().backImage = image >= 0 && image < int(m_book.images().size()) ? image : -1;
        sh->printSetup().backImageOption = option;
        viewport()->update();
    }
}

// ---- Painting ------------------------------------------------------------------------------

void TCell::resizeEvent(QResizeEvent* event)
{
    if (event)
        QAbstractScrollArea::resizeEvent(event);
    const QRect vp = viewport()->geometry();
    m_tabs->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), kTabHeight);
}

void TCell::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), SheetRenderer::toColor(m_wndBkColor, Qt::white));
    const Sheet* sh = sheetPtr(-1);
    if (!sh)
        return;
    const double z = zoomFactor();
    const int top = topLabelHeight();
    const int side = sideLabelWidth();
    const std::vector<int> rows = visibleRows();
    const std::vector<int> cols = visibleCols();

    SheetRenderer renderer(m_book, m_cur);
    RenderOptions options;
    options.gridLines = sh->showGridLines();
    options.shadeLocked = true;
    QImage background;
    const int image = sh->printSetup().backImage;
    if (image >= 0 && image < int(m_book.images().size())) {
        background.loadFromData(m_book.images()[std::size_t(image)]);
        options.background = &background;
    }
    p.save();
    p.setClipRect(QRect(side, top, viewport()->width() - side, viewport()->height() - top));
    p.translate(side, top);
    p.scale(z, z);
    p.setRenderHint(QPainter::TextAntialiasing);
    renderer.draw(p, rows, cols, QPointF(0, 0), options);
    p.restore();

    // Selection.
    int c1, r1, c2, r2;
    GetSelectRange(c1, r1, c2, r2);
    QRect sel;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            sel = sel.united(cellRect(c, r));
    if (!sel.isEmpty()) {
        p.save();
        p.setClipRect(QRect(side, top, viewport()->width() - side, viewport()->height() - top));
        if (c1 != c2 || r1 != r2)
            p.fillRect(sel, kSelectionFill);
        p.setPen(QPen(kSelectionLine, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cellRect(m_curCol, m_curRow).adjusted(1, 1, -1, -1));
        if (c1 != c2 || r1 != r2)
            p.drawRect(sel.adjusted(0, 0, -1, -1));
        p.restore();
    }

    // Labels: column letters and row numbers.
    QFont labelFont = font();
    labelFont.setPixelSize(12);
    p.setFont(labelFont);
    if (top > 0) {
        p.fillRect(QRect(0, 0, viewport()->width(), top), kLabelBack);
        double x = side;
        for (int c : cols) {
            const double w = sh->colWidth(c) * z;
            const QRectF rect(x, 0, w, top);
            if (c >= c1 && c <= c2)
                p.fillRect(rect, kLabelLine.lighter(115));
            p.setPen(kLabelLine);
            p.drawLine(rect.topRight(), rect.bottomRight());
            p.setPen(Qt::black);
            p.drawText(rect, Qt::AlignCenter, columnName(c));
            x += w;
        }
        p.setPen(kLabelLine);
        p.drawLine(0, top - 1, viewport()->width(), top - 1);
    }
    if (side > 0) {
        p.fillRect(QRect(0, top, side, viewport()->height() - top), kLabelBack);
        double y = top;
        for (int r : rows) {
            const double h = sh->rowHeight(r) * z;
            const QRectF rect(0, y, side, h);
            if (r >= r1 && r <= r2)
                p.fillRect(rect, kLabelLine.lighter(115));
            p.setPen(kLabelLine);
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
            p.setPen(Qt::black);
            p.drawText(rect, Qt::AlignCenter, QString::number(r));
            y += h;
        }
        p.setPen(kLabelLine);
        p.drawLine(side - 1, 0, side - 1, viewport()->height());
    }
    if (top > 0 && side > 0)
        p.fillRect(QRect(0, 0, side - 1, top - 1), kLabelBack);
}

// ---- Selection and keyboard ----------------------------------------------------------------

void TCell::setCurrent(int col, int row, bool extend)
{
    const Sheet* sh = sheetPtr(-1);
    if (!sh || sh->rows() < 1 || sh->cols() < 1)
        return;
    col = std::clamp(col, 1, sh->cols());
    row = std::clamp(row, 1, sh->rows());
    // The current cell of a merged area is its top left cell.
    const CellRange area = sh->areaAt(col, row);
    if (!extend) {
        col = area.col1;
        row = area.row1;
    }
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
    int col = dcol > 0 ? area.col2 + dcol : (dcol < 0 ? area.col1 + dcol : m_curCol);
    int row = drow > 0 ? area.row2 + drow : (drow < 0 ? area.row1 + drow : m_curRow);
    if (extend) {
        col = m_curCol + dcol;
        row = m_curRow + drow;
    }
    while (drow != 0 && row >= 1 && row <= sh->rows() && sh->isRowHidden(row))
        row += drow > 0 ? 1 : -1;
    if (row < 1 || row > sh->rows() || col < 1 || col > sh->cols())
        return;   // the user cannot grow the sheet
    setCurrent(col, row, extend);
}

void TCell::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    int col = 0, row = 0;
    if (event->button() == Qt::LeftButton && hitTest(event->pos(), &col, &row))
        setCurrent(col, row, event->modifiers() & Qt::ShiftModifier);
}

void TCell::mouseMoveEvent(QMouseEvent* event)
{
    int col = 0, row = 0;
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
        if (m_forwardingKey) {
            event->ignore();
            return;
        }
        QWidget* editor = m_combo && m_combo->isVisible() ? static_cast<QWidget*>(m_combo) : m_editor;
        m_forwardingKey = true;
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
    case Qt::Key_Home: setCurrent(1, m_curRow, shift); return;
    case Qt::Key_F2: beginEdit(QString(), false); return;
    case Qt::Key_Delete: clearSelection(); return;
    default: break;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        beginEdit(text, true);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool TCell::focusNextPrevChild(bool next)
{
    Q_UNUSED(next);
    return false;
}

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
    double value = 0;
    if ((cell->inputMode == InputNumeric || cell->inputMode == InputInteger) && !text.trimmed().isEmpty()) {
        // What is not a number is refused with a message; the cell keeps its value.
        if (!Workbook::parseNumber(text, &value) ||
            (cell->inputMode == InputInteger && value != std::trunc(value))) {
            vantrel::prompts().message(vantrel::MessageKind::Warning, window()->windowTitle(),
                                       cell->inputMode == InputInteger
                                           ? QStringLiteral("“") + text.trimmed() + QStringLiteral("”不是整数，请重新输入！")
                                           : QStringLiteral("“") + text.trimmed() + QStringLiteral("”不是有效的数字，请重新输入！"));
            return false;
        }
    }
    if (cell->dropOption != 0 && !cell->dropList.isEmpty() && !text.isEmpty()
        && !dropItems(cell->dropList).contains(text))
        return false;
    if (cell->format.numType == 2 && !text.trimmed().isEmpty() && !Workbook::parseDate(text, &value))
        return false;   // a date cell takes dates only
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
