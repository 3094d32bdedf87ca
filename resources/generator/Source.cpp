// Parsers of the readable sources: the statement table list (tables.txt) and the template
// sources (templates/*.tpl). The format is described in resources/FORMAT.md.
#include "Model.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace resgen {

// Uppercases byte by byte; casting to unsigned char first keeps std::toupper defined for bytes
// above 127, which are passed through per locale. TableDef::find, Model::table and the table
// naming rule compare names through this, so lookups ignore case.
std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Pads to at least two digits, as in grid column names: 5 gives "05", 12 stays "12", 123 stays
// "123".
std::string two(int n) {
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

// Converts a 1-based column number to spreadsheet letters in bijective base 26, so there is no
// zero digit: 1 is "A", 26 is "Z", 27 is "AA". For 28, r = 27 % 26 = 1 puts 'B' in front, col
// becomes 27 / 26 = 1, then r = 0 puts 'A' in front, giving "AB". Zero or a negative number gives
// an empty string.
std::string columnName(int col) {
    std::string s;
    while (col > 0) {
        int r = (col - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + r));
        col = (col - 1) / 26;
    }
    return s;
}

// Builds a cell reference such as a1(3, 7) = "C7" for the formulas written by sums, groupsum and
// colformula.
std::string a1(int col, int row) { return columnName(col) + std::to_string(row); }

// Linear, case-insensitive search that returns the first matching column. The pointer refers into
// the columns vector, so it stays valid only while that vector does not grow.
const Column* TableDef::find(const std::string& column) const {
    for (const auto& c : columns)
        if (upper(c.name) == upper(column)) return &c;
    return nullptr;
}

// Same case-insensitive first-match lookup over the model's tables; nullptr when no table matches.
const TableDef* Model::table(const std::string& name) const {
    for (const auto& t : tables)
        if (upper(t.name) == upper(name)) return &t;
    return nullptr;
}

// The map is keyed row first, so cells iterate row by row. operator[] creates a default cell on
// first use, so every directive that touches a position makes it exist, even if only a style is
// painted there.
CellSpec& SheetSpec::cell(int col, int row) {
    auto& c = cells[{row, col}];
    c.col = col;
    c.row = row;
    return c;
}

namespace {

// One tokenized source line with its file and line number, so every parse error can be reported as
// "file:number: message".
struct Line {
    std::string file;
    int number = 0;
    std::vector<std::string> words;            // positional words
    std::map<std::string, std::string> keys;   // key=value words

    // Throws rather than returns, which lets callers use it in place of a return value, as toInt
    // does in its catch block.
    [[noreturn]] void fail(const std::string& what) const {
        throw SourceError{file + ":" + std::to_string(number) + ": " + what};
    }
    // Bounds-checked access to a positional word; a missing word is reported by the name given in
    // what.
    const std::string& word(size_t i, const char* what) const {
        if (i >= words.size()) fail(std::string("missing ") + what);
        return words[i];
    }
    int integer(size_t i, const char* what) const { return toInt(word(i, what), what); }
    // std::stoi throws invalid_argument or out_of_range, both derived from logic_error, and both
    // become a located error. The used != size check rejects trailing text: "12a" stops after two
    // characters and fails.
    int toInt(const std::string& s, const char* what) const {
        try {
            size_t used = 0;
            int v = std::stoi(s, &used);
            if (used != s.size()) fail(std::string("not a number for ") + what + ": " + s);
            return v;
        } catch (const std::logic_error&) {
            fail(std::string("not a number for ") + what + ": " + s);
        }
    }
    // True even when the key was given with an empty value, as in list=.
    bool has(const std::string& k) const { return keys.count(k) != 0; }
    // An absent key yields def; a key written with nothing after '=' yields an empty string, not
    // def.
    std::string key(const std::string& k, const std::string& def = {}) const {
        auto it = keys.find(k);
        return it == keys.end() ? def : it->second;
    }
    int keyInt(const std::string& k, int def) const {
        auto it = keys.find(k);
        return it == keys.end() ? def : toInt(it->second, k.c_str());
    }
    // Splits at the first comma: "2,3" gives {2, 3}. "1,2,3" fails, because the second part "2,3"
    // is only partly a number.
    std::pair<int, int> pair(const std::string& k, std::pair<int, int> def) const {
        auto it = keys.find(k);
        if (it == keys.end()) return def;
        auto comma = it->second.find(',');
        if (comma == std::string::npos) fail("expected a,b for " + k);
        return {toInt(it->second.substr(0, comma), k.c_str()), toInt(it->second.substr(comma + 1), k.c_str())};
    }
};

// Splits a line into words; "quoted text" is one word (\" and \\ escape), key=value and
// key="quoted value" become keys. A '#' outside quotes starts a comment.
Line tokenize(const std::string& text, const std::string& file, int number) {
    // Each word is either positional or a key; a key word has its value in keys and does not
    // appear in words.
    Line line;
    line.file = file;
    line.number = number;
    size_t i = 0;
    // Each outer pass reads one whitespace-delimited word, whose quoted parts may themselves
    // contain spaces.
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        // Only a '#' at the start of a word begins a comment; a '#' inside a word or inside quotes
        // stays text.
        if (i >= text.size() || text[i] == '#') break;
        std::string word, key;
        bool quoted = false;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) {
            char c = text[i];
            if (c == '"') {
                quoted = true;
                ++i;
                while (i < text.size() && text[i] != '"') {
                    if (text[i] == '\\' && i + 1 < text.size()) ++i;
                    word += text[i++];
                }
                // Skips the closing quote; quoted and unquoted pieces of one word join, so ab"c
                // d"e is the single word "abc de".
                if (i >= text.size()) line.fail("unterminated quote");
                ++i;
            } else if (c == '=' && !quoted && key.empty()) {
                key = word.empty() ? std::string("=") : word;
                word.clear();
                ++i;
            } else {
                word += c;
                ++i;
            }
        }
        // A repeated key overwrites its earlier value. An empty quoted word "" is still pushed as
        // a positional word.
        if (!key.empty()) line.keys[key] = word;
        else line.words.push_back(word);
    }
    return line;
}

