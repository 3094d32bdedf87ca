/*
 * Records every statement SQLite starts on one connection, with its bound parameters written into
 * the SQL text. It can then filter these by table name or by a full-table scan in the query plan.
 * The trace context points at statements_, so the watcher must be created before the work, must
 * not be copied, and must unhook itself before the list is destroyed.
 */
#include "StatementPlans.h"

#include "Database.h"

#include <sqlite3.h>

WatchedStatements::WatchedStatements(vantrel::db::Connection& connection) : connection_(connection)
{
    sqlite3_trace_v2(
        connection_.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) -> int {
            // sqlite3_expanded_sql can return null (for example when out of memory), and its
            // buffer must be released with sqlite3_free.
            if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
                static_cast<QStringList*>(context)->append(QString::fromUtf8(sql));
                sqlite3_free(sql);
            }
            return 0;
        },
        &statements_);
}

WatchedStatements::~WatchedStatements()
{
    // Removes the callback first, so SQLite never appends to statements_ after it is gone.
    sqlite3_trace_v2(connection_.handle(), 0, nullptr, nullptr);
}

QStringList WatchedStatements::naming(const QString& table) const
{
    QStringList out;
    for (const QString& sql : statements_)
        if (sql.contains(table, Qt::CaseInsensitive) && !sql.startsWith(QStringLiteral("explain"), Qt::CaseInsensitive))
            out << sql;
    return out;
}

QStringList WatchedStatements::scanning(const QString& table, const QStringList& aliases) const
{
    const QStringList names = QStringList{table} + aliases;
    QStringList out;
    for (const QString& sql : naming(table)) {
        vantrel::db::DataSet plan(&connection_);
        plan.open(QStringLiteral("explain query plan ") + sql);
        QString details;
        bool scans = false;
        for (; !plan.eof(); plan.next()) {
            const QString detail = plan.asString(QStringLiteral("detail"));
            details += QStringLiteral("\n  ") + detail;
            for (const QString& name : names)
                scans = scans || detail == QStringLiteral("SCAN ") + name ||
                        detail.startsWith(QStringLiteral("SCAN ") + name + QLatin1Char(' '));
        }
        if (scans)
            out << sql + details;
    }
    return out;
}
