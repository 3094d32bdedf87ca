/*
 * Tests for the SQLite access layer: opening and refusing files, reading rows through DataSet and
 * RowReader, binding parameters, transactions and write scopes, statement reuse, kept connections
 * and the causes attached to failures. Most tests use Fixture, which builds a fresh two-row file
 * in a temporary folder and opens cn on it. Some tests open a second Connection, or a raw sqlite3
 * handle, on the same file to hold locks or write between cn's uses. A few tests read rows back
 * through SQLite's C API, so what the layer stored is checked without its own conversions.
 */
#include "Database.h"
#include "DayNumber.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <thread>

using namespace vantrel::db;

namespace {

// Every test gets its own temporary folder, so files made by one test never reach another.
struct Fixture : ::testing::Test {
    QTemporaryDir dir;
    // Members are initialized in declaration order, so dir must stay declared above path, or path
    // would be read from an unconstructed QTemporaryDir.
    QString path = dir.filePath(QStringLiteral("VANTRELdb.mdb"));
    Connection cn;
    void SetUp() override
    {
        // A separate connection creates and fills the file and is closed first, so cn goes through
        // open() on an existing file rather than keeping the state create() left.
        Connection maker;
        maker.create(path);
        // sProjID compares without regard to case, which the bound-parameter test relies on; the
        // second row's Null name and amount feed the null-as-zero checks.
        maker.execute(QStringLiteral(
            "CREATE TABLE tProjInfo (sProjID TEXT COLLATE NOCASE, sProjName TEXT, iYearLX INTEGER, fAmount REAL);"
            "INSERT INTO tProjInfo VALUES ('2013AA001', 'Alpha', 2013, 12.5);"
            "INSERT INTO tProjInfo VALUES ('2013AA002', NULL, 2013, NULL);"));
        maker.close();
        cn.open(path);
    }
};

} // namespace

