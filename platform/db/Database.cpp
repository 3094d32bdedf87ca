#include "Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStringEncoder>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace vantrel::db {

namespace detail {

// The prepared statements of one connection that are not in use, by statement text. The least
// recently used one is finalized when the cache is full. Opening a statement workspace and showing
// every sheet runs about 150 distinct texts, so the cache holds them all and the next open prepares
// nothing again.
class StatementCache {
public:
    ~StatementCache() { clear(); }

    // The statement for `sql`, which then belongs to the caller until it is given back; null when
    // there is none.
    sqlite3_stmt* take(const QByteArray& sql)
    {
        const auto it = entries_.find(sql);
        if (it == entries_.end())
            return nullptr;
        sqlite3_stmt* stmt = it->stmt;
        entries_.erase(it);
        return stmt;
    }
    // Keeps a statement that was reset; a second one for the same text is finalized.
    void give(const QByteArray& sql, sqlite3_stmt* stmt)
    {
        if (entries_.contains(sql)) {
            sqlite3_finalize(stmt);
            return;
        }
        if (keepAll == 0 && entries_.size() >= kCapacity)
            evictOldest();
        entries_.insert(sql, {stmt, ++clock_});
    }
    // Back to the usual size once no KeepStatements scope is left.
    void trim()
    {
        while (keepAll == 0 && entries_.size() > kCapacity)
            evictOldest();
    }
    void clear()
    {
        for (const Entry& e : std::as_const(entries_))
            sqlite3_finalize(e.stmt);
        entries_.clear();
    }

    quint64 prepared = 0;
    int keepAll = 0; // open KeepStatements scopes: nothing is evicted meanwhile

private:
    void evictOldest()
    {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        sqlite3_finalize(oldest->stmt);
        entries_.erase(oldest);
    }
    static constexpr qsizetype kCapacity = 256;
    struct Entry {
        sqlite3_stmt* stmt = nullptr;
        quint64 used = 0;
    };
    QHash<QByteArray, Entry> entries_;
    quint64 clock_ = 0;
};

} // namespace detail

