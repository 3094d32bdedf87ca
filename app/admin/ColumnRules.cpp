/*
 * Declares which values each column of the imported tables may hold, and turns each rule into an
 * SQL condition that finds the values breaking it. Small builders fill a ColumnRule for one kind
 * of rule. projectTableRules lists fixed rules for three project tables. statementTableRules
 * derives a table's rules from the column names and declared types the workbook reports, and from
 * any length check in its CREATE statement. breaksRule then turns each ColumnRule into a condition
 * on its column, and returns nothing for ProjectID and ProjectName rules.
 */
#include "ColumnRules.h"

#include "Amounts.h"
#include "ProjInfo.h"
#include "ProjectNames.h"

#include <QDate>
#include <QRegularExpression>

#include <limits>

using vantrel::db::DataSet;
using vantrel::db::identifier;
using vantrel::db::quoted;

namespace {

// Every builder starts here. Fields it does not set keep the ColumnRule defaults: min, max and
// lengths 0, no values, Parent::None.
ColumnRule base(const char* column, ValueRule kind, bool nullable)
{
    ColumnRule r;
    r.column = QLatin1String(column);
    r.rule = kind;
    r.nullable = nullable;
    return r;
}

ColumnRule integer(const char* column, qint64 min, qint64 max, bool nullable, Parent parent = Parent::None)
{
    ColumnRule r = base(column, ValueRule::Integer, nullable);
    r.min = min;
    r.max = max;
    r.parent = parent;
    return r;
}

ColumnRule oneOf(const char* column, const QStringList& values, bool nullable)
{
    ColumnRule r = base(column, ValueRule::OneOf, nullable);
    r.values = values;
    return r;
}

// Text columns always accept NULL. A maxLength of 0 is what statementTableRules passes before it
// replaces the length with the declared one.
ColumnRule text(const char* column, int maxLength)
{
    ColumnRule r = base(column, ValueRule::Text, true);
    r.maxLength = maxLength;
    return r;
}

// `characters` is the body of a GLOB character class. "0-9A-Z" allows digits and capital letters,
// and breaksRule flags a value holding any other character.
ColumnRule pattern(const char* column, int minLength, int maxLength, const char* characters, bool nullable)
{
    ColumnRule r = base(column, ValueRule::Pattern, nullable);
    r.minLength = minLength;
    r.maxLength = maxLength;
    r.characters = QLatin1String(characters);
    return r;
}

// Used for rule kinds whose bounds are fixed by the kind itself (IDs, names, amounts, dates), so
// only kind, nullability and parent are set.
ColumnRule of(const char* column, ValueRule rule, bool nullable, Parent parent = Parent::None)
{
    ColumnRule r = base(column, rule, nullable);
    r.parent = parent;
    return r;
}

// The day numbers of the first and last date a date cell takes (years of four digits).
qint64 firstDayNumber()
{
    // QDate::daysTo counts from the epoch day to the given date, negative for earlier dates. The
    // epoch is therefore day 0, the first date gives a large negative number and the last a large
    // positive one; these bound DayNumber and Moment values.
    return QDate(1899, 12, 30).daysTo(QDate(1, 1, 1));
}
qint64 lastDayNumber()
{
    return QDate(1899, 12, 30).daysTo(QDate(9999, 12, 31));
}

// The longest text a statement column takes: the length its check in the workbook allows
// ("C01 TEXT CHECK (length(C01) <= 100)"), or that of any value when it declares none.
int declaredLength(const QString& tableSql, const QString& column, int otherwise)
{
    // The column name is escaped and bounded by \b, so C01 does not match inside C010, and [^,]*
    // keeps the search within the column's own definition up to the next comma. Matching ignores
    // case. For the example above, group 1 captures "100".
    const QRegularExpression check(QStringLiteral("\\b%1\\b[^,]*CHECK\\s*\\(\\s*length\\(\\s*%1\\s*\\)\\s*<=\\s*(\\d+)\\s*\\)")
                                       .arg(QRegularExpression::escape(column)),
                                   QRegularExpression::CaseInsensitiveOption);
    const auto match = check.match(tableSql);
    // Only the first match counts; with no check, the caller's fallback is returned.
    return match.hasMatch() ? match.captured(1).toInt() : otherwise;
}

// The longest value a workbook's text holds when its column declares no length.
constexpr int kMaxTextLength = 1 << 20;

} // namespace