// Opening must fail for a missing file, a text file and a zero-length file, and must leave the
// connection closed.
TEST(Connection, RefusesMissingFilesAndFilesThatAreNotDatabases)
{
    QTemporaryDir dir;
    Connection cn;
    const QString missing = dir.filePath(QStringLiteral("none.mdb"));
    EXPECT_THROW(cn.open(missing), DbError);
    EXPECT_FALSE(QFile::exists(missing)) << "opening must never create a database";

    const QString text = dir.filePath(QStringLiteral("text.mdb"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database at all, just some text");
    f.close();
    EXPECT_THROW(cn.open(text), DbError);
    // SQLite itself treats a zero-length file as an empty database, so this refusal has to come
    // from the connection's own check.
    const QString empty = dir.filePath(QStringLiteral("empty.mdb"));
    QFile e(empty);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    e.close();
    EXPECT_THROW(cn.open(empty), DbError);
    EXPECT_FALSE(cn.isOpen());
}

// Field names are found without regard to case, and a Null reads as an empty string or as zero.
TEST_F(Fixture, DataSetReadsFieldsByNameWithNullAsZeroOrEmpty)
{
    DataSet rs(&cn);
    rs.open(QStringLiteral("select * from TPROJINFO order by sProjID"));
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.fieldCount(), 4);
    EXPECT_EQ(rs.asString(QStringLiteral("SPROJNAME")), QStringLiteral("Alpha"));
    EXPECT_DOUBLE_EQ(rs.asFloat(QStringLiteral("famount")), 12.5);
    EXPECT_EQ(rs.field(QStringLiteral("fAmount")).asString(), QStringLiteral("12.5"));
    // Records are numbered from 1: record 2 is the last one here, so the next() below reaches eof.
    rs.moveToRecord(2);
    EXPECT_EQ(rs.asString(QStringLiteral("sProjName")), QString());
    EXPECT_EQ(rs.asFloat(QStringLiteral("fAmount")), 0.0);
    EXPECT_EQ(rs.asInteger(QStringLiteral("fAmount")), 0);
    rs.next();
    EXPECT_TRUE(rs.eof());
    // Past the last record a field read throws instead of giving an empty value.
    EXPECT_THROW(rs.field(QStringLiteral("sProjName")), DbError);

    // The field list is known also when the query returns nothing.
    rs.open(QStringLiteral("select sProjID, iYearLX from tProjInfo where 1=0"));
    EXPECT_EQ(rs.recordCount(), 0);
    EXPECT_EQ(rs.fieldCount(), 2);
    EXPECT_TRUE(rs.eof());
}

// A row reader reads every kind of value as a dataset does, and gives its statement back for reuse.
TEST_F(Fixture, RowReaderReadsWhatADataSetReads)
{
    // Row 3 puts a numeric-looking text in sProjName and the text 'abc' in the REAL column
    // fAmount, which its affinity cannot convert; row 4 puts in a blob and a very large negative
    // real. Both readers must agree on these odd values too.
    cn.execute(QStringLiteral("insert into tProjInfo values ('2013AA003', ' 7.5 ', 2013, 'abc')"));
    cn.execute(QStringLiteral("insert into tProjInfo values ('2013AA004', x'41', 2013, -2.5e300)"));
    // With the parameter 0 the condition holds for all four rows.
    const QString sql = QStringLiteral("select * from tProjInfo where iYearLX<>? order by sProjID");
    DataSet ds(&cn);
    ds.open(sql, {0});
    {
        // The reader lives in its own scope so that it has given its statement back before
        // preparedCount is read below.
        RowReader rows(cn, sql, {0});
        ASSERT_EQ(rows.fieldCount(), ds.fieldCount());
        EXPECT_EQ(rows.fieldIndex(QStringLiteral("FAMOUNT")), 3);
        EXPECT_EQ(rows.fieldIndex(QStringLiteral("none")), -1);
        int n = 0;
        for (; !rows.eof(); rows.next(), ds.next(), ++n) {
            ASSERT_FALSE(ds.eof());
            for (int i = 0; i < rows.fieldCount(); ++i) {
                const Field f = ds.field(i);
                EXPECT_EQ(rows.value(i), f.value()) << n << ' ' << i;
                EXPECT_EQ(rows.asString(i), f.asString()) << n << ' ' << i;
                QByteArrayView bytes;
                // textBytes gives the stored UTF-8 only for text values; for any other type it
                // returns false, and the dataset's value must not be a QString either.
                if (rows.textBytes(i, &bytes))
                    EXPECT_EQ(QString::fromUtf8(bytes), f.asString()) << n << ' ' << i;
                else
                    EXPECT_NE(f.value().typeId(), QMetaType::QString) << n << ' ' << i;
                // The floats are compared exactly, so both readers must convert ' 7.5 ', 'abc' and
                // -2.5e300 the same way.
                EXPECT_EQ(rows.asFloat(i), f.asFloat()) << n << ' ' << i;
                EXPECT_EQ(rows.asInteger(i), f.asInteger()) << n << ' ' << i;
            }
        }
        EXPECT_EQ(n, 4);
        EXPECT_TRUE(ds.eof());
        rows.next();
        EXPECT_TRUE(rows.eof());
        // Reading after the last row throws, as it does for a dataset.
        EXPECT_THROW(rows.value(0), DbError);
    }

    // The same text with another value takes the returned statement, so the count stays unchanged.
    const quint64 prepared = cn.preparedCount();
    RowReader none(cn, sql, {2013});
    EXPECT_TRUE(none.eof());
    EXPECT_EQ(none.fieldCount(), 4);
    EXPECT_EQ(cn.preparedCount(), prepared) << "the text ran before";
    EXPECT_THROW(RowReader(cn, QStringLiteral("select nothing from nowhere")), DbError);
    // A statement with a placeholder but no value for it is refused.
    EXPECT_THROW(RowReader(cn, sql, {}), DbError);
}

// Quotes and percent signs in bound values are stored as they are.
TEST_F(Fixture, BoundParametersCarryQuotesAndWildcardsAsText)
{
    cn.execute(QStringLiteral("insert into tProjInfo values (?, ?, ?, ?)"),
               {QStringLiteral("X'1"), QStringLiteral("50% O'Neil"), 2013, 1.25});
    DataSet rs(&cn);
    rs.open(QStringLiteral("select sProjName from tProjInfo where sProjID=?"), {QStringLiteral("x'1")});
    // The lower-case key 'x'1' finds the row stored as 'X'1' because sProjID is declared COLLATE
    // NOCASE.
    ASSERT_EQ(rs.recordCount(), 1) << "text keys compare without regard to case";
    EXPECT_EQ(rs.asString(QStringLiteral("sProjName")), QStringLiteral("50% O'Neil"));
    // quoted wraps a text in single quotes and doubles each quote inside it, for texts that are
    // spliced into SQL.
    EXPECT_EQ(quoted(QStringLiteral("O'Neil")), QStringLiteral("'O''Neil'"));
    EXPECT_EQ(cn.scalar(QStringLiteral("select count(*) from tProjInfo where sProjName=") + quoted(QStringLiteral("50% O'Neil"))).toInt(), 1);
}

// The cases show that a leading digit, blanks, quotes, semicolons, comment dashes, brackets, dots,
// non-Latin letters and the empty name are all refused.
TEST(Identifier, PlainNamesPassAndAnythingElseIsRefused)
{
    for (const char* plain : {"tProjInfo", "_x", "F12", "a_1_b"})
        EXPECT_EQ(identifier(QString::fromLatin1(plain)), QString::fromLatin1(plain));
    for (const char* bad : {"", "1t", "t x", "t\"x", "t;drop table y", "t--", "[t]", "t.x", "表1"})
        EXPECT_THROW(identifier(QString::fromUtf8(bad)), DbError) << bad;
}

// Texts are stored as the bytes QString::toUtf8() gives, whether they repeat within one statement
// (the same string object or equal copies) or not; an empty or null text is stored as empty text,
// a null variant as Null.
TEST_F(Fixture, BoundTextsAreStoredAsTheirUtf8)
{
    const QString id = QStringLiteral("2013ZX01001");
    // An unpaired high surrogate and a proper pair: the expected bytes are whatever toUtf8 makes
    // of each.
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    const QString pair = QStringLiteral("x") + QChar(0xD83D) + QChar(0xDE00);
    const QList<QString> texts{QStringLiteral("第1行说明"), QString(), QStringLiteral(""), lone, pair,
                               QStringLiteral("plain ascii"), QString(QLatin1Char('y')).repeated(5000)};
    QVariantList params;
    for (const QString& t : texts)
        params << id << t << 1 << QVariant();
    // One placeholder group per text, so the groups match the parameter list.
    QString values = QStringLiteral("(?, ?, ?, ?)");
    for (qsizetype i = 1; i < texts.size(); ++i)
        values += QStringLiteral(", (?, ?, ?, ?)");
    // The fixture rows are removed, so the rows read back are exactly these, in rowid order.
    cn.execute(QStringLiteral("delete from tProjInfo"));
    cn.execute(QStringLiteral("insert into tProjInfo values ") + values, params);
    // A copy of id and id itself in one statement; the last value is a typed but null QString
    // variant, which the count below shows is stored as Null.
    cn.execute(QStringLiteral("insert into tProjInfo values (?, ?, ?, ?)"), {QString(id), id, 2, QVariant(QMetaType(QMetaType::QString))});

    sqlite3_stmt* st = nullptr;
    // The raw API returns the stored bytes without the layer's conversion; column_bytes gives
    // their length, so an empty text and the 5000-byte text are compared whole.
    ASSERT_EQ(sqlite3_prepare_v2(cn.handle(), "select sProjID, sProjName, typeof(sProjName) from tProjInfo order by rowid", -1, &st, nullptr),
              SQLITE_OK);
    QList<QByteArray> stored, types;
    while (sqlite3_step(st) == SQLITE_ROW) {
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), id.toUtf8());
        stored << QByteArray(reinterpret_cast<const char*>(sqlite3_column_blob(st, 1)), sqlite3_column_bytes(st, 1));
        types << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
    }
    sqlite3_finalize(st);
    // Seven rows from the list plus the one inserted separately.
    ASSERT_EQ(stored.size(), texts.size() + 1);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(stored[i], texts[i].toUtf8()) << i;
        EXPECT_EQ(types[i], QByteArray("text")) << i;
    }
    EXPECT_EQ(stored.back(), id.toUtf8());
    EXPECT_EQ(cn.scalar(QStringLiteral("select count(*) from tProjInfo where fAmount is null")).toInt(), texts.size() + 1);
}

