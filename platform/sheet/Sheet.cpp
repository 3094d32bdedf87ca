/*
 * Stores a sheet as one row-major vector of cells, with per-row data (height, hidden flag, height
 * before growing), column widths, merged areas and the print set-up. It also keeps those parts
 * consistent when rows or columns are inserted or deleted. Each such change moves the cells,
 * shifts the merges and title rows, and rewrites the formula texts through the formula functions,
 * dropping each cell's compiled form. Each change to the merge list is followed by mergesChanged;
 * mergesCrossing builds a per-row index of the merges only while m_mergeRowsBuilt is false. The
 * file also turns a number cell into the text shown and printed, and keeps a process-wide link
 * counter.
 */
#include "Sheet.h"

#include "Formula.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace vantrel::sheet {

namespace {
// Process-wide counter shared by every thread; relaxed operations keep only the counter itself
// consistent and order no other memory.
std::atomic<std::uint64_t> gLinkEpoch{1};
}

// A caller can keep this value and compare it later to learn whether any gain was noted in
// between.
std::uint64_t LinkMark::epoch()
{
    return gLinkEpoch.load(std::memory_order_relaxed);
}

// Only a gain moves the counter; noteGained(false) leaves it as it is.
void LinkMark::noteGained(bool gained)
{
    if (gained)
        gLinkEpoch.fetch_add(1, std::memory_order_relaxed);
}

Sheet::Sheet(const QString& label, int cols, int rows) : m_label(label)
{
    resize(cols, rows);
}

// Negative sizes become 0. When the column count changes, the row stride changes too, so each kept
// row's first min(cols, m_cols) cells are moved into a new vector. For example, going from 3 to 2
// columns moves row 2's cells at indices 3 and 4 to 2 and 3. When only the row count changes,
// resizing the vector adds or cuts whole rows at its end.
void Sheet::resize(int cols, int rows)
{
    cols = std::max(0, cols);
    rows = std::max(0, rows);
    if (cols != m_cols) {
        std::vector<Cell> cells(std::size_t(rows) * std::size_t(cols));
        // The old cells are read with the old layout, which is why m_cols and m_rows are updated
        // only after the copy.
        for (int r = 1; r <= std::min(rows, m_rows); ++r)
            std::move(m_cells.begin() + std::ptrdiff_t(cellIndex(1, r)),
                      m_cells.begin() + std::ptrdiff_t(cellIndex(1, r) + std::size_t(std::min(cols, m_cols))),
                      cells.begin() + std::ptrdiff_t(std::size_t(r - 1) * std::size_t(cols)));
        m_cells = std::move(cells);
    } else {
        m_cells.resize(std::size_t(rows) * std::size_t(cols));
    }
    m_rowData.resize(rows);
    m_colWidths.resize(cols, 0);
    m_cols = cols;
    m_rows = rows;
    // A merge reaching past the new bounds is dropped whole, not clipped.
    std::erase_if(m_merges, [&](const CellRange& m) { return m.col2 > cols || m.row2 > rows; });
    mergesChanged();
}

const Cell* Sheet::cellAt(int col, int row) const
{
    return contains(col, row) ? &m_cells[cellIndex(col, row)] : nullptr;
}

Cell* Sheet::cellAt(int col, int row)
{
    return contains(col, row) ? &m_cells[cellIndex(col, row)] : nullptr;
}

// A stored height of 0 or less, or a row outside the sheet, means the sheet's default height.
int Sheet::rowHeight(int row) const
{
    if (row < 1 || row > m_rows || m_rowData[row - 1].height <= 0)
        return m_defaultRowHeight;
    return m_rowData[row - 1].height;
}

// An explicit height clears the grown mark, so a later ungrowRow leaves this height alone.
void Sheet::setRowHeight(int row, int height)
{
    if (row >= 1 && row <= m_rows) {
        m_rowData[row - 1].height = std::max(0, height);
        m_rowData[row - 1].grownFrom = -1;
    }
}

// Only the first grow records the height it started from, so repeated grows still return to the
// original. For example, stored height 0, grow to 40, then to 60: grownFrom stays 0, and ungrowRow
// restores the default height and clears the mark.
void Sheet::growRow(int row, int height)
{
    if (row < 1 || row > m_rows)
        return;
    Row& r = m_rowData[row - 1];
    if (r.grownFrom < 0)
        r.grownFrom = r.height;
    r.height = std::max(0, height);
}

