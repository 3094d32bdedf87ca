#include "PackageChecks.h"

#include "ColumnRules.h"
#include "Common.h"
#include "Datam.h"
#include "PackageExchange.h"
#include "ProjInfo.h"
#include "ProjectNames.h"
#include "PublicVar.h"

#include <QFileInfo>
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

PackageDatabase::PackageDatabase(const QString& path, std::function<void()> whileRunning)
    : whileRunning_(std::move(whileRunning))
{
    cn.open(path, Connection::OpenCheck::Header);
    sqlite3* db = cn.handle();
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueLength);
    deadline_ = Clock::now() + kCheckTime + kCheckTimePerMiB * (QFileInfo(path).size() >> 20);
    sqlite3_progress_handler(db, 1000, progress, this);
}

// SQLite's progress handler of a package's database: the caller's heartbeat, then the deadline.
int PackageDatabase::progress(void* self)
{
    auto* db = static_cast<PackageDatabase*>(self);
    if (db->whileRunning_)
        db->whileRunning_();
    return pastDeadline(&db->deadline_);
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

// The refusal of a value that breaks its column's rule.
QString brokenValue(const QString& table, const QString& projID, const QString& column, const QString& value)
{
    return QStringLiteral("中的数据表【%1】中项目（课题）【%2】的%3【%4】无效")
        .arg(table, shownValue(projID), column, shownValue(value));
}

// The condition, in SQL on the row, under which the row that `rule`'s column names is missing
// (?1 is the acceptance year); empty when the rule names none.
QString missingParent(const ColumnRule& rule)
{
    switch (rule.parent) {
    case Parent::None: return {};
    case Parent::Project: return QStringLiteral("(sProjID, iYearLX) not in (select sProjID, iYearLX from tProjInfo)");
    case Parent::ProjectOfYear: return QStringLiteral("sProjID not in (select sProjID from tProjInfo where iYearLX=?1)");
    case Parent::BudgetYear:
        return QStringLiteral("(sProjID, iYear) not in (select sProjID, iYear from tProjYear where iYearLX=?1)");
    }
    return {};
}

QString missingParentText(const ColumnRule& rule)
{
    return rule.parent == Parent::BudgetYear ? QStringLiteral("在数据表【tProjYear】中没有对应的年度")
                                             : QStringLiteral("在数据表【tProjInfo】中没有对应的项目（课题）");
}

// The first value of the package's `rules.table` that breaks its column's rule or whose parent row
// is missing, as a refusal text; empty when every value keeps its rule. The columns the package's
// table lacks are left to the workbook's defaults. All conditions are tested in one pass over the
// table; the column found is then read once more for its value.
QString brokenRule(Connection& pkg, const TableRules& rules)
{
    const QStringList present = columnsOf(pkg, QStringLiteral("main"), rules.table);
    struct Test {
        const ColumnRule* rule;
        QString condition;
        bool parent;
    };
    std::vector<Test> tests;
    for (const ColumnRule& rule : rules.columns) {
        if (!present.contains(rule.column, Qt::CaseInsensitive))
            continue;
        if (const QString bad = breaksRule(rule); !bad.isEmpty())
            tests.push_back({&rule, bad, false});
        if (const QString missing = missingParent(rule); !missing.isEmpty())
            tests.push_back({&rule, missing, true});
        if (rule.rule == ValueRule::ProjectName) {
            DataSet ds(&pkg);
            ds.open(QStringLiteral("select sProjID, %1 as v, typeof(%1) as t from %2 not indexed")
                        .arg(identifier(rule.column), identifier(rules.table)));
            for (; !ds.eof(); ds.next()) {
                const QString name = ds.asString(QStringLiteral("v"));
                if (ds.asString(QStringLiteral("t")) != QLatin1String("text") || !isStoredProjName(name))
                    return brokenValue(rules.table, ds.asString(QStringLiteral("sProjID")), rule.column, name);
            }
        }
    }
    if (tests.empty())
        return {};
    QStringList cases, any;
    for (size_t k = 0; k < tests.size(); ++k) {
        cases << QStringLiteral("when %1 then %2").arg(tests[k].condition).arg(k);
        any << tests[k].condition;
    }
    const QString table = identifier(rules.table);
    const QString anyCondition = any.join(QStringLiteral(" or "));
    // The acceptance year, for the conditions that name it.
    const auto yearOf = [](const QString& condition) {
        return condition.contains(QStringLiteral("?1")) ? QVariantList{giYearLX} : QVariantList{};
    };
    const QVariant found = pkg.scalar(QStringLiteral("select case %1 end from %2 not indexed where %3 limit 1")
                                          .arg(cases.join(QLatin1Char(' ')), table, anyCondition),
                                      yearOf(anyCondition));
    if (!found.isValid())
        return {};
    const Test& test = tests[found.toULongLong()];
    DataSet ds(&pkg);
    ds.open(QStringLiteral("select sProjID, cast(%1 as text) as v from %2 not indexed where %3 limit 1")
                .arg(identifier(test.rule->column), table, test.condition),
            yearOf(test.condition));
    const QString projID = ds.eof() ? QString() : ds.asString(QStringLiteral("sProjID"));
    const QString value = ds.eof() ? QString() : ds.asString(QStringLiteral("v"));
    if (test.parent)
        return QStringLiteral("中的数据表【%1】中项目（课题）【%2】的%3【%4】")
                   .arg(rules.table, shownValue(projID), test.rule->column, shownValue(value)) +
               missingParentText(*test.rule);
    return brokenValue(rules.table, projID, test.rule->column, value);
}

const TableRules& rulesOf(const char* table)
{
    for (const TableRules& rules : projectTableRules())
        if (rules.table == QLatin1String(table))
            return rules;
    throw std::logic_error("no rules declared for a project table");
}

} // namespace