// The transaction is destroyed without a commit when the failed insert throws, and that undoes the
// delete.
TEST_F(Fixture, FailedTransactionLeavesTheOldRowsWhole)
{
    try {
        Transaction t(cn);
        cn.execute(QStringLiteral("delete from tProjInfo"));
        cn.execute(QStringLiteral("insert into tNoSuchTable values (1)"));
        t.commit();
        FAIL() << "the insert must fail";
    } catch (const DbError& e) {
        // The error message names the missing table.
        EXPECT_TRUE(e.message().contains(QStringLiteral("tNoSuchTable")));
    }
    EXPECT_EQ(cn.scalar(QStringLiteral("select count(*) from tProjInfo")).toInt(), 2);
    EXPECT_FALSE(cn.inTransaction());
}

// backupTo writes a full copy; attaching the copy as src refills the emptied table from it.
TEST_F(Fixture, AttachAndBackupReachOtherFiles)
{
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    cn.backupTo(copy);
    cn.execute(QStringLiteral("delete from tProjInfo"));
    cn.attach(copy, QStringLiteral("src"));
    cn.execute(QStringLiteral("insert into tProjInfo select * from src.tProjInfo"));
    cn.detach(QStringLiteral("src"));
    EXPECT_EQ(cn.scalar(QStringLiteral("select count(*) from tProjInfo")).toInt(), 2);
    // An alias that is not a plain name is refused before anything runs.
    EXPECT_THROW(cn.attach(copy, QStringLiteral("x; drop table tProjInfo")), DbError);
    // The copy is a complete, single-file database.
    EXPECT_FALSE(QFile::exists(copy + QStringLiteral("-journal")));
    Connection other;
    other.open(copy);
    EXPECT_EQ(other.columnNames(QStringLiteral("tProjInfo")).size(), 4);
}