// Expands ${name} from the set variables. pos moves past the inserted text, so a value containing
// ${...} is not expanded again. With m set to "N", "t${m}x" becomes "tNx". Any unknown name fails.
std::string substitute(std::string text, const std::map<std::string, std::string>& vars, const Line& where) {
    size_t pos = 0;
    while ((pos = text.find("${", pos)) != std::string::npos) {
        auto end = text.find('}', pos);
        if (end == std::string::npos) where.fail("unterminated ${");
        auto name = text.substr(pos + 2, end - pos - 2);
        auto it = vars.find(name);
        if (it == vars.end()) where.fail("unknown variable " + name);
        text.replace(pos, end - pos + 1, it->second);
        pos += it->second.size();
    }
    return text;
}

// "04-15,17-24" -> 4..15,17..24
std::vector<int> numberList(const std::string& spec, const Line& where) {
    std::vector<int> out;
    std::stringstream ss(spec);
    std::string part;
    while (std::getline(ss, part, ',')) {
        auto dash = part.find('-');
        int a = where.toInt(part.substr(0, dash), "list");
        int b = dash == std::string::npos ? a : where.toInt(part.substr(dash + 1), "list");
        for (int v = a; v <= b; ++v) out.push_back(v);
    }
    if (out.empty()) where.fail("empty list " + spec);
    return out;
}

}  // namespace

