#include "Amounts.h"
#include "Common.h"
#include "DataFixture.h"
#include "Datam.h"
#include "Progress.h"
#include "PublicVar.h"
#include "TCell.h"

using vantrel::sheet::TCell;

namespace {

// A small statement template "BNQ.cll" of two sheets, bound to three statement tables:
//   sheet 0 "表1": fixed table tTstFix (numbers, a blank-zero number, texts, a coded text, a
//                  load-only text and an unbound cell);
//   sheet 1 "表2": a floating area (format row 4, records from row 5 on) of tTstFlt, a cell of the
//                  fixed table tTstFltF above the area (row 3, iTitle 1) and one below it (row 5).
const QString kFile = QStringLiteral("BNQ.cll");
const QString kID = QStringLiteral("2013ZX01001");

struct BindingTest : DataFixture {
    TCell cell;

    void SetUp() override
    {
        DataFixture::SetUp();
        gsModuleCode = QStringLiteral("N");
        user(QStringLiteral("create table tTstFix (sProjID text, iYear integer, F0101 real, F0102 real, C01 text, "
                            "C02 text, S01 text, F0201 real, F0301 integer)"));
        user(QStringLiteral("create table tTstFlt (sProjID text, iYear integer, iRowID integer, "
                            "C01 text check (length(C01) <= 10), F01 real, C02 text)"));
        user(QStringLiteral("create table tTstFltF (sProjID text, iYear integer, F01 real, F02 real)"));
        struct Bound { int sheet; const char* sheetName; const char* table; int fixed; const char* field; int row; int col;
                       int title; const char* format; const char* control; int save; int changeStr; };
        const Bound bound[] = {
            {0, "表1", "tTstFix", 1, "F0101", 3, 3, 0, "", "", 1, 0},
            {0, "表1", "tTstFix", 1, "F0102", 3, 4, 0, nullptr, "3", 1, 0},
            {0, "表1", "tTstFix", 1, "C01", 4, 3, 0, "", "", 1, 1},
            {0, "表1", "tTstFix", 1, "C02", 5, 3, 0, "4", "", 1, 0},
            {0, "表1", "tTstFix", 1, "S01", 6, 3, 0, "", "", 0, 0},
            {0, "表1", "tTstFix", 1, "F0201", 7, 3, 0, "1", "", 1, 0},
            {0, "表1", "tTstFix", 1, "F0301", 3, 5, 0, "4", "", 1, 0},   // a coded number
            {1, "表2", "tTstFltF", 1, "F01", 3, 3, 1, "", "", 1, 0},
            {1, "表2", "tTstFltF", 1, "F02", 5, 3, 0, "", "", 1, 0},
            {1, "表2", "tTstFlt", 0, "C01", 4, 2, 0, "", "", 1, 0},
            {1, "表2", "tTstFlt", 0, "F01", 4, 3, 0, "", "", 1, 0},
            {1, "表2", "tTstFlt", 0, "C02", 4, 4, 0, "4", "", 1, 0},
        };
        for (const Bound& b : bound)
            lib(QStringLiteral("insert into tDescribeCell (sFileName, iSheetIndex, sSheetName, sTableName, iFixedTable, "
                               "sFieldName, iRow, iCol, iTitle, sFormat, sControl, iSave, iChangeStr) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {kFile, b.sheet, QString::fromUtf8(b.sheetName), QString::fromUtf8(b.table), b.fixed,
                 QString::fromUtf8(b.field), b.row, b.col, b.title, b.format ? QVariant(QString::fromUtf8(b.format)) : QVariant(),
                 QString::fromUtf8(b.control), b.save, b.changeStr});
        lib(QStringLiteral("insert into tSheetSetupCell (sFileName, iSheetIndex, sSheetName, iStartRow, iEndRow, iRowCount) "
                           "values (?, 0, '表1', 0, 0, 8), (?, 1, '表2', 4, 5, 6)"),
            {kFile, kFile});
        for (const char* sheet : {"表1", "表2"})
            for (int code = 1; code <= 3; ++code)
                lib(QStringLiteral("insert into tTransferCtrl values (?, ?, 'C02', ?, ?)"),
                    {kFile, QString::fromUtf8(sheet), QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}[code - 1], code});
        for (int code = 0; code <= 1; ++code)
            lib(QStringLiteral("insert into tTransferCtrl values (?, '表1', 'F0301', ?, ?)"),
                {kFile, code ? QStringLiteral("是") : QStringLiteral("否"), code});
        openTemplate(cell);
    }

