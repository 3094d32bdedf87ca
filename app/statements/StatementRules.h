#pragma once
// The rules of the statement workspaces that need no window: per-year sheet copies, command states
// from the status string, the stray-row clean-up, cover texts, drop lists, the entry check of a typed
// amount, row positions of the row commands, the funding totals of 表2 and the filter statement.

#include "Amounts.h"
#include "StatementTraits.h"
#include "UnitKinds.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <optional>

namespace vantrel::sheet {
class Workbook;
}

// An SQL text with its bound values.
struct BoundSql {
    QString sql;
    QVariantList params;
};

// --- Opening a node ---
// The years of a project and every project below it ("0": of every project) in the year giYearLX.
BoundSql yearsQuery(const QString& projID, int yearLX);
// Inserts one copy of the last sheet per year after it, labelled "表5-" + year, then deletes the
// last sheet itself (also when there are no years).
void addYearCopies(vantrel::sheet::Workbook& book, const QList<int>& years);

// The status string as read; a failed or short read counts as "0000000000".
QString statusOrZeros(const QString& status);

struct CommandStates {
    bool edit = false, report = false, unreport = false, print = false, exportExcel = false;
    bool text = false, verify = false, compareVerify = false, getData = false;
};
// The commands a freshly opened node enables (the caller keeps N's 对比审核 and 获取数据 as they are).
CommandStates commandStatesFor(const QString& projID, const QString& status);

// The stray-row statements of a data type letter ("D" or "E"; nothing for others).
QList<BoundSql> clearTrashStatements(const StatementTraits& traits, const QString& projID, const QString& projType);

// --- Cover page ---
// (14, 1): class level and period; empty when the class level is empty (the cell stays as it is).
QString coverClassText(const QString& classLevel, int periodFlag, int periodYear, int periodMonth);
QString coverBaseText(int baseFlag);                         // (14, 2)
QString coverLevelText(const QString& projID);               // (5, 5); empty: unchanged
QString coverOldIdText(const QString& projID, const QString& oldID); // (3, 8); empty: unchanged

// --- Drop lists of 表1 ---
inline const QString kFundingModeAdvance = QStringLiteral("事前立项事后补助（预拨启动费）");
bool isMunicipality(const QString& province);
// The grid's drop-list text: every entry followed by LF and CR.
QString dropListText(const QStringList& entries);
// Edit-start and choice statements for the cities of a province (the province is bound).
BoundSql cityQuery(const StatementTraits& traits, const QString& province, bool atEditStart);

// --- Entry of a typed value ---
// Rounding half away from zero of the entry: integer part of f ± 0.500000001.
long long RoundEx(double fIn);
struct EntryCheck {
    bool replace = false;    // the entry is rewritten to `text` (approve := 1)
    QString text;
    bool tooLarge = false;   // "输入的数目过大，请重新输入！"
    bool recalc = false;     // recalculate the sheet afterwards
};
// A typed text in a numeric cell: 0 and non-numbers stand as typed; amounts whose magnitude exceeds
// 1e14 become "0"; others are rounded to two decimals.
EntryCheck checkEntry(const QString& typed, bool numericCell);
// Why a paste skips a field that typing would turn into "0" (an amount beyond the limit), told after
// the value in the paste's one message; empty for every other field. A paste changes no cell it
// refuses.
QString pastedEntryRefusal(const QString& pasted, bool numericCell);
// A typed amount rounded to two decimals: RoundEx(value × 100) / 100. From 2^53 cents on (nothing
// left to round) and for NaN the amount comes back unchanged.
double roundEntryAmount(double value);

// --- Rows ---
// Start row for AppendRowEx of "插入一行", or -1 when the current row is below the area.
int insertRowStart(int formatRow, int dataRows, int endRow, int currentRow);

// --- 表2 ---
// F01..F04 from column 3 of the rows labelled 中央/地方财政资金合计, 单位自筹资金合计, 其他资金合计
// (from row 9, in row order, the walk ending at 其他资金合计); empty when they are not all there.
std::optional<std::array<double, 4>> fundingTotals(const vantrel::sheet::Workbook& book, int sheet);
// Whether a 表2 row label opens column 3 for type E while editing.
bool isFundingTotalLabel(const QString& label);

// --- Filter tab ---
// The typed texts are bound as LIKE patterns with their own %, _ and \ escaped.
BoundSql filterQuery(int yearLX, const QString& id, const QString& name, const QString& unit, const QString& manager);
