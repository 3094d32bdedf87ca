#include "PackageChecks.h"

#include "Datam.h"
#include "PackageExchange.h"
#include "ProjInfo.h"
#include "ProjectNames.h"
#include "PublicVar.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <limits>

using vantrel::db::Connection;
using vantrel::db::DataSet;
using vantrel::db::identifier;

namespace PackageExchange {

// The columns of `table` in `schema`; only those declared of `declaredType` (compared without case)
// when one is given.
QStringList columnsOf(Connection& cn, const QString& schema, const QString& table, const QString& declaredType)
{
    DataSet ds(&cn);
    ds.open(QStringLiteral("select name, type from pragma_table_info(?, ?)"), {table, schema});
    QStringList names;
    for (; !ds.eof(); ds.next())
        if (declaredType.isEmpty() || ds.asString(QStringLiteral("type")).compare(declaredType, Qt::CaseInsensitive) == 0)
            names << ds.asString(QStringLiteral("name"));
    return names;
}


using Clock = std::chrono::steady_clock;

// SQLite's progress handler: stops the running statement once the deadline has passed.
int pastDeadline(void* deadline)
{
    return Clock::now() > *static_cast<Clock::time_point*>(deadline) ? 1 : 0;
}

PackageDatabase::PackageDatabase(const QString& path)
{
    cn.open(path, Connection::OpenCheck::Header);
    sqlite3* db = cn.handle();
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueLength);
    deadline_ = Clock::now() + kCheckTime;
    sqlite3_progress_handler(db, 1000, pastDeadline, &deadline_);
}

PackageDatabase::~PackageDatabase()
{
    if (cn.isOpen())
        sqlite3_progress_handler(cn.handle(), 0, nullptr, nullptr);
}

// What a package's database may hold besides the rows: the workbook's own tables (and SQLite's
// bookkeeping tables), indexes on them, and unchanged copies of the workbook's own views, which an
// export carries along and nothing reads. Anything else (a view or virtual table where a table is
// expected, a trigger, a computed column) is refused. Returns the name of the first such object.
QString foreignSchemaObject(Connection& pkg)
{
    QSet<QString> tables{QStringLiteral("SQLITE_SEQUENCE"), QStringLiteral("SQLITE_STAT1"), QStringLiteral("SQLITE_STAT4")};
    QHash<QString, QString> views;
    {
        DataSet ds(&Datam->cn);
        ds.open(QStringLiteral("select type, name, sql from main.sqlite_master where type in ('table','view')"));
        for (; !ds.eof(); ds.next()) {
            const QString name = ds.asString(QStringLiteral("name")).toUpper();
            if (ds.asString(QStringLiteral("type")) == QLatin1String("table"))
                tables.insert(name);
            else
                views.insert(name, ds.asString(QStringLiteral("sql")));
        }
    }
    DataSet ds(&pkg);
    ds.open(QStringLiteral("select type, name, tbl_name, sql from sqlite_master"));
    for (; !ds.eof(); ds.next()) {
        const QString type = ds.asString(QStringLiteral("type"));
        const QString name = ds.asString(QStringLiteral("name"));
        const QString sql = ds.asString(QStringLiteral("sql"));
        bool allowed = false;
        if (type == QLatin1String("table")) {
            allowed = tables.contains(name.toUpper()) &&
                      !sql.trimmed().startsWith(QStringLiteral("CREATE VIRTUAL"), Qt::CaseInsensitive) &&
                      !pkg.scalar(QStringLiteral("select 1 from pragma_table_xinfo(?) where hidden<>0"), {name}).isValid();
        } else if (type == QLatin1String("index")) {
            allowed = tables.contains(ds.asString(QStringLiteral("tbl_name")).toUpper());
        } else if (type == QLatin1String("view")) {
            const auto local = views.constFind(name.toUpper());
            allowed = local != views.constEnd() && *local == sql;
        }
        if (!allowed)
            return name;
    }
    return {};
}

// Whether the package's database is whole, its indexes in step with its tables: the checks read
// the tables themselves, and the merge must find nothing else through an index. The check reads
// every value whole, so the bound on a value's length (which the merge keeps) is lifted meanwhile.
bool packageIntact(Connection& pkg)
{
    sqlite3* db = pkg.handle();
    const int length = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, std::numeric_limits<int>::max());
    struct Restore {
        sqlite3* db;
        int length;
        ~Restore() { sqlite3_limit(db, SQLITE_LIMIT_LENGTH, length); }
    } restore{db, length};
    return pkg.scalar(QStringLiteral("pragma integrity_check(1)")).toString() == QLatin1String("ok");
}