    // The template as the control holds it after OpenFile.
    static void openTemplate(TCell& c)
    {
        c.workbook().clear();
        c.workbook().addSheet(QStringLiteral("表1"), 7, 8);
        c.workbook().addSheet(QStringLiteral("表2"), 5, 6);
        for (int row : {3, 7}) {
            c.SetCellNumType(3, row, 0, 1);
            c.SetCellDigital(3, row, 0, 2);
        }
        c.SetCellNumType(4, 3, 0, 1);
        c.SetCellDigital(4, 3, 0, 0);
        c.SetCellString(1, 4, 1, QStringLiteral("0"));   // format row: number column
        for (int row : {3, 4, 5}) {
            c.SetCellNumType(3, row, 1, 1);
            c.SetCellDigital(3, row, 1, 2);
        }
        c.SetCellString(2, 5, 1, QStringLiteral("合计"));
        c.SetRowHidden(4, 4);
        c.SetCurSheet(1);
        c.SetCurSheet(0);
    }

    // What the statement workspace does when a sheet is first shown.
    void loadSheet(TCell& c, int sheet)
    {
        c.SetCurSheet(sheet);
        int n = 0;
        if (sheet == 1) {
            n = userValue(QStringLiteral("select count(*) from tTstFlt where sProjID=? and iYear=0"), {kID}).toInt();
            Common->AppendRowEx(4, n, 4, 0, &c);
        }
        Common->GetTableValue(kID, 0, kFile, QStringLiteral("tDescribeCell"), n, sheet, &c);
    }
    bool saveSheet(TCell& c, int sheet)
    {
        const int added = sheet == 1 ? c.GetRows(1) - 1 - 6 : 0;
        return Common->SaveTableValue(kID, 0, kFile, QStringLiteral("tDescribeCell"), added, sheet, &c);
    }
    static QStringList floatingRows()
    {
        QStringList out;
        vantrel::db::DataSet ds(&Datam->cn);
        ds.open(QStringLiteral("select * from tTstFlt where sProjID=? and iYear=0 order by iRowID"), {kID});
        for (; !ds.eof(); ds.next())
            out << QStringLiteral("%1|%2|%3|%4").arg(ds.asInteger(QStringLiteral("iRowID"))).arg(ds.asString(QStringLiteral("C01")))
                       .arg(ds.asFloat(QStringLiteral("F01"))).arg(ds.asString(QStringLiteral("C02")));
        return out;
    }
};

} // namespace