TEST(DayNumber, ConvertsBothWays)
{
    // Day numbers count days from 1899-12-30, with the time as a fraction: 2013-06-30 at noon is
    // 41455.5 and 18:00 adds 0.75.
    struct Case { QDateTime moment; double day; };
    const Case cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 2.0},
        {QDateTime(QDate(2013, 6, 30), QTime(12, 0)), 41455.5},
        {QDateTime(QDate(2016, 12, 26), QTime(18, 0)), 42730.75},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(toDayNumber(c.moment), c.day);
        EXPECT_EQ(fromDayNumber(c.day), c.moment);
    }
    EXPECT_EQ(dayNumberText(41455.5), QStringLiteral("2013-06-30 12:00:00"));
    // sqlNumber gives the shortest text, with no ".0" for a whole number and no exponent for
    // -1234567.
    EXPECT_EQ(sqlNumber(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(sqlNumber(-1234567.0), QStringLiteral("-1234567"));
    EXPECT_EQ(sqlNumber(12.34), QStringLiteral("12.34"));
}

// A statement text that runs again reuses its prepared statement: with other values, after a
// failure, and without holding the database between uses.
TEST_F(Fixture, AStatementTextThatRunsAgainIsNotPreparedAgain)
{
    const QString byId = QStringLiteral("select sProjName from tProjInfo where sProjID=?");
    const quint64 before = cn.preparedCount();
    DataSet rs(&cn);
    // Three runs of one text with different keys prepare it only once, as the count below checks.
    for (const char* id : {"2013AA001", "2013AA002", "2013AA001"}) {
        rs.open(byId, {QString::fromLatin1(id)});
        EXPECT_EQ(rs.recordCount(), 1) << id;
    }
    EXPECT_EQ(rs.asString(QStringLiteral("sProjName")), QStringLiteral("Alpha"));
    EXPECT_EQ(cn.preparedCount(), before + 1);

    // Between uses the connection holds no lock: another connection writes.
    Connection other;
    other.open(path);
    other.execute(QStringLiteral("insert into tProjInfo values ('2013AA003', 'Gamma', 2013, 1)"));
    rs.open(byId, {QStringLiteral("2013AA003")});
    EXPECT_EQ(rs.asString(QStringLiteral("sProjName")), QStringLiteral("Gamma"));

    // A failed run leaves the statement usable.
    cn.execute(QStringLiteral("create unique index ixName on tProjInfo (sProjName)"));
    const QString insert = QStringLiteral("insert into tProjInfo (sProjID, sProjName) values (?, ?)");
    EXPECT_THROW(cn.execute(insert, {QStringLiteral("X1"), QStringLiteral("Alpha")}), DbError);
    // The same statement with new values then runs and reports one changed row.
    EXPECT_EQ(cn.execute(insert, {QStringLiteral("X2"), QStringLiteral("Delta")}), 1);

    // A text of several statements runs whole every time.
    const QString two = QStringLiteral("update tProjInfo set fAmount=coalesce(fAmount, 0)+1 where sProjID='X2'; "
                                       "update tProjInfo set iYearLX=coalesce(iYearLX, 0)+1 where sProjID='X2'");
    cn.execute(two);
    cn.execute(two);
    EXPECT_EQ(cn.scalar(QStringLiteral("select fAmount || '/' || iYearLX from tProjInfo where sProjID='X2'")).toString(),
              QStringLiteral("2.0/2"));

    // Closing drops the kept statements; the same text works on the reopened connection.
    cn.close();
    cn.open(path);
    rs.setConnection(&cn);
    rs.open(byId, {QStringLiteral("2013AA002")});
    EXPECT_EQ(rs.recordCount(), 1);
}

// Inside a KeepStatements scope every statement stays prepared, however many there are; afterwards
// the cache goes back to its usual size, which so many statements in turn outgrow.
TEST_F(Fixture, KeepStatementsPreparesEachOfManyStatementsOnce)
{
    // More distinct statements than the connection's cache holds.
    constexpr int kStatements = 300;
    const auto runAll = [&] {
        DataSet rs(&cn);
        for (int i = 0; i < kStatements; ++i) {
            rs.open(QStringLiteral("select %1 as n, sProjName from tProjInfo where sProjID=?").arg(i),
                    {QStringLiteral("2013AA001")});
            ASSERT_EQ(rs.asInteger(QStringLiteral("n")), i);
        }
    };
    const quint64 before = cn.preparedCount();
    {
        KeepStatements keep(cn);
        {
            // The end of the inner scope must not end the outer one, or the second runAll would
            // prepare all 300 again.
            KeepStatements inner(cn);
            runAll();
        }
        runAll();
        // Only the first runAll prepared anything: 300 statements in all.
        EXPECT_EQ(cn.preparedCount(), before + kStatements);
    }
    // Outside the scope each of these two runs prepares every text again: 600 more, 900 in all.
    runAll();
    runAll();
    EXPECT_EQ(cn.preparedCount(), before + 3 * kStatements);
}

TEST_F(Fixture, AHeaderOnlyOpenReadsTheSchemaOnFirstUse)
{
    Connection lazy;
    // A header-only open reads the schema when the first statement needs it.
    lazy.open(path, Connection::OpenCheck::Header);
    EXPECT_EQ(lazy.scalar(QStringLiteral("select count(*) from tProjInfo")).toInt(), 2);
    EXPECT_EQ(lazy.scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("delete"));
}

// A connection kept for reuse is taken over by the next open of the same file, and only of that
// file: one replaced under the same name is opened afresh.
TEST_F(Fixture, AKeptConnectionServesTheNextOpenOfItsFileOnly)
{
    // keepForReuse closes cn from the caller's side but keeps its handle for the next open of this
    // path.
    sqlite3* const handle = cn.handle();
    cn.keepForReuse();
    EXPECT_FALSE(cn.isOpen());
    Connection again;
    again.open(path);
    EXPECT_EQ(again.handle(), handle);
    EXPECT_EQ(again.scalar(QStringLiteral("select count(*) from tProjInfo")).toInt(), 2);

    // Another file does not take it over, and it stays kept.
    again.keepForReuse();
    const QString otherPath = dir.filePath(QStringLiteral("other.mdb"));
    {
        Connection maker;
        maker.create(otherPath);
        maker.execute(QStringLiteral("create table tProjInfo (sProjID text); insert into tProjInfo values ('A')"));
    }
    Connection other;
    other.open(otherPath);
    EXPECT_EQ(other.scalar(QStringLiteral("select count(*) from tProjInfo")).toInt(), 1);
    other.close();

    // The kept file is replaced by that other one: the next open reads the new file.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(otherPath, path));
    Connection replaced;
    replaced.open(path);
    EXPECT_EQ(replaced.scalar(QStringLiteral("select count(*) from tProjInfo")).toInt(), 1);
    // A static call: the kept connection belongs to no Connection object and would otherwise
    // outlast this test.
    Connection::dropKeptConnection();
}

// A folder name may hold ";" and "=": the file is opened by its path, never read out of a
// connection string.
TEST(Connection, OpensAFileByItsWholePath)
{
    QTemporaryDir dir;
    // A connection-string parser would misread ";" and "=" here, so the path must be used whole.
    const QString folder = dir.filePath(QStringLiteral("a;Data Source=/x;b="));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/VANTRELdb.mdb");
    Connection maker;
    maker.create(path);
    maker.close();
    Connection cn;
    // Setting the file and then connecting is the other way to open, and it must report the path
    // unchanged.
    cn.setDatabaseFile(path);
    cn.setConnected(true);
    EXPECT_EQ(cn.path(), path);
    EXPECT_FALSE(cn.isReadOnly());
}

// A failed write tells why: a full database, a read-only one, one another program is writing.
TEST_F(Fixture, WriteFailuresNameTheirCause)
{
    // When nothing throws, the result is Other, so a write that did not fail fails each
    // expectation.
    auto causeOf = [&](const QString& sql) {
        try {
            cn.execute(sql);
        } catch (const DbError& e) {
            return e.cause();
        }
        return DbError::Cause::Other;
    };
    const QString insert = QStringLiteral("insert into tProjInfo values ('x', zeroblob(200000), 2013, 1)");
    // Capping the page count at the current count leaves no room for a 200000-byte blob, so the
    // insert fails as a full disk; the next call lifts the cap again.
    cn.execute(QStringLiteral("PRAGMA max_page_count=") + cn.scalar(QStringLiteral("PRAGMA page_count")).toString());
    EXPECT_EQ(causeOf(insert), DbError::Cause::DiskFull);
    cn.execute(QStringLiteral("PRAGMA max_page_count=1073741823"));

    // query_only makes every write fail as if the file were read-only.
    cn.execute(QStringLiteral("PRAGMA query_only=1"));
    EXPECT_EQ(causeOf(QStringLiteral("delete from tProjInfo")), DbError::Cause::ReadOnly);
    cn.execute(QStringLiteral("PRAGMA query_only=0"));

    // The insert of 'abc' breaks the length check of 2, and the error names it as a value too
    // long.
    cn.execute(QStringLiteral("create table tCheck (s TEXT CHECK (length(s) <= 2))"));
    EXPECT_EQ(causeOf(QStringLiteral("insert into tCheck values ('abc')")), DbError::Cause::ValueTooLong);

    Connection other;
    other.open(path);
    // The other connection holds an open write; the short busy timeout makes cn give up after 50
    // ms instead of waiting long.
    Transaction writing(other);
    other.execute(QStringLiteral("delete from tCheck"));
    sqlite3_busy_timeout(cn.handle(), 50);
    EXPECT_EQ(causeOf(QStringLiteral("delete from tProjInfo")), DbError::Cause::Busy);
}

// A transaction takes the write lock when it begins: a second writer waits for the first instead of
// failing in the middle of its work.
TEST_F(Fixture, TransactionsWaitForAnotherWriter)
{
    Connection other;
    other.open(path);
    // The other connection's transaction holds the write lock until the thread commits it after
    // 300 ms.
    auto first = std::make_unique<Transaction>(other);
    other.execute(QStringLiteral("update tProjInfo set fAmount = 1"));
    std::thread finisher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        first->commit();
    });
    cn.scalar(QStringLiteral("select count(*) from tProjInfo")); // a reader first, as a window is
    {
        // This transaction must wait for that commit rather than fail: the first update sets both
        // amounts to 1 and this one adds 1 to each, so the sum is 4.0.
        Transaction second(cn);
        cn.execute(QStringLiteral("update tProjInfo set fAmount = fAmount + 1"));
        second.commit();
    }
    // The thread is joined before the sum is checked, so it has surely committed.
    finisher.join();
    EXPECT_EQ(cn.scalar(QStringLiteral("select sum(fAmount) from tProjInfo")).toDouble(), 4.0);
}

