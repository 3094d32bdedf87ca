/*
 * Checks how sheet-template rows are read back for one template file. Rows are selected by file
 * name without regard to case and come back ordered by sheet index. A missing column reads as 0 or
 * an empty string. readSheetSetup picks one sheet's row by index, or none. SheetSetupTable::Print
 * reads the print table, which has two more columns.
 */
#include "SheetSetup.h"
#include "DataFixture.h"

#include <vector>

namespace {
using SheetSetupTest = DataFixture;
} // namespace

// Rows come back whole and in sheet order, Null as 0 or empty; one sheet's row, or none.
TEST_F(SheetSetupTest, ReadsRowsOfOneTemplateInSheetOrder)
{
    const QString file = QStringLiteral("T1NZ.cll");
    // Empties the table so the counts below see only the rows inserted here.
    lib(QStringLiteral("delete from tSheetSetupCell"));
    lib(QStringLiteral("insert into tSheetSetupCell values (?,1,'表2','tN2','表二','D',10,11,12,13,1,2,5,6,3,1)"), {file});
    // Only three columns are given here; the test expects the other columns to read back as 0 or
    // empty.
    lib(QStringLiteral("insert into tSheetSetupCell (sFileName, iSheetIndex, sSheetName) values (?,0,'封面')"), {file});
    // This row belongs to another file, so it must not appear in the results below.
    lib(QStringLiteral("insert into tSheetSetupCell (sFileName, iSheetIndex, sSheetName) values ('other.cll',0,'x')"));

    // The file is asked for with different letter case than it was stored with ("T1NZ.cll"), yet
    // both of its rows come back. Sheet 0 comes first even though it was inserted second.
    const QList<SheetSetup> rows = readSheetSetups(QStringLiteral("t1nz.CLL"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].sSheetName, QStringLiteral("封面"));
    EXPECT_EQ(rows[0].iRowCount, 0);
    EXPECT_FALSE(rows[0].growing());
    const SheetSetup& s = rows[1];
    EXPECT_EQ(s.iSheetIndex, 1);
    EXPECT_EQ(s.sActiveTableName, QStringLiteral("tN2"));
    EXPECT_EQ(s.sFullChineseName, QStringLiteral("表二"));
    EXPECT_EQ(s.sDateTypeCode, QStringLiteral("D"));
    EXPECT_EQ((std::vector<int>{s.iTop, s.iLeft, s.iBottom, s.iRight, s.iTitleStartRow, s.iTitleEndRow, s.iStartRow, s.iEndRow,
                                s.iRowCount, s.iOriental}),
              (std::vector<int>{10, 11, 12, 13, 1, 2, 5, 6, 3, 1}));
    EXPECT_TRUE(s.growing());

    ASSERT_TRUE(readSheetSetup(file, 1).has_value());
    EXPECT_EQ(readSheetSetup(file, 1)->iStartRow, 5);
    // Sheet 7 has no row, so the answer is an empty optional rather than a default row.
    EXPECT_FALSE(readSheetSetup(file, 7).has_value());
    EXPECT_TRUE(readSheetSetups(QStringLiteral("none.cll")).isEmpty());
}

TEST_F(SheetSetupTest, PrintRowsCarryFlagAndOrder)
{
    // Copies the columns of tSheetSetupCell with no rows ("where 0") and adds the two print
    // columns.
    lib(QStringLiteral("create table if not exists tSheetSetupCellPrint as select *, '' as sPrintFlag, 0 as iPrintIndex "
                       "from tSheetSetupCell where 0"));
    lib(QStringLiteral("insert into tSheetSetupCellPrint (sFileName, iSheetIndex, sSheetName, iStartRow, sPrintFlag, "
                       "iPrintIndex) values ('P.cll',2,'表3',9,'1',4)"));
    const QList<SheetSetup> rows = readSheetSetups(QStringLiteral("P.cll"), SheetSetupTable::Print);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].sSheetName, QStringLiteral("表3"));
    EXPECT_EQ(rows[0].iStartRow, 9);
    EXPECT_EQ(rows[0].sPrintFlag, QStringLiteral("1"));
    EXPECT_EQ(rows[0].iPrintIndex, 4);
}
