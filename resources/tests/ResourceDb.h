/*
 * Locates the program folder and its two databases, and wraps one SQLite connection for the tests.
 * programDir takes the VANTREL_PROGRAM_DIR environment variable first, then a build-time path if
 * one was defined, then a relative "program" folder; workbookPath and libraryPath build on it. Db
 * opens a file once and owns the handle until it is destroyed. It reads results as text: rows is
 * the base that value and columns use, prepareError only compiles a statement, and exec runs one.
 */
#pragma once
// Small read-only access to the generated databases for the resource tests.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace restest {

inline std::filesystem::path programDir() {
    const char* dir = std::getenv("VANTREL_PROGRAM_DIR");
#ifdef VANTREL_TEST_PROGRAM_DIR
    return dir ? std::filesystem::path(dir) : std::filesystem::path(VANTREL_TEST_PROGRAM_DIR);
#else
    return dir ? std::filesystem::path(dir) : std::filesystem::path("program");
#endif
}

// A file in a test's own temporary folder (unique per run, removed with the folder).
inline std::filesystem::path scratchFile(const QTemporaryDir& dir, const char* name) {
    // encodeName turns the Qt path into the local 8-bit file name encoding, so folders with
    // non-ASCII names still reach std::filesystem intact.
    return std::filesystem::path(QFile::encodeName(dir.filePath(QString::fromUtf8(name))).toStdString());
}

class Db {
public:
    // A failed open records a non-fatal test failure and the constructor still returns, so later
    // calls report their own errors.
    explicit Db(const std::filesystem::path& path, bool writable = false) {
        int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
        if (sqlite3_open_v2(path.string().c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << path;
        }
    }
    ~Db() { sqlite3_close(db_); }
    // Copying is deleted because two copies would both close the one handle.
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    sqlite3* handle() const { return db_; }

    // All rows of a query as text (NULL as empty).
    std::vector<std::vector<std::string>> rows(const std::string& sql) const {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db_) << " in " << sql;
            return out;
        }
        // Reading ends at the first step result other than SQLITE_ROW, whether the statement is
        // done or stopped with an error.
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                auto t = sqlite3_column_text(st, i);
                row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        return out;
    }
    std::string value(const std::string& sql) const {
        auto r = rows(sql);
        // Gives the first column of the first row, e.g. "0" for a count(*) over no rows; with no
        // row it gives "".
        return r.empty() || r[0].empty() ? std::string() : r[0][0];
    }
    // Empty when the statement prepares, else SQLite's message.
    std::string prepareError(const std::string& sql) const {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
        std::string msg = rc == SQLITE_OK ? std::string() : sqlite3_errmsg(db_);
        // Finalize runs on both paths; after a failed prepare st is null, which sqlite3_finalize
        // accepts.
        sqlite3_finalize(st);
        return msg;
    }
    std::string exec(const std::string& sql) const {
        char* err = nullptr;
        int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
        std::string msg = rc == SQLITE_OK ? std::string() : (err ? err : "error");
        sqlite3_free(err);
        return msg;
    }
    std::vector<std::string> columns(const std::string& table) const {
        std::vector<std::string> out;
        // Field 1 of each table_info row is the column name; an unknown table gives no rows and so
        // an empty list.
        for (auto& r : rows("PRAGMA table_info(" + table + ")")) out.push_back(r[1]);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

inline std::filesystem::path workbookPath() { return programDir() / "InitData" / "VANTRELdb.mdb"; }
inline std::filesystem::path libraryPath() { return programDir() / "InitData" / "VANTRELLib.mdb"; }

}  // namespace restest
