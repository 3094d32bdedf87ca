/*
 * Tests the file helpers for creation time, size, executable version text and database compaction,
 * each against real files in a temporary folder. A minimal PE32 image is assembled byte by byte in
 * memory: the put helpers write little-endian fields, block and versionResource nest a version
 * resource, and peFile wraps it in one resource section. versionValue seeds its output with a
 * sentinel, so an expected empty string shows that the output was overwritten. The compaction
 * tests build SQLite files directly and reopen the results read-only to count rows.
 */
#include "RavlTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <sqlite3.h>

using ravltest::Str;

namespace {

// Every path handed to the functions under test goes through Str::gbk of the path's UTF-8 text,
// and .get() on the result supplies the argument.
Str name(const QString& path) { return Str::gbk(path.toStdString()); }

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // A fatal assertion in a void helper returns only from the helper, so the calling test keeps
    // running and fails later on the missing file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// ---- A minimal Windows executable with a version resource ----------------------------------------

void put16(std::string& b, size_t at, uint32_t v)
{
    // Writes a little-endian 16-bit value: put16(b, 0, 0x1234) stores 0x34 then 0x12.
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}
void put32(std::string& b, size_t at, uint32_t v)
{
    // Low half first, then high half, giving four little-endian bytes.
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}
// Zero-pads up to the next multiple of four: size 13 becomes 16, and 16 stays 16.
void pad4(std::string& b) { b.resize((b.size() + 3) & ~size_t{3}, '\0'); }

std::string utf16z(std::string_view utf8)
{
    // Each QChar is one UTF-16 code unit, so characters outside the basic plane come out as two
    // units.
    const QString s = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::string out;
    for (QChar c : s) {
        out += static_cast<char>(c.unicode() & 0xFF);
        out += static_cast<char>(c.unicode() >> 8);
    }
    // Adds a two-byte terminator, so "1.0" becomes 8 bytes.
    out.append(2, '\0');
    return out;
}

// One block of a version resource: header, key, value, children.
std::string block(std::string_view key, const std::string& value, uint16_t valueLength, uint16_t type,
                  const std::vector<std::string>& children = {})
{
    // Reserves the 6-byte header (total length, value length, type), which is filled in last so
    // the length covers the key, value and all children.
    std::string b(6, '\0');
    b += utf16z(key);
    pad4(b);
    b += value;
    for (const std::string& c : children) {
        // Padding goes before each child, never after the last one, so the recorded length
        // excludes trailing padding.
        pad4(b);
        b += c;
    }
    put16(b, 0, static_cast<uint32_t>(b.size()));
    put16(b, 2, valueLength);
    put16(b, 4, type);
    return b;
}

std::string versionResource(std::string_view tableKey, const std::vector<std::pair<std::string, std::string>>& values)
{
    std::vector<std::string> strings;
    for (const auto& [k, v] : values) {
        const std::string text = utf16z(v);
        // The value length counts UTF-16 units including the terminator: "1.0" gives 8 bytes and
        // therefore 4.
        strings.push_back(block(k, text, static_cast<uint16_t>(text.size() / 2), 1));
    }
    // The 52-byte fixed part is zero apart from its leading signature.
    std::string fixed(52, '\0');
    put32(fixed, 0, 0xFEEF04BD);
    // Nesting runs from VS_VERSION_INFO to StringFileInfo, then to the table named tableKey, then
    // to one block per value.
    const std::string table = block(tableKey, "", 0, 1, strings);
    const std::string fileInfo = block("StringFileInfo", "", 0, 1, {table});
    return block("VS_VERSION_INFO", fixed, 52, 0, {fileInfo});
}

// A PE32 image with one section ".rsrc" holding RT_VERSION / 1 / 0x804.
std::string peFile(const std::string& version)
{
    // Three 16-byte resource directories, each with one 8-byte id entry, lead to a leaf: type 16
    // at 0x10, name 1 at 0x28, then 0x804 at 0x40. The high bit marks a subdirectory offset, and
    // the leaf's data entry sits at 0x48.
    std::string rsrc(0x58, '\0');
    put16(rsrc, 0x0E, 1);
    put32(rsrc, 0x10, 16);
    put32(rsrc, 0x14, 0x80000000u | 0x18);
    put16(rsrc, 0x18 + 0x0E, 1);
    put32(rsrc, 0x28, 1);
    put32(rsrc, 0x2C, 0x80000000u | 0x30);
    put16(rsrc, 0x30 + 0x0E, 1);
    put32(rsrc, 0x40, 0x804);
    put32(rsrc, 0x44, 0x48);
    // The data RVA is the section RVA 0x1000 plus 0x58, the offset where the version bytes are
    // appended.
    put32(rsrc, 0x48, 0x1000 + 0x58);
    put32(rsrc, 0x4C, static_cast<uint32_t>(version.size()));
    rsrc += version;

    std::string f(0x200, '\0');
    f[0] = 'M';
    f[1] = 'Z';
    // The PE header offset at 0x3C points to 0x40. The file header follows, with machine i386, one
    // section and a 224-byte optional header.
    put32(f, 0x3C, 0x40);
    std::memcpy(f.data() + 0x40, "PE\0\0", 4);
    put16(f, 0x44, 0x14C);
    put16(f, 0x46, 1);
    put16(f, 0x54, 224);
    const size_t opt = 0x58;
    put16(f, opt, 0x10B);
    // Declares 16 data directories. Directory 2, at opt+96+16, is the resource table pointing at
    // RVA 0x1000.
    put32(f, opt + 92, 16);
    put32(f, opt + 96 + 16, 0x1000);
    put32(f, opt + 96 + 20, static_cast<uint32_t>(rsrc.size()));
    const size_t sec = opt + 224;
    std::memcpy(f.data() + sec, ".rsrc", 5);
    put32(f, sec + 8, static_cast<uint32_t>(rsrc.size()));
    put32(f, sec + 12, 0x1000);
    put32(f, sec + 16, static_cast<uint32_t>(rsrc.size()));
    // The raw data pointer 0x200 equals the header size, which is where the rsrc bytes land when
    // concatenated.
    put32(f, sec + 20, 0x200);
    return f + rsrc;
}

std::string versionValue(const QString& file, std::string_view valueName)
{
    // Starts from "stale" so a reader that leaves the output untouched fails every expectation of
    // "".
    Str r = Str::gbk("stale");
    GetEXEVersionInfo(r.out(), name(file).get(), Str::gbk(valueName).get());
    return r.utf8();
}

} // namespace