// With no journal left beside the database the clean-up takes no lock: it neither waits for nor
// disturbs another connection's write.
TEST_F(Fixture, NoLeftoverJournalsMeansNoLockIsTaken)
{
    Connection other;
    other.open(path);
    // The other connection is in the middle of a write while cn cleans up; its commit must still
    // succeed, and both amounts become 1.
    Transaction writing(other);
    EXPECT_NO_THROW(cn.removeLeftoverJournals());
    other.execute(QStringLiteral("update tProjInfo set fAmount = 1"));
    EXPECT_NO_THROW(writing.commit());
    EXPECT_EQ(cn.scalar(QStringLiteral("select sum(fAmount) from tProjInfo")).toDouble(), 2.0);
}

// A write scope undoes quietly, also after SQLite has rolled back everything itself, and is a
// savepoint inside a caller's transaction.
TEST_F(Fixture, WriteScopeUndoesWithoutHidingTheCause)
{
    {
        // The explicit ROLLBACK ends the transaction under the scope, and the scope's own undo at
        // its end must then do nothing and not throw.
        WriteScope scope(cn, QStringLiteral("s"));
        cn.execute(QStringLiteral("delete from tProjInfo"));
        cn.execute(QStringLiteral("ROLLBACK")); // as SQLite does on some failures
    } // no throw here
    EXPECT_FALSE(cn.inTransaction());
    {
        Transaction outer(cn);
        {
            // Inside the outer transaction the scope is a savepoint: undoing it brings back only
            // its own delete, and the outer transaction goes on.
            WriteScope inner(cn, QStringLiteral("s"));
            cn.execute(QStringLiteral("delete from tProjInfo"));
        }
        EXPECT_TRUE(cn.inTransaction());
        EXPECT_EQ(cn.scalar(QStringLiteral("select count(*) from tProjInfo")).toInt(), 2);
        WriteScope kept(cn, QStringLiteral("s"));
        cn.execute(QStringLiteral("delete from tProjInfo where sProjID='2013AA002'"));
        // Committing the savepoint keeps its delete, and the outer commit makes it permanent,
        // leaving one row.
        kept.commit();
        outer.commit();
    }
    EXPECT_EQ(cn.scalar(QStringLiteral("select count(*) from tProjInfo")).toInt(), 1);
}