// Reads the table list line by line and builds one TableDef per table, expanding per-module
// patterns. Ids are 1-based in the order the tables are produced.
std::vector<TableDef> parseTables(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw SourceError{"cannot read " + path};
    std::vector<TableDef> tables;
    // A modules line replaces this list only for the lines after it; before any such line, {m}
    // expands to N alone.
    std::vector<std::string> modules{"N"};
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        Line line = tokenize(text, path, number);
        if (line.words.empty()) continue;
        const auto& kind = line.words[0];
        if (kind == "modules") {
            modules.assign(line.words.begin() + 1, line.words.end());
            continue;
        }
        if (kind != "fixed" && kind != "float") line.fail("unknown directive " + kind);
        const auto& pattern = line.word(1, "table name");
        // A name containing {m} yields one table per module, with the first {m} replaced; other
        // names yield exactly one table.
        bool perModule = pattern.find("{m}") != std::string::npos;
        for (const auto& m : perModule ? modules : std::vector<std::string>{""}) {
            TableDef t;
            t.name = pattern;
            if (perModule) t.name.replace(t.name.find("{m}"), 3, m);
            t.floating = kind == "float";
            auto u = upper(t.name);
            // The name must begin with T and have at least six characters; its 2nd to 5th letters
            // then give task, module, content and data type. "tBRDF01" gives B, R, D and F.
            if (u.size() < 6 || u[0] != 'T') line.fail("table name does not follow the naming rule: " + t.name);
            t.task = u.substr(1, 1);
            t.module = u.substr(2, 1);
            t.content = u.substr(3, 1);
            t.dataType = u.substr(4, 1);
            for (size_t w = 2; w < line.words.size(); ++w) {
                const auto& c = line.words[w];
                // grid:ROWSxCOLS adds every row and column pair, row-major: grid:01-02x1-2 adds
                // F0101, F0102, F0201, F0202. The split is at the first 'x' after "grid:".
                if (c.rfind("grid:", 0) == 0) {
                    auto x = c.find('x');
                    if (x == std::string::npos) line.fail("grid needs RRxCC: " + c);
                    auto rows = numberList(c.substr(5, x - 5), line);
                    auto cols = numberList(c.substr(x + 1), line);
                    for (int r : rows)
                        for (int cc : cols) t.columns.push_back({"F" + two(r) + two(cc), false, 0});
                } else if (auto colon = c.find(':'); colon != std::string::npos) {
                    // NAME:LEN a text, NAME:date a date, NAME:LEN:date a date kept as text
                    Column column{c.substr(0, colon), false, 0};
                    // Options are read in order, so NAME:20:date sets both a text length and date.
                    std::stringstream options(c.substr(colon + 1));
                    for (std::string option; std::getline(options, option, ':');) {
                        if (option == "date") {
                            column.date = true;
                        } else {
                            column.text = true;
                            column.length = line.toInt(option, "text length");
                        }
                    }
                    t.columns.push_back(column);
                } else if (c[0] == 'F' && c.find('-') != std::string::npos) {
                    auto dash = c.find('-');
                    int a = line.toInt(c.substr(1, dash - 1), "range");
                    int b = line.toInt(c.substr(dash + 2), "range");
                    for (int v = a; v <= b; ++v) t.columns.push_back({"F" + two(v), false, 0});
                } else {
                    t.columns.push_back({c, false, 0});
                }
            }
            // Enforces the naming rule on every column: names beginning with C or S must carry a
            // length, and no other name may carry one. A date column without a length must
            // therefore not begin with C or S.
            for (const auto& c : t.columns) {
                char first = static_cast<char>(std::toupper(static_cast<unsigned char>(c.name[0])));
                bool textName = first == 'C' || first == 'S';
                if (textName != c.text) line.fail("column " + c.name + " of " + t.name + ": text columns begin with C or S and carry a length");
            }
            // The id counts tables across all lines and modules, so inserting a table line
            // renumbers every table after it.
            t.id = static_cast<int>(tables.size()) + 1;
            tables.push_back(std::move(t));
        }
    }
    return tables;
}

namespace {

// Builds one TemplateSpec from a template file and its includes. vars holds the set variables for
// substitution in later lines, and sheet points at the sheet that layout directives apply to.
struct TemplateParser {
    TemplateSpec spec;
    std::string templatesDir;
    std::map<std::string, std::string> vars;
    // Reassigned right after each emplace_back in the sheet directive, because growing spec.sheets
    // can move the earlier sheets.
    SheetSpec* sheet = nullptr;

    // depth counts include and printsheet nesting; more than eight levels fails. Variables are
    // substituted before tokenizing, across the whole text, including quotes and what follows a
    // '#'.
    void file(const std::string& path, int depth) {
        if (depth > 8) throw SourceError{"include nesting too deep at " + path};
        std::ifstream in(path);
        if (!in) throw SourceError{"cannot read " + path};
        std::string text;
        int number = 0;
        while (std::getline(in, text)) {
            ++number;
            // Holds only the location, so substitute can report errors before the line is
            // tokenized.
            Line raw;
            raw.file = path;
            raw.number = number;
            Line line = tokenize(substitute(text, vars, raw), path, number);
            if (line.words.empty()) continue;
            directive(line, depth);
        }
    }

    // Layout directives need a preceding sheet line in this file or an including one.
    SheetSpec& current(const Line& line) {
        if (!sheet) line.fail("no sheet yet");
        return *sheet;
    }

    // span=cols,rows adds a merge only when the span exceeds one cell in some direction; the
    // default 1,1 adds nothing.
    void span(SheetSpec& s, const Line& line, int col, int row) {
        auto sp = line.pair("span", {1, 1});
        if (sp.first > 1 || sp.second > 1) s.merges.push_back({col, row, sp.first, sp.second});
    }