TEST(GetFileCreateTimeAndSize, ReadTheFile)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("报告.DOC"));
    // 12345 'x' bytes give a size that cannot be confused with a default, and the name exercises
    // non-ASCII text.
    writeFile(path, QByteArray(12345, 'x'));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2015, 6, 30), QTime(12, 0, 0, 500)), QFileDevice::FileModificationTime));
    f.close();
    // 30 June 2015 is day 42185 after 30 December 1899; half past noon by half a second.
    EXPECT_NEAR(GetFileCreateTime(name(path).get()), 42185.5 + 0.5 / 86400, 1e-7);
    EXPECT_EQ(GetFileSize(name(path).get()), 12345);

    const QString empty = tmp.filePath(QStringLiteral("empty"));
    writeFile(empty, {});
    // An empty file reports 0, distinct from the -1 for a missing path.
    EXPECT_EQ(GetFileSize(name(empty).get()), 0);

    const QString missing = tmp.filePath(QStringLiteral("missing"));
    EXPECT_EQ(GetFileCreateTime(name(missing).get()), 0.0);
    EXPECT_EQ(GetFileSize(name(missing).get()), -1);
    EXPECT_EQ(GetFileCreateTime(name(tmp.path()).get()), 0.0); // a folder is not a file
    EXPECT_EQ(GetFileSize(name(tmp.path()).get()), -1);
}

TEST(GetEXEVersionInfo, ReadsTheChineseBlockOnly)
{
    QTemporaryDir tmp;
    const QString exe = tmp.filePath(QStringLiteral("程序.exe"));
    writeFile(exe, QByteArray::fromStdString(peFile(versionResource(
                       "080403a8", {{"FileVersion", "1.2.1.195"}, {"ProductName", "验收系统"}, {"Comments", ""}}))));
    // A present empty value and an absent key must both read as "".
    EXPECT_EQ(versionValue(exe, "FileVersion"), "1.2.1.195");
    EXPECT_EQ(versionValue(exe, "ProductName"), "验收系统");
    EXPECT_EQ(versionValue(exe, "Comments"), "");
    EXPECT_EQ(versionValue(exe, "LegalCopyright"), "");

    const QString english = tmp.filePath(QStringLiteral("english.exe"));
    writeFile(english, QByteArray::fromStdString(peFile(versionResource("040904b0", {{"FileVersion", "9.9"}}))));
    // The same key under a table other than "080403a8" is not returned.
    EXPECT_EQ(versionValue(english, "FileVersion"), "");

    // Truncated images, other files and missing files give the empty text.
    const std::string whole = peFile(versionResource("080403a8", {{"FileVersion", "1.0"}}));
    // The cuts cover an empty file, a file holding only "MZ", a cut inside the headers, a cut
    // inside the resource directories, and one that drops the last bytes the data entry still
    // claims.
    for (size_t cut : {size_t{0}, size_t{2}, size_t{0x60}, size_t{0x210}, whole.size() - 4}) {
        const QString part = tmp.filePath(QStringLiteral("cut.exe"));
        writeFile(part, QByteArray::fromStdString(whole.substr(0, cut)));
        EXPECT_EQ(versionValue(part, "FileVersion"), "") << cut;
    }
    const QString text = tmp.filePath(QStringLiteral("a.txt"));
    // Starts with "MZ" but has no PE header.
    writeFile(text, "MZ plain text");
    EXPECT_EQ(versionValue(text, "FileVersion"), "");
    EXPECT_EQ(versionValue(tmp.filePath(QStringLiteral("none.exe")), "FileVersion"), "");
}