// Failures carry SQLite's result code, and sqliteErrorText names the cause in Chinese.
TEST_F(Fixture, FailuresNameTheirCauseInChinese)
{
    // The unique index makes the duplicate insert below fail as a constraint violation.
    cn.execute(QStringLiteral("CREATE UNIQUE INDEX iProj ON tProjInfo (sProjID)"));
    const QString damaged = dir.filePath(QStringLiteral("damaged.mdb"));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A 4096-byte file with the 16-byte signature followed by filler, so opening gets past the
    // signature and fails on the content.
    f.write(QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x5a'));
    f.close();
    const struct {
        const char* what;
        std::function<void()> run;
        const char* cause;
    } cases[] = {
        {"duplicate key", [&] { cn.execute(QStringLiteral("INSERT INTO tProjInfo (sProjID) VALUES ('2013AA001')")); },
         "数据不符合约束"},
        {"damaged file",
         [&] {
             Connection other;
             other.open(damaged);
         },
         "数据库文件已损坏"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            // Each failure carries a nonzero SQLite result code, and the text for that code begins
            // with the expected cause.
            EXPECT_NE(e.code(), 0);
            EXPECT_TRUE(sqliteErrorText(e.code()).startsWith(QString::fromUtf8(c.cause)))
                << sqliteErrorText(e.code()).toStdString();
        }
    }
    EXPECT_TRUE(sqliteErrorText(SQLITE_FULL).startsWith(QStringLiteral("磁盘空间不足")));
    // An extended result code gets a text as well, not only the primary codes.
    EXPECT_TRUE(sqliteErrorText(SQLITE_READONLY_DBMOVED).startsWith(QStringLiteral("文件只读")));
    EXPECT_TRUE(sqliteErrorText(SQLITE_BUSY).startsWith(QStringLiteral("数据库被其他程序占用")));
    // Code 0 is no failure and gives an empty text.
    EXPECT_TRUE(sqliteErrorText(0).isEmpty());
}