TEST_F(BindingTest, FixedTableRoundTripWithCodesBlankZerosAndLoadOnlyCells)
{
    // The first load creates the missing record (keys only).
    loadSheet(cell, 0);
    EXPECT_EQ(userValue(QStringLiteral("select count(*) from tTstFix where sProjID=? and iYear=0"), {kID}).toInt(), 1);
    EXPECT_EQ(cell.GetCellString(4, 3, 0), QString());   // null blank-zero number stays blank
    EXPECT_EQ(cell.GetCellString(3, 3, 0), QStringLiteral("0.00"));

    user(QStringLiteral("update tTstFix set F0101=1234.5, F0102=0, C01='旧', C02='2', S01='只读', F0201=7"));
    loadSheet(cell, 0);
    EXPECT_DOUBLE_EQ(cell.GetCellDouble(3, 3, 0), 1234.5);
    EXPECT_EQ(cell.GetCellString(4, 3, 0), QString());
    EXPECT_EQ(cell.GetCellString(3, 5, 0), QStringLiteral("乙"));
    EXPECT_EQ(cell.GetCellString(3, 6, 0), QStringLiteral("只读"));
    EXPECT_EQ(cell.GetCellString(3, 7, 0), QString()); // unbound

    cell.SetCellDouble(3, 3, 0, 1234.5678);
    cell.SetCellString(3, 4, 0, QStringLiteral("a/b"));
    cell.SetCellString(3, 5, 0, QStringLiteral("丙"));
    cell.SetCellString(3, 6, 0, QStringLiteral("改了"));
    cell.SetCellString(4, 3, 0, QString());
    ASSERT_TRUE(saveSheet(cell, 0));
    vantrel::db::DataSet ds(&Datam->cn);
    ds.open(QStringLiteral("select * from tTstFix"));
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_DOUBLE_EQ(ds.asFloat(QStringLiteral("F0101")), 1234.57);
    EXPECT_EQ(ds.field(QStringLiteral("F0102")).value(), QVariant(0.0));
    EXPECT_EQ(ds.asString(QStringLiteral("C01")), QStringLiteral("a／b"));
    EXPECT_EQ(ds.asInteger(QStringLiteral("C02")), 3);                 // the code, not the text
    EXPECT_EQ(ds.asString(QStringLiteral("S01")), QStringLiteral("只读")); // load only
    EXPECT_DOUBLE_EQ(ds.asFloat(QStringLiteral("F0201")), 7);
    EXPECT_EQ(ds.asInteger(QStringLiteral("F0301")), 0);               // null loaded as code 0, "否"

    // Reloads as it was saved; a code without a text loads empty.
    TCell again;
    openTemplate(again);
    loadSheet(again, 0);
    EXPECT_EQ(again.GetCellString(3, 5, 0), QStringLiteral("丙"));
    user(QStringLiteral("update tTstFix set C02=9"));
    loadSheet(again, 0);
    EXPECT_EQ(again.GetCellString(3, 5, 0), QString());
    EXPECT_EQ(Common->GetStringFromData(kFile, QStringLiteral("表1"), QString(), QStringLiteral("C02"), 9), QString());
    EXPECT_EQ(Common->GetDataFromString(kFile, QStringLiteral("表1"), QString(), QStringLiteral("C02"), QStringLiteral("甲")), 1);
    EXPECT_EQ(Common->GetDataFromString(kFile, QStringLiteral("表1"), QString(), QStringLiteral("C02"), QStringLiteral("丁")), -1);
}