// Whether the package holds status rows of the acceptance year that are not plainly the module's.
// Compared as the workbook compares module codes (without regard to case), not under whatever
// collation the package declares for the column; a row without a module code is never merged.
bool holdsOtherModule(Connection& pkg, const QString& module)
{
    return pkg
        .scalar(QStringLiteral("select 1 from tDataStatus not indexed where iYearLX=?2 and sModuleCode is not null and "
                               "(typeof(sModuleCode)<>'text' or upper(sModuleCode)<>(?1 collate binary)) limit 1"),
                {module, giYearLX})
        .isValid();
}

namespace {

// A stored value as a refusal names it: at most 40 characters.
QString shownValue(const QString& value)
{
    return value.size() > 40 ? value.left(40) + QStringLiteral("…") : value;
}

} // namespace

// The first status value of a package that is not text (the status of a project is ten digits);
// the refusal text, or empty when there is none.
QString invalidStatusValue(Connection& pkg)
{
    DataSet ds(&pkg);
    ds.open(QStringLiteral("select sProjID, cast(sDataStatus as text) as v from tDataStatus not indexed "
                           "where sDataStatus is not null and typeof(sDataStatus)<>'text' limit 1"));
    if (ds.eof())
        return {};
    return QStringLiteral("中的项目（课题）【%1】的上报状态【%2】无效")
        .arg(shownValue(ds.asString(QStringLiteral("sProjID"))), shownValue(ds.asString(QStringLiteral("v"))));
}

// The first project ID of the rows an import reads (the project, status and year rows and the
// module's statement tables) that is not a valid ID inside the subtree of `topID`; the refusal
// text, or empty when every row belongs. Every stored value is read from the table itself, as its
// bytes, whatever collation or index the package declares for the column.
QString foreignRowID(Connection& pkg, const QString& topID, const std::vector<QString>& statementTables)
{
    QStringList tables{QStringLiteral("tProjInfo"), QStringLiteral("tDataStatus"), QStringLiteral("tProjYear")};
    for (const QString& table : statementTables)
        if (pkg.hasTable(table))
            tables << table;
    for (const QString& table : tables) {
        if (!columnsOf(pkg, QStringLiteral("main"), table).contains(QStringLiteral("sProjID"), Qt::CaseInsensitive))
            return QStringLiteral("中的数据表【%1】缺少项目（课题）编号").arg(table);
        DataSet ds(&pkg);
        ds.open(QStringLiteral("select distinct cast(sProjID as blob) as b, typeof(sProjID) as t from ") + identifier(table) +
                QStringLiteral(" not indexed"));
        for (; !ds.eof(); ds.next()) {
            const QByteArray bytes = ds.value(QStringLiteral("b")).toByteArray();
            const QString id = QString::fromUtf8(bytes);
            const QString shown = id.left(40);
            if (ds.asString(QStringLiteral("t")) != QLatin1String("text") || !isValidProjectID(id))
                return QStringLiteral("中的项目（课题）编号【%1】无效").arg(shown);
            if (!id.startsWith(topID))
                return QStringLiteral("中的项目（课题）编号【%1】不属于【%2】").arg(shown, topID);
        }
    }
    return {};
}

