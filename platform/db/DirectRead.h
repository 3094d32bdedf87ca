#pragma once
// One value read straight from a database file's pages, without SQLite reading the file's schema.
// Preparing any statement makes SQLite parse every CREATE statement of the file first; for a
// workbook with hundreds of large views that costs far more than the one value a caller wants.

#include "Database.h"

#include <optional>

namespace vantrel::db {

// The integer in `column` of the first row of the rowid table `table` (the row a plain
// "select * from table" returns first), read from the pages of the connection's file under a
// shared lock, as SQLite itself reads them. The result is an invalid QVariant when the table has
// no row or the value is Null, else a qint64. std::nullopt when the value cannot be read this way
// (a table or column not found, a value that is not an integer, a file that needs recovery or uses
// a write-ahead log, a lock held by a writer, anything unexpected in the file): the caller then
// runs its query, which reports a damaged file the usual way.
std::optional<QVariant> readFirstRowInteger(const Connection& connection, const QString& table, const QString& column);

} // namespace vantrel::db