TEST_F(BindingTest, FloatingRoundTripThreeLoadedFiveSaved)
{
    for (int i = 1; i <= 3; ++i)
        user(QStringLiteral("insert into tTstFlt values (?, 0, ?, ?, ?, ?)"),
             {kID, i, QStringLiteral("行%1").arg(i), i * 10.5, i});
    user(QStringLiteral("insert into tTstFltF values (?, 0, 11, 99)"), {kID});
    loadSheet(cell, 1);
    ASSERT_EQ(cell.GetRows(1), 10);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(cell.GetCellDouble(1, 4 + i, 1), i);                        // numbered
        EXPECT_EQ(cell.GetCellString(2, 4 + i, 1), QStringLiteral("行%1").arg(i));
        EXPECT_DOUBLE_EQ(cell.GetCellDouble(3, 4 + i, 1), i * 10.5);
        EXPECT_FALSE(cell.IsRowHidden(4 + i, 1));
    }
    EXPECT_EQ(cell.GetCellString(4, 6, 1), QStringLiteral("乙"));
    EXPECT_DOUBLE_EQ(cell.GetCellDouble(3, 3, 1), 11);                        // above the area: its own row
    EXPECT_DOUBLE_EQ(cell.GetCellDouble(3, 8, 1), 99);                        // below: shifted by 3
    EXPECT_EQ(cell.GetCellString(2, 8, 1), QStringLiteral("合计"));

    // Two more rows, the last one left empty; the cells around the area change.
    Common->AppendRowEx(7, 2, 4, 3, &cell);
    EXPECT_EQ(cell.GetCellDouble(1, 9, 1), 5);
    cell.SetCellString(2, 8, 1, QStringLiteral("行4"));
    cell.SetCellDouble(3, 8, 1, 0.125);
    cell.SetCellString(4, 8, 1, QStringLiteral("甲"));
    cell.SetCellDouble(3, 3, 1, 12);
    cell.SetCellDouble(3, 10, 1, 100);
    ASSERT_TRUE(saveSheet(cell, 1));
    const QStringList expected = {QStringLiteral("1|行1|10.5|1"), QStringLiteral("2|行2|21|2"), QStringLiteral("3|行3|31.5|3"),
                                  QStringLiteral("4|行4|0.13|1"), QStringLiteral("5||0|-1")};
    EXPECT_EQ(floatingRows(), expected);
    EXPECT_EQ(userValue(QStringLiteral("select F01 || '|' || F02 from tTstFltF")).toString(), QStringLiteral("12.0|100.0"));

    // A fresh load of the five rows shows what was saved.
    TCell again;
    openTemplate(again);
    loadSheet(again, 1);
    EXPECT_DOUBLE_EQ(again.GetCellDouble(3, 3, 1), 12);
    EXPECT_DOUBLE_EQ(again.GetCellDouble(3, 10, 1), 100);
    EXPECT_EQ(again.GetCellString(2, 8, 1), QStringLiteral("行4"));
    EXPECT_EQ(again.GetCellString(4, 9, 1), QString());
}

// More rows than one insert statement takes: every row is stored, in order, at every save; the
// loaded rows get the height of one line of their font.
TEST_F(BindingTest, FloatingRowsOverSeveralInsertStatements)
{
    constexpr int kRows = 400; // 166 rows per statement: 166 + 166 + 68
    {
        vantrel::db::Transaction t(Datam->cn);
        for (int i = 1; i <= kRows; ++i)
            user(QStringLiteral("insert into tTstFlt values (?, 0, ?, ?, ?, ?)"), {kID, i, QStringLiteral("行%1").arg(i), i + 0.5, 1 + i % 3});
        t.commit();
    }
    loadSheet(cell, 1);
    ASSERT_EQ(cell.GetRows(1), 7 + kRows);
    for (int row : {5, 5 + kRows / 2, 4 + kRows})
        EXPECT_EQ(cell.GetRowHeight(1, row, 1), 32) << row;
    const QStringList loaded = floatingRows();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(saveSheet(cell, 1));
        EXPECT_EQ(floatingRows(), loaded);
    }
    cell.SetCellString(2, 4 + kRows, 1, QStringLiteral("末行"));
    ASSERT_TRUE(saveSheet(cell, 1));
    EXPECT_EQ(floatingRows().constLast(), QStringLiteral("%1|末行|%2|%3").arg(kRows).arg(kRows + 0.5).arg(1 + kRows % 3));
    EXPECT_EQ(floatingRows().size(), kRows);
}

