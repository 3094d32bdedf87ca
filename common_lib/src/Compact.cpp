// Compaction of a database into a new file. Our databases are SQLite, so the source is copied
// into the destination with VACUUM INTO, which writes a compact, defragmented copy.
#include "Functions.h"

#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravl {
namespace {

// True when the name is a regular file that begins with the SQLite header.
bool looksLikeDatabase(std::string_view gbkName)
{
    static constexpr char kHeader[] = "SQLite format 3";
    char head[sizeof kHeader] = {};
    struct stat st;
    const int fd = openRegularFile(gbkName, st);
    if (fd < 0)
        return false;
    const bool ok = ::read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head);
    ::close(fd);
    return ok && std::string_view(head, sizeof head) == std::string_view(kHeader, sizeof kHeader);
}

// The name as SQLite must be given it to take it as a file name: SQLite (as the system builds it)
// reads a name beginning with "file:" as a URI and ":memory:" as a database in memory. A name that
// begins with a folder ("/" or "./") is neither, and names the same file.
std::string plainFileName(const std::string& path)
{
    return path.starts_with('/') ? path : "./" + path;
}

} // namespace

bool compactDatabase(std::string_view source, std::string_view destination)
{
    const std::optional<std::string> localSource = localPath(source), localTarget = localPath(destination);
    if (!localSource || !localTarget || !looksLikeDatabase(source))
        return false;
    if (localTarget->empty())
        return false;
    const std::string src = plainFileName(*localSource);
    const std::string dst = plainFileName(*localTarget);
    struct stat st;
    if (::lstat(dst.c_str(), &st) == 0)
        return false;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(src.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_stmt* stmt = nullptr;
        ok = sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &stmt, nullptr) == SQLITE_OK &&
             sqlite3_bind_text(stmt, 1, dst.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
             sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    if (!ok)
        ::unlink(dst.c_str()); // no half-written copy is left behind
    return ok;
}

} // namespace ravl
