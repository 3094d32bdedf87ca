#include "SheetTypes.h"

#include <gtest/gtest.h>

using vantrel::sheet::shiftInterval;

// The one rule by which formulas, merged ranges and print title rows move when lines are inserted
// (count > 0) or deleted (count < 0) at `at`.
TEST(ShiftInterval, MovesOrDropsIntervalsAroundTheChangedLines)
{
    struct Case {
        int first, last, at, count;
        bool kept;
        int newFirst, newLast;
    } cases[] = {
        // insert
        {3, 8, 5, 2, true, 3, 10}, // spans the insertion: grows
        {5, 8, 5, 2, true, 7, 10}, // starts at it: moves whole
        {3, 4, 5, 3, true, 3, 4},  // above: stays
        {6, 6, 5, 1, true, 7, 7},  // a single line below
        {4, 4, 5, 1, true, 4, 4},  // a single line just above
        // delete lines 5..6
        {3, 8, 5, -2, true, 3, 6},  // spans the gap: shrinks
        {5, 6, 5, -2, false, 5, 6}, // exactly the gap: gone, unchanged
        {5, 5, 5, -2, false, 5, 5}, // a single line inside: gone
        {9, 9, 5, -2, true, 7, 7},  // a single line below: moves up
        {6, 9, 5, -2, true, 5, 7},  // starts inside: starts after the gap
        {2, 5, 5, -2, true, 2, 4},  // ends inside: ends before the gap
        {1, 4, 5, -2, true, 1, 4},  // above: stays
        {7, 7, 5, -2, true, 5, 5},  // the line right after the gap
    };
    for (const Case& c : cases) {
        int first = c.first, last = c.last;
        EXPECT_EQ(shiftInterval(first, last, c.at, c.count), c.kept)
            << c.first << ":" << c.last << " at " << c.at << " by " << c.count;
        EXPECT_EQ(first, c.newFirst) << c.first << ":" << c.last << " at " << c.at << " by " << c.count;
        EXPECT_EQ(last, c.newLast) << c.first << ":" << c.last << " at " << c.at << " by " << c.count;
    }
}