namespace {

QString lastError(sqlite3* db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("数据库未连接"); }

// Writes a text as UTF-8 at `out`, which has room for 3 bytes per UTF-16 unit, and returns the
// end: the same bytes as QString::toUtf8() without an allocation. A text with surrogates goes
// through toUtf8() itself, which writes a lone one as '?' where the encoder would write U+FFFD.
char* toUtf8(const QString& text, char* out)
{
    const char16_t* const begin = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = begin + text.size();
    bool plain = true;
    for (const char16_t* p = begin; p != end; ++p)
        plain &= (*p & 0xF800) != 0xD800;
    if (!plain) {
        const QByteArray b = text.toUtf8();
        return std::copy(b.cbegin(), b.cend(), out);
    }
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    return encoder.appendToBuffer(out, text);
}

// A prepared statement for one statement text of a connection. A text that holds one statement is
// taken from the connection's cache when it ran before and given back, reset, when done; any other
// statement is finalized.
class Statement {
public:
    Statement(const Connection& cn, const QByteArray& sql, int offset, int* nextOffset) : db_(cn.handle()), cache_(cn.statements())
    {
        if (offset == 0) {
            stmt_ = cache_.take(sql);
            if (stmt_) {
                key_ = sql;
                *nextOffset = sql.size();
                return;
            }
        }
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db_, sql.constData() + offset, sql.size() - offset, &stmt_, &tail);
        if (rc != SQLITE_OK)
            throw DbError(lastError(db_), sqlite3_extended_errcode(db_));
        ++cache_.prepared;
        *nextOffset = tail ? static_cast<int>(tail - sql.constData()) : sql.size();
        if (stmt_ && offset == 0 && sql.mid(*nextOffset).trimmed().isEmpty())
            key_ = sql;
    }
    ~Statement()
    {
        if (!stmt_)
            return;
        if (key_.isEmpty()) {
            sqlite3_finalize(stmt_);
            return;
        }
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        cache_.give(key_, stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }

    // Binds the parameters in order. Texts are converted to UTF-8 into a buffer that lives as long
    // as this statement and bound without SQLite copying them again; a text that is the same
    // string as one of the last few (the project ID of every row of an insert) is converted once.
    void bind(const QVariantList& params)
    {
        const int expected = sqlite3_bind_parameter_count(stmt_);
        if (expected != params.size())
            throw DbError(QStringLiteral("参数个数不符：需要 %1 个，给出 %2 个").arg(expected).arg(params.size()));
        qsizetype room = 1; // never empty: an empty text is bound as text, not as Null
        for (const QVariant& v : params)
            if (v.typeId() == QMetaType::QString)
                room += 3 * static_cast<const QString*>(v.constData())->size(); // at most 3 bytes a UTF-16 unit
        if (room > textRoom_) {
            texts_ = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(room));
            textRoom_ = room;
        }
        char* free = texts_.get();
        struct Converted {
            const QChar* source = nullptr;
            qsizetype size = 0;
            const char* utf8 = nullptr;
            int bytes = 0;
        };
        Converted recent[4];
        int nextRecent = 0;
        for (int i = 0; i < params.size(); ++i) {
            const QVariant& v = params[i];
            const void* data = v.constData();
            int rc = SQLITE_OK;
            if (v.isNull()) {
                rc = sqlite3_bind_null(stmt_, i + 1);
            } else {
                switch (v.typeId()) {
                case QMetaType::Int:
                    rc = sqlite3_bind_int64(stmt_, i + 1, *static_cast<const int*>(data));
                    break;
                case QMetaType::LongLong:
                    rc = sqlite3_bind_int64(stmt_, i + 1, *static_cast<const qlonglong*>(data));
                    break;
                case QMetaType::UInt:
                    rc = sqlite3_bind_int64(stmt_, i + 1, *static_cast<const uint*>(data));
                    break;
                case QMetaType::Bool:
                    rc = sqlite3_bind_int64(stmt_, i + 1, *static_cast<const bool*>(data) ? 1 : 0);
                    break;
                case QMetaType::Double:
                    rc = sqlite3_bind_double(stmt_, i + 1, *static_cast<const double*>(data));
                    break;
                case QMetaType::Float:
                    rc = sqlite3_bind_double(stmt_, i + 1, *static_cast<const float*>(data));
                    break;
                case QMetaType::QByteArray: {
                    const QByteArray& b = *static_cast<const QByteArray*>(data);
                    rc = sqlite3_bind_blob(stmt_, i + 1, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
                    break;
                }
                case QMetaType::QString: {
                    const QString& text = *static_cast<const QString*>(data);
                    const Converted* hit = nullptr;
                    for (const Converted& c : recent)
                        if (c.source == text.constData() && c.size == text.size() && c.utf8)
                            hit = &c;
                    if (!hit) {
                        Converted& c = recent[nextRecent++ % 4];
                        c = {text.constData(), text.size(), free, 0};
                        free = toUtf8(text, free);
                        c.bytes = static_cast<int>(free - c.utf8);
                        hit = &c;
                    }
                    rc = sqlite3_bind_text(stmt_, i + 1, hit->utf8, hit->bytes, SQLITE_STATIC);
                    break;
                }
                default: {
                    const QByteArray t = v.toString().toUtf8();
                    rc = sqlite3_bind_text(stmt_, i + 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
                }
                }
            }
            if (rc != SQLITE_OK)
                throw DbError(lastError(db_), sqlite3_extended_errcode(db_));
        }
    }

    // Steps once; true while a row is available.
    bool step()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw DbError(lastError(db_), sqlite3_extended_errcode(db_));
    }

    QVariant column(int i) const
    {
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt_, i)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt_, i));
        case SQLITE_NULL: return QVariant();
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, i)),
                                       sqlite3_column_bytes(stmt_, i)));
        default:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                                              sqlite3_column_bytes(stmt_, i)));
        }
    }