void Sheet::ungrowRow(int row)
{
    if (row >= 1 && row <= m_rows && m_rowData[row - 1].grownFrom >= 0)
        setRowHeight(row, m_rowData[row - 1].grownFrom);
}

bool Sheet::isRowGrown(int row) const
{
    return row >= 1 && row <= m_rows && m_rowData[row - 1].grownFrom >= 0;
}

// A width of 0 (the value given to new columns) means the default width.
int Sheet::colWidth(int col) const
{
    if (col < 1 || col > m_cols || m_colWidths[col - 1] <= 0)
        return m_defaultColWidth;
    return m_colWidths[col - 1];
}

void Sheet::setColWidth(int col, int width)
{
    if (col >= 1 && col <= m_cols)
        m_colWidths[col - 1] = std::max(0, width);
}

bool Sheet::isRowHidden(int row) const
{
    return row >= 1 && row <= m_rows && m_rowData[row - 1].hidden;
}

void Sheet::setRowHidden(int row, bool hidden)
{
    if (row >= 1 && row <= m_rows)
        m_rowData[row - 1].hidden = hidden;
}

// Every merge touching the range is removed first, so merges never overlap. A one-cell range
// therefore only unmerges, yet still returns true.
bool Sheet::merge(const CellRange& range)
{
    if (!range.isValid() || range.col2 > m_cols || range.row2 > m_rows)
        return false;
    unmerge(range);
    if (range.width() > 1 || range.height() > 1)
        m_merges.push_back(range);
    mergesChanged();
    return true;
}

// A merge that intersects the range is removed whole, even where it reaches outside the range.
void Sheet::unmerge(const CellRange& range)
{
    std::erase_if(m_merges, [&](const CellRange& m) { return m.intersects(range); });
    mergesChanged();
}

// The index is built in compressed form: after counting, m_mergeRowStart[r] holds the number of
// merges crossing row r, and the running sum turns m_mergeRowStart[r-1] and m_mergeRowStart[r]
// into the start and end of row r's part of m_mergeRowIndex. Example with 3 rows: merge 0 covers
// rows 2–3 and merge 1 covers row 3. The counts [0,0,1,2] become [0,0,1,3], so row 3 reads indices
// 1..2, which hold {0, 1}. The returned span points into this cache.
std::span<const int> Sheet::mergesCrossing(int row) const
{
    if (row < 1 || row > m_rows)
        return {};
    if (!m_mergeRowsBuilt) {
        // One list for all rows, each row's part after the one before: counted, then filled.
        m_mergeRowStart.assign(std::size_t(m_rows) + 1, 0);
        for (const CellRange& m : m_merges)
            for (int r = std::max(1, m.row1); r <= std::min(m_rows, m.row2); ++r)
                ++m_mergeRowStart[std::size_t(r)];
        for (std::size_t r = 1; r < m_mergeRowStart.size(); ++r)
            m_mergeRowStart[r] += m_mergeRowStart[r - 1];
        m_mergeRowIndex.assign(std::size_t(m_mergeRowStart.back()), 0);
        // next[r-1] is the next free slot of row r; it starts at each row's start.
        std::vector<int> next(m_mergeRowStart.begin(), m_mergeRowStart.end() - 1);
        for (std::size_t i = 0; i < m_merges.size(); ++i)
            for (int r = std::max(1, m_merges[i].row1); r <= std::min(m_rows, m_merges[i].row2); ++r)
                m_mergeRowIndex[std::size_t(next[std::size_t(r - 1)]++)] = int(i);
        m_mergeRowsBuilt = true;
    }
    const auto* first = m_mergeRowIndex.data() + m_mergeRowStart[std::size_t(row - 1)];
    return {first, std::size_t(m_mergeRowStart[std::size_t(row)] - m_mergeRowStart[std::size_t(row - 1)])};
}

// Only the merges crossing the row are tested, not the whole list.
const CellRange* Sheet::mergeAt(int col, int row) const
{
    for (int i : mergesCrossing(row))
        if (m_merges[std::size_t(i)].contains(col, row))
            return &m_merges[std::size_t(i)];
    return nullptr;
}

