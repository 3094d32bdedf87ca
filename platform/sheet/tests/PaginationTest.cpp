#include "Pagination.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vantrel::sheet;

namespace {

std::vector<int> range(int first, int last)
{
    std::vector<int> v;
    for (int r = first; r <= last; ++r)
        v.push_back(r);
    return v;
}

} // namespace

TEST(Pagination, BreaksRowsRepeatsTitlesAndSkipsHiddenRows)
{
    // 30 rows of 20 px on a page 100 px high: 5 rows per page, 3 body rows under 2 title rows.
    Sheet sh(QStringLiteral("表1"), 3, 30);
    sh.setDefaultRowHeight(20);
    for (int r = 1; r <= 30; ++r)
        sh.cellAt(1, r)->format.borders = BorderAll;
    sh.printSetup().titleRowFirst = 1;
    sh.printSetup().titleRowLast = 2;
    sh.setRowHidden(7, true);
    sh.setRowHidden(8, true);
    const Pagination p = paginate(sh, 240, 100);
    ASSERT_GE(p.pages.size(), 3u);
    EXPECT_TRUE(p.pages[0].titleRows.empty());
    EXPECT_EQ(p.pages[0].rows, range(1, 5));
    EXPECT_EQ(p.pages[1].titleRows, range(1, 2));
    EXPECT_EQ(p.pages[1].rows, (std::vector<int>{6, 9, 10}));
    EXPECT_EQ(p.pages[2].rows, range(11, 13));
    int printed = 5;
    for (std::size_t i = 1; i < p.pages.size(); ++i)
        printed += int(p.pages[i].rows.size());
    EXPECT_EQ(printed, 28);   // every visible row once
    EXPECT_EQ(p.pages.back().rows.back(), 30);
}

TEST(Pagination, WideSheetsSplitIntoColumnBandsUnlessFitted)
{
    Sheet sh(QStringLiteral("wide"), 6, 4);
    for (int c = 1; c <= 6; ++c)
        sh.cellAt(c, 1)->format.borders = BorderAll;
    // 6 columns of 80 px on a 200 px wide page: bands 1-2, 3-4, 5-6.
    Pagination p = paginate(sh, 200, 1000);
    ASSERT_EQ(p.pages.size(), 3u);
    EXPECT_EQ(p.pages[1].firstCol, 3);
    EXPECT_EQ(p.pages[1].lastCol, 4);
    EXPECT_EQ(p.pages[2].rows, range(1, 4));

    sh.printSetup().fitToWidth = true;
    p = paginate(sh, 240, 1000);
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_DOUBLE_EQ(p.scale, 0.5);
    EXPECT_EQ(p.pages[0].lastCol, 6);
}

// Rows that print nothing (no text, border or fill) start no page: not the empty rows at the end of
// a sheet that a grown row pushed over the page's end, not a stretch of them inside the sheet, not a
// band of columns without anything in them. What a merged area shows counts on every row it covers.
TEST(Pagination, PagesThatPrintNothingAreLeftOut)
{
    // 12 rows of 20 px on a page 100 px high: pages of rows 1-5, 6-10 and 11-12.
    const auto pagesOf = [](const std::function<void(Sheet&)>& fill) {
        Sheet sh(QStringLiteral("承诺书"), 4, 12);
        sh.setDefaultRowHeight(20);
        sh.setColWidth(3, 200); // columns 3 and 4 each make a band of their own on a 240 px page
        sh.setColWidth(4, 200);
        sh.cellAt(1, 1)->text = QStringLiteral("承　诺　书");
        sh.cellAt(1, 1)->kind = Cell::Kind::Text;
        fill(sh);
        std::vector<std::pair<int, int>> pages; // first row and first column of each page
        for (const PageSlice& page : paginate(sh, 240, 100).pages)
            pages.emplace_back(page.rows.front(), page.firstCol);
        return pages;
    };
    using Pages = std::vector<std::pair<int, int>>;
    const auto text = [](Sheet& sh, int col, int row) {
        sh.cellAt(col, row)->kind = Cell::Kind::Text;
        sh.cellAt(col, row)->text = QStringLiteral("日期");
    };
    const struct {
        const char* what;
        std::function<void(Sheet&)> fill;
        Pages pages;
    } cases[] = {
        {"nothing after the first page", [](Sheet&) {}, {{1, 1}}},
        {"text on the last page", [&](Sheet& sh) { text(sh, 2, 12); }, {{1, 1}, {11, 1}}},
        {"a border in the middle page", [](Sheet& sh) { sh.cellAt(2, 7)->format.borders = BorderBottom; }, {{1, 1}, {6, 1}}},
        {"a fill on the last page", [](Sheet& sh) { sh.cellAt(1, 11)->format.backColor = 0xF2F2F2; }, {{1, 1}, {11, 1}}},
        {"an empty text and a date cell without a date",
         [](Sheet& sh) {
             sh.cellAt(1, 11)->kind = Cell::Kind::Text;
             sh.cellAt(2, 11)->kind = Cell::Kind::Number;
             sh.cellAt(2, 11)->format.numType = 2;
         },
         {{1, 1}}},
        {"a merged area from the first page reaching the last",
         [&](Sheet& sh) {
             sh.merge({2, 4, 2, 11});
             text(sh, 2, 4);
         },
         {{1, 1}, {6, 1}, {11, 1}}},
        {"a merged area anchored on the last page",
         [&](Sheet& sh) {
             sh.merge({1, 11, 2, 12});
             text(sh, 1, 11);
         },
         {{1, 1}, {11, 1}}},
        {"text in the second band", [&](Sheet& sh) { text(sh, 3, 8); }, {{1, 1}, {6, 3}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pagesOf(c.fill), c.pages) << c.what;

    // A sheet that prints nothing at all makes one page of its first rows.
    Sheet empty(QStringLiteral("空"), 2, 12);
    empty.setDefaultRowHeight(20);
    const Pagination p = paginate(empty, 240, 100);
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_EQ(p.pages[0].rows, range(1, 5));
}

TEST(Pagination, PageFieldsAndPaper)
{
    EXPECT_EQ(expandPageField(QStringLiteral("第&P页 共&N页"), 2, 7), QStringLiteral("第2页 共7页"));
    PrintSetup setup;
    setup.orientation = 1;
    setup.marginLeft = setup.marginRight = setup.marginTop = setup.marginBottom = 100;
    double w = 0, h = 0;
    printableSize(setup, &w, &h);
    EXPECT_NEAR(w, (297 - 20) * 96 / 25.4, 0.01);
    EXPECT_NEAR(h, (210 - 20) * 96 / 25.4, 0.01);
}