// The first value of the package's status rows that breaks its rule; the refusal text, or empty
// when there is none.
QString invalidStatusValue(Connection& pkg)
{
    return brokenRule(pkg, rulesOf("tDataStatus"));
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

// The first project of the package's acceptance year below the top (longer IDs than `topID`, or
// than the shortest ID when the top is not known yet) whose parent is not in the package: the merge
// replaces the subtree, so it would stand without its parent. The refusal text, or empty.
QString projectWithoutParent(Connection& pkg, const QString& topID)
{
    DataSet ds(&pkg);
    ds.open(QStringLiteral("select sProjID from tProjInfo not indexed where iYearLX=?1 order by length(sProjID)"), {giYearLX});
    QSet<QString> projects;
    qsizetype topLength = topID.size();
    for (; !ds.eof(); ds.next()) {
        const QString id = ds.asString(QStringLiteral("sProjID"));
        if (topLength == 0)
            topLength = id.size();
        if (id.size() > topLength && !projects.contains(TCommon::GetParentProjID(id)))
            return QStringLiteral("中的数据表【tProjInfo】中项目（课题）【%1】的上级【%2】不在文件中")
                .arg(id, TCommon::GetParentProjID(id));
        projects.insert(id);
    }
    return {};
}

// The first value of the package that breaks its column's rule (ColumnRules.h): the project tables
// as declared, then the module's statement tables as the workbook declares them. The year rows of a
// project are also no more than a budget period has. The refusal text, or empty.
QString invalidRowValue(Connection& pkg, const QString& topID, const std::vector<QString>& statementTables)
{
    if (!columnsOf(pkg, QStringLiteral("main"), QStringLiteral("tProjInfo"))
             .contains(QStringLiteral("sProjName"), Qt::CaseInsensitive))
        return QStringLiteral("中的数据表【tProjInfo】缺少项目（课题）名称");
    for (const TableRules& rules : projectTableRules()) {
        if (const QString bad = brokenRule(pkg, rules); !bad.isEmpty())
            return bad;
        if (rules.maxRowsPerProject > 0) {
            DataSet ds(&pkg);
            ds.open(QStringLiteral("select sProjID, count(*) as n from %1 not indexed group by sProjID, iYearLX "
                                   "having count(*)>?1 limit 1")
                        .arg(identifier(rules.table)),
                    {rules.maxRowsPerProject});
            if (!ds.eof())
                return QStringLiteral("中的项目（课题）【%1】有%2个年度，多于实施期间最多的%3个年度")
                    .arg(ds.asString(QStringLiteral("sProjID")), ds.asString(QStringLiteral("n")))
                    .arg(rules.maxRowsPerProject);
        }
    }
    if (const QString orphan = projectWithoutParent(pkg, topID); !orphan.isEmpty())
        return orphan;
    for (const QString& table : statementTables) {
        if (!pkg.hasTable(table) || !Datam->cn.hasTable(table))
            continue;
        const QString dataType =
            Datam->cnLib.scalar(QStringLiteral("select sDataTypeCode from tDataTableList where sTableName=?"), {table})
                .toString();
        if (const QString bad = brokenRule(pkg, statementTableRules(Datam->cn, table, dataType)); !bad.isEmpty())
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
    return invalidRowValue(pkg, topID, statementTables);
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