CellRange Sheet::areaAt(int col, int row) const
{
    if (const CellRange* m = mergeAt(col, row))
        return *m;
    return {col, row, col, row};
}

// blockMerges are given relative to a block whose top-left cell is (1,1). They are laid `times`
// times down from area.row1, one copy every area.height() rows, all starting at area.col1. For
// example, with area rows 5–7 and times 2, the copies start at rows 5 and 8.
void Sheet::pasteMerges(const CellRange& area, int times, const std::vector<CellRange>& blockMerges)
{
    const int step = area.height();
    const CellRange block{1, 1, area.width(), step};
    const bool inside = std::all_of(blockMerges.begin(), blockMerges.end(), [&](const CellRange& m) {
        return block.contains(m.col1, m.row1) && block.contains(m.col2, m.row2);
    });
    // Each copy goes through merge(), which checks the bounds and clears the merges it meets.
    if (!inside) {
        // A merge reaching out of its block may meet any merge: one copy after the other.
        for (int k = 0; k < times; ++k) {
            const int col = area.col1, row = area.row1 + k * step;
            unmerge({col, row, area.col2, row + step - 1});
            for (const CellRange& m : blockMerges)
                merge({m.col1 + col - 1, m.row1 + row - 1, m.col2 + col - 1, m.row2 + row - 1});
        }
        return;
    }
    // The copies do not overlap, so a merge laid over one copy can only meet the merges laid
    // over the same copy before it; the rest are scanned once, not once per merge.
    unmerge({area.col1, area.row1, area.col2, area.row1 + times * step - 1});
    for (int k = 0; k < times; ++k) {
        const int col = area.col1, row = area.row1 + k * step;
        // Merges from index `first` on are those laid over the current copy.
        const auto first = std::ptrdiff_t(m_merges.size());
        for (const CellRange& m : blockMerges) {
            const CellRange range{m.col1 + col - 1, m.row1 + row - 1, m.col2 + col - 1, m.row2 + row - 1};
            if (!range.isValid() || range.col2 > m_cols || range.row2 > m_rows)
                continue;
            m_merges.erase(std::remove_if(m_merges.begin() + first, m_merges.end(),
                                          [&](const CellRange& o) { return o.intersects(range); }),
                           m_merges.end());
            if (range.width() > 1 || range.height() > 1)
                m_merges.push_back(range);
        }
    }
    mergesChanged();
}

namespace {

// The cells of new rows, each a copy of the next row of a pattern of whole rows, read in turn: a
// range that a vector inserts by building each element once.
class PatternCells {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Cell;
    using difference_type = std::ptrdiff_t;
    using pointer = const Cell*;
    using reference = const Cell&;

    PatternCells() = default;
    PatternCells(const std::vector<Cell>* pattern, std::size_t index) : pattern_(pattern), index_(index) {}
    reference operator*() const { return (*pattern_)[offset_]; }
    pointer operator->() const { return &(*pattern_)[offset_]; }
    PatternCells& operator++()
    {
        ++index_;
        if (++offset_ == pattern_->size())
            offset_ = 0;
        return *this;
    }
    PatternCells operator++(int)
    {
        PatternCells before = *this;
        ++*this;
        return before;
    }
    // Equality compares only the count of cells produced, so PatternCells(pattern, added) ends the
    // range whatever its offset.
    bool operator==(const PatternCells& other) const { return index_ == other.index_; }

private:
    const std::vector<Cell>* pattern_ = nullptr;
    std::size_t index_ = 0;  // of the new cell
    std::size_t offset_ = 0; // into the pattern
};

} // namespace

void Sheet::insertRows(int at, int count)
{
    insertRowsOf(at, count, nullptr);
}

// A pattern that is not whole rows of the current width is ignored without any change.
void Sheet::insertRows(int at, int count, const std::vector<Cell>& pattern)
{
    if (!pattern.empty() && m_cols > 0 && pattern.size() % std::size_t(m_cols) == 0)
        insertRowsOf(at, count, &pattern);
}

