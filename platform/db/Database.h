#pragma once
// Our thin layer over SQLite, shaped like the connection / command / dataset trio the windows were
// designed around: a Connection opened on one database file, a Command that runs statement texts on
// it, and a DataSet that holds the rows of one query with a current record, fields read by name
// without regard to case, and Null read as 0 or empty text.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;

namespace vantrel::db {

namespace detail {
class StatementCache;
}

// The cause of a failure with SQLite result code `code` (primary or extended), in Chinese words the
// user can act on ("磁盘空间不足", "数据库文件已损坏" …); SQLite's own text is English and belongs
// in the error log. Empty for 0 (a failure of our layer, whose message is already Chinese) and for
// a trigger's RAISE, whose message is the schema's own.
QString sqliteErrorText(int code);

// Every failure of the layer: opening, preparing or running a statement. `code` is SQLite's
// extended result code when SQLite reported the failure, else 0.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int code = 0);
    QString message() const { return QString::fromUtf8(what()); }
    int code() const { return code_; }

    // What kept a statement from writing, as far as the caller can act on it.
    enum class Cause { Other, DiskFull, ReadOnly, Busy, ValueTooLong };
    Cause cause() const;

private:
    int code_ = 0;
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // How much of a file open() reads before it returns: Schema reads the whole schema, so that a
    // damaged schema fails here; Header only checks the file's header, and the schema is read by
    // the first statement (a database that may never be used costs almost nothing to open).
    enum class OpenCheck { Schema, Header };
    // Opens an existing database file. A missing file or a file that is not a database fails with
    // DbError; an empty database is never created here. A connection to the same file that was
    // kept by keepForReuse() is taken over instead of opening the file again.
    void open(const QString& path, OpenCheck check = OpenCheck::Schema);
    // Closes this connection, but keeps it open for the process's next open() of the same file,
    // which then need not read the file's schema again. One connection is kept at a time; it is
    // dropped when another one is kept or when its file was replaced in the meantime.
    void keepForReuse();
    static void dropKeptConnection();
    // Creates a new, empty database file (used by tools and tests that build databases).
    void create(const QString& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    QString path() const { return path_; }

    // The file that setConnected(true) opens. A path is taken whole, never read as part of a
    // connection string: any character a folder name may hold (";" too) is part of the path.
    void setDatabaseFile(const QString& path) { databaseFile_ = path; }
    QString databaseFile() const { return databaseFile_; }
    void setConnected(bool connected, OpenCheck check = OpenCheck::Schema);
    bool connected() const { return isOpen(); }
    // True when SQLite opened the file for reading only (a read-only file or medium).
    bool isReadOnly() const;

    // Runs one or more statements separated by ";" (no parameters), or one statement with bound
    // parameters. Returns the number of rows the last statement changed.
    int execute(const QString& sql);
    int execute(const QString& sql, const QVariantList& params);
    // The first column of the first row of a query, or an invalid QVariant when it has no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;
    // Removes what a program killed in mid-write left beside the database and SQLite never uses: a
    // rollback journal whose transaction never reached the disk (it is not played back, so it
    // would stay), and super-journals that no journal on the disk names any more. Takes the write
    // lock only when there is such a file, which plays back first a journal that needs it. Does
    // nothing inside a transaction.
    void removeLeftoverJournals();

    // Makes another database file reachable as `alias`.table in statements.
    void attach(const QString& path, const QString& alias);
    void detach(const QString& alias);
    // Copies the open database into a file (works while the database is open and in use).
    void backupTo(const QString& path);

    QStringList tableNames() const;
    QStringList columnNames(const QString& table) const;
    bool hasTable(const QString& table) const;

    sqlite3* handle() const { return db_; }
    // Prepared statements kept for reuse by statement text: a text that runs again is not prepared
    // again. Emptied when the connection closes.
    detail::StatementCache& statements() const { return *statements_; }
    // How many statements were prepared on this connection so far (reuses not counted).
    quint64 preparedCount() const;

    // Differs from an earlier stamp whenever the main database may hold other data since: a row
    // written through this connection, a commit by another connection, another file opened. What
    // was derived from the data stays valid while the stamp stays the same.
    struct Stamp {
        quint64 opening = 0;
        qint64 changes = 0;
        qint64 dataVersion = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp();

private:
    void requireOpen() const;
    std::unique_ptr<detail::StatementCache> statements_;
    sqlite3* db_ = nullptr;
    quint64 opening_ = 0; // which opening of a database this is, unique in the process
    QString path_;
    QString databaseFile_;
};

// While one lives, the connection keeps every statement it prepares for reuse, not only the 64
// used last: a run that repeats a larger set of statements for each of many records (the audit's
// rules in a batch) then prepares each of them once. Scopes nest; when the last one ends the cache
// goes back to its usual size.
class KeepStatements {
public:
    explicit KeepStatements(Connection& connection);
    ~KeepStatements();
    KeepStatements(const KeepStatements&) = delete;
    KeepStatements& operator=(const KeepStatements&) = delete;

private:
    Connection& connection_;
};

// RAII transaction: rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& connection_;
    bool done_ = false;
};

// A unit of writing that may sit inside a caller's transaction: there it is a savepoint; on its own
// it is a transaction begun for writing at once. It is undone unless committed. Undoing never
// throws, so the failure that made a save give up is the one the caller reports (SQLite may
// already have rolled back the whole transaction, savepoint included, on a full disk).
class WriteScope {
public:
    WriteScope(Connection& connection, const QString& name);
    ~WriteScope() { rollback(); }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;
    void commit();
    void rollback() noexcept;

private:
    Connection& connection_;
    QString name_;
    bool own_ = false;
    bool done_ = false;
};

// A statement text on a connection, run without a result (the ADO command).
class Command {
public:
    explicit Command(Connection* connection = nullptr) : connection_(connection) {}
    void setConnection(Connection* connection) { connection_ = connection; }
    Connection* connection() const { return connection_; }
    void setCommandText(const QString& text) { commandText_ = text; }
    QString commandText() const { return commandText_; }
    void setCommandTimeout(int seconds) { timeout_ = seconds; }
    int commandTimeout() const { return timeout_; }
    int execute();

private:
    Connection* connection_ = nullptr;
    QString commandText_;
    int timeout_ = 30;
};

// One field of the current record.
class Field {
public:
    Field(QString name, QVariant value) : name_(std::move(name)), value_(std::move(value)) {}
    const QString& name() const { return name_; }
    const QVariant& value() const { return value_; }
    bool isNull() const { return value_.isNull() || !value_.isValid(); }
    QString asString() const { return toString(value_); }    // Null reads as empty text
    double asFloat() const { return toFloat(value_); }       // Null and non-numbers read as 0
    int asInteger() const { return toInteger(value_); }      // Null and non-numbers read as 0
    bool asBoolean() const { return toFloat(value_) != 0.0; }

