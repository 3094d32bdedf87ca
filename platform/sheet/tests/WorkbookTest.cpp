#include "Workbook.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vantrel::sheet;

namespace {

// A small statement: caption merged over A1:D1, amounts in C3:C6, total in C7.
Workbook statement()
{
    Workbook book;
    Sheet& sh = book.addSheet(QStringLiteral("表1"), 4, 8);
    sh.merge({1, 1, 4, 1});
    sh.merge({1, 3, 2, 4});
    for (int r = 3; r <= 6; ++r) {
        sh.cellAt(3, r)->format.numType = 1;
        sh.cellAt(3, r)->format.decimals = 2;
        sh.cellAt(3, r)->inputMode = InputNumeric;
        book.setCellNumber(0, 3, r, r);
    }
    sh.cellAt(3, 7)->format = sh.cellAt(3, 6)->format;
    sh.cellAt(3, 7)->inputMode = InputLocked;
    EXPECT_TRUE(book.setCellFormula(0, 3, 7, QStringLiteral("=SUM(C3:C6)")));
    return book;
}

} // namespace

TEST(Workbook, ValuesTextAndNumbers)
{
    Workbook book = statement();
    EXPECT_DOUBLE_EQ(book.cellNumber(0, 3, 7), 18);
    EXPECT_EQ(book.cellText(0, 3, 7), QStringLiteral("18.00"));
    // Numeric cells take numeric text as numbers; text cells keep text, which reads 0.
    book.setCellText(0, 3, 3, QStringLiteral(" 1,234.5 "));
    EXPECT_DOUBLE_EQ(book.cellNumber(0, 3, 3), 1234.5);
    EXPECT_DOUBLE_EQ(book.cellNumber(0, 3, 7), 1249.5);
    book.setCellText(0, 4, 3, QStringLiteral("12"));
    EXPECT_EQ(book.cellText(0, 4, 3), QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(book.cellNumber(0, 4, 3), 0);
    EXPECT_FALSE(book.setCellText(0, 9, 9, QStringLiteral("outside")));
    EXPECT_FALSE(book.setCellFormula(0, 1, 8, QStringLiteral("SUM(")));
}

TEST(Workbook, ManualCalculationWaits)
{
    Workbook book = statement();
    book.setManualCalc(true);
    book.setCellNumber(0, 3, 3, 100);
    EXPECT_DOUBLE_EQ(book.cellNumber(0, 3, 7), 18);
    book.calculateSheet(0);
    EXPECT_DOUBLE_EQ(book.cellNumber(0, 3, 7), 115);
}

TEST(Workbook, CycleIsAnError)
{
    Workbook book;
    book.addSheet(QStringLiteral("s"), 3, 3);
    book.setCellFormula(0, 1, 1, QStringLiteral("B1+1"));
    book.setCellFormula(0, 2, 1, QStringLiteral("A1+1"));
    EXPECT_EQ(book.cellText(0, 1, 1), QStringLiteral("#VALUE!"));
}

TEST(Workbook, InsertAndDeleteRowsMoveFormulasAndMerges)
{
    Workbook book = statement();
    book.insertRows(0, 4, 2);   // inside the amounts and inside the merge A3:B4
    const Sheet& sh = book.sheet(0);
    EXPECT_EQ(sh.rows(), 10);
    EXPECT_EQ(book.cellFormula(0, 3, 9), QStringLiteral("SUM(C3:C8)"));
    EXPECT_EQ(sh.merges()[1], (CellRange{1, 3, 2, 6}));
    book.setCellNumber(0, 3, 4, 1);
    EXPECT_DOUBLE_EQ(book.cellNumber(0, 3, 9), 19);

    book.deleteRows(0, 3, 3);
    EXPECT_EQ(book.cellFormula(0, 3, 6), QStringLiteral("SUM(C3:C5)"));
    EXPECT_DOUBLE_EQ(book.cellNumber(0, 3, 6), 15);
    ASSERT_EQ(sh.merges().size(), 2u);
    EXPECT_EQ(sh.merges()[1], (CellRange{1, 3, 2, 3}));   // the rows left of A3:B6

    // Appending at rows() + 1 leaves everything where it was.
    book.insertRows(0, sh.rows() + 1, 1);
    EXPECT_EQ(sh.rows(), 8);
    EXPECT_EQ(book.cellFormula(0, 3, 6), QStringLiteral("SUM(C3:C5)"));
}

TEST(Workbook, PasteCopiesValueFormulaFormatInputAndDrop)
{
    Workbook book = statement();
    Sheet& sh = book.sheet(0);
    sh.cellAt(4, 7)->dropList = QStringLiteral("是\n\r否\n\r");
    sh.cellAt(2, 7)->inputMode = InputLocked;
    const CellBlock block = book.copyRange(0, {1, 7, 4, 7});
    book.insertRows(0, 8, 1);
    book.paste(0, 1, 8, block, PasteAll, true, false);
    EXPECT_EQ(book.cellFormula(0, 3, 8), QStringLiteral("SUM(C4:C7)"));
    EXPECT_DOUBLE_EQ(book.cellNumber(0, 3, 8), 18 - 3 + 18);
    EXPECT_EQ(sh.cellAt(3, 8)->format.decimals, 2);
    EXPECT_EQ(sh.cellAt(3, 8)->inputMode, InputLocked);
    EXPECT_EQ(sh.cellAt(2, 8)->inputMode, InputLocked);
    EXPECT_EQ(sh.cellAt(4, 8)->dropList, QStringLiteral("是\n\r否\n\r"));

    // Skip blanks keeps what the target has where the block is empty.
    book.setCellText(0, 1, 8, QStringLiteral("keep"));
    book.paste(0, 1, 8, block, PasteAll, true, true);
    EXPECT_EQ(book.cellText(0, 1, 8), QStringLiteral("keep"));
}

TEST(Workbook, CopySheetIsIndependent)
{
    Workbook book = statement();
    book.sheet(0).setRowHeight(2, 40);
    book.sheet(0).printSetup().titleRowFirst = 1;
    book.sheet(0).printSetup().titleRowLast = 2;
    const int copy = book.copySheet(0, 1, QStringLiteral("表1(2)"));
    ASSERT_EQ(copy, 1);
    EXPECT_EQ(book.sheet(1).merges(), book.sheet(0).merges());
    EXPECT_EQ(book.sheet(1).rowHeight(2), 40);
    EXPECT_EQ(book.sheet(1).printSetup(), book.sheet(0).printSetup());
    book.setCellNumber(1, 3, 3, 1000);
    EXPECT_DOUBLE_EQ(book.cellNumber(1, 3, 7), 1015);
    EXPECT_DOUBLE_EQ(book.cellNumber(0, 3, 7), 18);
}

// A text written into cells of many sheets is kept once (a batch audit writes the same messages,
// numbers and codes into thousands of findings sheets): each cell reads its own value back, and a
// later write to one cell leaves the others as they were.
TEST(Workbook, EqualTextsAreKeptOnce)
{
    Workbook book;
    for (int s = 0; s < 3; ++s)
        book.addSheet(QStringLiteral("S%1").arg(s), 7, 3);
    for (int s = 0; s < 3; ++s) {
        // A new string each time, as each finding's message and number are made anew.
        book.setCellText(s, 2, 2, QStringLiteral("表%1不能为负").arg(2));
        book.setCellText(s, 1, 2, QString::number(1));
    }
    for (int s = 1; s < 3; ++s)
        for (int col : {1, 2})
            EXPECT_EQ(book.sheet(s).cellAt(col, 2)->text.constData(), book.sheet(0).cellAt(col, 2)->text.constData())
                << s << ',' << col;
    book.setCellText(1, 2, 2, QStringLiteral("其他"));
    EXPECT_EQ(book.cellText(0, 2, 2), QStringLiteral("表2不能为负"));
    EXPECT_EQ(book.cellText(1, 2, 2), QStringLiteral("其他"));
    EXPECT_EQ(book.cellText(2, 2, 2), QStringLiteral("表2不能为负"));
    EXPECT_EQ(book.cellText(2, 1, 2), QStringLiteral("1"));
}

// Rows and columns inserted, deleted or cut off by a resize: every other cell keeps its content at
// its moved place, as a plain grid of texts moves them.
TEST(Workbook, CellsFollowTheirRowsAndColumns)
{
    Sheet sh(QStringLiteral("S"), 4, 5);
    std::vector<std::vector<QString>> model(5, std::vector<QString>(4)); // [row][col]
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 4; ++c)
            model[std::size_t(r - 1)][std::size_t(c - 1)] = sh.cellAt(c, r)->text = QStringLiteral("%1,%2").arg(c).arg(r);
    const auto insertRows = [&](int at, int n) {
        sh.insertRows(at, n);
        model.insert(model.begin() + (at - 1), std::size_t(n), std::vector<QString>(std::size_t(sh.cols())));
    };
    const auto deleteRows = [&](int at, int n) {
        sh.deleteRows(at, n);
        model.erase(model.begin() + (at - 1), model.begin() + (at - 1 + n));
    };
    const auto insertCols = [&](int at, int n) {
        sh.insertCols(at, n);
        for (auto& row : model)
            row.insert(row.begin() + (at - 1), std::size_t(n), QString());
    };
    const auto deleteCols = [&](int at, int n) {
        sh.deleteCols(at, n);
        for (auto& row : model)
            row.erase(row.begin() + (at - 1), row.begin() + (at - 1 + n));
    };
    const auto resize = [&](int cols, int rows) {
        sh.resize(cols, rows);
        model.resize(std::size_t(rows));
        for (auto& row : model)
            row.resize(std::size_t(cols));
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"insert rows 2-3", [&] { insertRows(2, 2); }},    {"append a row", [&] { insertRows(sh.rows() + 1, 1); }},
        {"delete row 1", [&] { deleteRows(1, 1); }},       {"insert column 2", [&] { insertCols(2, 1); }},
        {"delete columns 3-4", [&] { deleteCols(3, 2); }}, {"resize to 3 x 9", [&] { resize(3, 9); }},
        {"resize to 5 x 2", [&] { resize(5, 2); }},        {"delete the last row", [&] { deleteRows(2, 1); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        ASSERT_EQ(sh.rows(), int(model.size())) << name;
        for (int r = 1; r <= sh.rows(); ++r) {
            ASSERT_EQ(sh.cols(), int(model[std::size_t(r - 1)].size())) << name;
            for (int c = 1; c <= sh.cols(); ++c) {
                EXPECT_EQ(sh.cellAt(c, r)->text, model[std::size_t(r - 1)][std::size_t(c - 1)]) << name << ' ' << c << ',' << r;
                EXPECT_EQ(sh.rowCells(r) + (c - 1), sh.cellAt(c, r)) << name;
            }
        }
    }
}

TEST(Workbook, CrossSheetFormulaFollowsChanges)
{
    Workbook book = statement();
    book.addSheet(QStringLiteral("汇总"), 2, 2);
    book.setCellFormula(1, 1, 1, QStringLiteral("表1!C7*2"));
    EXPECT_DOUBLE_EQ(book.cellNumber(1, 1, 1), 36);
    book.setCellNumber(0, 3, 3, 13);
    EXPECT_DOUBLE_EQ(book.cellNumber(1, 1, 1), 56);
}

// A value change recalculates every sheet that reads another, however the sheet came to read it
// after the workbook last looked: a formula written, a sheet copied in, a sheet copied over another.
TEST(Workbook, SheetsThatComeToReadOthersFollowChanges)
{
    const std::function<void(Workbook&)> links[] = {
        [](Workbook& b) { b.setCellFormula(2, 1, 1, QStringLiteral("表1!C7*2")); },
        [](Workbook& b) { b.copySheet(1, 2, QStringLiteral("复制")); },
        [](Workbook& b) { b.copySheetOver(2, 1); },
        [](Workbook& b) { b.sheet(2) = b.sheet(1); },
    };
    for (std::size_t i = 0; i < std::size(links); ++i) {
        Workbook book = statement();
        book.addSheet(QStringLiteral("汇总"), 2, 2);
        book.setCellFormula(1, 1, 1, QStringLiteral("表1!C7*2"));
        book.addSheet(QStringLiteral("空白"), 2, 2);
        book.setCellNumber(0, 3, 3, 13); // the workbook has looked at its sheets
        links[i](book);
        book.setCellNumber(0, 3, 3, 23);
        EXPECT_DOUBLE_EQ(book.cellNumber(2, 1, 1), 76) << i;
    }
}

// A sheet that reads another keeps following its changes when sheets are inserted, copied in or
// dropped before it after the workbook last looked.
TEST(Workbook, SheetsThatReadOthersFollowChangesWhenSheetsMove)
{
    const std::function<void(Workbook&)> moves[] = {
        [](Workbook& b) { b.insertSheet(1, QStringLiteral("新"), 2, 2); },
        [](Workbook& b) { b.insertSheet(0, QStringLiteral("新"), 2, 2); },
        [](Workbook& b) { b.copySheet(3, 1, QStringLiteral("复制")); },
        [](Workbook& b) { b.removeSheet(1); },
        [](Workbook& b) {
            b.removeSheet(1);
            b.insertSheet(1, QStringLiteral("新"), 2, 2);
            b.insertSheet(1, QStringLiteral("又新"), 2, 2);
        },
    };
    for (std::size_t i = 0; i < std::size(moves); ++i) {
        Workbook book = statement();
        book.addSheet(QStringLiteral("前"), 2, 2);
        book.addSheet(QStringLiteral("汇总"), 2, 2);
        book.setCellFormula(2, 1, 1, QStringLiteral("表1!C7*2"));
        book.addSheet(QStringLiteral("空白"), 2, 2);
        book.setCellNumber(0, 3, 3, 13); // the workbook has looked at its sheets
        moves[i](book);
        const int source = book.indexOfLabel(QStringLiteral("表1"));
        book.setCellNumber(source, 3, 3, 23);
        EXPECT_DOUBLE_EQ(book.cellNumber(book.indexOfLabel(QStringLiteral("汇总")), 1, 1), 76) << i;
    }
}

TEST(Workbook, PaletteAddsMissingColours)
{
    Workbook book;
    const int red = book.findColorIndex(kRed, true);
    EXPECT_EQ(book.paletteColor(red), kRed);
    EXPECT_EQ(book.findColorIndex(0x123456, false), -1);
    const int added = book.findColorIndex(0x123456, true);
    EXPECT_EQ(added, int(book.palette().size()) - 1);
}

TEST(Workbook, DateCellsShowAndTakeDates)
{
    Workbook book;
    Sheet& sh = book.addSheet(QStringLiteral("封面"), 2, 2);
    sh.cellAt(1, 1)->format.numType = 2;
    struct Case { const char* typed; double day; const char* shown; };
    const Case cases[] = {
        {"2013-01-05", 41279, "2013-01-05"}, {"2013/1/5", 41279, "2013-01-05"}, {"2013.1.5", 41279, "2013-01-05"},
        {"20130105", 41279, "2013-01-05"},   {"2013年1月5日", 41279, "2013-01-05"}, {"2015-12", 42339, "2015-12-01"},
    };
    for (const auto& c : cases) {
        book.setCellText(0, 1, 1, QString::fromUtf8(c.typed));
        EXPECT_DOUBLE_EQ(book.cellNumber(0, 1, 1), c.day) << c.typed;
        EXPECT_EQ(book.cellText(0, 1, 1), QString::fromUtf8(c.shown)) << c.typed;
    }
    double d = 0;
    EXPECT_FALSE(Workbook::parseDate(QStringLiteral("2013-02-30"), &d));
    EXPECT_FALSE(Workbook::parseDate(QStringLiteral("soon"), &d));
    book.setCellNumber(0, 1, 1, 0);
    EXPECT_EQ(book.cellText(0, 1, 1), QString()); // no date yet
}

// The merges a sheet keeps by row answer as a scan of every merge would, after each change of the
// merges, rows and columns: a stale row list would give a cell the merge it left.
TEST(Workbook, MergesByRowFollowEveryChange)
{
    Workbook book;
    Sheet& sh = book.addSheet(QStringLiteral("s"), 6, 12);
    sh.merge({1, 1, 6, 1});
    sh.merge({1, 3, 2, 6});
    sh.merge({4, 5, 5, 5});
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"merge over two",
         [&] {
             sh.merge({2, 5, 4, 7});
         }},
        {"unmerge",
         [&] {
             sh.unmerge({6, 1, 6, 1});
         }},
        {"insert rows", [&] { book.insertRows(0, 4, 3); }},
        {"delete rows", [&] { book.deleteRows(0, 2, 2); }},
        {"insert columns", [&] { sh.insertCols(1, 2); }},
        {"delete columns", [&] { sh.deleteCols(3, 1); }},
        {"paste merges down",
         [&] {
             sh.pasteMerges({1, 9, 7, 9}, 3, {{1, 1, 2, 1}, {5, 1, 6, 1}});
         }},
        {"paste merges reaching out",
         [&] {
             sh.pasteMerges({1, 2, 7, 2}, 2, {{3, 1, 3, 2}});
         }},
        {"shrink", [&] { sh.resize(5, 8); }},
    };
    for (const auto& [name, step] : steps) {
        // Asked before the change, so that a list kept from before would show.
        for (int r = 0; r <= sh.rows() + 1; ++r)
            sh.mergesCrossing(r);
        step();
        for (int r = 0; r <= sh.rows() + 1; ++r) {
            std::vector<int> crossing;
            for (std::size_t i = 0; i < sh.merges().size(); ++i)
                if (sh.merges()[i].row1 <= r && r <= sh.merges()[i].row2)
                    crossing.push_back(int(i));
            const std::span<const int> kept = sh.mergesCrossing(r);
            EXPECT_EQ(std::vector<int>(kept.begin(), kept.end()), crossing) << name << ", row " << r;
            for (int c = 1; c <= sh.cols(); ++c) {
                const CellRange* scanned = nullptr;
                for (const CellRange& m : sh.merges())
                    if (!scanned && m.contains(c, r))
                        scanned = &m;
                EXPECT_EQ(sh.mergeAt(c, r), scanned) << name << ", cell " << c << "," << r;
            }
        }
    }
}