// `at` may be m_rows + 1, which appends at the end. Cells copied from the pattern keep their
// formula texts as they are, because the shift below runs before they exist.
void Sheet::insertRowsOf(int at, int count, const std::vector<Cell>* pattern)
{
    if (count <= 0 || at < 1 || at > m_rows + 1)
        return;
    // The formulas move before the rows go in, so that only the old ones are read (many rows at a
    // time are inserted for a statement's floating rows).
    for (Cell& c : m_cells)
        if (c.hasFormula()) {
            c.formula = formula::shiftRows(c.formula, at, count);
            c.compiled.reset();
        }
    m_rowData.insert(m_rowData.begin() + (at - 1), std::size_t(count), Row{});
    // A sheet that grows a row at a time (a findings sheet) keeps little spare room: a quarter
    // more than it holds, not double.
    const std::size_t added = std::size_t(count) * std::size_t(m_cols);
    const std::size_t needed = m_cells.size() + added;
    // Example: 1000 cells that need 1010 reserve 1250. Nothing is reserved while the capacity
    // suffices.
    if (needed > m_cells.capacity())
        m_cells.reserve(std::max(needed, m_cells.size() + m_cells.size() / 4));
    const auto where = m_cells.begin() + std::ptrdiff_t(cellIndex(1, at));
    if (pattern)
        m_cells.insert(where, PatternCells(pattern, 0), PatternCells(pattern, added));
    else
        m_cells.insert(where, added, Cell{});
    m_rows += count;
    for (CellRange& m : m_merges)
        shiftInterval(m.row1, m.row2, at, count);
    mergesChanged();
    // A titleRowFirst of 0 means no title rows are set.
    if (m_print.titleRowFirst > 0)
        shiftInterval(m_print.titleRowFirst, m_print.titleRowLast, at, count);
}

// count is clamped to the rows that exist: 10 rows, at 8 and count 5 delete 3. Formulas are
// shifted after the removal, so the deleted rows' own formulas are never rewritten.
void Sheet::deleteRows(int at, int count)
{
    if (at < 1 || at > m_rows || count <= 0)
        return;
    count = std::min(count, m_rows - at + 1);
    m_rowData.erase(m_rowData.begin() + (at - 1), m_rowData.begin() + (at - 1 + count));
    m_cells.erase(m_cells.begin() + std::ptrdiff_t(cellIndex(1, at)), m_cells.begin() + std::ptrdiff_t(cellIndex(1, at + count)));
    m_rows -= count;
    std::erase_if(m_merges, [&](CellRange& m) {
        // A merge shrunk to one cell is dropped, matching merge(), which never stores one.
        return !shiftInterval(m.row1, m.row2, at, -count) || (m.width() == 1 && m.height() == 1);
    });
    mergesChanged();
    if (m_print.titleRowFirst > 0
        && !shiftInterval(m_print.titleRowFirst, m_print.titleRowLast, at, -count)) {
        m_print.titleRowFirst = m_print.titleRowLast = 0;
    }
    for (Cell& c : m_cells)
        if (c.hasFormula()) {
            c.formula = formula::shiftRows(c.formula, at, -count);
            c.compiled.reset();
        }
}

// The whole vector is rebuilt because the row stride grows. Example: 3 columns, at 2, count 1: old
// columns 1, 2, 3 land at offsets 0, 2, 3 of each 4-cell row, and offset 1 gets a new empty cell.
void Sheet::insertCols(int at, int count)
{
    if (count <= 0 || at < 1 || at > m_cols + 1)
        return;
    std::vector<Cell> cells(std::size_t(m_rows) * std::size_t(m_cols + count));
    for (int r = 1; r <= m_rows; ++r)
        for (int c = 1; c <= m_cols; ++c)
            cells[std::size_t(r - 1) * std::size_t(m_cols + count) + std::size_t(c < at ? c - 1 : c - 1 + count)] =
                std::move(m_cells[cellIndex(c, r)]);
    m_cells = std::move(cells);
    m_colWidths.insert(m_colWidths.begin() + (at - 1), count, 0);
    m_cols += count;
    for (CellRange& m : m_merges)
        shiftInterval(m.col1, m.col2, at, count);
    mergesChanged();
    for (Cell& c : m_cells)
        if (c.hasFormula()) {
            c.formula = formula::shiftCols(c.formula, at, count);
            c.compiled.reset();
        }
}