private:
    sqlite3* db_;
    detail::StatementCache& cache_;
    sqlite3_stmt* stmt_ = nullptr;
    QByteArray key_; // the statement text when the statement goes back to the cache
    std::unique_ptr<char[]> texts_; // the bound texts as UTF-8, bound without a copy of their own
    qsizetype textRoom_ = 0;
};

bool hasDatabaseHeader(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

} // namespace

QString sqliteErrorText(int code)
{
    if (code == SQLITE_CONSTRAINT_TRIGGER)
        return {}; // RAISE in a trigger: the schema's own message says why
    switch (code & 0xFF) {
    case SQLITE_OK: return {};
    case SQLITE_FULL: return QStringLiteral("磁盘空间不足，请清理磁盘空间后重试");
    case SQLITE_IOERR: return QStringLiteral("磁盘读写错误（可能是磁盘空间不足）");
    case SQLITE_READONLY:
    case SQLITE_PERM: return QStringLiteral("文件只读或没有写入权限，请检查数据库文件及其所在文件夹的权限");
    case SQLITE_CANTOPEN: return QStringLiteral("无法打开数据库文件（文件不存在、只读或没有访问权限）");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL: return QStringLiteral("数据库被其他程序占用，请稍后重试");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT: return QStringLiteral("数据库文件已损坏");
    case SQLITE_CONSTRAINT: return QStringLiteral("数据不符合约束（重复、缺少或不允许的值）");
    case SQLITE_TOOBIG: return QStringLiteral("数据太长");
    case SQLITE_MISMATCH: return QStringLiteral("数据类型不符");
    case SQLITE_NOMEM: return QStringLiteral("内存不足");
    case SQLITE_INTERRUPT:
    case SQLITE_ABORT: return QStringLiteral("操作被中断");
    case SQLITE_SCHEMA: return QStringLiteral("数据库结构已改变，请重试");
    case SQLITE_AUTH: return QStringLiteral("没有访问权限");
    case SQLITE_ERROR: return QStringLiteral("数据库语句出错（表或字段不存在，或语句有误）");
    default: return QStringLiteral("数据库错误（错误码 %1）").arg(code);
    }
}

DbError::DbError(const QString& message, int code) : std::runtime_error(message.toStdString()), code_(code) {}

DbError::Cause DbError::cause() const
{
    switch (code_ & 0xFF) {
    case SQLITE_FULL:
        return Cause::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN: // the journal cannot be created beside a database in a read-only folder
    case SQLITE_PERM:
        return Cause::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Cause::Busy;
    case SQLITE_TOOBIG:
        return Cause::ValueTooLong;
    case SQLITE_CONSTRAINT:
        return code_ == SQLITE_CONSTRAINT_CHECK ? Cause::ValueTooLong : Cause::Other;
    case SQLITE_IOERR:
        // A write that the disk could not take arrives as an I/O error on some file systems.
        return code_ == SQLITE_IOERR_WRITE || code_ == SQLITE_IOERR_FSYNC ? Cause::DiskFull : Cause::Other;
    default:
        return Cause::Other;
    }
}

Connection::Connection() : statements_(std::make_unique<detail::StatementCache>()) {}

quint64 Connection::preparedCount() const { return statements_->prepared; }

namespace {
quint64 nextOpening()
{
    static quint64 openings = 0;
    return ++openings;
}
} // namespace

Connection::Stamp Connection::stamp()
{
    if (!db_)
        return {};
    // data_version moves with the commits of other connections, total_changes with this one's rows.
    const qint64 version = scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    return {opening_, static_cast<qint64>(sqlite3_total_changes64(db_)), version};
}

KeepStatements::KeepStatements(Connection& connection) : connection_(connection)
{
    ++connection_.statements().keepAll;
}

KeepStatements::~KeepStatements()
{
    detail::StatementCache& cache = connection_.statements();
    if (cache.keepAll > 0)
        --cache.keepAll;
    cache.trim();
}

Connection::~Connection() { close(); }