    // Sizes only grow. A size directive sets cols and rows outright, and cells placed later beyond
    // them still enlarge the sheet.
    void extend(SheetSpec& s, int col, int row) {
        s.cols = std::max(s.cols, col);
        s.rows = std::max(s.rows, row);
    }

    // A locked total cell carrying a template formula (the `formula` and `colformula` directives).
    void addTotalFormula(SheetSpec& s, int col, int row, const std::string& formula, const Line& line) {
        auto& c = s.cell(col, row);
        c.formula = formula;
        c.numeric = true;
        c.decimals = line.keyInt("dec", 2);
        c.style = "total";
        extend(s, col, row);
    }

    // The search resumes after the inserted text, so a replacement containing the searched text
    // cannot loop.
    static std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
        for (size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size())
            text.replace(p, from.size(), to);
        return text;
    }

    // Records that a sheet cell reads and writes TABLE.FIELD. sheetIndex is the position of the
    // last sheet started, which is the current one.
    void bind(const Line& line, SheetSpec& s, int col, int row, const std::string& table, const std::string& field,
              const std::string& format, int save) {
        Binding b;
        b.sheetIndex = static_cast<int>(spec.sheets.size()) - 1;
        b.sheetName = s.label;
        b.table = table;
        b.field = field;
        b.row = row;
        b.col = col;
        // title and changestr default to 0 when the keys are absent.
        b.title = line.keyInt("title", 0);
        b.save = save;
        b.changeStr = line.keyInt("changestr", 0);
        b.format = format;
        // zero=blank sets control "3"; every other value leaves it empty.
        b.control = line.key("zero") == "blank" ? "3" : "";
        // A binding is floating only on the sheet's float row and for its active table, compared
        // without case. Bindings made before the float directive stay fixed.
        b.fixed = !(s.floatRow != 0 && row == s.floatRow && upper(table) == upper(s.activeTable));
        spec.bindings.push_back(b);
    }

    // search c r TABLE FIELD [type=C|D|N] [op=..] [unused=..] [number=1] [locked=1] [list="a|b"] [span=..]:
    // a condition cell of a search template. Text and date conditions, and number conditions that
    // may carry their own operator (">=100"), are free entry; number=1 makes a numeric entry cell;
    // locked=1 starts it locked.
    void searchCell(const Line& line) {
        // Records a search condition and lays out its entry cell in the same step.
        auto& s = current(line);
        int col = line.integer(1, "col"), row = line.integer(2, "row");
        SearchRow r;
        r.sheetIndex = static_cast<int>(spec.sheets.size()) - 1;
        r.col = col;
        r.row = row;
        r.table = line.word(3, "table");
        // The qualified form is "TABLE.FIELD", so a condition on field F01 of tX reads "tX.F01".
        r.field = r.table + "." + line.word(4, "field");  // conditions name their column with its table
        r.valueType = line.key("type", "C");
        // Text conditions default to LIKE and all other types to "=".
        r.op = line.key("op", r.valueType == "C" ? "LIKE" : "=");
        r.unused = line.key("unused");
        spec.search.push_back(r);
        auto& c = s.cell(col, row);
        c.numeric = line.keyInt("number", 0) != 0;
        // Non-numeric cells use -1 for decimals, as the cell directive does.
        c.decimals = c.numeric ? 2 : -1;
        c.input = line.keyInt("locked", 0) == 0;
        c.style = "input";
        c.align = line.key("align", c.align);
        if (line.has("list")) c.dropList = line.key("list");
        if (line.has("text")) c.text = line.key("text");
        span(s, line, col, row);
        extend(s, col, row);
    }