// Mirrors insertCols. Cells of the deleted columns are not copied, and the formulas are shifted
// after they are gone.
void Sheet::deleteCols(int at, int count)
{
    if (at < 1 || at > m_cols || count <= 0)
        return;
    count = std::min(count, m_cols - at + 1);
    std::vector<Cell> cells(std::size_t(m_rows) * std::size_t(m_cols - count));
    for (int r = 1; r <= m_rows; ++r)
        for (int c = 1; c <= m_cols; ++c)
            if (c < at || c >= at + count)
                cells[std::size_t(r - 1) * std::size_t(m_cols - count) + std::size_t(c < at ? c - 1 : c - 1 - count)] =
                    std::move(m_cells[cellIndex(c, r)]);
    m_cells = std::move(cells);
    m_colWidths.erase(m_colWidths.begin() + (at - 1), m_colWidths.begin() + (at - 1 + count));
    m_cols -= count;
    std::erase_if(m_merges, [&](CellRange& m) {
        return !shiftInterval(m.col1, m.col2, at, -count) || (m.width() == 1 && m.height() == 1);
    });
    mergesChanged();
    for (Cell& c : m_cells)
        if (c.hasFormula()) {
            c.formula = formula::shiftCols(c.formula, at, -count);
            c.compiled.reset();
        }
}

// Once the flag reads as set, no later formula is scanned. A text without '!' cannot name another
// sheet, so it is never parsed.
void Sheet::noteFormula(const QString& text)
{
    if (m_externalRefs.isSet() || !text.contains(u'!'))
        return;
    for (const formula::RefSpan& span : formula::references(text))
        if (!span.sheet.isEmpty()) {
            m_externalRefs.set(true);
            return;
        }
}

// The only way here to clear the flag: it is reset, then every formula is scanned again.
void Sheet::rescanFormulas()
{
    m_externalRefs.set(false);
    for (const Cell& c : m_cells)
        if (c.hasFormula())
            noteFormula(c.formula);
}

// Type 2 counts days from 1899-12-30 and drops the fraction, so 2.0 gives 1900-01-01. Type 1 with
// negative decimals falls through to the general format.
QString formatNumber(double value, const CellFormat& format)
{
    if (format.numType == 2) // a day number; zero or less is no date
        return value > 0 ? QDate(1899, 12, 30).addDays(qint64(std::floor(value))).toString(QStringLiteral("yyyy-MM-dd"))
                         : QString();
    if (format.numType == 1 && format.decimals >= 0) {
        QString s = QString::number(value, 'f', format.decimals);
        // For example, -0.001 with 2 decimals rounds to "-0.00", which becomes "0.00".
        if (s.startsWith(u'-') && s.toDouble() == 0)
            s.remove(0, 1);    // no "-0.00"
        if (format.thousands) {
            const int dot = s.indexOf(u'.');
            int intEnd = dot >= 0 ? dot : int(s.size());
            const int intBegin = s.startsWith(u'-') ? 1 : 0;
            // Commas go in from the right, so earlier positions stay valid. For example,
            // "-1234567.50" gets a comma at 5, then at 2, giving "-1,234,567.50". The '-' is never
            // followed by a comma.
            for (int i = intEnd - 3; i > intBegin; i -= 3)
                s.insert(i, u',');
        }
        return s;
    }
    // General format: up to 15 significant digits, no exponent for ordinary amounts.
    if (std::fabs(value) < 1e15 && std::fabs(value) >= 1e-9) {
        // A fixed form with trailing zeros cut. For example, 0.1 + 0.2 gives "0.3000000000", which
        // is cut to "0.3".
        QString s = QString::number(value, 'f', 10);
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
        // Keep 15 significant digits at most.
        const QString g = QString::number(value, 'g', 15);
        // The shorter 'g' form wins when it has no exponent: a value whose fixed form carries more
        // than 15 significant digits is rounded to 15.
        if (!g.contains(u'e') && g.size() < s.size())
            return g;
        return s;
    }
    // Magnitudes below 1e-9 skip the fixed form. Zero prints as "0"; any other value uses the 'g'
    // form, which may carry an exponent.
    if (value == 0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

QString displayText(const Cell& cell)
{
    switch (cell.kind) {
    case Cell::Kind::Empty:
        return QString();
    case Cell::Kind::Text:
        return cell.text;
    case Cell::Kind::Number:
        return formatNumber(cell.number, cell.format);
    }
    return QString();
}

} // namespace vantrel::sheet