TEST_F(BindingTest, AFailingSaveLeavesTheOldDataWhole)
{
    for (int i = 1; i <= 3; ++i)
        user(QStringLiteral("insert into tTstFlt values (?, 0, ?, ?, ?, ?)"), {kID, i, QStringLiteral("行%1").arg(i), i, i});
    user(QStringLiteral("insert into tTstFltF values (?, 0, 11, 99)"), {kID});
    const QStringList before = floatingRows();
    loadSheet(cell, 1);
    cell.SetCellDouble(3, 3, 1, 12);                                         // fixed table, saved first
    cell.SetCellString(2, 7, 1, QStringLiteral("一个太长太长太长的说明文字"));   // breaks the length check
    EXPECT_FALSE(saveSheet(cell, 1));
    EXPECT_EQ(floatingRows(), before);
    EXPECT_EQ(userValue(QStringLiteral("select F01 from tTstFltF")).toDouble(), 11);
    EXPECT_EQ(prompts.lastText(), QStringLiteral("（表2）保存失败，请检查字段C01是否填写过长！"));
    EXPECT_TRUE(folder.errorLog().contains(QStringLiteral("COMMON@TCommon.SaveTableValue :: ")));
    EXPECT_FALSE(Datam->cn.inTransaction());

    // Free text in a coded cell is refused the same way.
    cell.SetCellString(2, 7, 1, QStringLiteral("短"));
    cell.SetCellString(4, 6, 1, QStringLiteral("丁"));
    EXPECT_FALSE(saveSheet(cell, 1));
    EXPECT_EQ(floatingRows(), before);
    EXPECT_TRUE(prompts.lastText().contains(QStringLiteral("C02")));

    cell.SetCellString(4, 6, 1, QStringLiteral("丙"));
    EXPECT_TRUE(saveSheet(cell, 1));
    EXPECT_EQ(floatingRows()[1], QStringLiteral("2|行2|2|3"));
}

// A save that the workbook cannot take says why in Chinese, not with the field-length message, and
// keeps the stored data whole; the entries stay in the grid for another try.
TEST_F(BindingTest, AFailedSaveNamesItsRealCause)
{
    for (int i = 1; i <= 3; ++i)
        user(QStringLiteral("insert into tTstFlt values (?, 0, ?, ?, ?, ?)"), {kID, i, QStringLiteral("行%1").arg(i), i, i});
    const QStringList before = floatingRows();
    loadSheet(cell, 1);
    // Enough rows that the save needs pages the database does not have yet.
    Common->AppendRowEx(8, 300, 4, 3, &cell);
    for (int r = 5; r < 5 + 303; ++r) {
        cell.SetCellString(2, r, 1, QStringLiteral("行%1").arg(r));
        cell.SetCellDouble(3, r, 1, r);
        cell.SetCellString(4, r, 1, QStringLiteral("乙"));
    }
    struct Case { const char* name; QString setUp; QString undo; QString shown; };
    const Case cases[] = {
        {"full disk", QStringLiteral("PRAGMA max_page_count=") + userValue(QStringLiteral("PRAGMA page_count")).toString(),
         QStringLiteral("PRAGMA max_page_count=1073741823"), QStringLiteral("磁盘空间不足")},
        {"read-only", QStringLiteral("PRAGMA query_only=1"), QStringLiteral("PRAGMA query_only=0"), QStringLiteral("工作簿文件只读")},
    };
    for (const Case& c : cases) {
        prompts.clear();
        Datam->cn.execute(c.setUp);
        EXPECT_FALSE(saveSheet(cell, 1)) << c.name;
        Datam->cn.execute(c.undo);
        ASSERT_EQ(prompts.count(QStringLiteral("message")), 1) << c.name;
        EXPECT_TRUE(prompts.lastText().startsWith(c.shown)) << c.name << ": " << prompts.lastText().toStdString();
        EXPECT_FALSE(prompts.lastText().contains(QStringLiteral("过长"))) << c.name;
        EXPECT_EQ(floatingRows(), before) << c.name;
        EXPECT_FALSE(Datam->cn.inTransaction()) << c.name;
    }
    EXPECT_TRUE(saveSheet(cell, 1)); // the entries were kept: the next try stores them
    EXPECT_GE(floatingRows().size(), 300);
}

