#include "Workbook.h"

#include <gtest/gtest.h>

using namespace vantrel::sheet;

namespace {

// A sheet of 6 columns and 14 rows: a caption merged over A1:F1, a format row 3 with a text, a
// number, a formula reading its own row and the total row above, a drop list, a locked bar-code
// cell and a merge E3:F3; row 4 continues a two-row block (A3:A4 merged); D7:E8 is merged in the
// rows pasted over and C14 sums the column.
Workbook sample(bool manual)
{
    Workbook book;
    book.setManualCalc(manual);
    Sheet& sh = book.addSheet(QStringLiteral("表1"), 6, 14);
    sh.merge({1, 1, 6, 1});
    book.setCellText(0, 2, 3, QStringLiteral("名称"));
    sh.cellAt(3, 3)->format.numType = 1;
    sh.cellAt(3, 3)->format.decimals = 2;
    sh.cellAt(3, 3)->format.fontName = QStringLiteral("黑体");
    sh.cellAt(3, 3)->inputMode = InputNumeric;
    book.setCellNumber(0, 3, 3, 2.5);
    EXPECT_TRUE(book.setCellFormula(0, 4, 3, QStringLiteral("C3*2+C$2")));
    sh.cellAt(5, 3)->dropList = QStringLiteral("是\n\r否\n\r");
    sh.cellAt(5, 3)->dropOption = 1;
    sh.cellAt(6, 4)->inputMode = InputLocked;
    sh.cellAt(6, 4)->barcode = true;
    book.setCellNumber(0, 3, 2, 7);
    book.setCellText(0, 2, 9, QStringLiteral("旧"));
    sh.merge({5, 3, 6, 3});
    sh.merge({1, 3, 1, 4});
    sh.merge({4, 7, 5, 8});
    EXPECT_TRUE(book.setCellFormula(0, 3, 14, QStringLiteral("SUM(C3:C13)")));
    return book;
}

void expectSameSheets(const Sheet& a, const Sheet& b, const char* name)
{
    ASSERT_EQ(a.rows(), b.rows()) << name;
    ASSERT_EQ(a.cols(), b.cols()) << name;
    for (int r = 1; r <= a.rows(); ++r)
        for (int c = 1; c <= a.cols(); ++c) {
            const Cell& x = *a.cellAt(c, r);
            const Cell& y = *b.cellAt(c, r);
            const QString at = QStringLiteral("%1 %2").arg(QString::fromUtf8(name), cellName(c, r));
            EXPECT_EQ(x.kind, y.kind) << at.toStdString();
            EXPECT_EQ(x.number, y.number) << at.toStdString();
            EXPECT_EQ(x.text, y.text) << at.toStdString();
            EXPECT_EQ(x.formula, y.formula) << at.toStdString();
            EXPECT_TRUE(x.format == y.format) << at.toStdString();
            EXPECT_EQ(x.inputMode, y.inputMode) << at.toStdString();
            EXPECT_EQ(x.dropList, y.dropList) << at.toStdString();
            EXPECT_EQ(x.dropOption, y.dropOption) << at.toStdString();
            EXPECT_EQ(x.barcode, y.barcode) << at.toStdString();
        }
    EXPECT_EQ(a.merges(), b.merges()) << name;
    EXPECT_EQ(a.hasExternalRefs(), b.hasExternalRefs()) << name;
}

} // namespace

