#pragma once
// The formula engine of the sheet model: the totals that templates carry.
//
// Grammar (case-insensitive, a leading "=" is allowed):
//   expr    := compare
//   compare := sum (("=" | "<>" | "<" | ">" | "<=" | ">=") sum)?
//   sum     := product (("+" | "-") product)*
//   product := unary (("*" | "/") unary)*
//   unary   := ("-" | "+") unary | primary ("%")?
//   primary := number | ref | ref ":" ref | name "(" args ")" | "(" expr ")"
//   ref     := [sheet "!"] ["$"] letters ["$"] digits     sheet: a label or 'quoted label'
// Functions: SUM, AVERAGE, MIN, MAX, COUNT, ABS, ROUND, INT, IF.
// Text cells and empty cells count as 0; a division by zero and a reference to a deleted cell
// are errors.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel::sheet::formula {

struct Expr;
using ExprPtr = std::shared_ptr<const Expr>;

// Values of referenced cells. `sheet` is empty for a reference to the formula's own sheet.
// `value` returns nothing when the cell is itself in error (or in a cycle).
class Context {
public:
    virtual ~Context() = default;
    virtual std::optional<double> value(const QString& sheet, int col, int row) = 0;
    // Whether the cell holds a number (COUNT counts those only).
    virtual bool isNumber(const QString& sheet, int col, int row) = 0;
};

// Parses a formula; nullptr and `error` set when the text is no valid formula.
ExprPtr parse(const QString& text, QString* error = nullptr);
// Evaluates a parsed formula; nothing on an error (division by zero, deleted reference, cycle).
std::optional<double> evaluate(const Expr& expr, Context& context);

// Every cell (and every cell of every range) the formula reads from its own sheet, as
// (col, row) pairs; ranges are given by their corners.
struct RefSpan {
    QString sheet;
    int col1, row1, col2, row2;
};
std::vector<RefSpan> references(const QString& text);

// Rewrites a formula after `count` rows were inserted (count > 0) or deleted (count < 0) at row
// `at` of the formula's own sheet: references at or below `at` move; a range whose end lies at
// or below the point grows or shrinks; a single reference into deleted rows becomes "#REF!".
QString shiftRows(const QString& text, int at, int count);
QString shiftCols(const QString& text, int at, int count);
// Rewrites a formula copied by (dcol, drow) cells: relative references move, "$" parts stay.
// A reference pushed before row or column 1 becomes "#REF!".
QString offset(const QString& text, int dcol, int drow);

} // namespace vantrel::sheet::formula