TEST(CompactAndRepairAccessDB, VacuumsIntoTheDestination)
{
    QTemporaryDir tmp;
    const QString source = tmp.filePath(QStringLiteral("工作簿.mdb"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(source.toUtf8().constData(), &db), SQLITE_OK);
    // 2000 rows of 200 hex characters, cut back to 10, leave free pages behind, so a vacuumed copy
    // must come out smaller.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE tProjInfo(sProjID TEXT, sProjName TEXT);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                           "INSERT INTO tProjInfo SELECT printf('%08d', i), hex(randomblob(100)) FROM n;"
                           "DELETE FROM tProjInfo WHERE rowid > 10;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    const QString dest = tmp.filePath(QStringLiteral("压缩.mdb"));
    ASSERT_TRUE(CompactAndRepairAccessDB(name(source).get(), name(dest).get()));
    EXPECT_LT(QFileInfo(dest).size(), QFileInfo(source).size());
    ASSERT_EQ(sqlite3_open_v2(dest.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM tProjInfo", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 10);
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    // An existing destination, a missing or foreign source and an unwritable place all fail.
    EXPECT_FALSE(CompactAndRepairAccessDB(name(source).get(), name(dest).get()));
    const QString other = tmp.filePath(QStringLiteral("other.mdb"));
    EXPECT_FALSE(CompactAndRepairAccessDB(name(tmp.filePath(QStringLiteral("none.mdb"))).get(), name(other).get()));
    const QString text = tmp.filePath(QStringLiteral("text.mdb"));
    writeFile(text, "Standard Jet DB, or so it says");
    EXPECT_FALSE(CompactAndRepairAccessDB(name(text).get(), name(other).get()));
    EXPECT_FALSE(CompactAndRepairAccessDB(name(source).get(), name(tmp.filePath(QStringLiteral("no/dir/x.mdb"))).get()));
    // None of the failing calls may leave a destination file behind.
    EXPECT_FALSE(QFile::exists(other));
}

// Names are file names: one that begins with "file:" or reads ":memory:" is a file of that name in
// the current folder, never a URI or an in-memory database, and an existing destination of that name
// is refused.
TEST(CompactAndRepairAccessDB, NamesAreFileNamesNeverUris)
{
    QTemporaryDir tmp;
    struct BackAtTheEnd {
        QString folder = QDir::currentPath();
        // Restores the working folder even when an ASSERT leaves the test early, so later tests do
        // not run in the deleted temporary folder.
        ~BackAtTheEnd() { QDir::setCurrent(folder); }
    } back;
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    sqlite3* db = nullptr;
    const QString source = QStringLiteral("工作簿.mdb");
    ASSERT_EQ(
        sqlite3_open_v2(tmp.filePath(source).toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES (1), (2), (3);", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    const auto rows = [&](const QString& file) {
        int n = -1;
        sqlite3* in = nullptr;
        sqlite3_stmt* stmt = nullptr;
        // Prefixing the folder means SQLite never sees a name that begins "file:". A failed open,
        // prepare or step leaves n at -1.
        if (sqlite3_open_v2((tmp.path() + QLatin1Char('/') + file).toUtf8().constData(), &in, SQLITE_OPEN_READONLY, nullptr) ==
                SQLITE_OK &&
            sqlite3_prepare_v2(in, "SELECT count(*) FROM t", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            n = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close(in);
        return n;
    };
    for (const QString& dest :
         {QStringLiteral("file:out1.db?mode=memory"), QStringLiteral(":memory:"), QStringLiteral("file:out2.db")}) {
        // Each destination is relative, so it resolves against the temporary folder set as current
        // above.
        EXPECT_TRUE(CompactAndRepairAccessDB(name(source).get(), name(dest).get())) << dest.toStdString();
        EXPECT_EQ(rows(dest), 3) << dest.toStdString();
    }
    // A source named so is read as well.
    ASSERT_TRUE(QFile::rename(tmp.filePath(source), tmp.filePath(QStringLiteral("file:src.mdb"))));
    EXPECT_TRUE(CompactAndRepairAccessDB(name(QStringLiteral("file:src.mdb")).get(), name(QStringLiteral("out3.mdb")).get()));
    EXPECT_EQ(rows(QStringLiteral("out3.mdb")), 3);
    // No other file was written, and a name now taken is refused with its file unchanged.
    const QStringList expected{QStringLiteral(":memory:"), QStringLiteral("file:out1.db?mode=memory"),
                               QStringLiteral("file:out2.db"), QStringLiteral("file:src.mdb"), QStringLiteral("out3.mdb")};
    // The list must match exactly, so any file written besides these fails the test.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files, QDir::Name), expected);
    QFile takenFile(tmp.filePath(QStringLiteral("file:out2.db")));
    ASSERT_TRUE(takenFile.open(QIODevice::ReadOnly));
    const QByteArray takenBytes = takenFile.readAll();
    takenFile.close();
    EXPECT_FALSE(
        CompactAndRepairAccessDB(name(QStringLiteral("file:src.mdb")).get(), name(QStringLiteral("file:out2.db")).get()));
    ASSERT_TRUE(takenFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(takenFile.readAll(), takenBytes);
}