    // printsheet FILE after=LABEL: the sheets of FILE belong to the print form only, placed after the
    // sheet LABEL in sheet and print order. FILE is read with the variables set so far, on its own,
    // so that the input template's sheets and dictionary rows stay as they are.
    void printOnlySheets(const Line& line, int depth) {
        // A separate parser reads FILE with copies of the variables, name and data type. Sets made
        // inside FILE do not reach this template, and only its sheets and their bindings are kept.
        const std::string after = line.key("after");
        if (after.empty()) line.fail("printsheet needs after=LABEL");
        TemplateParser part;
        part.templatesDir = templatesDir;
        part.vars = vars;
        part.spec.name = spec.name;
        part.spec.dataType = spec.dataType;
        part.file(templatesDir + "/" + line.word(1, "file"), depth + 1);
        if (part.spec.sheets.empty()) line.fail("printsheet: no sheet in " + line.words[1]);
        // Sheets are chained: the first goes after LABEL, each later one after the previous
        // sheet's label, so their order is preserved.
        std::string anchor = after;
        for (size_t i = 0; i < part.spec.sheets.size(); ++i) {
            PrintOnlySheet p;
            p.after = anchor;
            p.sheet = part.spec.sheets[i];
            // Binding sheet indexes count within the sub-template, which matches the loop index i.
            for (const Binding& b : part.spec.bindings)
                if (b.sheetIndex == static_cast<int>(i)) p.bindings.push_back(b);
            anchor = p.sheet.label;
            spec.printOnly.push_back(std::move(p));
        }
    }

