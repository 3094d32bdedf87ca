// Reads one value from the pages of a database file in SQLite's documented file format: the
// header, table b-tree pages (interior and leaf), cells with overflow chains, and records. Every
// offset is checked against the page; anything unexpected gives up, and the caller's query runs.
#include "DirectRead.h"

#include <QFileInfo>

#include <climits>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace vantrel::db {
namespace {

// Payloads larger than this are not read here (a schema row's first columns are far smaller).
constexpr qint64 kMaxPayload = 1 << 20;
constexpr int kMaxDepth = 32;

quint32 bigEndian(const unsigned char* p, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

// SQLite's variable-length integer at `offset` of `data`; false when it runs past `end`.
bool readVarint(const QByteArray& data, int& offset, int end, qint64& value)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (offset >= end)
            return false;
        const unsigned char byte = p[offset++];
        if (i == 8) {
            v = (v << 8) | byte;
            break;
        }
        v = (v << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            break;
    }
    value = static_cast<qint64>(v);
    return true;
}

// The pages of one database file, read through SQLite's own file object while a shared lock is
// held, so that no writer of this or another process can change them meanwhile.
class PageReader {
public:
    explicit PageReader(sqlite3_file* file) : file_(file) {}
    ~PageReader()
    {
        if (locked_)
            file_->pMethods->xUnlock(file_, SQLITE_LOCK_NONE);
    }
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;

    bool open(const QString& path)
    {
        if (file_->pMethods->xLock(file_, SQLITE_LOCK_SHARED) != SQLITE_OK)
            return false;
        locked_ = true;
        // A journal that no writer holds was left by an interrupted write and needs SQLite's
        // recovery (a writer's own journal is harmless: it cannot change the file while the shared
        // lock is held). A write-ahead log holds pages that are not in the file yet.
        const QFileInfo journal(path + QStringLiteral("-journal"));
        if (journal.exists() && journal.size() > 0) {
            int reserved = 0;
            if (file_->pMethods->xCheckReservedLock(file_, &reserved) != SQLITE_OK || !reserved)
                return false;
        }
        if (QFileInfo::exists(path + QStringLiteral("-wal")))
            return false;
        sqlite3_int64 fileSize = 0;
        if (file_->pMethods->xFileSize(file_, &fileSize) != SQLITE_OK || fileSize < 512)
            return false;
        unsigned char header[100];
        if (file_->pMethods->xRead(file_, header, sizeof header, 0) != SQLITE_OK)
            return false;
        if (std::memcmp(header, "SQLite format 3", 16) != 0 || header[18] != 1 || header[19] != 1 || bigEndian(header + 56, 4) != 1)
            return false; // not a rollback-journal database in UTF-8
        const quint32 size = bigEndian(header + 16, 2);
        pageSize_ = size == 1 ? 65536 : static_cast<int>(size);
        if (pageSize_ < 512 || (pageSize_ & (pageSize_ - 1)) != 0)
            return false;
        usable_ = pageSize_ - header[20];
        if (usable_ < 480)
            return false;
        pageCount_ = static_cast<quint32>(fileSize / pageSize_);
        return true;
    }

    int usable() const { return usable_; }

    // Page `number` (from 1); empty when it lies outside the file or cannot be read.
    QByteArray page(quint32 number)
    {
        // The bound on reads ends any cycle of pages in a damaged file.
        if (number < 1 || number > pageCount_ || ++reads_ > pageCount_ * 4 + 16)
            return {};
        QByteArray data(pageSize_, Qt::Uninitialized);
        if (file_->pMethods->xRead(file_, data.data(), pageSize_, static_cast<sqlite3_int64>(number - 1) * pageSize_) != SQLITE_OK)
            return {};
        return data;
    }

private:
    sqlite3_file* file_;
    bool locked_ = false;
    int pageSize_ = 0;
    int usable_ = 0;
    quint32 pageCount_ = 0;
    quint32 reads_ = 0;
};

// One cell of a table b-tree leaf: its payload's first bytes (up to what was asked for).
class LeafCell {
public:
    LeafCell(PageReader& reader, const QByteArray& page, int offset) : reader_(reader), page_(page), offset_(offset) {}