// Pasting a block n times in one pass leaves the sheet exactly as n pastes one under another:
// values, formulas moved row by row, formats, input modes, drop lists, merges (the block's, and
// those the copies cover), cells past the grid dropped, and the recalculated values.
TEST(PasteDown, EqualsPastesOneUnderAnother)
{
    struct Case {
        const char* name;
        CellRange copied;
        int row;
        int times;
        int type;
        bool skipBlanks;
        bool manual;
    };
    const Case cases[] = {
        {"one row, all", {1, 3, 6, 3}, 6, 5, PasteAll, false, true},
        {"one row, automatic calculation", {1, 3, 6, 3}, 6, 5, PasteAll, false, false},
        {"two rows with a vertical merge", {1, 3, 6, 4}, 5, 4, PasteAll, false, false},
        {"past the last row", {1, 3, 6, 4}, 9, 4, PasteAll, false, true},
        {"values", {1, 3, 6, 3}, 6, 3, PasteValues, false, false},
        {"formats", {1, 3, 6, 3}, 6, 3, PasteFormats, false, true},
        {"formulas", {1, 3, 6, 3}, 6, 3, PasteFormulas, false, false},
        {"skipping blanks", {1, 3, 6, 3}, 8, 3, PasteAll, true, true},
        {"part of the columns", {3, 3, 5, 3}, 7, 3, PasteAll, false, true},
        {"once", {1, 3, 6, 3}, 6, 1, PasteAll, false, true},
    };
    for (const Case& c : cases) {
        Workbook bulk = sample(c.manual);
        Workbook single = sample(c.manual);
        const CellBlock block = bulk.copyRange(0, c.copied);
        const int col = c.copied.col1;
        bulk.pasteDown(0, col, c.row, c.times, block, c.type, c.skipBlanks);
        for (int k = 0; k < c.times; ++k)
            single.paste(0, col, c.row + k * block.rows, block, c.type, true, c.skipBlanks);
        expectSameSheets(bulk.sheet(0), single.sheet(0), c.name);
    }
}

// A block whose merges reach out of it (built by hand; a copied block never has one) may meet
// merges of other copies; the one-pass paste then follows the same rules copy by copy.
TEST(PasteDown, MergesReachingOutOfTheBlock)
{
    Workbook bulk = sample(true);
    Workbook single = sample(true);
    CellBlock block = bulk.copyRange(0, {1, 3, 6, 3});
    block.merges = {{2, 1, 3, 2}, {5, 1, 6, 1}};
    bulk.pasteDown(0, 1, 6, 4, block);
    for (int k = 0; k < 4; ++k)
        single.paste(0, 1, 6 + k, block);
    expectSameSheets(bulk.sheet(0), single.sheet(0), "reaching out");
    EXPECT_FALSE(bulk.sheet(0).merges().empty());
}

// Inserting rows made from a block leaves the sheet exactly as inserting blank rows and pasting the
// block into them: formulas of the old rows and of the copies moved, formats, input modes, drop
// lists, merges (the block's, and those the insertion stretches), row heights, recalculated values.
TEST(PasteDown, InsertedCopiesEqualInsertThenPaste)
{
    struct Case {
        const char* name;
        CellRange copied;
        int col;
        int at;
        int times;
        bool manual;
    };
    const Case cases[] = {
        {"one row", {1, 3, 6, 3}, 1, 6, 5, true},
        {"automatic calculation", {1, 3, 6, 3}, 1, 6, 5, false},
        {"two rows with a vertical merge", {1, 3, 6, 4}, 1, 5, 4, false},
        {"inside a merge", {1, 3, 6, 3}, 4, 8, 3, true},
        {"part of the columns, moved left", {3, 3, 5, 3}, 2, 7, 3, false},
        {"past the last column", {1, 3, 6, 4}, 3, 9, 2, true},
        {"appended", {1, 3, 6, 3}, 1, 15, 3, false},
        {"once", {1, 3, 6, 3}, 1, 2, 1, true},
    };
    for (const Case& c : cases) {
        Workbook bulk = sample(c.manual);
        Workbook single = sample(c.manual);
        bulk.sheet(0).setRowHeight(10, 40);
        single.sheet(0).setRowHeight(10, 40);
        bulk.sheet(0).setRowHidden(11, true);
        single.sheet(0).setRowHidden(11, true);
        const CellBlock block = bulk.copyRange(0, c.copied);
        bulk.insertPasted(0, c.col, c.at, c.times, block);
        single.insertRows(0, c.at, c.times * block.rows);
        single.pasteDown(0, c.col, c.at, c.times, block);
        expectSameSheets(bulk.sheet(0), single.sheet(0), c.name);
        for (int r = 1; r <= bulk.sheet(0).rows(); ++r) {
            EXPECT_EQ(bulk.sheet(0).rowHeight(r), single.sheet(0).rowHeight(r)) << c.name << " row " << r;
            EXPECT_EQ(bulk.sheet(0).isRowHidden(r), single.sheet(0).isRowHidden(r)) << c.name << " row " << r;
        }
        if (c.manual) {
            bulk.calculateSheet(0);
            single.calculateSheet(0);
            expectSameSheets(bulk.sheet(0), single.sheet(0), c.name);
        }
    }
}