QStringList classLevels()
{
    // The list is rebuilt on each call. Its texts are what a OneOf rule compares against byte for
    // byte, so the empty text passes as a level, while NULL passes only because sClassLevel is
    // nullable.
    return {QString(), QStringLiteral("秘密"), QStringLiteral("机密"), QStringLiteral("绝密")};
}

const std::vector<TableRules>& projectTableRules()
{
    // Built once on the first call and kept for the program's life, so the returned reference
    // stays valid. Only tProjYear sets maxRowsPerProject (kMaxBudgetYears); the other two keep 0,
    // meaning no limit.
    static const std::vector<TableRules> rules{
        {QStringLiteral("tProjInfo"),
         {
             text("sOldProjID", kMaxOldProjIDLength),
             of("sProjID", ValueRule::ProjectID, false),
             of("sProjName", ValueRule::ProjectName, false),
             integer("iYearLX", kEarliestYearLX, kLatestYearLX, false),
             pattern("sProjIDZX", 0, kMaxProgrammeCodeLength, "0-9A-Z", true),
             integer("iBaseFlag", 0, 1, false),
             oneOf("sClassLevel", classLevels(), true),
             integer("iClassPeriodFlag", 0, 1, true),
             integer("iClassPeriodYear", 0, kMaxClassPeriodYears, true),
             integer("iClassPeriodMonth", 0, kMaxClassPeriodMonths, true),
         }},
        {QStringLiteral("tProjYear"),
         {
             of("sProjID", ValueRule::ProjectID, false, Parent::Project),
             integer("iYear", kFirstBudgetYear, kLastBudgetYear, false),
             integer("iYearLX", kEarliestYearLX, kLatestYearLX, false),
         },
         kMaxBudgetYears},
        {QStringLiteral("tDataStatus"),
         {
             of("sProjID", ValueRule::ProjectID, false, Parent::Project),
             integer("iYearLX", kEarliestYearLX, kLatestYearLX, false),
             oneOf("sTaskCode", {QStringLiteral("B")}, false),
             oneOf("sModuleCode", {QStringLiteral("N"), QStringLiteral("M"), QStringLiteral("P")}, false),
             pattern("sDataStatus", 10, 10, "01", false),
             of("fReportDate", ValueRule::Moment, true),
         }},
    };
    return rules;
}

TableRules statementTableRules(vantrel::db::Connection& workbook, const QString& table, const QString& dataType)
{
    TableRules rules{table, {}};
    // The table's CREATE statement, needed by declaredLength; the name is matched without regard
    // to case. If no table matches, the invalid result converts to an empty string and every text
    // column falls back to kMaxTextLength.
    const QString tableSql =
        workbook
            .scalar(QStringLiteral("select sql from main.sqlite_master where type='table' and name=? collate nocase"), {table})
            .toString();
    // Data type "F" in either case marks a yearly table; any other value, the empty one included,
    // does not.
    const bool yearly = dataType.compare(QStringLiteral("F"), Qt::CaseInsensitive) == 0;
    DataSet ds(&workbook);
    ds.open(QStringLiteral("select name, type from pragma_table_info(?, 'main')"), {table});
    for (; !ds.eof(); ds.next()) {
        const QString name = ds.asString(QStringLiteral("name"));
        const QString type = ds.asString(QStringLiteral("type")).toUpper();
        // The builders take Latin-1 bytes, so the name is converted here. The exact QString is put
        // back once the rule is built, keeping any characters Latin-1 cannot hold.
        const QByteArray column = name.toLatin1();
        ColumnRule rule;
        // Names are tested before types, so sProjID, iYear and iRowID get their fixed rules
        // whatever their declared type. Among types, DATE with TEXT must be tested before DATE
        // alone, or a DATE TEXT column would become a day number. A type matching none of the
        // tests, an empty one included, is taken as an amount. For non-yearly data, iYear must be
        // exactly 0.
        if (name.compare(QStringLiteral("sProjID"), Qt::CaseInsensitive) == 0)
            rule = of(column.constData(), ValueRule::ProjectID, false, Parent::ProjectOfYear);
        else if (name.compare(QStringLiteral("iYear"), Qt::CaseInsensitive) == 0)
            // Yearly tables hold rows of the project's budget years, the others the row of the whole period.
            rule = yearly ? integer(column.constData(), kFirstBudgetYear, kLastBudgetYear, false, Parent::BudgetYear)
                          : integer(column.constData(), 0, 0, false);
        else if (name.compare(QStringLiteral("iRowID"), Qt::CaseInsensitive) == 0)
            rule = integer(column.constData(), 1, std::numeric_limits<int>::max(), false);
        else if (type.contains(QStringLiteral("DATE")) && type.contains(QStringLiteral("TEXT")))
            rule = of(column.constData(), ValueRule::DateText, true);
        else if (type.contains(QStringLiteral("DATE")))
            rule = of(column.constData(), ValueRule::DayNumber, true);
        else if (type.contains(QStringLiteral("TEXT")) || type.contains(QStringLiteral("CHAR")))
            rule = text(column.constData(), 0);
        else
            rule = of(column.constData(), ValueRule::Amount, true);
        rule.column = name;
        // Both text kinds take their length from the column's check, or kMaxTextLength (1,048,576
        // characters) when there is none.
        if (rule.rule == ValueRule::Text || rule.rule == ValueRule::DateText)
            rule.maxLength = declaredLength(tableSql, name, kMaxTextLength);
        rules.columns.push_back(rule);
    }
    return rules;
}