TEST_F(BindingTest, AmountsRoundHalfAwayFromZeroOnSaveAndEntry)
{
    loadSheet(cell, 0);
    struct Case { double typed; double stored; };
    for (const Case& c : {Case{0.125, 0.13}, Case{0.375, 0.38}, Case{-12.345, -12.35}, Case{0.004, 0}, Case{1.005, 1.01}}) {
        cell.SetCellDouble(3, 3, 0, c.typed);
        ASSERT_TRUE(saveSheet(cell, 0));
        EXPECT_EQ(userValue(QStringLiteral("select F0101 from tTstFix")).toDouble(), c.stored) << c.typed;
        Common->SetCellDigitalControl(3, 3, 0, &cell);
        EXPECT_EQ(cell.GetCellDouble(3, 3, 0), c.stored) << c.typed;
    }
    cell.SetCellDouble(4, 3, 0, 2.5); // no decimals: left alone
    Common->SetCellDigitalControl(4, 3, 0, &cell);
    EXPECT_EQ(cell.GetCellDouble(4, 3, 0), 2.5);
}

TEST_F(BindingTest, InputModesFollowTheDictionaryAndTheRowMapping)
{
    for (int i = 1; i <= 2; ++i)
        user(QStringLiteral("insert into tTstFlt (sProjID, iYear, iRowID) values (?, 0, ?)"), {kID, i});
    loadSheet(cell, 0);
    loadSheet(cell, 1);
    Common->SetCellReadOnly(5, QStringLiteral("Q"), &cell);
    for (int s = 0; s < 2; ++s)
        for (int r = 1; r < cell.GetRows(s); ++r)
            for (int c = 1; c < cell.GetCols(s); ++c)
                ASSERT_EQ(cell.GetCellInput(c, r, s), 5) << s << " " << c << " " << r;

    Common->SetCellReadOnly(0, QStringLiteral("Q"), &cell);
    EXPECT_EQ(cell.GetCellInput(3, 3, 0), 2);   // number with decimals
    EXPECT_EQ(cell.GetCellInput(4, 3, 0), 0);   // blank-zero number: general entry
    EXPECT_EQ(cell.GetCellInput(3, 4, 0), 0);   // text
    EXPECT_EQ(cell.GetCellInput(3, 5, 0), 0);   // coded, with its list only
    EXPECT_EQ(cell.workbook().sheet(0).cellAt(3, 5)->dropOption, 1);
    EXPECT_EQ(cell.workbook().sheet(0).cellAt(3, 5)->dropList, QStringLiteral("甲\n\r乙\n\r丙\n\r"));
    EXPECT_EQ(cell.GetCellInput(3, 7, 0), 5);   // unbound stays locked
    EXPECT_EQ(cell.GetCellInput(5, 3, 0), 0);   // a coded number is chosen from its list, not typed
    EXPECT_EQ(cell.workbook().sheet(0).cellAt(5, 3)->dropList, QStringLiteral("否\n\r是\n\r"));
    // Floating sheet, two rows added: the area's rows 4..6, the cell above at row 3, the total at 7.
    for (int r = 4; r <= 6; ++r)
        EXPECT_EQ(cell.GetCellInput(3, r, 1), 2) << r;
    EXPECT_EQ(cell.GetCellInput(2, 5, 1), 0);
    EXPECT_EQ(cell.GetCellInput(4, 5, 1), 5);   // coded floating cells are not opened
    EXPECT_EQ(cell.GetCellInput(3, 3, 1), 2);
    EXPECT_EQ(cell.GetCellInput(3, 7, 1), 2);
    EXPECT_EQ(cell.GetCellInput(3, 8, 1), 5);
}

