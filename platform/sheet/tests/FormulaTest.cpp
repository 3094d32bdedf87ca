/*
 * Tests formula parsing, evaluation and reference rewriting. Evaluation runs through calc against
 * MapContext, a hash of numbers. The rewriting tests compare the text that shiftRows, shiftCols
 * and offset return.
 */
#include "Formula.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace vantrel::sheet;

namespace {

// A grid of numbers keyed by "col,row" (own sheet) or "label!col,row".
class MapContext : public formula::Context {
public:
    // Keys use 1-based numbers, so "2,1" is B1. A sheet-qualified reference prefixes the key with
    // the label and "!".
    QHash<QString, double> values;
    std::optional<double> value(const QString& sheet, int col, int row) override
    {
        const QString key = (sheet.isEmpty() ? QString() : sheet + u'!') + QStringLiteral("%1,%2").arg(col).arg(row);
        // An absent cell reads as 0 while isNumber reports false for it. That is why COUNT(A1:A5)
        // gives 3 when A4 and A5 are absent.
        return values.value(key, 0.0);
    }
    bool isNumber(const QString& sheet, int col, int row) override
    {
        const QString key = (sheet.isEmpty() ? QString() : sheet + u'!') + QStringLiteral("%1,%2").arg(col).arg(row);
        return values.contains(key);
    }
};

// Returns nullopt both when parsing fails and when evaluation fails, so the cases do not tell the
// two apart.
std::optional<double> calc(const QString& text, MapContext& ctx)
{
    formula::ExprPtr e = formula::parse(text);
    if (!e)
        return std::nullopt;
    return formula::evaluate(*e, ctx);
}

} // namespace

TEST(Formula, EvaluatesTotals)
{
    MapContext ctx;
    // Some worked values: sum(a1:b2) = 1 + 2 + 10 + 20 = 33, A1+B1*2 = 1 + 20 = 21, and -A2+B2/4 =
    // -2 + 5 = 3. ROUND(-2.5,0) gives -3, and 表1!C4 reads the key "表1!3,4", which holds 7.
    ctx.values = {{"1,1", 1}, {"1,2", 2}, {"1,3", 3}, {"2,1", 10}, {"2,2", 20}, {"表1!3,4", 7}};
    struct Case { const char* text; std::optional<double> expected; };
    const Case cases[] = {
        {"=SUM(A1:A3)", 6},
        {"sum(a1:b2)", 33},
        {"A1+B1*2", 21},
        {"(A1+B1)*2", 22},
        {"-A2+B2/4", 3},
        {"SUM(A1:A3,B1,5)-1", 20},
        {"$A$1+A$2+$A3", 6},
        {"ROUND(2.345,2)", 2.35},
        {"ROUND(-2.5,0)", -3},
        {"IF(A1>0,B1,B2)", 10},
        {"MAX(A1:B2)+MIN(A1:A3)", 21},
        {"COUNT(A1:A5)", 3},
        {"10%", 0.1},
        {"表1!C4*2", 14},
        {"'表1'!C4+1", 8},
        {"A1/0", std::nullopt},
        {"#REF!+1", std::nullopt},
        {"SUM(A1:A3", std::nullopt},
        {"FOO(1)", std::nullopt},
        {"A1 B1", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto v = calc(QString::fromUtf8(c.text), ctx);
        // Success or failure must match first; only then are the values compared.
        ASSERT_EQ(v.has_value(), c.expected.has_value()) << c.text;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.expected) << c.text;
        }
    }
}

TEST(Formula, RewritesReferences)
{
    struct Case { QString result; const char* expected; };
    // In the first case C8 becomes C10 and C5 becomes C7, while C4, above row 5, stays. The 表1!
    // reference is left alone, while the unqualified C9 becomes C10. offset(…, 1, 10) moves one
    // column and ten rows, so C3 becomes D13. A1 moved up one row has no row left and becomes
    // #REF!.
    const Case cases[] = {
        // Rows inserted at 5: references at or below move, ranges spanning the point grow.
        {formula::shiftRows("SUM(C3:C8)+C4+C5", 5, 2), "SUM(C3:C10)+C4+C7"},
        {formula::shiftRows("$C$6*2", 5, 1), "$C$7*2"},
        {formula::shiftRows("SUM(C3:C4)", 5, 3), "SUM(C3:C4)"},
        {formula::shiftRows("表1!C9+C9", 5, 1), "表1!C9+C10"},
        // Rows 5..6 deleted: ranges shrink, single references into the gap become #REF!.
        {formula::shiftRows("SUM(C3:C8)", 5, -2), "SUM(C3:C6)"},
        {formula::shiftRows("SUM(C5:C6)+1", 5, -2), "SUM(#REF!)+1"},
        {formula::shiftRows("C5+C9", 5, -2), "#REF!+C7"},
        {formula::shiftRows("SUM(C6:C9)", 5, -2), "SUM(C5:C7)"},
        // Columns.
        {formula::shiftCols("SUM(B2:D2)", 3, 1), "SUM(B2:E2)"},
        // Copy offsets: relative parts move, "$" parts stay.
        {formula::offset("SUM(C3:C8)+$D$2+D$2+$D2", 1, 10), "SUM(D13:D18)+$D$2+E$2+$D12"},
        {formula::offset("A1+1", 0, -1), "#REF!+1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, QString::fromUtf8(c.expected));
}