QString breaksRule(const ColumnRule& rule)
{
    // Builds a condition that is true for a bad value. For a nullable column NULL passes and any
    // other value must meet the kind's test; otherwise NULL itself is bad. For iBaseFlag (0 to 1,
    // not nullable) the result reads (c is null or typeof(c)<>'integer' or c<0 or c>1), c being
    // the column as identifier() renders it.
    const QString c = identifier(rule.column);
    QString bad;
    switch (rule.rule) {
    case ValueRule::ProjectID:
    case ValueRule::ProjectName: return {};
    case ValueRule::Integer:
        // The typeof test also refuses real values such as 1.0 that lie within the range.
        bad = QStringLiteral("typeof(%1)<>'integer' or %1<%2 or %1>%3").arg(c).arg(rule.min).arg(rule.max);
        break;
    case ValueRule::OneOf: {
        QStringList values;
        for (const QString& v : rule.values)
            values << vantrel::db::quoted(v);
        // Each value is quoted for SQL and compared with binary collation, so case and every byte
        // must match, whatever collation the column declares.
        bad = QStringLiteral("typeof(%1)<>'text' or (%1 collate binary) not in (%2)").arg(c, values.join(QLatin1Char(',')));
        break;
    }
    case ValueRule::Text: bad = QStringLiteral("typeof(%1)<>'text' or length(%1)>%2").arg(c).arg(rule.maxLength); break;
    case ValueRule::Pattern:
        // GLOB '*[^class]*' matches any text holding at least one character outside the class. For
        // sDataStatus the rule asks for exactly ten characters, each 0 or 1: "0101000000" passes,
        // and "01012" fails on its length.
        bad = QStringLiteral("typeof(%1)<>'text' or length(%1)<%2 or length(%1)>%3 or %1 glob %4")
                  .arg(c)
                  .arg(rule.minLength)
                  .arg(rule.maxLength)
                  .arg(quoted(QStringLiteral("*[^") + rule.characters + QStringLiteral("]*")));
        break;
    case ValueRule::Amount:
        // Infinity lies beyond the limit; NaN is never stored (SQLite keeps it as NULL).
        bad = QStringLiteral("typeof(%1) not in ('integer','real') or %1>%2 or %1<-%2").arg(c, amountSqlText(kAmountLimit));
        break;
    case ValueRule::DayNumber:
        // Only whole day numbers pass: %1<>round(%1) refuses fractions, and the range runs from
        // firstDayNumber to lastDayNumber inclusive. Both integer and real storage are accepted.
        bad = QStringLiteral("typeof(%1) not in ('integer','real') or %1<%2 or %1>%3 or %1<>round(%1)")
                  .arg(c)
                  .arg(firstDayNumber())
                  .arg(lastDayNumber());
        break;
    // The empty text passes as no date. Any other text must have the ten-character yyyy-MM-dd
    // shape and come back unchanged from the julianday round trip.
    case ValueRule::DateText:
        // date() keeps "2025-02-30" as it stands; through julianday() it becomes another day.
        bad = QStringLiteral("typeof(%1)<>'text' or (%1<>'' and (%1 not glob "
                             "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' or date(julianday(%1)) is not %1))")
                  .arg(c);
        break;
    case ValueRule::Moment:
        // The day number may carry a fraction for the time of day, so the upper bound is exclusive
        // at the day after the last date. The lower bound is day 0, the epoch itself.
        bad = QStringLiteral("typeof(%1) not in ('integer','real') or %1<0 or %1>=%2").arg(c).arg(lastDayNumber() + 1);
        break;
    }
    return (rule.nullable ? QStringLiteral("(%1 is not null and (%2))") : QStringLiteral("(%1 is null or %2)")).arg(c, bad);
}