namespace {

// The identity of a file: a file replaced under the same name is another file.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

// The connection kept by keepForReuse(), with the identity of its file at that moment.
struct KeptConnection {
    std::unique_ptr<Connection> connection;
    FileIdentity identity;
};

KeptConnection& kept()
{
    static KeptConnection k;
    return k;
}

// Journal mode in the header: 1 rollback journal, 2 write-ahead log.
bool usesRollbackJournal(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(20);
    return header.size() == 20 && header[18] == 1 && header[19] == 1;
}

// Opens a database file. The first open turns off SQLite's count of the memory it uses, which
// nothing here reads and which takes a lock at every allocation of a statement's values.
int openDatabase(const QString& path, sqlite3** db, int flags)
{
    static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(configured);
    return sqlite3_open_v2(path.toUtf8().constData(), db, flags, nullptr);
}

} // namespace

void Connection::open(const QString& path, OpenCheck check)
{
    close();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw DbError(QStringLiteral("找不到数据库文件：%1").arg(QDir::toNativeSeparators(path)));
    if (!hasDatabaseHeader(path))
        throw DbError(QStringLiteral("文件不是有效的数据库：%1").arg(QDir::toNativeSeparators(path)));
    KeptConnection& k = kept();
    if (k.connection && k.connection->path_ == path) {
        const std::unique_ptr<Connection> other = std::move(k.connection);
        if (identityOf(path) == k.identity) {
            std::swap(db_, other->db_);
            std::swap(statements_, other->statements_);
        }
    }
    if (!db_) {
        sqlite3* db = nullptr;
        const int rc = openDatabase(path, &db, SQLITE_OPEN_READWRITE);
        if (rc != SQLITE_OK) {
            const QString message = lastError(db);
            const int code = db ? sqlite3_extended_errcode(db) : rc;
            sqlite3_close(db);
            throw DbError(QStringLiteral("无法打开数据库 %1：%2").arg(QDir::toNativeSeparators(path), message), code);
        }
        db_ = db;
    }
    path_ = path;
    opening_ = nextOpening();
    sqlite3_busy_timeout(db_, 10000);
    try {
        // Rollback journal: a closed database is one file that can be copied as a whole. Setting it
        // reads the schema, so a file already in that mode is left as it is when the schema is
        // not to be read yet (the mode of a new connection is the rollback journal).
        if (check == OpenCheck::Schema || !usesRollbackJournal(path))
            execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        if (check == OpenCheck::Schema)
            scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        else
            scalar(QStringLiteral("PRAGMA schema_version")); // reads the header, not the schema
    } catch (const DbError& e) {
        close();
        throw DbError(QStringLiteral("文件不是有效的数据库：%1（%2）").arg(QDir::toNativeSeparators(path), e.message()),
                      e.code());
    }
}

void Connection::keepForReuse()
{
    if (!db_ || inTransaction()) {
        close();
        return;
    }
    const std::optional<FileIdentity> identity = identityOf(path_);
    if (!identity) {
        close();
        return;
    }
    auto keptOne = std::make_unique<Connection>();
    std::swap(keptOne->db_, db_);
    std::swap(keptOne->statements_, statements_);
    keptOne->path_ = path_;
    path_.clear();
    kept() = {std::move(keptOne), *identity};
}

void Connection::dropKeptConnection() { kept().connection.reset(); }

