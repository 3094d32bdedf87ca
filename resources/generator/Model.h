// In-memory model of everything the resource generator builds: statement tables, template sheets,
// dictionary rows and library rows. Filled by the parsers in Source.cpp, consumed by the builders.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace resgen {

struct Column {
    std::string name;
    bool text = false;
    int length = 0;     // text columns: longest accepted entry
    bool date = false;  // a date: a day number (REAL) or the shown text yyyy-MM-dd (TEXT)
};

struct TableDef {
    std::string name;  // spelled as listed (case matters for the table list)
    bool floating = false;
    std::vector<Column> columns;  // value columns, key columns excluded
    int id = 0;                   // iTableID
    std::string task, module, content, dataType, other;

    const Column* find(const std::string& column) const;
};

struct CellSpec {
    int col = 0, row = 0;
    std::string text;     // caption or initial text
    std::string formula;  // A1 notation without '='
    std::string style;    // title, head, label, cell, note, group, total
    std::string align;    // left, center, right
    std::string dropList; // entries separated by '|'
    int decimals = -1;    // numeric cells: decimal places
    bool input = false;   // bound input cell
    bool numeric = false;
    bool date = false;
    bool barcode = false; // drawn as a Code 128 bar code (print templates)
};

struct Merge {
    int col = 0, row = 0, cols = 1, rows = 1;
};

struct Binding {
    int sheetIndex = 0;
    std::string sheetName, table, field;
    bool fixed = true;
    int row = 0, col = 0, title = 0, save = 1, changeStr = 0;
    std::string format;   // "", "2", "3", "4"
    std::string control;  // "" or "3"
    bool date = false;    // the cell takes dates only
};

struct HelpRow {
    int sheetIndex = 0;
    std::string text, color;
};

struct TransferRow {
    std::string sheetName, field, value;
    int code = 0;
};

// One condition cell of a search template (a tDescribeSearch row).
struct SearchRow {
    int sheetIndex = 0, row = 0, col = 0;
    std::string table, field, valueType, op, unused;
};

// One selectable result field of a search template (a tDescribeSearchResult row).
struct ResultRow {
    int id = 0;
    std::string table, field, alias, memo;
    int show = 0;
};

struct SheetSpec {
    std::string label, fullName, dataTypeCode;
    int cols = 1, rows = 1;  // last column and last row
    int orient = 1;          // 1 portrait, 2 landscape
    int top = 15, left = 15, bottom = 15, right = 15;
    int titleStart = 0, titleEnd = 0;
    int floatRow = 0;             // format row of the floating area, 0 without
    std::string activeTable;      // floating table of the sheet
    std::map<int, double> widths; // column -> width in characters
    std::map<int, double> heights;
    std::set<int> hiddenRows;
    std::map<std::pair<int, int>, CellSpec> cells;  // (row, col)
    std::vector<Merge> merges;
    // Print templates: the item belongs to the paper copies to hand in ("1"), its list order.
    std::string printFlag = "1";
    int printIndex = 0;

    CellSpec& cell(int col, int row);
};

// A sheet that only the print template has (the 承诺书), placed right after the sheet `after`, with
// the dictionary rows that fill it (their sheetIndex counts within the print-only sheets).
struct PrintOnlySheet {
    std::string after;
    SheetSpec sheet;
    std::vector<Binding> bindings;
};

struct TemplateSpec {
    std::string name;      // file name as the dictionary spells it, e.g. BNE.cll
    std::string path;      // relative to the program folder, e.g. cell/Input/bne.cll
    std::string source;    // source file, for messages
    bool dictionary = false;
    std::string dataType;  // data type letter of the template (A, D, E, F), empty for other sheets
    std::vector<SheetSpec> sheets;
    std::vector<Binding> bindings;
    std::vector<HelpRow> help;
    std::vector<TransferRow> transfers;
    bool print = false;         // the sources also give a print template (cell/Print)
    std::string reportItem;     // print templates: caption of the report-text item, empty without
    std::string reportTitle;
    std::vector<PrintOnlySheet> printOnly;  // `printsheet` sources: sheets of the print form only
    // Search templates: the condition cells and result fields; searchRows=false when another
    // template's rows describe this one (its cells are laid out but not described).
    std::vector<SearchRow> search;
    std::vector<ResultRow> results;
    bool searchRows = true;
};

// Sheet index of the report-text item of a print template: no sheet of any template uses it.
constexpr int kReportItemSheetIndex = 99;

struct Model {
    std::vector<TableDef> tables;
    std::vector<TemplateSpec> templates;
    std::vector<TemplateSpec> printTemplates;  // the print forms of the templates marked `print`

    const TableDef* table(const std::string& name) const;  // without regard to case
};

// Parse errors carry the file and line.
struct SourceError {
    std::string message;
};

std::vector<TableDef> parseTables(const std::string& path);
TemplateSpec parseTemplate(const std::string& path, const std::string& templatesDir);
// The print form of a statement template (PrintForm.cpp).
TemplateSpec printForm(const TemplateSpec& input);

std::string upper(std::string s);
std::string lower(std::string s);
std::string two(int n);          // 7 -> "07"
std::string columnName(int col); // 1 -> "A", 27 -> "AA"
std::string a1(int col, int row);

}  // namespace resgen