namespace {

// The years a package may hold: the year rows of a project and the yearly rows of the statements
// (0 there is the row of the whole period). Beyond them lies nothing the program can show.
constexpr int kEarliestYear = 1900;
constexpr int kLatestYear = 2100;

// The first value of a statement table that the program cannot show: a year outside the span, an
// amount that is not a finite number. The refusal text, or empty when every value is one.
QString invalidStatementValue(Connection& pkg, const QString& table)
{
    const QStringList columns = columnsOf(pkg, QStringLiteral("main"), table);
    if (columns.contains(QStringLiteral("iYear"), Qt::CaseInsensitive)) {
        DataSet ds(&pkg);
        ds.open(
            QStringLiteral("select sProjID, cast(iYear as text) as v from ") + identifier(table) +
                QStringLiteral(" not indexed where typeof(iYear)<>'integer' or (iYear<>0 and (iYear<?1 or iYear>?2)) limit 1"),
            {kEarliestYear, kLatestYear});
        if (!ds.eof())
            return QStringLiteral("中的数据表【%1】中项目（课题）【%2】的年度【%3】无效")
                .arg(table, ds.asString(QStringLiteral("sProjID")), shownValue(ds.asString(QStringLiteral("v"))));
    }
    // The amount columns: those the workbook declares REAL.
    QStringList amounts;
    for (const QString& column : columnsOf(Datam->cn, QStringLiteral("main"), table, QStringLiteral("REAL")))
        if (columns.contains(column, Qt::CaseInsensitive))
            amounts << column;
    if (amounts.isEmpty())
        return {};
    QStringList bad, shown;
    // Infinity is compared as it is: abs() of the smallest integer would fail the whole query.
    for (qsizetype k = 0; k < amounts.size(); ++k) {
        const QString test =
            QStringLiteral("typeof(%1) not in ('integer','real','null') or %1 in (9e999, -9e999)").arg(identifier(amounts[k]));
        bad << test;
        shown << QStringLiteral("case when %1 then cast(%2 as text) end as v%3").arg(test, identifier(amounts[k])).arg(k);
    }
    DataSet ds(&pkg);
    ds.open(QStringLiteral("select sProjID, ") + shown.join(QLatin1Char(',')) + QStringLiteral(" from ") + identifier(table) +
            QStringLiteral(" not indexed where ") + bad.join(QStringLiteral(" or ")) + QStringLiteral(" limit 1"));
    if (ds.eof())
        return {};
    for (qsizetype k = 0; k < amounts.size(); ++k) {
        const QVariant value = ds.value(QStringLiteral("v%1").arg(k));
        if (!value.isNull())
            return QStringLiteral("中的数据表【%1】中项目（课题）【%2】的金额【%3】（%4）不是有效的数字")
                .arg(table, ds.asString(QStringLiteral("sProjID")), shownValue(value.toString()), amounts[k]);
    }
    return QStringLiteral("中的数据表【%1】中项目（课题）【%2】的金额不是有效的数字")
        .arg(table, ds.asString(QStringLiteral("sProjID")));
}

// The first project, year or status value of a package that the program cannot show or the project
// editor would not have stored: a name the editor refuses or changes, a year outside the span, more
// years for one project than a budget period has, a status that is not text, and in the statement
// tables a year outside the span or an amount that is not a finite number. The refusal text, or
// empty when every value is one. Read from the tables themselves, as foreignRowID reads the IDs.
QString invalidRowValue(Connection& pkg, const std::vector<QString>& statementTables)
{
    if (!columnsOf(pkg, QStringLiteral("main"), QStringLiteral("tProjInfo"))
             .contains(QStringLiteral("sProjName"), Qt::CaseInsensitive))
        return QStringLiteral("中的数据表【tProjInfo】缺少项目（课题）名称");
    {
        DataSet ds(&pkg);
        ds.open(QStringLiteral("select sProjID, sProjName, typeof(sProjName) as t from tProjInfo not indexed"));
        for (; !ds.eof(); ds.next()) {
            const QString name = ds.asString(QStringLiteral("sProjName"));
            if (ds.asString(QStringLiteral("t")) != QLatin1String("text") || !isStoredProjName(name))
                return QStringLiteral("中的项目（课题）【%1】的名称【%2】无效")
                    .arg(ds.asString(QStringLiteral("sProjID")), shownValue(name));
        }
    }
    {
        DataSet ds(&pkg);
        ds.open(QStringLiteral("select sProjID, cast(iYear as text) as v from tProjYear not indexed "
                               "where typeof(iYear)<>'integer' or iYear<?1 or iYear>?2 limit 1"),
                {kEarliestYear, kLatestYear});
        if (!ds.eof())
            return QStringLiteral("中的项目（课题）【%1】的年度【%2】无效")
                .arg(ds.asString(QStringLiteral("sProjID")), shownValue(ds.asString(QStringLiteral("v"))));
        ds.open(QStringLiteral("select sProjID, count(*) as n from tProjYear not indexed group by sProjID, iYearLX "
                               "having count(*)>?1 limit 1"),
                {kMaxBudgetYears});
        if (!ds.eof())
            return QStringLiteral("中的项目（课题）【%1】有%2个年度，多于实施期间最多的%3个年度")
                .arg(ds.asString(QStringLiteral("sProjID")), ds.asString(QStringLiteral("n")))
                .arg(kMaxBudgetYears);
    }
    if (const QString status = invalidStatusValue(pkg); !status.isEmpty())
        return status;
    for (const QString& table : statementTables) {
        if (!pkg.hasTable(table) || !Datam->cn.hasTable(table))
            continue;
        if (const QString bad = invalidStatementValue(pkg, table); !bad.isEmpty())
            return bad;
    }
    return {};
}

} // namespace

// The first row of the package that an import does not take: a project ID outside the subtree of
// `topID` (foreignRowID) or a value the program cannot show (invalidRowValue). The refusal text, or
// empty when every row is taken.
QString refusedRow(Connection& pkg, const QString& topID, const std::vector<QString>& statementTables)
{
    if (const QString badID = foreignRowID(pkg, topID, statementTables); !badID.isEmpty())
        return badID;
    return invalidRowValue(pkg, statementTables);
}

// The module's statement tables of the library's list.
// Why reading a package's database failed, as the tail of a refusal ("对不起，文件【…】" + this).
QString unreadableReason(const vantrel::db::DbError& e)
{
    switch (e.code() & 0xff) {
    case SQLITE_TOOBIG: return QStringLiteral("中的数据过长");
    case SQLITE_INTERRUPT: return QStringLiteral("读取时间过长");
    default: return QStringLiteral("不是本系统的数据文件");
    }
}

// Why a merge failed, for the user: a full disk, a read-only or busy workbook, or what SQLite's
} // namespace PackageExchange
