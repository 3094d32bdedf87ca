#pragma once
// The checks of a received package's database, before anything of it is merged: it is opened so
// that reading it runs nothing it brings along, it may hold the workbook's own tables only, and
// every row must be one the program could have written. A refusal is a text for the user, the
// tail of "对不起，文件【…】" (or of "文件" at 开始).

#include "Database.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <vector>

namespace PackageExchange {

// The columns of `table` in `schema`; only those declared of `declaredType` (compared without case)
// when one is given.
QStringList columnsOf(vantrel::db::Connection& cn, const QString& schema, const QString& table,
                      const QString& declaredType = {});

// The longest value a package may hold: a workbook's texts are a few hundred characters at most.
constexpr int kMaxValueLength = 1 << 20;
// How long reading a package's checks may take: a fixed part, and a part for each MiB of the
// package's database, since an honest package's checks take time in proportion to its rows (a
// programme of ten thousand topics is close to a gigabyte). A hostile file still cannot stall them.
constexpr std::chrono::seconds kCheckTime{30};
constexpr std::chrono::milliseconds kCheckTimePerMiB{500};

using Clock = std::chrono::steady_clock;

// SQLite's progress handler: stops the running statement once the deadline has passed.
int pastDeadline(void* deadline);

// A package's database, opened so that reading it runs nothing the file brings along: SQLite's
// defensive mode, no trusted schema, no views or triggers, values bounded in length and every
// statement's work bounded in time. `whileRunning`, when given, is called now and then while a
// statement runs (so that the window can repaint during a long check).
class PackageDatabase {
public:
    explicit PackageDatabase(const QString& path, std::function<void()> whileRunning = {});
    ~PackageDatabase();
    PackageDatabase(const PackageDatabase&) = delete;
    PackageDatabase& operator=(const PackageDatabase&) = delete;

    vantrel::db::Connection cn;

private:
    static int progress(void* self);
    Clock::time_point deadline_;
    std::function<void()> whileRunning_;
};

// The first object of the package's database that is not one of the workbook's own tables, their
// indexes or unchanged copies of its views; empty when there is none.
QString foreignSchemaObject(vantrel::db::Connection& pkg);
// Whether the package's database is whole, its indexes in step with its tables.
bool packageIntact(vantrel::db::Connection& pkg);
// Whether the package holds status rows of the acceptance year that are not plainly the module's.
bool holdsOtherModule(vantrel::db::Connection& pkg, const QString& module);
// The first status value that is not text; the refusal text, or empty.
QString invalidStatusValue(vantrel::db::Connection& pkg);
// The first project ID of the rows an import reads that is not a valid ID inside the subtree of
// `topID`; the refusal text, or empty.
QString foreignRowID(vantrel::db::Connection& pkg, const QString& topID, const std::vector<QString>& statementTables);
// The first row that an import does not take (foreignRowID, then the values); the refusal text, or
// empty when every row is taken.
QString refusedRow(vantrel::db::Connection& pkg, const QString& topID, const std::vector<QString>& statementTables);
// Why reading a package's database failed, as the tail of a refusal ("对不起，文件【…】" + this).
QString unreadableReason(const vantrel::db::DbError& e);

} // namespace PackageExchange