    // The same readings of a value that is not held in a field.
    static QString toString(const QVariant& value);
    static double toFloat(const QVariant& value);
    static int toInteger(const QVariant& value);

private:
    QString name_;
    QVariant value_;
};

// The rows of one query, held in memory, with a current record (the ADO dataset).
class DataSet {
public:
    explicit DataSet(Connection* connection = nullptr) : connection_(connection) {}
    void setConnection(Connection* connection) { connection_ = connection; }
    Connection* connection() const { return connection_; }
    void setCommandText(const QString& text) { commandText_ = text; }
    QString commandText() const { return commandText_; }
    void setParameters(const QVariantList& params) { params_ = params; }

    void open();                       // runs the command text; the cursor is on the first record
    void open(const QString& sql, const QVariantList& params = {});
    void close();
    bool active() const { return active_; }

    int recordCount() const { return rowCount_; }
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    QString fieldName(int index) const { return fields_.at(static_cast<size_t>(index)); }
    QStringList fieldNames() const;
    bool hasField(const QString& name) const { return indexOf(name) >= 0; }
    // The index of a field by name without regard to case; -1 when absent.
    int fieldIndex(const QString& name) const { return indexOf(name); }

    bool eof() const { return !active_ || current_ >= recordCount(); }
    bool bof() const { return !active_ || current_ < 0 || recordCount() == 0; }
    void first() { current_ = 0; }
    void last() { current_ = recordCount() - 1; }
    void next() { if (current_ < recordCount()) ++current_; }
    void prior() { if (current_ >= 0) --current_; }
    // Moves to the k-th record counted from 1; beyond the last record the dataset is at eof.
    void moveToRecord(int k) { current_ = k - 1; }
    int recNo() const { return current_ + 1; }

    Field field(const QString& name) const;   // by name, without regard to case; throws when absent
    Field field(int index) const;
    QVariant value(const QString& name) const { return field(name).value(); }
    QString asString(const QString& name) const { return field(name).asString(); }
    double asFloat(const QString& name) const { return field(name).asFloat(); }
    int asInteger(const QString& name) const { return field(name).asInteger(); }

private:
    int indexOf(const QString& name) const;
    Connection* connection_ = nullptr;
    QString commandText_;
    QVariantList params_;
    bool active_ = false;
    std::vector<QString> fields_;
    // The rows one after the other, fieldCount() values each, in chunks of kChunk values: a large
    // result grows without moving what was read, and without an allocation per row.
    static constexpr size_t kChunkBits = 12, kChunk = size_t(1) << kChunkBits;
    std::vector<std::vector<QVariant>> values_;
    int rowCount_ = 0;
    int current_ = 0;
};

// The rows of one query read forward, one at a time, straight from the statement: a large result
// that is read once from first to last is neither copied nor kept. The values are those a DataSet
// would hold. Like DataSet::open(), the constructor runs the query and stands on the first row.
class RowReader {
public:
    RowReader(Connection& connection, const QString& sql, const QVariantList& params = {});
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    bool eof() const { return eof_; }
    void next();
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    const QString& fieldName(int index) const { return fields_.at(static_cast<size_t>(index)); }
    int fieldIndex(const QString& name) const;  // without regard to case; -1 when absent
    QVariant value(int index) const;  // of the current row
    // Field::toString / toFloat / toInteger of value(index), texts and numbers read without a QVariant.
    QString asString(int index) const;
    double asFloat(int index) const;
    int asInteger(int index) const { return static_cast<int>(std::llround(asFloat(index))); }
    // A text value as the database holds it, UTF-8, valid until the next row: a caller that meets the
    // same texts on many rows compares them before it converts them. False (and no bytes) when the
    // value is not a text.
    bool textBytes(int index, QByteArrayView* bytes) const;

private:
    class Query;
    std::unique_ptr<Query> query_;
    std::vector<QString> fields_;
    bool eof_ = true;
};

// The one quoting helper: a text as an SQL literal, single quotes doubled.
QString quoted(const QString& text);
// The one check for a table or column name spliced into a statement (names come from the library's
// dictionary, the workbook's own schema or a package): a letter or underscore, then letters, digits or
// underscores. Such a name needs no quoting and cannot change what the statement does; any other name
// is refused with a DbError before it comes near a statement. Returns the name as it is.
const QString& identifier(const QString& name);
bool isIdentifier(const QString& name);
// A number as SQL text, always in the C locale, without exponent for ordinary amounts.
QString sqlNumber(double value);

} // namespace vantrel::db
