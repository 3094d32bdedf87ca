#pragma once
// Plain value types of the sheet model: cell positions, ranges, formats and the cell itself.
// Positions are (column, row) counted from 1, as everywhere in the program.

#include <QString>
#include <cstdint>
#include <memory>

namespace vantrel::sheet {

namespace formula {
struct Expr;
}

// Colours are Windows COLORREF values (0x00BBGGRR), the form the callers use (15853019,
// 16510175, 16777215 ...); -1 means "the default colour".
using ColorRef = int;
constexpr ColorRef kDefaultColor = -1;
constexpr ColorRef kWhite = 16777215;
constexpr ColorRef kBlack = 0;
constexpr ColorRef kRed = 255;

// Alignment bit codes of the control.
enum AlignBits : int {
    AlignLeft = 1,
    AlignRight = 2,
    AlignCenter = 4,
    AlignTop = 8,
    AlignBottom = 16,
    AlignMiddle = 32,
};

// Input modes of a cell.
enum InputMode : int {
    InputFree = 0,
    InputNumeric = 2,   // numbers with decimals
    InputInteger = 3,   // numbers without decimals ("." refused)
    InputLocked = 5,
};

// Border bits of a cell (thin lines on the cell's own edges).
enum BorderBits : int {
    BorderLeft = 1,
    BorderTop = 2,
    BorderRight = 4,
    BorderBottom = 8,
    BorderAll = 15,
};

struct CellRange {
    int col1 = 0;
    int row1 = 0;
    int col2 = 0;
    int row2 = 0;

    bool isValid() const { return col1 >= 1 && row1 >= 1 && col2 >= col1 && row2 >= row1; }
    bool contains(int col, int row) const { return col >= col1 && col <= col2 && row >= row1 && row <= row2; }
    bool intersects(const CellRange& o) const
    {
        return col1 <= o.col2 && o.col1 <= col2 && row1 <= o.row2 && o.row1 <= row2;
    }
    int width() const { return col2 - col1 + 1; }
    int height() const { return row2 - row1 + 1; }
    bool operator==(const CellRange&) const = default;
};

// Members are ordered by size so that the many copies of a format (one in every cell) carry no padding.
struct CellFormat {
    QString fontName;                 // empty: the control's default font
    double fontSize = 0;              // points; 0: the default size
    int align = 0;                    // AlignBits; 0: text left, numbers right, vertically middle
    ColorRef textColor = kDefaultColor;
    ColorRef backColor = kDefaultColor;
    int numType = 0;                  // 0 general / text, 1 numeric, 2 date (a day number shown as yyyy-MM-dd)
    int decimals = -1;                // decimal places of a numeric cell; -1 general
    int borders = 0;                  // BorderBits
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool wrap = false;                // wrap text inside the cell (or merged area)
    bool thousands = false;           // thousands separators for numeric cells

    bool operator==(const CellFormat&) const = default;
};

struct Cell {
    enum class Kind : std::uint8_t { Empty, Number, Text };

    // Members are ordered by size: a sheet holds rows × columns cells, so padding costs memory.
    double number = 0;
    QString text;
    QString formula;                  // without a leading "="; empty: a plain value
    QString dropList;                 // entries each followed by LF CR, as callers hand them over
    CellFormat format;
    // Parsed form of `formula`, built on first use; shared between copies (it is immutable).
    mutable std::shared_ptr<const formula::Expr> compiled;
    int inputMode = InputFree;
    int dropOption = 0;               // 1: only the list's entries are allowed
    mutable std::uint32_t calcStamp = 0;
    Kind kind = Kind::Empty;
    bool barcode = false;             // drawn as a Code 128 symbol with its text beneath
    mutable bool calcBusy = false;

    bool isEmpty() const { return kind == Kind::Empty && formula.isEmpty(); }
    bool hasFormula() const { return !formula.isEmpty(); }
    void clearValue()
    {
        kind = Kind::Empty;
        number = 0;
        text.clear();
    }
};

// Page set-up of one sheet. Margins in 0.1 mm.
struct PrintSetup {
    int orientation = 0;              // 0 portrait, 1 landscape
    int marginTop = 200;
    int marginLeft = 200;
    int marginBottom = 200;
    int marginRight = 200;
    int titleRowFirst = 0;            // rows repeated on every page; 0: none
    int titleRowLast = 0;
    QString headLeft, headCenter, headRight;
    QString footLeft, footCenter, footRight;   // "&P" is the page number, "&N" the page count
    QString paper = QStringLiteral("A4");
    int scale = 100;                  // percent
    bool fitToWidth = false;          // shrink the sheet so that its columns fit the page width
    bool centerHorizontally = false;
    int backImage = -1;               // index into the workbook's images; -1 none
    int backImageOption = 0;

    bool operator==(const PrintSetup&) const = default;
};

// Column letters and A1 names. Columns from 1 ("A"), rows from 1.
QString columnName(int col);
int columnFromName(const QString& letters); // 0 when not a column name
QString cellName(int col, int row);
// Parses "B12" (optionally "$B$12"); returns false when the text is no cell name.
bool parseCellName(const QString& name, int* col, int* row);
QString rangeName(const CellRange& range);
bool parseRangeName(const QString& name, CellRange* range);

// Moves the line interval [first, last] (rows or columns) for `count` lines inserted (> 0) or deleted
// (< 0) at line `at`. On insert, lines at or after `at` move down by `count`. On delete, lines after the
// gap move up; a first line inside the gap moves to the line after it, a last line to the line before
// it. False when nothing of the interval is left (the interval is then unchanged). References in
// formulas, merged ranges and print title rows all move by this one rule.
bool shiftInterval(int& first, int& last, int at, int count);

} // namespace vantrel::sheet
