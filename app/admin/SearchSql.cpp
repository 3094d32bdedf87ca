// The query text of the statistics query from the search dictionary: the condition of each filled-in
// cell, and the select over the template's tables joined on the key.
#include "SearchSql.h"

#include "Common.h"
#include "Database.h"
#include "Datam.h"
#include "DayNumber.h"
#include "ErrorLog.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The comparison at the start of a typed value: two characters when the second is also one of
// "=", ">", "<", else one; empty when the value starts with none.
QString leadingOperator(const QString& value)
{
    // The three characters that may open a typed comparison; leadingOperator takes at most two of
    // them, so ">=5" gives ">=" and "=>5" gives "=>", which isComparison later refuses.
    const auto isOp = [](QChar c) { return c == QLatin1Char('=') || c == QLatin1Char('>') || c == QLatin1Char('<'); };
    if (value.isEmpty() || !isOp(value.at(0)))
        return {};
    return value.size() > 1 && isOp(value.at(1)) ? value.left(2) : value.left(1);
}

// Only the six SQL comparisons pass; a two-character run such as "==", "=>" or "><" found by
// leadingOperator fails here, and searchCondition then gives no condition for the cell.
bool isComparison(const QString& op)
{
    static const QStringList ops = {QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
                                    QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>")};
    return ops.contains(op);
}

std::optional<double> numberValue(QString text)
{
    // Surrounding spaces and every comma are dropped before converting in the C locale, so "
    // 1,234.5 " gives 1234.5 whatever the system locale, and a comma anywhere counts as a
    // thousands separator ("1,5" becomes 15).
    text = text.trimmed();
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// A column as the dictionary names it, "table.column" or a bare column; each part must be a plain
// name, as every name spliced into the statement.
QString columnName(const QString& name)
{
    // Only the first dot splits the name; anything after it, further dots included, goes to
    // identifier as one column name.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return vantrel::db::identifier(name);
    return vantrel::db::identifier(name.left(dot)) + QLatin1Char('.') + vantrel::db::identifier(name.mid(dot + 1));
}

} // namespace

std::optional<double> searchDateValue(const QString& text)
{
    // A four-digit year, then either month and day each after one of - / . (the two separators
    // need not match, so "2013-1/5" is accepted) or exactly two plus two digits, then an optional
    // time after a space or T with optional seconds; for "20130105" group 1 is 2013 and groups 4
    // and 5 are 01 and 05.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})(?:[-/.](\d{1,2})[-/.](\d{1,2})|(\d{2})(\d{2}))(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Month and day come from the separated groups when they matched, else from the compact ones.
    const int month = (m.captured(2).isEmpty() ? m.captured(4) : m.captured(2)).toInt();
    const int day = (m.captured(3).isEmpty() ? m.captured(5) : m.captured(3)).toInt();
    const QDate date(m.captured(1).toInt(), month, day);
    // Time groups that did not match are empty and convert to 0, so a date alone means midnight.
    const QTime time(m.captured(6).toInt(), m.captured(7).toInt(), m.captured(8).toInt());
    // Digits that fit the pattern but not the calendar or clock, such as 2013-02-30 or 25:00, give
    // nothing.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return vantrel::db::toDayNumber(QDateTime(date, time));
}

std::optional<SearchQuery> searchCondition(const QString& sFieldName, const QString& sValueType, const QString& sOperate,
                                           const QString& value)
{
    const QString field = columnName(sFieldName);
    const auto condition = [&](const QString& op, const QVariant& bound) {
        return SearchQuery{QStringLiteral(" And ") + field + QLatin1Char(' ') + op + QStringLiteral(" ?"), {bound}};
    };
    // For text the dictionary's operator is used as stored; no operator is read from the typed
    // value.
    if (sValueType == QStringLiteral("C")) {
        // "like" takes the value as typed (a pattern); any other operator compares with %value%.
        if (sOperate.trimmed() == QStringLiteral("like"))
            return condition(sOperate.trimmed(), value);
        return condition(sOperate.trimmed(), QStringLiteral("%") + value + QStringLiteral("%"));
    }
    // For numbers and dates an operator typed in front of the value wins over the dictionary's:
    // ">=100" with sOperate "=" gives ">= ?" bound to 100; the dictionary's operator is used only
    // when none is typed, and isComparison does not check it.
    const QString typed = value.trimmed();
    QString op = leadingOperator(typed);
    const QString rest = typed.mid(op.size());
    if (op.isEmpty())
        op = sOperate.trimmed();
    else if (!isComparison(op))
        return std::nullopt;
    // The rest keeps any spaces after a typed operator; both converters accept them, so "> 100"
    // still works.
    const std::optional<double> number = sValueType == QStringLiteral("D") ? searchDateValue(rest) : numberValue(rest);
    if (!number)
        return std::nullopt;
    return condition(op, *number);
}

SearchQuery GetSearchSql(const QString& sFileName, const QString& sKeyTable, const QString& sKeyField,
                         const QString& sKeyValueType, const QList<SearchField>& fields, const ConditionCellText& cellText)
{
    SearchQuery result;
    // result is assigned only at the very end, so any error thrown inside, such as a name refused
    // by identifier, leaves the query empty.
    runGuarded(QStringLiteral("TfrmSearch"), QStringLiteral("TfrmSearch.GetSearchSql"), [&] {
        if (sKeyTable.trimmed().isEmpty() || sKeyField.trimmed().isEmpty() ||
            (sKeyValueType != QStringLiteral("F") && sKeyValueType != QStringLiteral("C")))
            return;
        if (fields.isEmpty())
            return;
        const QString key = vantrel::db::identifier(sKeyTable) + QLatin1Char('.') + vantrel::db::identifier(sKeyField);
        QStringList fieldList;
        for (const SearchField& f : fields)
            fieldList << columnName(f.fieldName) + QStringLiteral(" as ") + vantrel::db::identifier(f.aliasName);
        // The key is selected last under kSearchKeyAlias, after the aliased result fields.
        fieldList << key + QStringLiteral(" as ") + kSearchKeyAlias;

        vantrel::db::DataSet ds(&Datam->cnLib);
        Common->ExecSQLQuery(ds, QStringLiteral("Select * from tDescribeSearch Where sFileName=?"), {sFileName});
        // A template without condition rows gives the empty query even when result fields are
        // checked.
        if (ds.recordCount() == 0)
            return;
        SearchQuery where;
        for (ds.first(); !ds.eof(); ds.next()) {
            const QString value = cellText(ds.asInteger(QStringLiteral("iCol")), ds.asInteger(QStringLiteral("iRow")),
                                           ds.asInteger(QStringLiteral("iSheetIndex")));
            // A cell still showing the row's sUnusedValue adds no condition; neither does a value
            // searchCondition rejects, so a mistyped number is dropped without a message.
            if (value == ds.asString(QStringLiteral("sUnusedValue")))
                continue;
            if (const auto c = searchCondition(ds.asString(QStringLiteral("sFieldName")), ds.asString(QStringLiteral("sValueType")),
                                               ds.asString(QStringLiteral("sOperate")), value)) {
                where.sql += c->sql;
                where.params += c->params;
            }
        }

        // Every table the template names is joined on the key, each once (by its exact name).
        QStringList tables = {sKeyTable};
        QString joins;
        // ?1 binds the one file name to both halves of the union.
        Common->ExecSQLQuery(ds,
                             QStringLiteral("Select distinct sTableName from tDescribeSearch Where sFileName=?1 Union "
                                            "Select distinct sTableName from tDescribeSearchResult Where sFileName=?1"),
                             {sFileName});
        for (ds.first(); !ds.eof(); ds.next()) {
            const QString table = ds.asString(QStringLiteral("sTableName")).trimmed();
            // The key table is listed first, so a dictionary row naming it again adds no
            // self-join; names are compared after trimming and case-insensitively.
            if (table.isEmpty() || tables.contains(table, Qt::CaseInsensitive))
                continue;
            tables << vantrel::db::identifier(table);
            joins += QStringLiteral(" And ") + key + QLatin1Char('=') + table + QLatin1Char('.') + sKeyField;
        }
        // Parameters come only from the conditions, because the field list and the joins hold no
        // placeholders; the conditions follow the joins, in the same order as their bound values.
        result.sql = QStringLiteral("Select ") + fieldList.join(QLatin1Char(',')) + QStringLiteral(" from ") +
                     tables.join(QLatin1Char(',')) + QStringLiteral(" Where 1=1 ") + joins + where.sql;
        result.params = where.params;
    });
    return result;
}
