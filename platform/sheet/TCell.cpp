// The spreadsheet control: construction, geometry, files, sheets, calculation and printing. Cells,
// painting, selection and keyboard, and in-place editing are in TCellCells.cpp, TCellPaint.cpp,
// TCellSelection.cpp and TCellEditing.cpp.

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

#include <numeric>

namespace vantrel::sheet {

using namespace tcell;

namespace {

// Every row of the sheet grows to the wrapped text it shows before the sheet is laid out on pages,
// as the screen grows the rows it shows. True when a row changed its height.
bool growAllRows(Workbook& book, int sheet)
{
    // A sheet index the workbook does not have yields false, so callers leave the scroll bars
    // alone.
    if (!book.hasSheet(sheet))
        return false;
    // Row numbers 1..rows() are listed, e.g. rows() 3 gives {1, 2, 3}; a negative row count is
    // clamped to an empty list.
    std::vector<int> rows(std::size_t(std::max(0, book.sheet(sheet).rows())));
    std::iota(rows.begin(), rows.end(), 1);
    return growRowsToText(book, sheet, rows);
}

} // namespace

TCell::TCell(QWidget* parent) : QAbstractScrollArea(parent)
{
    // Keyboard focus goes to the scroll area rather than its viewport, so the keyPressEvent
    // override here receives the keys.
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(false);

    m_tabs = new SheetTabs(this);
    m_tabs->setObjectName(QStringLiteral("sheetLabels"));
    m_tabs->setFocusPolicy(Qt::NoFocus);
    connect(m_tabs, &SheetTabs::currentChanged, this, [this](int index) {
        // Tab changes made by code set m_syncingTabs, so they do not re-enter SetCurSheet; index
        // -1 arrives when the bar loses its last tab.
        if (!m_syncingTabs && index >= 0)
            SetCurSheet(index);
    });
    // Even with an empty workbook this hides the bar and sets the bottom margin.
    syncTabs();
}

TCell::~TCell()
{
    // The old workbook is moved out and freed by releaseInBackground, not inline in the
    // destructor.
    releaseInBackground(std::move(m_book));
}

// ---- Helpers -------------------------------------------------------------------------------

Sheet* TCell::sheetPtr(int sheet)
{
    // Any negative sheet means the current one; an index the workbook lacks gives nullptr, so
    // every per-sheet setter then does nothing.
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

// Brings every tab up to date with the workbook (after it was opened, emptied or changed through
// workbook()); the sheet operations change their own tabs only.
void TCell::syncTabs()
{
    m_syncingTabs = true;
    const int n = m_book.sheetCount();
    // Surplus tabs go first, so the loop only renames or appends; with 3 tabs and 2 sheets, tab 2
    // is dropped and tabs 0 and 1 are relabelled.
    m_tabs->removeTabsFrom(n);
    for (int i = 0; i < n; ++i) {
        if (i < m_tabs->count())
            m_tabs->setTabText(i, m_book.sheet(i).label());
        else
            m_tabs->addTab(m_book.sheet(i).label());
    }
    m_syncingTabs = false;
    tabsChanged();
}

// After tabs were added, dropped or renamed: the current tab, the bar's visibility and the space it
// takes.
void TCell::tabsChanged()
{
    m_syncingTabs = true;
    // m_cur stays 0 on an empty workbook, where there is no tab to select.
    if (m_cur >= 0 && m_cur < m_tabs->count())
        m_tabs->setCurrentIndex(m_cur);
    m_syncingTabs = false;
    // The bar shows only when enabled and at least one sheet exists; the bottom margin then
    // reserves kTabHeight so cells are not painted under the tabs.
    const bool show = m_showSheetLabel && m_book.sheetCount() > 0;
    m_tabs->setVisible(show);
    setViewportMargins(0, 0, 0, show ? kTabHeight : 0);
    // Called with a null event so the resize handling runs again for the new margins.
    resizeEvent(nullptr);
    updateScrollBars();
    viewport()->update();
}

double TCell::zoomFactor() const
{
    const Sheet* sh = sheetPtr(-1);
    // Zoom is kept as a percentage: 150 gives 1.5; with no sheet the factor is 1.
    return sh ? sh->zoom() / 100.0 : 1.0;
}

int TCell::topLabelHeight() const
{
    const Sheet* sh = sheetPtr(-1);
    // A hidden header takes no space, so cell coordinates then start at 0.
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
    // Rows are taken from the first shown row until the running top reaches the viewport height,
    // so the last row may be cut off; e.g. height 100, header 20, 30-pixel rows give tops 20, 50,
    // 80 and three rows.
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
    // Unlike rows, columns have no hidden test here.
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
    // The rectangle covers the whole merged area containing the cell, but only the part of it that
    // is currently shown.
    const CellRange area = sh->areaAt(col, row);
    const double z = zoomFactor();
    // -1 marks "not yet found", as shown cell edges are never negative.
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
    // toAlignedRect rounds outward to whole pixels.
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
        // Points in the header bands, or past the last shown column or row, match nothing; a hit
        // inside a merged area returns the grid cell under the point.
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
    // On a miss the output pointers are left untouched.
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
    // Scroll values are the first shown row or column minus one; 50 rows give the range 0..49, and
    // setValue clamps, so a wanted first row 60 becomes 50.
    verticalScrollBar()->setRange(0, std::max(0, rows - 1));
    // Page steps are fixed counts of rows and columns, not pixels.
    verticalScrollBar()->setPageStep(10);
    horizontalScrollBar()->setRange(0, std::max(0, cols - 1));
    horizontalScrollBar()->setPageStep(3);
    verticalScrollBar()->setValue(firstRow - 1);
    horizontalScrollBar()->setValue(firstCol - 1);
    // The clamped value is read back so m_firstRow and m_firstCol match the bar.
    m_firstRow = verticalScrollBar()->value() + 1;
    m_firstCol = horizontalScrollBar()->value() + 1;
}

void TCell::scrollContentsBy(int, int)
{
    // Pixel deltas are ignored; the first row and column follow the bar values.
    m_firstRow = verticalScrollBar()->value() + 1;
    m_firstCol = horizontalScrollBar()->value() + 1;
    // The editor sits over a cell at a fixed place, which no longer matches after scrolling, so it
    // is closed.
    if (isEditing())
        closeEditor();
    viewport()->update();
}

void TCell::ensureVisible(int col, int row)
{
    const Sheet* sh = sheetPtr(-1);
    if (!sh)
        return;
    // A target above or left of the view becomes the first row or column outright.
    if (row < m_firstRow)
        m_firstRow = row;
    if (col < m_firstCol)
        m_firstCol = col;
    const double z = zoomFactor();
    // Hidden rows add no height, matching visibleRows.
    auto bottomOf = [&] {
        double y = topLabelHeight();
        for (int r = m_firstRow; r <= row; ++r)
            if (!sh->isRowHidden(r))
                y += sh->rowHeight(r) * z;
        return y;
    };
    // The first row advances until the target's bottom fits; e.g. height 100, header 20, 30-pixel
    // rows, target 5 from first 1: bottoms 170, 140, 110, 80, so row 4 becomes first. The loop
    // stops at the target row, so a row taller than the view still ends up first.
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
    // The new first row and column are pushed into the scroll bars, which may clamp them.
    updateScrollBars();
}

// ---- Files ---------------------------------------------------------------------------------

int TCell::OpenFile(const QString& path, const QString& password)
{
    Q_UNUSED(password);
    // The editor belongs to a cell of the old workbook, so it is closed before that workbook is
    // replaced.
    closeEditor();
    Workbook loaded;
    // Cleared first so a successful load leaves it empty.
    m_openFailure.clear();
    const bool ok = loadCllFileCached(path, loaded, nullptr, &m_openFailure);
    releaseInBackground(std::move(m_book));
    // A failed load still replaces the old workbook, with an empty one.
    m_book = ok ? std::move(loaded) : Workbook();
    m_book.setManualCalc(false);
    // The control's read-only colour overrides the file's only once it was set to something other
    // than the member's starting value.
    for (int s = 0; s < m_book.sheetCount(); ++s)
        if (m_book.sheet(s).readOnlyColor() != m_readOnlyColor && m_readOnlyColor != 15853019)
            m_book.sheet(s).setReadOnlyColor(m_readOnlyColor);
    // Position, selection and scroll start at cell (1, 1) of sheet 0; no OnSheetChanged is
    // emitted.
    m_cur = 0;
    m_curCol = m_curRow = m_anchorCol = m_anchorRow = 1;
    m_firstRow = m_firstCol = 1;
    m_undo.clear();
    // The file just loaded counts as unmodified.
    m_book.setModified(false);
    syncTabs();
    return ok ? 1 : 0;
}

void TCell::closefile()
{
    closeEditor();
    releaseInBackground(std::move(m_book));
    m_book = Workbook();
    m_cur = 0;
    m_curCol = m_curRow = m_anchorCol = m_anchorRow = 1;
    m_firstRow = m_firstCol = 1;
    m_undo.clear();
    syncTabs();
}

int TCell::SaveFile(const QString& path)
{
    // The open editor is committed first so its text is in the workbook that gets written.
    SaveEdit();
    if (!saveCllFile(m_book, path))
        return 0;
    return 1;
}

int TCell::ExportExcelFile(const QString& path)
{
    SaveEdit();
    // The current sheet index goes along with the workbook.
    return exportWorkbookToXlsx(m_book, path, m_cur) ? 1 : 0;
}

int TCell::ExportExcelDlg(const QString& proposedName)
{
    FileDialogRequest request;
    request.fileName = proposedName;
    request.filter = kExcelFilter;
    request.defaultSuffix = kExcelSuffix;
    QString name = prompts().saveFileName(request);
    // An empty name means the dialog was cancelled.
    if (name.isEmpty())
        return 0;
    // A suffix is added only when none was typed: "report" becomes "report.xlsx", while "a.txt" is
    // kept as is.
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
    // An unknown sheet or the current one changes nothing and emits nothing.
    if (!m_book.hasSheet(sheet) || sheet == m_cur)
        return;
    // The edit is committed to the old sheet before switching away from it.
    commitEdit();
    const int old = m_cur;
    m_cur = sheet;
    // Cursor, selection and scroll are not kept per sheet; every switch starts at (1, 1).
    m_curCol = m_curRow = m_anchorCol = m_anchorRow = 1;
    m_firstRow = m_firstCol = 1;
    // tabsChanged selects the new tab under the guard and sizes the scroll bars to the new sheet.
    tabsChanged();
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
    // Tab indices equal sheet indices.
    m_tabs->setTabText(sheet, label);
}

void TCell::InsertSheet(int sheet, int count)
{
    // An index past the end appends.
    sheet = std::clamp(sheet, 0, m_book.sheetCount());
    for (int i = 0; i < count; ++i) {
        // Names count from the sheet total at each insertion: 2 sheets plus 2 inserted give Sheet3
        // and Sheet4.
        const int index = m_book.insertSheet(sheet + i, QStringLiteral("Sheet%1").arg(m_book.sheetCount() + 1), 10, 20);
        m_book.sheet(index).setReadOnlyColor(m_readOnlyColor);
    }
    // Inserting at or before the current sheet shifts m_cur so the same sheet stays current, e.g.
    // current 1, 2 inserted at 0 gives 3; a previously empty workbook keeps 0.
    if (m_book.sheetCount() > 1 && sheet <= m_cur && m_book.sheetCount() - count > 0)
        m_cur += count;
    if (m_cur >= m_book.sheetCount())
        m_cur = 0;
    // Tabs are inserted under the guard so currentChanged does not switch sheets.
    m_syncingTabs = true;
    for (int i = 0; i < count; ++i)
        m_tabs->insertTab(sheet + i, m_book.sheet(sheet + i).label());
    m_syncingTabs = false;
    tabsChanged();
}

void TCell::DeleteSheet(int sheet, int count)
{
    if (!m_book.hasSheet(sheet))
        return;
    closeEditor();
    int removed = 0;
    // Removal stops early when sheets run out; `removed` counts the ones actually gone, so the
    // same number of tabs is removed.
    for (; removed < count && m_book.hasSheet(sheet); ++removed)
        m_book.removeSheet(sheet);
    // The current sheet is clamped only when past the end: 3 sheets, current 2, deleting sheet 2
    // gives current 1; an empty workbook gives 0.
    if (m_cur >= m_book.sheetCount())
        m_cur = std::max(0, m_book.sheetCount() - 1);
    m_syncingTabs = true;
    for (int i = 0; i < removed; ++i)
        m_tabs->removeTab(sheet);
    m_syncingTabs = false;
    tabsChanged();
}

void TCell::CopySheet(int dest, int source)
{
    if (!m_book.hasSheet(dest) || !m_book.hasSheet(source) || dest == source)
        return;
    m_book.copySheetOver(dest, source);
    // Only the current sheet is on screen, so only then are its scroll bars and paint refreshed.
    if (dest == m_cur) {
        updateScrollBars();
        viewport()->update();
    }
}

void TCell::ShowSheetLabel(bool show, int sheet)
{
    Q_UNUSED(sheet);
    // One tab bar serves every sheet, so the sheet argument has no effect.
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
    // With no sheet, 100 percent is reported.
    return sh ? sh->zoom() : 100;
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
    // Turning undo off also drops the history recorded so far.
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
    // Kept on the control so sheets inserted or opened later get the same colour.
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
        // Negative rows are stored as 0.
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
    // An open edit is committed so it appears in print.
    SaveEdit();
    const int s = sheetIndex(sheet);
    // Rows grow to their wrapped text before pagination; if the current sheet's rows changed, its
    // scroll bars are redone.
    if (growAllRows(m_book, s) && s == m_cur)
        updateScrollBars();
    // Any nonzero withDialog shows the print dialog.
    return printSheet(m_book, s, withDialog != 0, GetSheetLabel(s)) ? 1 : 0;
}

void TCell::PrintPreview(int pageSetup, int sheet)
{
    Q_UNUSED(pageSetup);
    SaveEdit();
    const int s = sheetIndex(sheet);
    if (growAllRows(m_book, s) && s == m_cur)
        updateScrollBars();
    previewSheet(m_book, s, GetSheetLabel(s));
}

int TCell::AddImage(const QString& file)
{
    QFile f(file);
    // A file that cannot be opened gives -1 and adds nothing.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return m_book.addImage(f.readAll());
}

void TCell::SetBackImage(int image, int option, int sheet)
{
    if (Sheet* sh = sheetPtr(sheet)) {
        // An index outside the workbook's image list is stored as -1, meaning no picture; the
        // option is stored unchecked.
        sh->printSetup().backImage = image >= 0 && image < int(m_book.images().size()) ? image : -1;
        sh->printSetup().backImageOption = option;
        viewport()->update();
    }
}

} // namespace vantrel::sheet