void Connection::create(const QString& path)
{
    close();
    sqlite3* db = nullptr;
    const int rc = openDatabase(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (rc != SQLITE_OK) {
        const QString message = lastError(db);
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close(db);
        throw DbError(QStringLiteral("无法创建数据库 %1：%2").arg(QDir::toNativeSeparators(path), message), code);
    }
    db_ = db;
    path_ = path;
    opening_ = nextOpening();
    // Writing the header at once makes even an empty database a recognisable database file.
    execute(QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA user_version=1"));
}

void Connection::close()
{
    if (!db_)
        return;
    statements_->clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
}

bool Connection::isReadOnly() const { return db_ && sqlite3_db_readonly(db_, "main") == 1; }

void Connection::setConnected(bool connected, OpenCheck check)
{
    if (!connected) {
        close();
        return;
    }
    if (isOpen())
        return;
    open(databaseFile_, check);
}

void Connection::requireOpen() const
{
    if (!db_)
        throw DbError(QStringLiteral("数据库未连接"));
}

int Connection::execute(const QString& sql)
{
    requireOpen();
    const QByteArray text = sql.toUtf8();
    int offset = 0;
    int changed = 0;
    while (offset < text.size()) {
        int next = offset;
        Statement st(*this, text, offset, &next);
        if (!st.get()) { // only white space or a comment was left
            offset = next;
            if (next == offset)
                break;
            continue;
        }
        while (st.step()) {
        }
        changed = sqlite3_changes(db_);
        offset = next;
    }
    return changed;
}

int Connection::execute(const QString& sql, const QVariantList& params)
{
    if (params.isEmpty())
        return execute(sql);
    requireOpen();
    const QByteArray text = sql.toUtf8();
    int next = 0;
    Statement st(*this, text, 0, &next);
    if (!st.get())
        return 0;
    st.bind(params);
    while (st.step()) {
    }
    return sqlite3_changes(db_);
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params)
{
    requireOpen();
    const QByteArray text = sql.toUtf8();
    int next = 0;
    Statement st(*this, text, 0, &next);
    if (!st.get())
        return {};
    st.bind(params);
    return st.step() ? st.column(0) : QVariant();
}

// Every transaction of the program writes: it takes the write lock at once, so that a second
// program on the same file waits for the busy timeout here instead of failing in mid-save.
void Connection::beginTransaction() { execute(QStringLiteral("BEGIN IMMEDIATE")); }
void Connection::commit() { execute(QStringLiteral("COMMIT")); }
void Connection::rollback()
{
    if (inTransaction())
        execute(QStringLiteral("ROLLBACK"));
}
bool Connection::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

void Connection::removeLeftoverJournals()
{
    requireOpen();
    if (inTransaction())
        return; // the journal may be this transaction's own
    // Looked for before any lock is taken: with nothing left over, as at nearly every login, the
    // write lock is not taken at all.
    const QString journal = path_ + QStringLiteral("-journal");
    const QFileInfo database(path_);
    const QString superPrefix = database.fileName() + QStringLiteral("-mj");
    const QDir folder = database.absoluteDir();
    QStringList supers;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        if (name.startsWith(superPrefix))
            supers << folder.filePath(name);
    if (supers.isEmpty() && !QFileInfo::exists(journal))
        return;
    // With the write lock held and nothing written yet, no one is using a journal of this database:
    // one that needed playing back was played back when the lock was taken.
    beginTransaction();
    try {
        QFile::remove(journal);
        for (const QString& path : supers) {
            // A super-journal lists its journals' paths, each ended by a zero byte.
            QFile super(path);
            if (!super.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> journals = super.readAll().split('\0');
            super.close();
            const bool named = std::any_of(journals.begin(), journals.end(), [](const QByteArray& listed) {
                return !listed.isEmpty() && QFileInfo::exists(QString::fromUtf8(listed));
            });
            if (!named)
                super.remove();
        }
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

void Connection::attach(const QString& path, const QString& alias)
{
    if (!QFileInfo::exists(path))
        throw DbError(QStringLiteral("找不到数据库文件：%1").arg(QDir::toNativeSeparators(path)));
    if (!hasDatabaseHeader(path))
        throw DbError(QStringLiteral("文件不是有效的数据库：%1").arg(QDir::toNativeSeparators(path)));
    if (!isIdentifier(alias))
        throw DbError(QStringLiteral("无效的数据库别名：%1").arg(alias));
    execute(QStringLiteral("ATTACH DATABASE ? AS ") + alias, {path});
}

void Connection::detach(const QString& alias)
{
    execute(QStringLiteral("DETACH DATABASE ") + identifier(alias));
}

void Connection::backupTo(const QString& path)
{
    requireOpen();
    QFile::remove(path);
    sqlite3* target = nullptr;
    if (openDatabase(path, &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK) {
        const QString message = lastError(target);
        sqlite3_close(target);
        throw DbError(QStringLiteral("无法创建数据库副本 %1：%2").arg(QDir::toNativeSeparators(path), message));
    }
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", db_, "main");
    if (!backup) {
        const QString message = lastError(target);
        sqlite3_close(target);
        throw DbError(message);
    }
    sqlite3_backup_step(backup, -1);
    const int rc = sqlite3_backup_finish(backup);
    const QString message = lastError(target);
    sqlite3_exec(target, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(target);
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("数据库复制失败：%1").arg(message), rc);
}

QStringList Connection::tableNames() const
{
    requireOpen();
    QStringList out;
    DataSet ds(const_cast<Connection*>(this));
    ds.open(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.asString(QStringLiteral("name"));
    return out;
}

QStringList Connection::columnNames(const QString& table) const
{
    requireOpen();
    QStringList out;
    DataSet ds(const_cast<Connection*>(this));
    ds.open(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.asString(QStringLiteral("name"));
    return out;
}

bool Connection::hasTable(const QString& table) const
{
    requireOpen();
    return const_cast<Connection*>(this)
               ->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') AND name=? COLLATE NOCASE"),
                        {table})
               .toInt() > 0;
}

Transaction::Transaction(Connection& connection) : connection_(connection) { connection_.beginTransaction(); }

Transaction::~Transaction()
{
    if (!done_) {
        try {
            connection_.rollback();
        } catch (...) { // a failed rollback leaves SQLite to roll back on close
        }
    }
}

void Transaction::commit()
{
    connection_.commit();
    done_ = true;
}

WriteScope::WriteScope(Connection& connection, const QString& name) : connection_(connection), name_(name)
{
    own_ = !connection_.inTransaction();
    connection_.execute(own_ ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT ") + name_);
}

void WriteScope::commit()
{
    connection_.execute(own_ ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + name_);
    done_ = true;
}

void WriteScope::rollback() noexcept
{
    if (done_)
        return;
    done_ = true;
    try {
        if (!connection_.inTransaction())
            return; // SQLite has rolled everything back already
        if (own_) {
            connection_.execute(QStringLiteral("ROLLBACK"));
        } else {
            connection_.execute(QStringLiteral("ROLLBACK TO ") + name_);
            connection_.execute(QStringLiteral("RELEASE ") + name_);
        }
    } catch (...) { // nothing left to undo that SQLite would not undo on close
    }
}

int Command::execute()
{
    if (!connection_)
        throw DbError(QStringLiteral("数据库未连接"));
    return connection_->execute(commandText_);
}

QString Field::toString(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

double Field::toFloat(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return 0.0;
    if (value.typeId() == QMetaType::Double)
        return value.toDouble();
    bool ok = false;
    const double d = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
    return ok ? d : 0.0;
}

int Field::toInteger(const QVariant& value) { return static_cast<int>(std::llround(toFloat(value))); }

void DataSet::open()
{
    close();
    if (!connection_ || !connection_->isOpen())
        throw DbError(QStringLiteral("数据库未连接"));
    const QByteArray text = commandText_.toUtf8();
    int next = 0;
    Statement st(*connection_, text, 0, &next);
    if (!st.get())
        throw DbError(QStringLiteral("空的查询语句"));
    st.bind(params_);
    const int n = sqlite3_column_count(st.get());
    fields_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        fields_.push_back(QString::fromUtf8(sqlite3_column_name(st.get(), i)));
    try {
        while (st.step()) {
            for (int i = 0; i < n; ++i) {
                // The first chunk grows as needed (most results are a few rows); later ones are
                // allocated whole.
                if (values_.empty() || values_.back().size() == kChunk) {
                    values_.emplace_back();
                    if (values_.size() > 1)
                        values_.back().reserve(kChunk);
                }
                values_.back().push_back(st.column(i));
            }
            ++rowCount_;
        }
    } catch (...) {
        fields_.clear();
        values_.clear();
        rowCount_ = 0;
        throw;
    }
    active_ = true;
    current_ = 0;
}

class RowReader::Query : public Statement {
public:
    Query(Connection& cn, const QByteArray& sql, int* next) : Statement(cn, sql, 0, next) {}
};

RowReader::RowReader(Connection& connection, const QString& sql, const QVariantList& params)
{
    if (!connection.isOpen())
        throw DbError(QStringLiteral("数据库未连接"));
    const QByteArray text = sql.toUtf8();
    int next = 0;
    query_ = std::make_unique<Query>(connection, text, &next);
    if (!query_->get())
        throw DbError(QStringLiteral("空的查询语句"));
    query_->bind(params);
    const int n = sqlite3_column_count(query_->get());
    fields_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        fields_.push_back(QString::fromUtf8(sqlite3_column_name(query_->get(), i)));
    eof_ = !query_->step();
}

RowReader::~RowReader() = default;

void RowReader::next()
{
    if (!eof_)
        eof_ = !query_->step();
}

QVariant RowReader::value(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DbError(QStringLiteral("字段序号越界：%1").arg(index));
    if (eof_)
        throw DbError(QStringLiteral("没有当前记录"));
    return query_->column(index);
}

int RowReader::fieldIndex(const QString& name) const
{
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// The column's value is taken once and read as a value: each sqlite3_column_* call locks the
// connection, the sqlite3_value_* calls do not.
QString RowReader::asString(int index) const
{
    if (index >= 0 && index < fieldCount() && !eof_) {
        sqlite3_value* v = sqlite3_column_value(query_->get(), index);
        if (sqlite3_value_type(v) == SQLITE_TEXT)
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    }
    return Field::toString(value(index));
}

bool RowReader::textBytes(int index, QByteArrayView* bytes) const
{
    *bytes = {};
    if (index < 0 || index >= fieldCount() || eof_)
        return false;
    sqlite3_value* v = sqlite3_column_value(query_->get(), index);
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return false;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    *bytes = QByteArrayView(text, sqlite3_value_bytes(v));
    return true;
}

double RowReader::asFloat(int index) const
{
    if (index >= 0 && index < fieldCount() && !eof_) {
        sqlite3_value* v = sqlite3_column_value(query_->get(), index);
        switch (sqlite3_value_type(v)) {
        case SQLITE_FLOAT: return sqlite3_value_double(v);
        case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(v));
        case SQLITE_NULL: return 0.0;
        default: break;
        }
    }
    return Field::toFloat(value(index));
}

void DataSet::open(const QString& sql, const QVariantList& params)
{
    commandText_ = sql;
    params_ = params;
    open();
}

void DataSet::close()
{
    active_ = false;
    fields_.clear();
    values_.clear();
    rowCount_ = 0;
    current_ = 0;
}

QStringList DataSet::fieldNames() const
{
    QStringList out;
    for (const auto& f : fields_)
        out << f;
    return out;
}

int DataSet::indexOf(const QString& name) const
{
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

Field DataSet::field(const QString& name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw DbError(QStringLiteral("找不到字段：%1").arg(name));
    return field(i);
}

Field DataSet::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DbError(QStringLiteral("字段序号越界：%1").arg(index));
    if (eof() || current_ < 0)
        throw DbError(QStringLiteral("没有当前记录"));
    const size_t at = static_cast<size_t>(current_) * fields_.size() + static_cast<size_t>(index);
    return Field(fields_[static_cast<size_t>(index)], values_[at >> kChunkBits][at & (kChunk - 1)]);
}

QString quoted(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

bool isIdentifier(const QString& name)
{
    const auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    if (name.isEmpty() || !letter(name.front().unicode()))
        return false;
    for (const QChar c : name)
        if (!letter(c.unicode()) && !(c >= u'0' && c <= u'9'))
            return false;
    return true;
}

const QString& identifier(const QString& name)
{
    if (!isIdentifier(name))
        throw DbError(QStringLiteral("表名或字段名无效：%1").arg(name));
    return name;
}

QString sqlNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qlonglong>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace vantrel::db
