#pragma once
// What a value of each column of the tables a package import takes may be: one rule per column,
// the values the program itself writes there and nothing else. The project tables' rules are
// declared in ColumnRules.cpp, beside the limits the project editor applies to the same fields; a
// statement table's rules follow from its columns as the workbook declares them (REAL an amount,
// DATE REAL a day number, DATE TEXT a date's text, TEXT a text of the length its check allows) and
// from its data type in the library's table list (yearly tables hold rows of the project's years).

#include "Database.h"

#include <QString>
#include <QStringList>

#include <vector>

// What the project editor takes, the same for a typed project and a received one.
inline constexpr int kMaxOldProjIDLength = 100;
inline constexpr int kMaxProgrammeCodeLength = 12;
inline constexpr int kMaxClassPeriodYears = 30;
inline constexpr int kMaxClassPeriodMonths = 11;
// The secrecy levels, the empty one (none) first.
QStringList classLevels();

// The acceptance years a workbook holds.
inline constexpr int kEarliestYearLX = 1900;
inline constexpr int kLatestYearLX = 2100;

enum class ValueRule {
    ProjectID,   // an ID the editor composes, inside the package's subtree (read as bytes)
    ProjectName, // a name the editor stores (isStoredProjName)
    Integer,     // an integer from `min` to `max`
    OneOf,       // one of the texts `values`
    Text,        // a text of at most `maxLength` characters
    Pattern,     // a text of `minLength` to `maxLength` characters, each in the GLOB class `characters`
    Amount,      // a finite number within ±kAmountLimit
    DayNumber,   // a date a user can type, as its whole day number; 0 for none
    DateText,    // a date as the cell shows it, "yyyy-MM-dd"; empty for none
    Moment,      // a date and time as a day number, the fraction the time of day
};

// The row that must exist for a row of this column's value.
enum class Parent {
    None,
    Project,       // tProjInfo of the same sProjID and iYearLX
    ProjectOfYear, // tProjInfo of the same sProjID in the acceptance year
    BudgetYear,    // tProjYear of the same sProjID and iYear in the acceptance year
};

struct ColumnRule {
    QString column;
    ValueRule rule = ValueRule::Text;
    bool nullable = true;
    qint64 min = 0, max = 0;
    QStringList values;
    int minLength = 0, maxLength = 0;
    QString characters;
    Parent parent = Parent::None;
};

struct TableRules {
    QString table;
    std::vector<ColumnRule> columns;
    // The most rows one project may have in one acceptance year; 0 for no limit.
    int maxRowsPerProject = 0;
};

// tProjInfo, tProjYear and tDataStatus, in the order they are checked.
const std::vector<TableRules>& projectTableRules();

// The rules of statement table `table` of data type `dataType` ("D", "E", "F"), from its columns in
// the workbook `workbook`.
TableRules statementTableRules(vantrel::db::Connection& workbook, const QString& table, const QString& dataType);

// The condition, in SQL on the column, under which a value breaks `rule` (?1 is the acceptance
// year); empty for the rules checked in code (ProjectID, ProjectName).
QString breaksRule(const ColumnRule& rule);