    // Reads the payload's first `wanted` bytes (all of it when shorter) into `data`.
    bool read(qint64 wanted)
    {
        int at = offset_;
        qint64 rowid = 0;
        const int end = reader_.usable();
        if (!readVarint(page_, at, end, total_) || !readVarint(page_, at, end, rowid) || total_ < 0 || total_ > kMaxPayload)
            return false;
        wanted = std::min(wanted, total_);
        if (wanted <= data_.size())
            return true;
        // How much of the payload lies on the page itself (the file format's rule).
        const qint64 u = reader_.usable();
        const qint64 x = u - 35;
        qint64 local = total_;
        if (total_ > x) {
            const qint64 m = ((u - 12) * 32 / 255) - 23;
            const qint64 k = m + ((total_ - m) % (u - 4));
            local = k <= x ? k : m;
        }
        if (at + local > end || (local < total_ && at + local + 4 > end))
            return false;
        data_ = page_.mid(at, static_cast<int>(std::min(local, wanted)));
        quint32 next = local < total_ ? bigEndian(reinterpret_cast<const unsigned char*>(page_.constData()) + at + local, 4) : 0;
        while (data_.size() < wanted) {
            const QByteArray overflow = reader_.page(next);
            if (overflow.isEmpty())
                return false;
            next = bigEndian(reinterpret_cast<const unsigned char*>(overflow.constData()), 4);
            data_.append(overflow.mid(4, static_cast<int>(std::min<qint64>(u - 4, wanted - data_.size()))));
        }
        return true;
    }

