#pragma once
// The query text of the statistics query, built from the search dictionary of a condition template
// (tDescribeSearch: which cell holds which condition; tDescribeSearchResult: the result fields) and
// the cells the user filled in. Every typed value reaches SQL as a bound parameter; table and column
// names come from the dictionary only, and each must be a plain name (vantrel::db::identifier).

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

// A query with its bound values; an empty text means nothing can be queried.
struct SearchQuery {
    QString sql;
    QVariantList params;
    bool isEmpty() const { return sql.isEmpty(); }
};

// A checked result field: the column as the dictionary writes it (table.column) and its alias.
struct SearchField {
    QString fieldName;
    QString aliasName;
};

// The text of a condition cell (col, row, sheet), as the user sees it.
using ConditionCellText = std::function<QString(int col, int row, int sheet)>;

// Every search query selects the key column last under this alias: the parts of a level union stay
// apart per project, and the union is ordered by it.
inline const QString kSearchKeyAlias = QStringLiteral("sSearchKey");

// The condition of one dictionary row for the typed value: " And " + field + operator + "?" with its
// bound value, or nothing when the value gives no condition (a number or date that does not convert,
// an operator that is not a comparison). sValueType "C" text, "D" date, anything else number. A field
// that is not a plain column or table.column throws DbError.
std::optional<SearchQuery> searchCondition(const QString& sFieldName, const QString& sValueType, const QString& sOperate,
                                           const QString& value);

// A typed date ("2013-01-01", "2013/1/1", "2013.01.01", "20130101", optionally followed by a time)
// as a day number; nothing when it is not a date.
std::optional<double> searchDateValue(const QString& text);

// "Select <fields>, key as sSearchKey from <key table>, <tables> Where 1=1 <joins and conditions>"
// for the template's dictionary; empty when the key is unusable, no field is checked or the template
// has no condition rows. Errors (a name that is not plain among them) are logged and shown, and give
// the empty query.
SearchQuery GetSearchSql(const QString& sFileName, const QString& sKeyTable, const QString& sKeyField,
                         const QString& sKeyValueType, const QList<SearchField>& fields, const ConditionCellText& cellText);
