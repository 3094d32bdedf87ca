#include "Database.h"
#include "DirectRead.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

using namespace vantrel::db;

namespace {

// Bytes of schema the connection holds: unchanged while the schema has not been read.
int schemaBytes(const Connection& cn)
{
    int current = 0, highest = 0;
    sqlite3_db_status(cn.handle(), SQLITE_DBSTATUS_SCHEMA_USED, &current, &highest, 0);
    return current;
}

QString makeDatabase(const QTemporaryDir& dir, const QString& name, const QString& script)
{
    const QString path = dir.filePath(name);
    Connection maker;
    maker.create(path);
    maker.execute(script);
    return path;
}

// Views whose texts overflow their cells, so the schema spans interior, leaf and overflow pages.
QString largeViews(int count)
{
    QString sql;
    for (int i = 0; i < count; ++i) {
        QString select = QStringLiteral("SELECT 1 AS c0");
        for (int c = 1; c < 250; ++c)
            select += QStringLiteral(", %1 AS column_%2").arg(c).arg(c);
        sql += QStringLiteral("CREATE VIEW vLarge%1 AS %2;").arg(i).arg(select);
    }
    return sql;
}

} // namespace

// Each value read from the pages equals what the query returns; where the file is not as expected
// the read declines and the caller's query runs.
TEST(DirectRead, ReadsTheFirstRowsIntegerWithoutTheSchemaOrDeclines)
{
    enum class Expect { Value, NoValue, Declined };
    struct Case {
        const char* name;
        QString script;
        Expect expect;
        qint64 value = 0;
    };
    QString manyRows = QStringLiteral("BEGIN; CREATE TABLE tWorkBookYear (\"a,b\" TEXT, [iYearLX] INTEGER CHECK (iYearLX > 0), "
                                      "c TEXT DEFAULT 'x, y');");
    // The first row's year lies on its overflow pages, behind a long text.
    for (int i = 0; i < 100; ++i)
        manyRows += QStringLiteral("INSERT INTO tWorkBookYear VALUES ('%1', %2, NULL);")
                        .arg(QString(i == 0 ? 10000 : 1000, QLatin1Char('a' + i % 26)))
                        .arg(i == 0 ? 2014 : 2000 + i);
    manyRows += QStringLiteral("COMMIT");
    const Case cases[] = {
        {"one row", "CREATE TABLE tWorkBookYear (iYearLX INTEGER); INSERT INTO tWorkBookYear VALUES (2013)", Expect::Value, 2013},
        {"no row", "CREATE TABLE tWorkBookYear (iYearLX INTEGER)", Expect::NoValue},
        {"null", "CREATE TABLE tWorkBookYear (iYearLX INTEGER); INSERT INTO tWorkBookYear VALUES (NULL)", Expect::NoValue},
        {"text kept by integer affinity",
         "CREATE TABLE tWorkBookYear (iYearLX INTEGER); INSERT INTO tWorkBookYear VALUES ('2015')", Expect::Value, 2015},
        {"negative", "CREATE TABLE tworkbookyear (IYEARLX INTEGER); INSERT INTO tworkbookyear VALUES (-7)", Expect::Value, -7},
        {"three bytes", "CREATE TABLE tWorkBookYear (iYearLX INTEGER); INSERT INTO tWorkBookYear VALUES (70000)", Expect::Value, 70000},
        {"first row by rowid after large views", largeViews(20) + manyRows, Expect::Value, 2014},
        {"page size 65536",
         "CREATE TABLE tWorkBookYear (iYearLX INTEGER); INSERT INTO tWorkBookYear VALUES (2012); PRAGMA page_size=65536; VACUUM",
         Expect::Value, 2012},
        {"beyond 32 bits", "CREATE TABLE tWorkBookYear (iYearLX INTEGER); INSERT INTO tWorkBookYear VALUES (1099511627776)", Expect::Declined},
        {"text", "CREATE TABLE tWorkBookYear (iYearLX); INSERT INTO tWorkBookYear VALUES ('abc')", Expect::Declined},
        {"real", "CREATE TABLE tWorkBookYear (iYearLX); INSERT INTO tWorkBookYear VALUES (2013.5)", Expect::Declined},
        {"added column holds its default",
         "CREATE TABLE tWorkBookYear (a); INSERT INTO tWorkBookYear VALUES (1); "
         "ALTER TABLE tWorkBookYear ADD COLUMN iYearLX INTEGER DEFAULT 5",
         Expect::Declined},
        {"rowid alias", "CREATE TABLE tWorkBookYear (iYearLX INTEGER PRIMARY KEY); INSERT INTO tWorkBookYear VALUES (2013)", Expect::Declined},
        {"without rowid",
         "CREATE TABLE tWorkBookYear (k TEXT PRIMARY KEY, iYearLX INTEGER) WITHOUT ROWID; INSERT INTO tWorkBookYear VALUES ('a', 1)",
         Expect::Declined},
        {"no such table", "CREATE TABLE tOther (iYearLX INTEGER); INSERT INTO tOther VALUES (2013)", Expect::Declined},
        {"no such column", "CREATE TABLE tWorkBookYear (iYear INTEGER); INSERT INTO tWorkBookYear VALUES (2013)", Expect::Declined},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = makeDatabase(dir, QStringLiteral("db%1.mdb").arg(n++), c.script);
        Connection cn;
        cn.open(path, Connection::OpenCheck::Header);
        const int before = schemaBytes(cn);
        const std::optional<QVariant> read = readFirstRowInteger(cn, QStringLiteral("tWorkBookYear"), QStringLiteral("iYearLX"));
        EXPECT_EQ(schemaBytes(cn), before) << "the schema was read";
        switch (c.expect) {
        case Expect::Value:
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(read->toLongLong(), c.value);
            EXPECT_EQ(read->toLongLong(), cn.scalar(QStringLiteral("select iYearLX from tWorkBookYear order by rowid limit 1")).toLongLong());
            break;
        case Expect::NoValue:
            ASSERT_TRUE(read.has_value());
            EXPECT_FALSE(read->isValid());
            break;
        case Expect::Declined:
            EXPECT_FALSE(read.has_value());
            break;
        }
        // The connection goes on as usual afterwards.
        EXPECT_NO_THROW(cn.execute(QStringLiteral("CREATE TABLE tAfter (x); INSERT INTO tAfter VALUES (1)")));
    }
}

