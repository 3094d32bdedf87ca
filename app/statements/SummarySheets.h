#pragma once
// The summary sheets of a statement workbook: fill routines that read the summary views of the user
// database and write one sheet of a workbook model, and the re-totalling of the yearly detail table.
// The statement workspaces use them with their defaults; the print dialogs reuse them with their own
// options (print dictionary, no progress window, parts by label, the year from the list row).

#include "StatementTraits.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vantrel::sheet {
class Workbook;
}
class QWidget;
class SummaryProgress;

struct SummaryOptions {
    QString dictTable = QStringLiteral("tDescribeCell"); // cell dictionary that names the cells
    bool useProgress = true;          // drive the shared progress window
    QWidget* progressOwner = nullptr; // disabled while a routine runs
    int firstPart = 1;                // parts nn of 表3 / 表5 (1..12) and 附表2 (1..18) to fill
    int lastPart = 0;                 // 0: every part
    int table5Year = 0;               // 0: the year from the last four characters of the label
    QString table5DictPrefix;         // empty: the module's own (traits)
    QString table4DateJoin = QStringLiteral(" 至 ");
    int attachedIdCol = 4, attachedIdRow = 3, attachedNameCol = 9, attachedNameRow = 3;
    QString operationClass;           // empty: the module's class name; the log's operation label prefix
    // Print copies only: after the parts, the fixed part of the first summary sheet (表3, 表5, 附表2)
    // from the dictionary rows of TBNDF01F / TBPDE01F and the module's part-0 view.
    bool fixedPart = false;
    // The best height of a row as the control measures it; empty: every row counts as fitting.
    std::function<int(int row)> rowBestHeight;
};

// Level letter of a project ID: length 1 or 8 "A", 11 "B", 14 "C", 18 "D", 22 "E"; else empty.
QString levelLetter(const QString& projID);

class SummarySheets {
public:
    SummarySheets(const StatementTraits& traits, vantrel::sheet::Workbook& book, int sheet,
                  QString projName, SummaryOptions options = {});

    void GetSumTable2(const QString& sProjID);
    void GetSumTable3(const QString& sProjID);
    void GetSumTable4(const QString& sProjID);
    // Throws when the year comes from a sheet label that does not end in a year.
    void GetSumTable5(const QString& sProjID);
    void GetSumAttachedTable2(const QString& sProjID);

    // Whether a routine of this object failed (the error was logged and shown).
    bool failed() const { return failed_; }

    // The year of a year sheet ("表5-2014" → 2014); throws std::runtime_error otherwise.
    static int yearOfLabel(const QString& label);

private:
    void frame(const QString& routine, const QString& caption, int maximum,
               const std::function<void(class SummaryProgress&)>& body);
    bool writeHeader(const QString& sql, int idCol, int idRow, int nameCol, int nameRow, const QString& id);
    // Fills part nn from a view row through the dictionary rows of `dictTableName`; false when skipped.
    bool fillPart(const QString& dictTableName, const QString& viewSql);
    void fillFixedPart(const QString& dictTableName, const QString& viewSql, const QStringList& skipped = {});

    const StatementTraits& traits_;
    vantrel::sheet::Workbook& book_;
    int sheet_;
    QString projName_;
    SummaryOptions options_;
    bool failed_ = false;
};

// Re-totals the yearly detail table (…DF19) of a base project's year into the twelve yearly tables
// (…DF01 to …DF12). Errors are logged and shown; returns false then.
bool TotalTable5(const StatementTraits& traits, const QString& sProjID, int iYear, QWidget* progressOwner = nullptr);