    qint64 total() const { return total_; }
    const QByteArray& data() const { return data_; }

private:
    PageReader& reader_;
    const QByteArray& page_;
    int offset_;
    qint64 total_ = 0;
    QByteArray data_;
};

// A record's columns: serial type, and where the value lies in the payload.
struct Column {
    qint64 type = 0;
    qint64 offset = 0;
    qint64 size = 0;
};

qint64 valueSize(qint64 type)
{
    static const qint64 sizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (type >= 0 && type <= 9)
        return sizes[type];
    if (type >= 12)
        return (type - 12) / 2;
    return -1; // reserved types
}

// The first `count` columns of the record in `cell` (fewer when the record has fewer), with their
// values read into the cell's data.
bool readColumns(LeafCell& cell, int count, std::vector<Column>& columns)
{
    columns.clear();
    if (!cell.read(9))
        return false;
    int at = 0;
    qint64 headerSize = 0;
    if (!readVarint(cell.data(), at, static_cast<int>(cell.data().size()), headerSize) || headerSize < at ||
        headerSize > cell.total() || !cell.read(headerSize))
        return false;
    qint64 offset = headerSize;
    while (at < headerSize && static_cast<int>(columns.size()) < count) {
        Column c;
        if (!readVarint(cell.data(), at, static_cast<int>(headerSize), c.type) || (c.size = valueSize(c.type)) < 0)
            return false;
        c.offset = offset;
        offset += c.size;
        columns.push_back(c);
    }
    return offset <= cell.total() && cell.read(offset);
}

QString textOf(const LeafCell& cell, const Column& c)
{
    if (c.type < 13 || c.type % 2 == 0)
        return {};
    return QString::fromUtf8(cell.data().constData() + c.offset, static_cast<int>(c.size));
}

std::optional<qint64> integerOf(const LeafCell& cell, const Column& c)
{
    if (c.type == 8 || c.type == 9)
        return c.type - 8;
    if (c.type < 1 || c.type > 6)
        return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(cell.data().constData() + c.offset);
    qint64 v = (p[0] & 0x80) ? -1 : 0; // sign-extended big-endian
    for (qint64 i = 0; i < c.size; ++i)
        v = static_cast<qint64>((static_cast<quint64>(v) << 8) | p[i]);
    return v;
}

enum class Walk { On, Stop, Failed };

// Visits the cells of a table b-tree's leaves in rowid order until `visit` stops.
Walk walkLeaves(PageReader& reader, quint32 number, int depth, const std::function<Walk(LeafCell&)>& visit)
{
    const QByteArray page = reader.page(number);
    if (page.isEmpty() || depth > kMaxDepth)
        return Walk::Failed;
    const auto* p = reinterpret_cast<const unsigned char*>(page.constData());
    const int header = number == 1 ? 100 : 0;
    const unsigned char kind = p[header];
    const bool leaf = kind == 0x0D;
    if (!leaf && kind != 0x05)
        return Walk::Failed; // not a rowid table
    const int cells = static_cast<int>(bigEndian(p + header + 3, 2));
    const int pointers = header + (leaf ? 8 : 12);
    if (pointers + 2 * cells > reader.usable())
        return Walk::Failed;
    for (int i = 0; i < cells; ++i) {
        const int offset = static_cast<int>(bigEndian(p + pointers + 2 * i, 2));
        if (offset < pointers + 2 * cells || offset + 4 > reader.usable())
            return Walk::Failed;
        if (leaf) {
            LeafCell cell(reader, page, offset);
            if (const Walk w = visit(cell); w != Walk::On)
                return w;
        } else if (const Walk w = walkLeaves(reader, bigEndian(p + offset, 4), depth + 1, visit); w != Walk::On) {
            return w;
        }
    }
    return leaf ? Walk::On : walkLeaves(reader, bigEndian(p + header + 8, 4), depth + 1, visit);
}

// The position of `column` among the columns of a plain CREATE TABLE statement; -1 for anything
// else (a rowid alias, generated columns, a table without rowid, a text this does not follow).
int columnIndex(const QString& sql, const QString& column)
{
    const QString lower = sql.toLower();
    if (!lower.startsWith(QStringLiteral("create table")) || lower.contains(QStringLiteral("primary key")) ||
        lower.contains(QStringLiteral("without rowid")) || lower.contains(QStringLiteral("generated")) ||
        lower.contains(QStringLiteral(" as ")))
        return -1;
    const qsizetype open = sql.indexOf(QLatin1Char('('));
    const qsizetype close = sql.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return -1;
    // Column definitions: split at the commas outside parentheses and quotes.
    QStringList definitions;
    QString current;
    int depth = 0;
    QChar quote;
    for (qsizetype i = open + 1; i < close; ++i) {
        const QChar ch = sql[i];
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) {
            quote = ch;
        } else if (ch == QLatin1Char('[')) {
            quote = QLatin1Char(']');
        } else if (ch == QLatin1Char('(')) {
            ++depth;
        } else if (ch == QLatin1Char(')')) {
            --depth;
        } else if (ch == QLatin1Char(',') && depth == 0) {
            definitions << current.trimmed();
            current.clear();
            continue;
        }
        current += ch;
    }
    definitions << current.trimmed();
    for (int i = 0; i < definitions.size(); ++i) {
        const QString& d = definitions[i];
        QString name;
        if (d.startsWith(QLatin1Char('"')) || d.startsWith(QLatin1Char('`')) || d.startsWith(QLatin1Char('['))) {
            const QChar end = d[0] == QLatin1Char('[') ? QLatin1Char(']') : d[0];
            const qsizetype stop = d.indexOf(end, 1);
            if (stop < 0)
                return -1;
            name = d.mid(1, stop - 1);
        } else {
            qsizetype stop = 0;
            while (stop < d.size() && !d[stop].isSpace() && d[stop] != QLatin1Char('('))
                ++stop;
            name = d.left(stop);
            static const QStringList constraints = {QStringLiteral("constraint"), QStringLiteral("unique"),
                                                    QStringLiteral("check"), QStringLiteral("foreign")};
            if (constraints.contains(name.toLower()))
                return -1; // table constraints follow the columns
        }
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The connection's file object, when SQLite holds no lock on it: no transaction and no statement
// running (a lock it held would be released with ours).
sqlite3_file* idleFile(sqlite3* db)
{
    if (!db || !sqlite3_get_autocommit(db))
        return nullptr;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
        if (sqlite3_stmt_busy(st))
            return nullptr;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return nullptr;
    return file;
}

} // namespace

std::optional<QVariant> readFirstRowInteger(const Connection& connection, const QString& table, const QString& column)
{
    sqlite3_file* file = idleFile(connection.handle());
    if (!file)
        return std::nullopt;
    PageReader reader(file);
    if (!reader.open(connection.path()))
        return std::nullopt;

    // The schema table (rooted at page 1) names the table's root page and its CREATE statement.
    quint32 root = 0;
    int index = -1;
    std::vector<Column> columns;
    const Walk schema = walkLeaves(reader, 1, 0, [&](LeafCell& cell) {
        if (!readColumns(cell, 4, columns) || columns.size() < 4)
            return Walk::Failed;
        if (textOf(cell, columns[0]) != QStringLiteral("table") || textOf(cell, columns[1]).compare(table, Qt::CaseInsensitive) != 0)
            return Walk::On;
        const std::optional<qint64> page = integerOf(cell, columns[3]);
        if (!page || *page < 1 || *page > UINT_MAX || !readColumns(cell, 5, columns) || columns.size() < 5)
            return Walk::Failed;
        root = static_cast<quint32>(*page);
        index = columnIndex(textOf(cell, columns[4]), column);
        return Walk::Stop;
    });
    if (schema != Walk::Stop || index < 0)
        return std::nullopt;

    std::optional<QVariant> result = QVariant(); // no row
    const Walk rows = walkLeaves(reader, root, 0, [&](LeafCell& cell) {
        // A record shorter than the column list holds the column's default: not read here.
        if (!readColumns(cell, index + 1, columns) || static_cast<int>(columns.size()) <= index)
            return Walk::Failed;
        const Column& c = columns[static_cast<size_t>(index)];
        const std::optional<qint64> value = integerOf(cell, c);
        if (c.type == 0)
            result = QVariant();
        else if (value && *value >= INT_MIN && *value <= INT_MAX)
            result = QVariant::fromValue(*value);
        else
            return Walk::Failed;
        return Walk::Stop;
    });
    if (rows == Walk::Failed)
        return std::nullopt;
    return result;
}

} // namespace vantrel::db
