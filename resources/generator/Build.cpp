// Builds the two template databases and the shipped workbooks from the parsed model.
#include "Build.h"

#include "Views.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace resgen {
namespace {

// A database opened for building: rollback journal, one file when closed.
class Db {
public:
    explicit Db(const fs::path& path) {
        fs::remove(path);
        if (sqlite3_open(path.string().c_str(), &db_) != SQLITE_OK)
            throw SourceError{"cannot create " + path.string() + ": " + sqlite3_errmsg(db_)};
        // With the DELETE journal the journal file is removed at each commit, which leaves the
        // built database as a single file.
        exec("PRAGMA journal_mode=DELETE");
        exec("PRAGMA page_size=4096");
        // Everything up to commit() runs in this one transaction. If a step throws, the destructor
        // closes the connection and SQLite rolls the open transaction back.
        exec("BEGIN");
    }
    ~Db() { sqlite3_close(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string message = err ? err : "unknown error";
            sqlite3_free(err);
            // Only the first 400 characters of the statement are quoted, because exec also runs
            // whole schema scripts.
            throw SourceError{message + "\n  in: " + sql.substr(0, 400)};
        }
    }

    // Inserts rows of text values into a table; an empty value of an integer column becomes NULL.
    void insert(const std::string& table, const std::vector<std::string>& columns,
                const std::vector<std::vector<std::string>>& rows) {
        // Builds one statement with a ? per column, prepared once and reused for every row. For
        // example, table t with columns a and b gives INSERT INTO t (a,b) VALUES (?,?).
        std::string sql = "INSERT INTO " + table + " (";
        for (size_t i = 0; i < columns.size(); ++i) sql += (i ? "," : "") + columns[i];
        sql += ") VALUES (";
        for (size_t i = 0; i < columns.size(); ++i) sql += i ? ",?" : "?";
        sql += ")";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw SourceError{std::string(sqlite3_errmsg(db_)) + " in " + sql};
        for (const auto& row : rows) {
            sqlite3_reset(st);
            for (size_t i = 0; i < columns.size(); ++i) {
                // A row shorter than the column list gets empty values for its missing fields.
                const std::string& v = i < row.size() ? row[i] : std::string();
                // The first letter of the column name picks the binding. For a name starting with
                // i, an empty value binds as NULL and any other value as a 64-bit integer through
                // std::stoll, which throws on text that is not a number. Any other name binds
                // text, which SQLite copies under SQLITE_TRANSIENT.
                char kind = columns[i].empty() ? 's' : columns[i][0];
                if (kind == 'i' && v.empty()) sqlite3_bind_null(st, static_cast<int>(i + 1));
                else if (kind == 'i') sqlite3_bind_int64(st, static_cast<int>(i + 1), std::stoll(v));
                else sqlite3_bind_text(st, static_cast<int>(i + 1), v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
            }
            // The error text is taken before the statement is finalized, and the statement is
            // finalized before throwing.
            if (sqlite3_step(st) != SQLITE_DONE) {
                std::string message = sqlite3_errmsg(db_);
                sqlite3_finalize(st);
                throw SourceError{message + " inserting into " + table};
            }
        }
        sqlite3_finalize(st);
    }

    // VACUUM cannot run inside a transaction, so it follows the COMMIT that ends the transaction
    // opened in the constructor; it then rewrites the file compactly.
    void commit() {
        exec("COMMIT");
        exec("VACUUM");
    }

private:
    sqlite3* db_ = nullptr;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SourceError{"cannot read " + path.string()};
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Loads a tab-separated file whose first line names the columns.
void loadTsv(Db& db, const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw SourceError{"cannot read " + path.string()};
    // The table is named after the file, so tHelp.tsv loads into tHelp.
    std::string table = path.stem().string();
    std::string text;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(in, text)) {
        // A trailing CR is dropped so that files with CR LF line ends do not leave it in the last
        // field.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // Blank lines and lines starting with # are skipped anywhere, including before the header.
        if (text.empty() || text[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream ss(text);
        std::string f;
        while (std::getline(ss, f, '\t')) fields.push_back(f);
        // The first kept line is the header. Splitting on tabs drops a trailing empty field
        // ("a\tb\t" gives two fields), and insert fills such fields as empty.
        if (columns.empty()) columns = fields;
        else rows.push_back(fields);
    }
    db.insert(table, columns, rows);
}

void loadDataFolder(Db& db, const fs::path& folder) {
    if (!fs::exists(folder)) return;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".tsv") files.push_back(e.path());
    // Sorting fixes the load order, since directory iteration order is unspecified.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) loadTsv(db, f);
}

// Example: a floating table T with one text column X of length 20 gives CREATE TABLE T (sProjID
// TEXT NOT NULL, iYear INTEGER NOT NULL DEFAULT 0, iRowID INTEGER NOT NULL, X TEXT CHECK
// (length(X) <= 20), PRIMARY KEY (sProjID, iYear, iRowID)).
std::string createTable(const TableDef& t) {
    std::ostringstream s;
    s << "CREATE TABLE " << t.name << " (sProjID TEXT NOT NULL, iYear INTEGER NOT NULL DEFAULT 0";
    if (t.floating) s << ", iRowID INTEGER NOT NULL";
    for (const auto& c : t.columns) {
        // A date is declared DATE TEXT or DATE REAL: the same affinity as other texts and amounts,
        // and a type by which the import tells dates from them.
        const char* date = c.date ? "DATE " : "";
        if (c.text) s << ", " << c.name << " " << date << "TEXT CHECK (length(" << c.name << ") <= " << c.length << ")";
        else s << ", " << c.name << " " << date << "REAL";
    }
    // Without iRowID in the key, a table holds at most one row per sProjID and iYear.
    s << ", PRIMARY KEY (sProjID, iYear" << (t.floating ? ", iRowID" : "") << "))";
    return s.str();
}

std::string str(int v) { return std::to_string(v); }

}  // namespace

// The fixed schema runs first, then one table per model table, then the views, then the rows from
// data/workbook. Nothing is kept unless commit() is reached.
void buildWorkbook(const Model& model, const fs::path& sources, const fs::path& target) {
    Db db(target);
    db.exec(readFile(sources / "schema" / "workbook.sql"));
    for (const auto& t : model.tables) db.exec(createTable(t));
    db.exec(readFile(sources / "schema" / "workbook_views.sql"));
    for (const auto& v : summaryViews()) db.exec(v);
    for (const auto& v : searchViews()) db.exec(v);
    loadDataFolder(db, sources / "data" / "workbook");
    db.commit();
}

// Fills the library in a fixed order: one tDataTableList row per model table, then the rows of
// each dictionary template, then the print layouts, then the search rows of every template, and
// last the rows from data/library.
void buildLibrary(const Model& model, const fs::path& sources, const fs::path& target) {
    Db db(target);
    db.exec(readFile(sources / "schema" / "library.sql"));

    std::vector<std::vector<std::string>> rows;
    for (const auto& t : model.tables)
        rows.push_back({t.name, t.task, t.module, t.content, t.dataType, t.other, str(t.id)});
    db.insert("tDataTableList",
              {"sTableName", "sTaskCode", "sModuleCode", "sContentCode", "sDataTypeCode", "sOtherCode", "iTableID"}, rows);

    for (const auto& tpl : model.templates) {
        // A template without the dictionary flag adds nothing here but still gets its search rows
        // in the later loop.
        if (!tpl.dictionary) continue;
        std::vector<std::vector<std::string>> cells, sheets, help, transfers;
        for (const auto& b : tpl.bindings)
            cells.push_back({tpl.name, str(b.sheetIndex), b.sheetName, b.table, str(b.fixed ? 1 : 0), b.field, str(b.row),
                             str(b.col), str(b.title), b.format, b.control, str(b.save), str(b.changeStr)});
        for (size_t i = 0; i < tpl.sheets.size(); ++i) {
            const auto& s = tpl.sheets[i];
            // Start, end and count are set only for a nonzero floatRow: floatRow 5 with rows 12
            // gives 5, 6 and 12, and floatRow 0 gives 0, 0 and 0. The last value is 1 only when
            // orient is 2.
            int start = s.floatRow, end = s.floatRow ? s.floatRow + 1 : 0, count = s.floatRow ? s.rows : 0;
            sheets.push_back({tpl.name, str(static_cast<int>(i)), s.label, s.activeTable, s.fullName, s.dataTypeCode,
                              str(s.top), str(s.left), str(s.bottom), str(s.right), str(s.titleStart), str(s.titleEnd),
                              str(start), str(end), str(count), str(s.orient == 2 ? 1 : 0)});
        }
        // Help entries are numbered per sheet index in model order and padded to three digits: the
        // 7th entry of a sheet gets 007, the 42nd gets 042 and the 150th gets 150.
        std::map<int, int> counter;
        for (const auto& h : tpl.help) {
            int n = ++counter[h.sheetIndex];
            // sModuleCode takes the second character of the template name and sTaskCode takes the
            // first.
            help.push_back({tpl.name, "0", str(h.sheetIndex), tpl.dataType, tpl.name.substr(1, 1), tpl.name.substr(0, 1),
                            std::string(n < 10 ? "00" : n < 100 ? "0" : "") + str(n), h.text, h.color});
        }
        for (const auto& t : tpl.transfers) transfers.push_back({tpl.name, t.sheetName, t.field, t.value, str(t.code)});
        db.insert("tDescribeCell",
                  {"sFileName", "iSheetIndex", "sSheetName", "sTableName", "iFixedTable", "sFieldName", "iRow", "iCol",
                   "iTitle", "sFormat", "sControl", "iSave", "iChangeStr"},
                  cells);
        db.insert("tSheetSetupCell",
                  {"sFileName", "iSheetIndex", "sSheetName", "sActiveTableName", "sFullChineseName", "sDateTypeCode", "iTop",
                   "iLeft", "iBottom", "iRight", "iTitleStartRow", "iTitleEndRow", "iStartRow", "iEndRow", "iRowCount",
                   "iOriental"},
                  sheets);
        db.insert("tHelp", {"sFileName", "iTextFlag", "iSheetIndex", "sDataTypeCode", "sModuleCode", "sTaskCode", "sContentID", "sContent", "sColor"}, help);
        db.insert("tTransferCtrl", {"sFileName", "sSheetName", "sFieldName", "sValue", "iValue"}, transfers);
    }
    for (const auto& tpl : model.printTemplates) {
        std::vector<std::vector<std::string>> cells, sheets;
        for (const auto& b : tpl.bindings)
            cells.push_back({tpl.name, str(b.sheetIndex), b.sheetName, b.table, str(b.fixed ? 1 : 0), b.field, str(b.row),
                             str(b.col), str(b.title), b.format, b.control, str(b.save), str(b.changeStr)});
        // Starting at 0 gives the report item print index 1 when the template has no sheets.
        int lastIndex = 0;
        for (size_t i = 0; i < tpl.sheets.size(); ++i) {
            const auto& s = tpl.sheets[i];
            int start = s.floatRow, end = s.floatRow ? s.floatRow + 1 : 0, count = s.floatRow ? s.rows : 0;
            sheets.push_back({tpl.name, str(static_cast<int>(i)), s.label, s.activeTable, s.fullName, s.dataTypeCode,
                              str(s.top), str(s.left), str(s.bottom), str(s.right), str(s.titleStart), str(s.titleEnd),
                              str(start), str(end), str(count), str(s.orient == 2 ? 1 : 0), s.printFlag, str(s.printIndex)});
            lastIndex = std::max(lastIndex, s.printIndex);
        }
        // When a report item is set, one extra sheet row follows the real ones, with a print index
        // one past the largest: sheets with print indexes 1, 3 and 2 give it 4.
        if (!tpl.reportItem.empty())
            sheets.push_back({tpl.name, str(kReportItemSheetIndex), tpl.reportItem, "", tpl.reportTitle, tpl.dataType,
                              "25", "25", "20", "20", "0", "0", "0", "0", "0", "0", "1", str(lastIndex + 1)});
        db.insert("tDescribeCellPrint",
                  {"sFileName", "iSheetIndex", "sSheetName", "sTableName", "iFixedTable", "sFieldName", "iRow", "iCol",
                   "iTitle", "sFormat", "sControl", "iSave", "iChangeStr"},
                  cells);
        db.insert("tSheetSetupCellPrint",
                  {"sFileName", "iSheetIndex", "sSheetName", "sActiveTableName", "sFullChineseName", "sDateTypeCode", "iTop",
                   "iLeft", "iBottom", "iRight", "iTitleStartRow", "iTitleEndRow", "iStartRow", "iEndRow", "iRowCount",
                   "iOriental", "sPrintFlag", "iPrintIndex"},
                  sheets);
    }
    for (const auto& tpl : model.templates) {
        std::vector<std::vector<std::string>> search, results;
        // Search rows are written only when searchRows is set, while result rows are always
        // written.
        if (tpl.searchRows)
            for (const auto& r : tpl.search)
                search.push_back({tpl.name, str(r.sheetIndex), str(r.row), str(r.col), r.table, r.field, r.valueType, r.op, r.unused});
        for (const auto& r : tpl.results)
            results.push_back({tpl.name, str(r.id), r.table, r.field, r.alias, r.memo, str(r.show)});
        db.insert("tDescribeSearch",
                  {"sFileName", "iSheetIndex", "iRow", "iCol", "sTableName", "sFieldName", "sValueType", "sOperate", "sUnusedValue"},
                  search);
        db.insert("tDescribeSearchResult", {"sFileName", "iID", "sTableName", "sFieldName", "sAliasName", "sMemo", "iShowFlag"},
                  results);
    }
    loadDataFolder(db, sources / "data" / "library");
    db.commit();
}

// Makes one folder for each year from 2011 through 2015, five in all. Each gets DOC/N, DOC/M and
// DOC/P and a copy of the empty workbook that overwrites any database already there.
void buildWorkbooks(const fs::path& emptyWorkbook, const fs::path& userData) {
    for (int year = 2011; year <= 2015; ++year) {
        fs::path folder = userData / (std::to_string(year) + "验收");
        fs::create_directories(folder);
        for (const char* m : {"N", "M", "P"}) fs::create_directories(folder / "DOC" / m);
        fs::path db = folder / "VANTRELdb.mdb";
        fs::copy_file(emptyWorkbook, db, fs::copy_options::overwrite_existing);
        sqlite3* h = nullptr;
        if (sqlite3_open(db.string().c_str(), &h) != SQLITE_OK) throw SourceError{"cannot open " + db.string()};
        // The delete followed by the insert leaves tWorkBookYear with exactly one row, the
        // folder's year.
        std::string sql = "DELETE FROM tWorkBookYear; INSERT INTO tWorkBookYear (iYearLX) VALUES (" + std::to_string(year) + ")";
        char* err = nullptr;
        int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err);
        // The message is copied before the error is freed and the handle closed, so the exception
        // still carries it.
        std::string message = err ? err : "";
        sqlite3_free(err);
        sqlite3_close(h);
        if (rc != SQLITE_OK) throw SourceError{"cannot set the year of " + db.string() + ": " + message};
    }
}

// Mirrors the tree under from into to, overwriting files of the same relative path and leaving
// other files alone. A missing from copies nothing.
void copyStatic(const fs::path& from, const fs::path& to) {
    if (!fs::exists(from)) return;
    for (const auto& e : fs::recursive_directory_iterator(from)) {
        auto rel = fs::relative(e.path(), from);
        // Files named .gitkeep are skipped at any depth, but their folders are still created
        // because each folder is an entry of its own.
        if (rel.filename() == ".gitkeep") continue;
        if (e.is_directory()) fs::create_directories(to / rel);
        else {
            // The parent is created here too because a file directly under from has to itself as
            // parent, which no directory entry creates.
            fs::create_directories((to / rel).parent_path());
            fs::copy_file(e.path(), to / rel, fs::copy_options::overwrite_existing);
        }
    }
}

}  // namespace resgen
