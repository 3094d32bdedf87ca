#pragma once
// A workbook: the sheets of one ".cll" file, its colour palette and pictures, the values and
// formulas of its cells and their calculation. Widget-free; the spreadsheet control shows one.

#include "Sheet.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <cstdint>
#include <deque>
#include <vector>

namespace vantrel::sheet {

// A copied block of cells (CopyRange), pasted elsewhere (Paste).
struct CellBlock {
    int sourceCol = 0;               // where the block was copied from, for formula offsets
    int sourceRow = 0;
    int cols = 0;
    int rows = 0;
    std::vector<Cell> cells;         // row by row
    std::vector<CellRange> merges;   // relative to the block: (1, 1) is its top left cell
    bool isEmpty() const { return cells.empty(); }
    const Cell& at(int col, int row) const { return cells[std::size_t((row - 1) * cols + (col - 1))]; }
};

// What a paste copies.
enum PasteType : int {
    PasteAll = 0,        // value, formula (moved), format, input mode, drop list, bar-code mark, merges
    PasteValues = 1,     // values only (formulas become their values)
    PasteFormats = 2,    // format, input mode, drop list, bar-code mark, merges
    PasteFormulas = 3,   // values and formulas (moved), no formats
};

class Workbook {
public:
    Workbook();

    // Sheets, counted from 0.
    int sheetCount() const { return int(m_sheets.size()); }
    bool hasSheet(int index) const { return index >= 0 && index < sheetCount(); }
    Sheet& sheet(int index) { return m_sheets.at(std::size_t(index)); }
    const Sheet& sheet(int index) const { return m_sheets.at(std::size_t(index)); }
    // -1 when no sheet has the label.
    int indexOfLabel(const QString& label) const;
    // Appends a sheet; the reference stays valid while further sheets are appended.
    Sheet& addSheet(const QString& label, int cols, int rows);
    // Inserts a sheet before `index` (sheetCount() appends); returns its index.
    int insertSheet(int index, const QString& label, int cols, int rows);
    bool removeSheet(int index);
    // Inserts a full copy of sheet `source` (cells, formulas, formats, merges, sizes, page set-up)
    // before `index`; returns the copy's index, or -1.
    int copySheet(int source, int index, const QString& label);
    // Makes sheet `dest` a full copy of sheet `source`; it keeps its own label.
    bool copySheetOver(int dest, int source);
    void clear();

    // Cell values. Writing a value removes the cell's formula. Out-of-grid positions are ignored
    // (false). A text written into a numeric cell (number type 1 or numeric input mode) that reads
    // as a number is stored as that number.
    bool setCellText(int sheet, int col, int row, const QString& text);
    // As setCellText, for a text few other cells show (a project's ID or name) or one the caller
    // already shares among its cells: it is kept as given, not looked up among the texts kept once
    // for many cells.
    bool setCellOwnText(int sheet, int col, int row, const QString& text);
    bool setCellNumber(int sheet, int col, int row, double value);
    bool setCellFormula(int sheet, int col, int row, const QString& formula);   // false when invalid
    bool clearCell(int sheet, int col, int row);
    // The text the cell shows.
    QString cellText(int sheet, int col, int row) const;
    // The cell's number; text and empty cells read 0.
    double cellNumber(int sheet, int col, int row) const;
    QString cellFormula(int sheet, int col, int row) const;

    // Calculation. Automatic: every value change recalculates the sheet (and sheets whose
    // formulas read other sheets). Manual (the control's CalcManaually): nothing until asked.
    bool manualCalc() const { return m_manualCalc; }
    void setManualCalc(bool manual) { m_manualCalc = manual; }
    void calculateSheet(int sheet);
    void calculateAll();

    // Copy and paste of cell blocks; the block keeps what Paste needs.
    CellBlock copyRange(int sheet, const CellRange& range) const;
    // Pastes at (col, row). `sameSize`: the block keeps its size (the only form callers use);
    // `skipBlanks`: empty cells of the block leave the target alone. Cells beyond the grid are
    // dropped.
    void paste(int sheet, int col, int row, const CellBlock& block, int type = PasteAll,
               bool sameSize = true, bool skipBlanks = false);
    // Pastes the block `times` times, the first copy at (col, row), each further one right under
    // the one before: the same as that many paste calls, row after row, with one recalculation.
    void pasteDown(int sheet, int col, int row, int times, const CellBlock& block, int type = PasteAll,
                   bool skipBlanks = false);