// The read takes SQLite's shared lock and gives it back; it stays away while a writer or the
// connection itself holds a lock, and from a file that an interrupted write left to recover.
TEST(DirectRead, RespectsLocksAndInterruptedWrites)
{
    QTemporaryDir dir;
    const QString path = makeDatabase(dir, QStringLiteral("VANTRELdb.mdb"),
                                      QStringLiteral("CREATE TABLE tWorkBookYear (iYearLX INTEGER); INSERT INTO tWorkBookYear VALUES (2013)"));
    const auto read = [](const Connection& cn) {
        return readFirstRowInteger(cn, QStringLiteral("tWorkBookYear"), QStringLiteral("iYearLX"));
    };
    Connection cn;
    cn.open(path, Connection::OpenCheck::Header);

    // Nothing left locked: another program can take the write lock at once.
    ASSERT_TRUE(read(cn).has_value());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closeOther(other, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(read(cn).has_value()) << "a writer holds the file";
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);

    // A writer that has not committed yet: the committed value is read.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE tWorkBookYear SET iYearLX = 2099", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(read(cn).has_value());
    EXPECT_EQ(read(cn)->toLongLong(), 2013);
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);

    // The connection's own transaction keeps its lock.
    cn.beginTransaction();
    EXPECT_FALSE(read(cn).has_value());
    cn.execute(QStringLiteral("UPDATE tWorkBookYear SET iYearLX = 2014"));
    cn.commit();
    ASSERT_TRUE(read(cn).has_value());
    EXPECT_EQ(read(cn)->toLongLong(), 2014);
    cn.close();

    // A journal beside the file (an interrupted write): SQLite recovers it first.
    Connection again;
    again.open(path, Connection::OpenCheck::Header);
    QFile journal(path + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write(QByteArray(512, '\1'));
    journal.close();
    EXPECT_FALSE(read(again).has_value());
    again.close();
    QFile::remove(journal.fileName());

    // A damaged table page (its kind byte overwritten) is left to the query to report.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(4096));
    ASSERT_EQ(file.write("\x42", 1), 1);
    file.close();
    Connection damaged;
    damaged.open(path, Connection::OpenCheck::Header);
    EXPECT_FALSE(read(damaged).has_value());
}
