#pragma once
// The statements a piece of work runs on a connection, and how SQLite plans them: a test watches the
// work and then asks which statements read one of the named tables whole.

#include <QString>
#include <QStringList>

namespace vantrel::db {
class Connection;
}

class WatchedStatements {
public:
    explicit WatchedStatements(vantrel::db::Connection& connection);
    ~WatchedStatements();
    WatchedStatements(const WatchedStatements&) = delete;
    WatchedStatements& operator=(const WatchedStatements&) = delete;

    // The statements run since the watch began that name `table`, their parameters written in.
    QStringList naming(const QString& table) const;
    // Of the statements that name `table`, each whose plan scans `table` or one of `aliases` (reads
    // it whole rather than by an index), followed by its plan. Empty when every one is served.
    QStringList scanning(const QString& table, const QStringList& aliases = {}) const;

private:
    vantrel::db::Connection& connection_;
    QStringList statements_;
};