    // Row insert/delete and column insert with their formulas and merges (see Sheet).
    void insertRows(int sheet, int at, int count);
    // Inserts `times` copies of the block's rows at row `at` (1 to the sheet's rows + 1), the block
    // pasted whole (PasteAll) at column `col`, each copy under the one before: the same as
    // insertRows(sheet, at, times * block.rows) followed by pasteDown(sheet, col, at, times, block),
    // with each new cell built once.
    void insertPasted(int sheet, int col, int at, int times, const CellBlock& block);
    void deleteRows(int sheet, int at, int count);
    void insertCols(int sheet, int at, int count);
    void deleteCols(int sheet, int at, int count);

    // Pictures (file contents, e.g. a PNG or BMP), used as sheet backgrounds. Returns the index.
    int addImage(const QByteArray& data);
    const std::vector<QByteArray>& images() const { return m_images; }
    void setImages(std::vector<QByteArray> images) { m_images = std::move(images); }

    // The colour palette; text colours are chosen by palette index.
    const std::vector<ColorRef>& palette() const { return m_palette; }
    void setPalette(std::vector<ColorRef> palette) { m_palette = std::move(palette); }
    // The index of `color`; -1 when missing and not added.
    int findColorIndex(ColorRef color, bool addWhenMissing);
    ColorRef paletteColor(int index) const;   // kDefaultColor for -1 or out of range
    static std::vector<ColorRef> defaultPalette();

    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    // Whether `text` reads as a number for a numeric cell (blanks around it, thousands
    // separators allowed).
    static bool parseNumber(const QString& text, double* value);
    // Whether `text` reads as a date for a date cell ("2013-01-05", "2013/1/5", "2013.1.5",
    // "20130105", "2013年1月5日", or a month "2013-01" meaning its first day); the value is the day
    // number (days since 30 December 1899).
    static bool parseDate(const QString& text, double* dayNumber);

private:
    friend class CalcContext;
    void afterValueChange(int sheet);
    bool writeText(int sheet, int col, int row, const QString& text, bool shared);
    void recalcSheet(int sheet);
    void evaluateCell(int sheet, Cell& cell);
    // The sheets whose formulas read other sheets (ascending), kept between changes: a value change
    // recalculates them without a pass over every sheet of the workbook.
    const std::vector<int>& linkedSheets();
    // Keeps the list's indices when a sheet without the mark is inserted at `index` (by 1) or the
    // sheet at `index` is removed (by -1), so that adding or dropping a sheet does not cost a pass
    // over every sheet.
    void shiftLinked(int index, int by);

    std::deque<Sheet> m_sheets;   // a deque: adding a sheet keeps references to the others
    std::vector<QByteArray> m_images;
    std::vector<ColorRef> m_palette;
    bool m_manualCalc = false;
    bool m_modified = false;
    std::uint32_t m_calcStamp = 0;
    std::vector<int> m_linked;
    std::uint64_t m_linkedEpoch = 0; // LinkMark::epoch() when m_linked was built; 0: to build
    // One copy of each text written into a cell: the many cells that show the same text (a batch
    // audit's findings repeat a few messages, numbers and codes over thousands of sheets) share it.
    QSet<QString> m_texts;
};

// Frees the sheets of a workbook that is no longer shown on a worker thread, so that dropping a
// grid of thousands of sheets does not hold up the one that replaces it. The workbook is plain data
// (its texts are shared with reference counts that any thread may drop).
void releaseInBackground(Workbook&& book);
// Waits until every workbook handed to releaseInBackground is freed (a hold does not delay it).
void waitForReleases();

// While one lives, the dropped workbooks wait to be freed: the open that drops a large grid runs
// without sharing the allocator with its freeing, which starts once the open is done.
class ReleaseHold {
public:
    ReleaseHold();
    ~ReleaseHold();
    ReleaseHold(const ReleaseHold&) = delete;
    ReleaseHold& operator=(const ReleaseHold&) = delete;
};

} // namespace vantrel::sheet