    // Dispatches on the first word. Every directive writes into the shared spec, and layout
    // directives act on the current sheet.
    void directive(const Line& line, int depth) {
        const auto& d = line.words[0];
        if (d == "set") {
            // A set without a value defines the variable as empty, which is not the same as an
            // unknown variable for substitute.
            vars[line.word(1, "name")] = line.words.size() > 2 ? line.words[2] : std::string();
        } else if (d == "include") {
            // Included files share vars, spec and the current sheet, so an include can continue
            // the sheet started by the file that includes it.
            file(templatesDir + "/" + line.word(1, "file"), depth + 1);
        } else if (d == "printsheet") {
            printOnlySheets(line, depth);
        } else if (d == "template") {
            spec.name = line.word(1, "name");
            // Without path=, the template name is lowercased under cell/Input/.
            spec.path = line.key("path", "cell/Input/" + lower(spec.name));
            spec.dictionary = line.keyInt("dictionary", 1) != 0;
            spec.dataType = line.key("type");
            spec.print = line.keyInt("print", 0) != 0;
            // dictionary and searchrows default on; print defaults off.
            spec.searchRows = line.keyInt("searchrows", 1) != 0;
        } else if (d == "search") {
            searchCell(line);
        } else if (d == "result") {
            // result TABLE FIELD alias=NAME memo="caption" [show=1]: one selectable result field
            ResultRow r;
            // Result ids are 1-based in the order of result lines.
            r.id = static_cast<int>(spec.results.size()) + 1;
            r.table = line.word(1, "table");
            r.field = line.word(2, "field");
            r.alias = line.key("alias");
            r.memo = line.key("memo");
            r.show = line.keyInt("show", 0);
            if (r.alias.empty() || r.memo.empty()) line.fail("a result needs alias= and memo=");
            spec.results.push_back(r);
        } else if (d == "sheet") {
            spec.sheets.emplace_back();
            sheet = &spec.sheets.back();
            sheet->label = line.word(1, "label");
            sheet->fullName = line.key("title", sheet->label);
            sheet->orient = line.keyInt("orient", 1);
            // Sheets inherit the template's type only if the template line came first; otherwise
            // spec.dataType is still empty.
            sheet->dataTypeCode = line.key("type", spec.dataType);
            auto m = line.key("margins");
            if (!m.empty()) {
                // Exactly four values are required, but ranges expand, so "1-4" also passes as top
                // 1, left 2, bottom 3, right 4.
                auto v = numberList(m, line);
                if (v.size() != 4) line.fail("margins=top,left,bottom,right");
                sheet->top = v[0]; sheet->left = v[1]; sheet->bottom = v[2]; sheet->right = v[3];
            }
            auto t = line.pair("titlerows", {0, 0});
            sheet->titleStart = t.first;
            sheet->titleEnd = t.second;
        } else if (d == "size") {
            auto& s = current(line);
            s.cols = line.integer(1, "columns");
            s.rows = line.integer(2, "rows");
        } else if (d == "widths") {
            auto& s = current(line);
            int col = line.keyInt("from", 1);
            // Widths go to consecutive columns starting at from, which defaults to 1.
            for (size_t i = 1; i < line.words.size(); ++i) s.widths[col++] = std::stod(line.words[i]);
        } else if (d == "height") {
            auto& s = current(line);
            // Every listed row gets the same height.
            for (int r : numberList(line.word(1, "rows"), line)) s.heights[r] = std::stod(line.word(2, "height"));
        } else if (d == "hide") {
            auto& s = current(line);
            for (int r : numberList(line.word(1, "rows"), line)) s.hiddenRows.insert(r);
        } else if (d == "merge") {
            auto& s = current(line);
            s.merges.push_back({line.integer(1, "col"), line.integer(2, "row"), line.integer(3, "cols"), line.integer(4, "rows")});
        } else if (d == "text") {
            auto& s = current(line);
            int col = line.integer(1, "col"), row = line.integer(2, "row");
            auto& c = s.cell(col, row);
            // An existing style is kept; an unstyled cell becomes label unless style= is given.
            c.text = line.word(3, "text");
            c.style = line.key("style", c.style.empty() ? "label" : c.style);
            c.align = line.key("align", c.align);
            span(s, line, col, row);
            extend(s, col, row);
        } else if (d == "style") {
            // style COLS ROWS name: paints a rectangle (borders and fonts) without content
            auto& s = current(line);
            auto cols = numberList(line.word(1, "columns"), line);
            auto rows = numberList(line.word(2, "rows"), line);
            for (int r : rows)
                for (int c : cols) {
                    auto& cell = s.cell(c, r);
                    // Only cells without a style are painted unless force is present; dec= also
                    // makes each cell numeric.
                    if (cell.style.empty() || line.has("force")) cell.style = line.word(3, "style");
                    if (line.has("align")) cell.align = line.key("align");
                    if (line.has("dec")) {
                        cell.numeric = true;
                        cell.decimals = line.keyInt("dec", 2);
                    }
                }
        } else if (d == "formula") {
            auto& s = current(line);
            int col = line.integer(1, "col"), row = line.integer(2, "row");
            auto& c = s.cell(col, row);
            // Keeps a style set earlier and defaults to total; the formula text is not checked.
            c.formula = line.word(3, "formula");
            c.numeric = true;
            c.decimals = line.keyInt("dec", 2);
            if (c.style.empty()) c.style = "total";
            span(s, line, col, row);
            extend(s, col, row);
        } else if (d == "cell") {
            auto& s = current(line);
            int col = line.integer(1, "col"), row = line.integer(2, "row");
            const auto& table = line.word(3, "table");
            const auto& field = line.word(4, "field");
            auto& c = s.cell(col, row);
            char first = static_cast<char>(std::toupper(static_cast<unsigned char>(field[0])));
            // Numeric unless the field begins with C or S, the same rule parseTables applies to
            // text columns.
            c.numeric = !(first == 'C' || first == 'S');
            c.date = line.keyInt("date", 0) != 0;
            // dec defaults to 0 for date cells and to 2 for other numeric cells.
            c.decimals = c.numeric ? line.keyInt("dec", c.date ? 0 : 2) : -1;
            if (line.has("formula")) c.formula = line.key("formula");
            if (line.has("list")) c.dropList = line.key("list");
            // A cell with a formula defaults to format "3", which makes it non-input below.
            std::string format = line.key("format", c.formula.empty() ? "" : "3");
            if (line.has("codes")) {
                // a coded cell shows its text; the store turns it into the code
                format = "4";
                c.numeric = false;
                c.decimals = -1;
                std::stringstream ss(line.key("codes"));
                std::string item;
                while (std::getline(ss, item, '|')) {
                    auto eq = item.rfind('=');
                    if (eq == std::string::npos) line.fail("codes need text=code");
                    // rfind lets the text itself contain '='. codes="A=1|B=2" records transfers A
                    // to 1 and B to 2 and appends "A|B" to any list= already given.
                    spec.transfers.push_back({s.label, field, item.substr(0, eq), line.toInt(item.substr(eq + 1), "code")});
                    c.dropList += (c.dropList.empty() ? "" : "|") + item.substr(0, eq);
                }
            }
            // Only cells with an empty format or format "4" accept input.
            c.input = format.empty() || format == "4";
            if (c.style.empty() || c.style == "label") c.style = c.input ? "input" : "cell";
            if (line.has("style")) c.style = line.key("style");
            c.align = line.key("align", c.align);
            // Format "2" defaults to save 0; every other format defaults to save 1.
            int save = line.keyInt("save", format == "2" ? 0 : 1);
            bind(line, s, col, row, table, field, format, save);
            // Sets the date flag on the binding bind just appended.
            spec.bindings.back().date = c.date;
            span(s, line, col, row);
            extend(s, col, row);
        } else if (d == "block") {
            // block TABLE at=COL,ROW rows=LIST cols=LIST [field=F{r}{c}] [format=..] [save=..]
            // binds F + row + column of TABLE; the cell of (rr, cc) is (COL + cc - cc0, ROW + rr - rr0)
            auto& s = current(line);
            // rows= and cols= are required, since an empty list fails. With at=3,5 rows=04-06
            // cols=1-5, field F0401 goes to cell (3, 5) and F0605 to (7, 7).
            const auto& table = line.word(1, "table");
            auto at = line.pair("at", {0, 0});
            auto rows = numberList(line.key("rows"), line);
            auto cols = numberList(line.key("cols"), line);
            // base=r,c replaces the first listed row and column as the origin of the offsets.
            int r0 = line.has("base") ? line.pair("base", {0, 0}).first : rows.front();
            int c0 = line.has("base") ? line.pair("base", {0, 0}).second : cols.front();
            auto fieldPattern = line.key("field", "F{r}{c}");
            for (int rr : rows)
                for (int cc : cols) {
                    int col = at.first + cc - c0, row = at.second + rr - r0;
                    auto field = fieldPattern;
                    // Only the first {r} and the first {c} of the pattern are replaced.
                    if (auto p = field.find("{r}"); p != std::string::npos) field.replace(p, 3, two(rr));
                    if (auto p = field.find("{c}"); p != std::string::npos) field.replace(p, 3, two(cc));
                    auto& c = s.cell(col, row);
                    std::string format = line.key("format", c.formula.empty() ? "" : "3");
                    // keep=1 leaves the number format, input state and style of a cell bound
                    // earlier and only adds the binding.
                    if (line.keyInt("keep", 0) == 0) {
                        // keep=1: a second binding of a cell whose look and input state are set already
                        c.numeric = true;
                        c.decimals = line.keyInt("dec", 2);
                        c.input = format.empty();
                        // Styles are input for entry cells, cell for bound non-input cells, and
                        // total for cells that carry a formula.
                        c.style = c.formula.empty() && c.input ? "input" : (c.formula.empty() ? "cell" : "total");
                    }
                    int save = line.keyInt("save", format == "2" ? 0 : 1);
                    bind(line, s, col, row, table, field, format, save);
                    extend(s, col, row);
                }
        } else if (d == "captions") {
            // captions COL ROW "first|second|..." : one caption per row downwards
            auto& s = current(line);
            // span merges columns only, one row per caption, and the sheet grows to the merge's
            // right edge.
            int col = line.integer(1, "col"), row = line.integer(2, "row");
            std::stringstream ss(line.word(3, "captions"));
            std::string item;
            auto sp = line.pair("span", {1, 1});
            while (std::getline(ss, item, '|')) {
                auto& c = s.cell(col, row);
                c.text = item;
                c.style = line.key("style", "label");
                c.align = line.key("align", "left");
                if (sp.first > 1) s.merges.push_back({col, row, sp.first, 1});
                extend(s, col + sp.first - 1, row);
                ++row;
            }
        } else if (d == "sums") {
            // sums at=COL,ROW cols=N [groups=G]: totals of the expenditure subject rows 01..24 that start
            // at ROW: 01 = 02 + 24, 02 = 03 + 07..16 + 23, 03 = 04..06, 16 = 17..22; with groups=G the
            // first column of every G columns is the sum of the other G-1 in the leaf rows.
            auto& s = current(line);
            auto at = line.pair("at", {0, 0});
            int n = line.keyInt("cols", 1), g = line.keyInt("groups", 0);
            // Subject rr sits on sheet row at.second + rr - 1. With at=3,10, subject 01 is row 10,
            // subject 24 is row 33, and column C's subject 01 becomes "C11+C33".
            auto R = [&](int rr) { return at.second + rr - 1; };
            for (int k = 0; k < n; ++k) {
                int col = at.first + k;
                auto L = [&](int rr) { return a1(col, R(rr)); };
                auto put = [&](int rr, const std::string& f) {
                    auto& c = s.cell(col, R(rr));
                    c.formula = f;
                    c.numeric = true;
                    c.decimals = 2;
                    c.style = "total";
                };
                // Rows 01, 02, 03 and 16 always get their formulas, overwriting whatever those
                // cells held.
                put(1, L(2) + "+" + L(24));
                put(2, L(3) + "+SUM(" + L(7) + ":" + L(16) + ")+" + L(23));
                put(3, "SUM(" + L(4) + ":" + L(6) + ")");
                put(16, "SUM(" + L(17) + ":" + L(22) + ")");
                // With groups=5, columns k = 0, 5, 10 and so on become sums of their next four
                // columns in every leaf row; rows 01, 02, 03 and 16 keep their subject totals.
                if (g > 0 && k % g == 0) {
                    for (int rr : {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24}) {
                        auto& c = s.cell(col, R(rr));
                        c.formula = "SUM(" + a1(col + 1, R(rr)) + ":" + a1(col + g - 1, R(rr)) + ")";
                        c.numeric = true;
                        c.decimals = 2;
                        c.style = "total";
                    }
                }
                for (int rr = 1; rr <= 24; ++rr) {
                    auto& c = s.cell(col, R(rr));
                    // Cells left unstyled become plain numeric cells with two decimals.
                    if (c.style.empty()) { c.style = "cell"; c.numeric = true; c.decimals = 2; }
                }
                extend(s, col, R(24));
            }
        } else if (d == "rowformula") {
            // rowformula COL at=ROW rows=LIST "expr": the expression with {r} replaced by the sheet row
            auto& s = current(line);
            // Sheet rows count from at for the first listed row. With at=10 rows=3-5, {r} becomes
            // 10, 11 and 12.
            int col = line.integer(1, "col");
            int row0 = line.keyInt("at", 0);
            auto rows = numberList(line.key("rows"), line);
            for (int rr : rows) {
                int row = row0 + rr - rows.front();
                addTotalFormula(s, col, row, replaceAll(line.word(2, "expression"), "{r}", std::to_string(row)), line);
            }
        } else if (d == "colformula") {
            // colformula ROW cols=LIST "expr": the expression with {c} replaced by the column letter
            auto& s = current(line);
            // {c} becomes the letter of each listed column, so column 28 gives "AB".
            int row = line.integer(1, "row");
            for (int col : numberList(line.key("cols"), line)) {
                addTotalFormula(s, col, row, replaceAll(line.word(2, "expression"), "{c}", columnName(col)), line);
            }
        } else if (d == "hcaptions") {
            // hcaptions COL ROW "first|second|..." : one caption per column to the right
            auto& s = current(line);
            // Unlike captions there is no span; the style defaults to head and the existing
            // alignment is kept.
            int col = line.integer(1, "col"), row = line.integer(2, "row");
            std::stringstream ss(line.word(3, "captions"));
            std::string item;
            while (std::getline(ss, item, '|')) {
                auto& c = s.cell(col, row);
                c.text = item;
                c.style = line.key("style", "head");
                c.align = line.key("align", c.align);
                extend(s, col, row);
                ++col;
            }
        } else if (d == "groupsum") {
            // groupsum ROW cols=LIST [parts=4]: each listed column holds the sum of the next parts columns
            auto& s = current(line);
            // With the default of four parts, column 2 on row 9 gets SUM(C9:F9), and the sheet
            // grows to the last summed column.
            int row = line.integer(1, "row");
            int parts = line.keyInt("parts", 4);
            for (int col : numberList(line.key("cols"), line)) {
                auto& c = s.cell(col, row);
                c.formula = "SUM(" + a1(col + 1, row) + ":" + a1(col + parts, row) + ")";
                c.numeric = true;
                c.decimals = 2;
                c.style = "total";
                extend(s, col + parts, row);
            }
        } else if (d == "float") {
            // The float row is hidden, and only cells bound after this directive on that row and
            // table become floating.
            auto& s = current(line);
            s.floatRow = line.integer(1, "row");
            s.activeTable = line.word(2, "table");
            s.hiddenRows.insert(s.floatRow);
        } else if (d == "help") {
            // Requires a sheet only to attach the text to the current sheet's index.
            auto& s = current(line);
            (void)s;
            spec.help.push_back({static_cast<int>(spec.sheets.size()) - 1, line.word(1, "text"), line.key("color", "clBlack")});
        } else {
            line.fail("unknown directive " + d);
        }
    }
};

}  // namespace

// The template line may come from an included file, but some file must provide it, otherwise the
// spec has no name and parsing fails.
TemplateSpec parseTemplate(const std::string& path, const std::string& templatesDir) {
    TemplateParser p;
    p.templatesDir = templatesDir;
    p.spec.source = path;
    p.file(path, 0);
    if (p.spec.name.empty()) throw SourceError{path + ": no template line"};
    return p.spec;
}

}  // namespace resgen
