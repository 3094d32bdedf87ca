#include "Pagination.h"

#include <gtest/gtest.h>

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
