#pragma once
// One sheet of a workbook: a dense grid of cells with its row heights, column widths, hidden
// rows, merged areas and page set-up. Widget-free, so that it can be built and tested headless.

#include "SheetTypes.h"

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace vantrel::sheet {

// The mark of a sheet with a formula that reads another sheet. A process-wide count moves on each
// time any sheet gains the mark (a formula noted, a marked sheet copied in), so that a workbook can
// keep the list of its marked sheets and build it again only when the count moved.
class LinkMark {
public:
    LinkMark() = default;
    LinkMark(const LinkMark& other) : m_on(other.m_on) { noteGained(m_on); }
    LinkMark& operator=(const LinkMark& other)
    {
        m_on = other.m_on;
        noteGained(m_on);
        return *this;
    }
    bool isSet() const { return m_on; }
    void set(bool on)
    {
        noteGained(on && !m_on);
        m_on = on;
    }
    static std::uint64_t epoch();

private:
    static void noteGained(bool gained);
    bool m_on = false;
};

class Sheet {
public:
    static constexpr int kDefaultRowHeight = 22;   // pixels
    static constexpr int kDefaultColWidth = 80;    // pixels

    Sheet() = default;
    Sheet(const QString& label, int cols, int rows);

    QString label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }

    // Number of columns and rows (the last column and row); the control's GetCols/GetRows
    // are one more.
    int cols() const { return m_cols; }
    int rows() const { return m_rows; }
    // Grows or shrinks the grid; cells, merges and hidden rows outside are dropped.
    void resize(int cols, int rows);
    bool contains(int col, int row) const { return col >= 1 && row >= 1 && col <= m_cols && row <= m_rows; }

    // nullptr outside the grid.
    const Cell* cellAt(int col, int row) const;
    Cell* cellAt(int col, int row);
    // The cells of a row, cols() of them from column 1, for passes over whole rows; nullptr
    // outside the grid.
    const Cell* rowCells(int row) const { return row >= 1 && row <= m_rows ? m_cells.data() + cellIndex(1, row) : nullptr; }
    Cell* rowCells(int row) { return row >= 1 && row <= m_rows ? m_cells.data() + cellIndex(1, row) : nullptr; }

    // Row heights and column widths in pixels; 0 means the default.
    int rowHeight(int row) const;
    void setRowHeight(int row, int height);
    // A row grown to the text it shows keeps the height it had before, to go back to when its text
    // needs less; setRowHeight sets a height of its own and forgets it.
    void growRow(int row, int height);
    void ungrowRow(int row);
    bool isRowGrown(int row) const;
    int colWidth(int col) const;
    void setColWidth(int col, int width);
    bool isRowHidden(int row) const;
    void setRowHidden(int row, bool hidden);
    int defaultRowHeight() const { return m_defaultRowHeight; }
    void setDefaultRowHeight(int height) { m_defaultRowHeight = height > 0 ? height : kDefaultRowHeight; }
    int defaultColWidth() const { return m_defaultColWidth; }
    void setDefaultColWidth(int width) { m_defaultColWidth = width > 0 ? width : kDefaultColWidth; }

    // Merged areas. A new merge must lie inside the grid; areas it overlaps are replaced.
    const std::vector<CellRange>& merges() const { return m_merges; }
    bool merge(const CellRange& range);
    void unmerge(const CellRange& range);        // removes every merge the range intersects
    const CellRange* mergeAt(int col, int row) const;
    // The merges crossing `row`, as indexes into merges() in their order; empty outside the grid.
    // Kept by row once asked, so that a sheet of many merged rows answers each row alike.
    std::span<const int> mergesCrossing(int row) const;
    // The area a cell covers: its merge, or the cell alone.
    CellRange areaAt(int col, int row) const;
    // What pasting a block with `blockMerges` (relative to the block: (1, 1) is its top left cell)
    // `times` times does to the merges, the first copy covering `area`, each further one right
    // under the one before: the merges the copies touch go, the block's merges are laid over
    // each copy.
    void pasteMerges(const CellRange& area, int times, const std::vector<CellRange>& blockMerges);

    // Structure. Formulas of this sheet, merges and the repeated title rows follow the change.
    // Inserting at rows() + 1 appends.
    void insertRows(int at, int count);
    // The same with the new rows made as copies of `pattern` (whole rows, cols() cells each, taken
    // in turn, repeated as often as needed) instead of blank: each new cell is built once, not made
    // blank and then overwritten. The copies keep their formulas as they are.
    void insertRows(int at, int count, const std::vector<Cell>& pattern);
    void deleteRows(int at, int count);
    void insertCols(int at, int count);
    void deleteCols(int at, int count);

    PrintSetup& printSetup() { return m_print; }
    const PrintSetup& printSetup() const { return m_print; }

    // View settings.
    int zoom() const { return m_zoom; }
    void setZoom(int percent) { m_zoom = percent > 0 ? percent : 100; }
    bool showGridLines() const { return m_showGrid; }
    void setShowGridLines(bool show) { m_showGrid = show; }
    bool showTopLabel() const { return m_showTopLabel; }
    void setShowTopLabel(bool show) { m_showTopLabel = show; }
    bool showSideLabel() const { return m_showSideLabel; }
    void setShowSideLabel(bool show) { m_showSideLabel = show; }
    // The colour of locked cells on screen (the control's RdonlyCellColor); -1: not shaded.
    ColorRef readOnlyColor() const { return m_readOnlyColor; }
    void setReadOnlyColor(ColorRef color) { m_readOnlyColor = color; }

    // Whether any formula of the sheet reads another sheet.
    bool hasExternalRefs() const { return m_externalRefs.isSet(); }
    void noteFormula(const QString& formula);
    void rescanFormulas();

private:
    void insertRowsOf(int at, int count, const std::vector<Cell>* pattern); // nullptr: blank rows
    void mergesChanged()
    {
        m_mergeRowsBuilt = false;
        m_mergeRowStart.clear();
        m_mergeRowIndex.clear();
    }

    struct Row {
        int height = 0;
        int grownFrom = -1; // the height before the row grew to its text; -1: not grown
        bool hidden = false;
    };

    std::size_t cellIndex(int col, int row) const { return std::size_t(row - 1) * std::size_t(m_cols) + std::size_t(col - 1); }

    QString m_label;
    int m_cols = 0;
    int m_rows = 0;
    std::vector<Row> m_rowData; // m_rows entries
    // The cells row after row, m_cols of each: one block per sheet rather than one per row, so that
    // a sheet of many short rows (a findings sheet) is built and freed at the cost of a few blocks.
    std::vector<Cell> m_cells;
    std::vector<int> m_colWidths;      // m_cols entries
    std::vector<CellRange> m_merges;
    // mergesCrossing, built when first asked: the merges crossing row r are
    // m_mergeRowIndex[m_mergeRowStart[r - 1] .. m_mergeRowStart[r]).
    mutable std::vector<int> m_mergeRowStart;
    mutable std::vector<int> m_mergeRowIndex;
    mutable bool m_mergeRowsBuilt = false;
    PrintSetup m_print;
    int m_defaultRowHeight = kDefaultRowHeight;
    int m_defaultColWidth = kDefaultColWidth;
    int m_zoom = 100;
    bool m_showGrid = true;
    bool m_showTopLabel = true;
    bool m_showSideLabel = true;
    ColorRef m_readOnlyColor = 15853019;
    LinkMark m_externalRefs;
};

// The text a cell shows: its text, or its number in the cell's number format.
QString displayText(const Cell& cell);
// A number as the cell's format shows it (decimals, thousands separators).
QString formatNumber(double value, const CellFormat& format);

} // namespace vantrel::sheet