TEST_F(BindingTest, DeletingRowsOnlyInsideTheArea)
{
    for (int i = 1; i <= 4; ++i)
        user(QStringLiteral("insert into tTstFlt (sProjID, iYear, iRowID, C01) values (?, 0, ?, ?)"), {kID, i, QString::number(i)});
    loadSheet(cell, 1); // rows 5..8 hold the records, the total is at row 9
    struct Case { int from; int to; int rowsLeft; const char* left; };
    const Case cases[] = {
        {1, 4, 11, "1234"},   // wholly above
        {9, 9, 11, "1234"},   // wholly below
        {6, 7, 9, "14"},      // inside
        {3, 5, 8, "4"},       // clamped to the area's first row
    };
    int records = 4;
    for (const Case& c : cases) {
        cell.SelectRange(2, c.from, 3, c.to);
        Common->DeleteRows(4, records, &cell);
        records = cell.GetRows(1) - 1 - 6;
        EXPECT_EQ(cell.GetRows(1), c.rowsLeft) << c.from;
        QString left;
        for (int i = 1; i <= records; ++i) {
            left += cell.GetCellString(2, 4 + i, 1);
            EXPECT_EQ(cell.GetCellDouble(1, 4 + i, 1), i);
        }
        EXPECT_EQ(left, QString::fromLatin1(c.left)) << c.from;
    }
}

TEST_F(BindingTest, LoadErrorsAreLoggedAndShown)
{
    user(QStringLiteral("drop table tTstFix"));
    loadSheet(cell, 0);
    EXPECT_TRUE(folder.errorLog().contains(QStringLiteral("COMMON@TCommon.GetTableValue :: ")));
    EXPECT_EQ(prompts.count(QStringLiteral("message")), 1);
    EXPECT_TRUE(frmProgress == nullptr || !frmProgress->isVisible());
}

TEST_F(BindingTest, AStoredTotalKeepsItsTemplateFormula)
{
    // A bound total carries its formula; loading must not freeze it at the stored value, so that
    // it keeps following the entries and is stored as computed.
    cell.SetCellFormula(3, 3, 0, QStringLiteral("=C7*2"));
    cell.SetCellDouble(3, 7, 0, 5);
    cell.CalculateAll();
    loadSheet(cell, 0);
    user(QStringLiteral("update tTstFix set F0101=1234.5"));
    loadSheet(cell, 0);
    EXPECT_EQ(cell.GetCellFormula(3, 3, 0), QStringLiteral("C7*2"));
    cell.SetCellDouble(3, 7, 0, 21);
    cell.CalculateAll();
    ASSERT_TRUE(saveSheet(cell, 0));
    EXPECT_DOUBLE_EQ(userValue(QStringLiteral("select F0101 from tTstFix")).toDouble(), 42.0);
}

TEST_F(BindingTest, ADictionaryChangeIsSeenByTheNextLoadAndSave)
{
    user(QStringLiteral("insert into tTstFix (sProjID, iYear, F0101, F0201) values (?, 0, 12.5, 7)"), {kID});
    loadSheet(cell, 0);
    ASSERT_DOUBLE_EQ(cell.GetCellDouble(3, 3, 0), 12.5);

    // Changed through the program's own library connection: F0101 moves to another cell.
    lib(QStringLiteral("update tDescribeCell set iRow=4, iCol=4 where sFieldName='F0101' and sFileName=?"), {kFile});
    TCell second;
    openTemplate(second);
    loadSheet(second, 0);
    EXPECT_EQ(second.GetCellString(3, 3, 0), QString());
    EXPECT_DOUBLE_EQ(second.GetCellDouble(4, 4, 0), 12.5);

    // Changed by another connection to the library file: F0201, unbound so far, is bound.
    {
        vantrel::db::Connection other;
        other.open(Datam->cnLib.path());
        other.execute(QStringLiteral("update tDescribeCell set sFormat='' where sFieldName='F0201' and sFileName=?"), {kFile});
    }
    TCell third;
    openTemplate(third);
    loadSheet(third, 0);
    EXPECT_DOUBLE_EQ(third.GetCellDouble(3, 7, 0), 7);
    third.SetCellDouble(3, 7, 0, 8);
    ASSERT_TRUE(saveSheet(third, 0));
    EXPECT_DOUBLE_EQ(userValue(QStringLiteral("select F0201 from tTstFix where sProjID=?"), {kID}).toDouble(), 8);
}
