/*
 * Tests SummarySheets filling summary sheets of the BNE.cll template and the TotalTable5
 * re-totalling on the fixture's database. Each test builds its source data by inserting rows and
 * by replaceView, which puts the views' names on tables of chosen rows. It then builds a
 * SummarySheets for a module's traits, a workbook, a sheet index and a project name, plus options,
 * and calls one GetSum method with a node ID. Checks read back cell texts, numbers, hidden rows
 * and row heights. Some tests also watch the progress window and the recorded prompts.
 */
#include "StatementFixture.h"
#include "SummarySheets.h"

#include "CllFile.h"
#include "Database.h"
#include "Datam.h"
#include "DayNumber.h"
#include "ProgramFolder.h"
#include "Progress.h"
#include "SheetRenderer.h"
#include "Workbook.h"

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

using vantrel::sheet::Workbook;

namespace {

// Columns of the tables given the names of the 表2 views vBN2_*.
const QString kViewColumns2 =
    QStringLiteral("sProjID text, iYearLX integer, iYear integer, F02 real, F03 real, F04 real, F06 real, F07 real, F08 real");
// Columns of the tables given the names of the 表4 views vBN4_*; fStartDate and fEndDate hold day
// numbers.
const QString kViewColumns4 = QStringLiteral("sProjID text, sProjName text, sUnitName text, iYearLX integer, F01 real, "
                                             "F02 real, F03 real, F04 real, F05 real, fStartDate real, fEndDate real");

class SummarySheetsTest : public StatementFixture {
protected:
    Workbook book;
    int sheetOf(const QString& label) const { return book.indexOfLabel(label); }
    // Every test starts from the template as loaded from the program folder. A failed load stops
    // the test and prints the error and the path.
    void SetUp() override
    {
        StatementFixture::SetUp();
        QString error;
        ASSERT_TRUE(vantrel::sheet::loadCllFile(programPath(QStringLiteral("cell/Input/BNE.cll")), book, &error))
            << error.toStdString() << programPath(QStringLiteral("cell/Input/BNE.cll")).toStdString();
    }
};

} // namespace

TEST_F(SummarySheetsTest, Table2WithThreeYears)
{
    const QString id = QStringLiteral("2013ZX01001");
    // The node has two base topics below it and one unrelated project beside it, so the sums show
    // what lies inside the subtree.
    addProject(id, QStringLiteral("测试项目"), 0);
    addProject(id + QStringLiteral("001"), QStringLiteral("课题一"), 1);
    addProject(id + QStringLiteral("002"), QStringLiteral("课题二"), 1);
    addProject(QStringLiteral("2013ZX01002"), QStringLiteral("别的项目"), 1);
    // Only the first view has rows, one per year 2011 to 2013; the other three views are left
    // empty.
    replaceView(QStringLiteral("vBN2_01_B"), kViewColumns2,
                {{id, 2013, 2011, 1.0, 2.0, 3.0, 0.1, 0.2, 0.3},
                 {id, 2013, 2012, 10.0, 20.0, 30.0, 0.0, 0.0, 0.0},
                 {id, 2013, 2013, 100.0, 200.0, 300.0, 0.0, 0.0, 0.0}});
    for (const char* v : {"vBN2_02_B", "vBN2_03_B", "vBN2_04_B"})
        replaceView(QString::fromLatin1(v), kViewColumns2, {});
    user(QStringLiteral("delete from tBNDE10"));
    // Funding rows give the two topics 5 and 7 in F01 and the unrelated project 1000, with
    // F02..F04 set to 1, 2 and 3 for each.
    for (const auto& [pid, f1] : {std::pair{id + QStringLiteral("001"), 5.0}, std::pair{id + QStringLiteral("002"), 7.0},
                                  std::pair{QStringLiteral("2013ZX01002"), 1000.0}})
        user(QStringLiteral("insert into tBNDE10 (sProjID, iYear, F01, F02, F03, F04) values (?, 0, ?, 1, 2, 3)"), {pid, f1});

    const int s = sheetOf(QStringLiteral("表2"));
    ASSERT_GE(s, 0);
    // The caption of section 2 is read before filling, to find it again after the year rows push
    // it down.
    const QString caption2 = book.cellText(s, 1, 12);
    SummarySheets(statementTraits(QStringLiteral("N")), book, s, QStringLiteral("测试项目"), {}).GetSumTable2(id);

    EXPECT_EQ(book.cellText(s, 2, 3), id);
    EXPECT_EQ(book.cellText(s, 2, 4), QStringLiteral("测试项目"));
    const int years[] = {2011, 2012, 2013};
    // Each year takes two rows, its subtotal at 11 + 2j and its basic-construction row below it,
    // so 2011 is rows 11–12 and 2013 rows 15–16.
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(book.cellText(s, 1, 11 + 2 * j), QString::number(years[j]) + QStringLiteral("年小计"));
        EXPECT_EQ(book.cellText(s, 1, 12 + 2 * j), QStringLiteral("  其中：基本建设投入"));
    }
    // Row 11 holds 2011's F02 (1.0) and row 12 its F07 (0.2). Row 9 sums the three years, for
    // example 1 + 10 + 100 = 111 in column 5.
    EXPECT_DOUBLE_EQ(book.cellNumber(s, 5, 11), 1.0);
    EXPECT_DOUBLE_EQ(book.cellNumber(s, 6, 12), 0.2);
    EXPECT_DOUBLE_EQ(book.cellNumber(s, 5, 9), 111.0);
    EXPECT_DOUBLE_EQ(book.cellNumber(s, 6, 9), 222.0);
    EXPECT_DOUBLE_EQ(book.cellNumber(s, 8, 9), 333.0);
    // Rows 10 and 17, on either side of the year rows, end up hidden while the year rows show.
    EXPECT_TRUE(book.sheet(s).isRowHidden(10));
    EXPECT_TRUE(book.sheet(s).isRowHidden(17));
    EXPECT_FALSE(book.sheet(s).isRowHidden(11));
    // Section 2 keeps its template rows, moved down by six: caption 18, pattern 19.
    EXPECT_EQ(book.cellText(s, 1, 18), caption2);
    EXPECT_FALSE(book.sheet(s).isRowHidden(19));
    // Funding totals of the node and its subtree only.
    EXPECT_EQ(book.cellText(s, 1, 27).trimmed(), QStringLiteral("中央财政资金合计"));
    // 12 is 5 + 7 from the two topics; the unrelated project's 1000 is left out. Row 30 takes F04,
    // 3 + 3 = 6.
    EXPECT_DOUBLE_EQ(book.cellNumber(s, 3, 27), 12.0);
    EXPECT_DOUBLE_EQ(book.cellNumber(s, 3, 30), 6.0);
    // Filling leaves the workbook on automatic calculation.
    EXPECT_FALSE(book.manualCalc());
}

TEST_F(SummarySheetsTest, Table4IndentsByLevel)
{
    // Dates are stored as day numbers, the same form the fStartDate and fEndDate columns hold.
    const double start = vantrel::db::toDayNumber(QDateTime(QDate(2013, 1, 1), QTime(0, 0)));
    const double end = vantrel::db::toDayNumber(QDateTime(QDate(2015, 12, 31), QTime(0, 0)));
    addProject(QStringLiteral("2013ZX01"), QStringLiteral("专项"), 0);
    replaceView(QStringLiteral("vBN4_B"), kViewColumns4,
                {{QStringLiteral("2013ZX01001"), QStringLiteral("项目一"), QStringLiteral("单位"), 2013, 1, 2, 3, 4, 5, start, end},
                 {QStringLiteral("2013ZX01002"), QStringLiteral("项目二"), QStringLiteral("单位"), 2013, 1, 2, 3, 4, 5, 0, 0}});
    // The last topic belongs to another programme, 2014ZX01, and must not appear.
    replaceView(QStringLiteral("vBN4_C"), kViewColumns4,
                {{QStringLiteral("2013ZX01001001"), QStringLiteral("课题一"), QStringLiteral("单位"), 2013, 1, 2, 3, 4, 5, 0, 0},
                 {QStringLiteral("2013ZX01001002"), QStringLiteral("课题二"), QStringLiteral("单位"), 2013, 1, 2, 3, 4, 5, 0, 0},
                 {QStringLiteral("2014ZX01001003"), QStringLiteral("别处"), QStringLiteral("单位"), 2013, 1, 2, 3, 4, 5, 0, 0}});
    const int s = sheetOf(QStringLiteral("表4"));
    ASSERT_GE(s, 0);
    SummarySheets(statementTraits(QStringLiteral("N")), book, s, QStringLiteral("专项"), {}).GetSumTable4(QStringLiteral("2013ZX01"));
    EXPECT_EQ(book.cellText(s, 1, 10), QStringLiteral("2013ZX01001"));
    // Topics are listed under their project with three leading spaces, and the row after the last
    // record (14) stays empty.
    EXPECT_EQ(book.cellText(s, 1, 11), QStringLiteral("   2013ZX01001001"));
    EXPECT_EQ(book.cellText(s, 1, 12), QStringLiteral("   2013ZX01001002"));
    EXPECT_EQ(book.cellText(s, 1, 13), QStringLiteral("2013ZX01002"));
    EXPECT_EQ(book.cellText(s, 1, 14), QString());
    // Start and end day numbers become year-month texts joined by 至; rows whose dates are 0 are
    // not checked here.
    EXPECT_EQ(book.cellText(s, 10, 10), QStringLiteral("2013-01 至 2015-12"));
    EXPECT_DOUBLE_EQ(book.cellNumber(s, 9, 11), 5.0);
    // Row 9 and the last row of the sheet are hidden after filling, and the ID cell of a record
    // row is locked.
    EXPECT_TRUE(book.sheet(s).isRowHidden(9));
    EXPECT_TRUE(book.sheet(s).isRowHidden(book.sheet(s).rows()));
    EXPECT_EQ(book.sheet(s).cellAt(5, 10)->inputMode, vantrel::sheet::InputLocked);
}

// 表4 of a programme through its views: every text, amount, date and row height as they were
// before the views joined the units and dates and before a text fitting one line went unmeasured
// (captured then): base and summary records, units of either, missing and empty units and dates,
// names and units long enough to take several lines.
TEST_F(SummarySheetsTest, Table4OfAProgrammeKeepsItsTextsAndRowHeights)
{
    // The long name and unit force the texts to wrap over several lines, which changes the row
    // height.
    const QString longName = QStringLiteral("一个很长很长的课题名称，它在表4的名称栏里要折成好几行才能放得下，"
                                            "看行高是否仍然一样（Long Name with Latin words）");
    const QString longUnit = QStringLiteral("一个名称很长的承担单位，用来看单位栏折行后的行高");
    addProject(QStringLiteral("2013ZX01"), QStringLiteral("专项"), 0);
    addProject(QStringLiteral("2013ZX01001"), QStringLiteral("项目一"), 0);
    addProject(QStringLiteral("2013ZX01001001"), QStringLiteral("课题一"), 1);
    addProject(QStringLiteral("2013ZX01001002"), longName, 1);
    addProject(QStringLiteral("2013ZX01001003"), QStringLiteral("课题三"), 1);
    addProject(QStringLiteral("2013ZX01002"), QStringLiteral("项目二"), 1);
    addProject(QStringLiteral("2014ZX01001001"), QStringLiteral("别的专项"), 1);
    const auto day = [](int y, int m, int d) { return vantrel::db::toDayNumber(QDateTime(QDate(y, m, d), QTime(0, 0))); };
    // Units are set for the project, one topic, NULL for a second, an empty text for a third and a
    // long text for the second project.
    user(QStringLiteral("insert into tBNDD01 (sProjID, iYear, C03) values ('2013ZX01001', 0, '项目承担单位')"));
    user(QStringLiteral("insert into tBNDE01 (sProjID, iYear, C03) values ('2013ZX01001001', 0, '承担单位甲')"));
    user(QStringLiteral("insert into tBNDE01 (sProjID, iYear, C03) values ('2013ZX01001002', 0, NULL)"));
    user(QStringLiteral("insert into tBNDE01 (sProjID, iYear, C03) values ('2013ZX01001003', 0, '')"));
    user(QStringLiteral("insert into tBNDE01 (sProjID, iYear, C03) values ('2013ZX01002', 0, ?)"), {longUnit});
    // The second topic has a start date only, and its date cell stays blank in the result.
    user(QStringLiteral("insert into TBNDD0 (sProjID, iYear, F05, F06) values ('2013ZX01001', 0, ?, ?)"),
         {day(2012, 6, 1), day(2016, 5, 31)});
    user(QStringLiteral("insert into TBNDE0 (sProjID, iYear, F05, F06) values ('2013ZX01001001', 0, ?, ?)"),
         {day(2013, 1, 1), day(2015, 12, 31)});
    user(QStringLiteral("insert into TBNDE0 (sProjID, iYear, F05, F06) values ('2013ZX01001002', 0, ?, NULL)"),
         {day(2013, 1, 1)});
    user(QStringLiteral("delete from tBNDE10"));
    // F04 is NULL in every row and shows as 0.00. The 2014 record belongs to another programme and
    // is left out.
    for (const auto& [id, f1] :
         {std::pair{QStringLiteral("2013ZX01001001"), 1234567.891}, std::pair{QStringLiteral("2013ZX01001002"), 5.0},
          std::pair{QStringLiteral("2013ZX01002"), 0.004}, std::pair{QStringLiteral("2014ZX01001001"), 99.0}})
        user(QStringLiteral("insert into tBNDE10 (sProjID, iYear, F01, F02, F03, F04) values (?, 0, ?, 1, 2.5, NULL)"), {id, f1});

    const int s = sheetOf(QStringLiteral("表4"));
    ASSERT_GE(s, 0);
    SummaryOptions options;
    // Row heights are measured from the rendered sheet. This gives the 88 and 48 of the wrapped
    // rows in the expectation and 32 elsewhere.
    options.rowBestHeight = [&](int row) { return vantrel::sheet::bestRowHeight(book, s, row); };
    SummarySheets(statementTraits(QStringLiteral("N")), book, s, QStringLiteral("专项"), options)
        .GetSumTable4(QStringLiteral("2013ZX01"));

    QStringList actual;
    // Each record row becomes columns 1 to 10 joined by "|" with " @" and its height, up to but
    // not including the last row.
    for (int r = 10; r < book.sheet(s).rows(); ++r) {
        QStringList cells;
        for (int c = 1; c <= 10; ++c)
            cells << book.cellText(s, c, r);
        actual << cells.join(QLatin1Char('|')) + QStringLiteral(" @") + QString::number(book.sheet(s).rowHeight(r));
    }
    // Worked numbers: topic 001's total is 1234567.891 + 1 + 2.5 = 1,234,571.39. Project 001 adds
    // its topics' F01, 1234567.891 + 5 = 1,234,572.89. Its total, 1,234,579.89, is that plus F02
    // (2) and F03 (5). Project 002's 0.004 + 1 + 2.5 gives 3.50.
    const QStringList expected = {
        QStringLiteral("2013ZX01001||项目一|项目承担单位|1,234,579.89|1,234,572.89|2.00|5.00|0.00|2012-06 至 2016-05 @32"),
        QStringLiteral("   2013ZX01001001||课题一|承担单位甲|1,234,571.39|1,234,567.89|1.00|2.50|0.00|2013-01 至 2015-12 @32"),
        QStringLiteral("   2013ZX01001002||") + longName + QStringLiteral("||8.50|5.00|1.00|2.50|0.00| @88"),
        QStringLiteral("   2013ZX01001003||课题三||0.00|0.00|0.00|0.00|0.00| @32"),
        QStringLiteral("2013ZX01002||项目二|") + longUnit + QStringLiteral("|3.50|0.00|1.00|2.50|0.00| @48")};
    EXPECT_EQ(actual, expected) << actual.join(QLatin1Char('\n')).toStdString();
}

// 表4 lists the rows of its views in the database's order of IDs (their UTF-8 bytes), whether each
// view gives its rows in that order or not: a letter, a character of U+E000 to U+FFFF and one past
// U+FFFF (a surrogate pair, which UTF-16 would put before U+E000).
TEST_F(SummarySheetsTest, Table4ListsItsRowsInTheDatabasesOrderOfIDs)
{
    const QString pair = QString::fromUtf8("\xF0\xA0\x80\x80"); // U+20000
    const QString high = QString(QChar(0xE000));
    // In UTF-8 bytes the third characters sort as '0' < 'A' < U+E000 < U+20000, and that order is
    // what the expectation takes.
    const QStringList levelB = {QStringLiteral("2013ZX01001"), QStringLiteral("2013ZX01A01"),
                                QStringLiteral("2013ZX01") + high + "01", QStringLiteral("2013ZX01") + pair + "01"};
    const QStringList levelC = {QStringLiteral("2013ZX01001001"), QStringLiteral("2013ZX01A01001"),
                                QStringLiteral("2013ZX01") + pair + "01001"};
    // Each project is followed by its own topics, and the U+E000 project has none.
    const QStringList expected = {levelB[0], levelC[0], levelB[1], levelC[1], levelB[2], levelB[3], levelC[2]};
    const auto rowsOf = [](QStringList ids) {
        QList<QVariantList> rows;
        for (const QString& id : ids)
            rows.append({id, QStringLiteral("名称"), QStringLiteral("单位"), 2013, 1, 2, 3, 4, 5, 0, 0});
        return rows;
    };
    addProject(QStringLiteral("2013ZX01"), QStringLiteral("专项"), 0);
    // The first run inserts the rows in ID order; the second reverses the projects and swaps two
    // topics, so the order rows come out of the tables can differ from ID order.
    for (const bool shuffled : {false, true}) {
        SCOPED_TRACE(shuffled ? "views out of order" : "views in order");
        QStringList b = levelB, c = levelC;
        if (shuffled) {
            std::reverse(b.begin(), b.end());
            std::swap(c[0], c[2]);
            // The tables left by the first run are dropped before replaceView makes them again.
            user(QStringLiteral("drop table vBN4_B"));
            user(QStringLiteral("drop table vBN4_C"));
        }
        replaceView(QStringLiteral("vBN4_B"), kViewColumns4, rowsOf(b));
        replaceView(QStringLiteral("vBN4_C"), kViewColumns4, rowsOf(c));
        // A fresh workbook per run, so rows written by the first run cannot satisfy the second.
        Workbook sheets;
        QString error;
        ASSERT_TRUE(vantrel::sheet::loadCllFile(programPath(QStringLiteral("cell/Input/BNE.cll")), sheets, &error));
        const int s = sheets.indexOfLabel(QStringLiteral("表4"));
        SummarySheets(statementTraits(QStringLiteral("N")), sheets, s, QStringLiteral("专项"), {})
            .GetSumTable4(QStringLiteral("2013ZX01"));
        QStringList actual;
        for (int r = 10; r < 10 + expected.size(); ++r)
            actual << sheets.cellText(s, 1, r).trimmed();
        EXPECT_EQ(actual, expected);
    }
}

// The progress window of 表4 is up while its records are read, not only once they are counted.
TEST_F(SummarySheetsTest, Table4ShowsItsProgressWhileTheRecordsAreRead)
{
    addProject(QStringLiteral("2013ZX01"), QStringLiteral("专项"), 0);
    replaceView(QStringLiteral("vBN4_B"), kViewColumns4,
                {{QStringLiteral("2013ZX01001"), QStringLiteral("项目一"), QStringLiteral("单位"), 2013, 1, 2, 3, 4, 5, 0, 0}});
    replaceView(QStringLiteral("vBN4_C"), kViewColumns4, {});
    ASSERT_NE(frmProgress, nullptr);
    // The trace callback is a lambda without captures, so that it can convert to a C function
    // pointer; the flag must therefore be static, not a captured local. It is reset because a
    // static keeps its value across runs.
    static bool shownWhileRead;
    shownWhileRead = false;
    // With SQLITE_TRACE_STMT the callback runs as each statement starts, so the window's
    // visibility is recorded just as the statement reading vBN4_B begins.
    sqlite3_trace_v2(
        Datam->cn.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void*, void* statement, void*) -> int {
            if (QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).contains(QStringLiteral("vBN4_B")))
                shownWhileRead = frmProgress->isVisible();
            return 0;
        },
        nullptr);
    const int s = sheetOf(QStringLiteral("表4"));
    SummarySheets(statementTraits(QStringLiteral("N")), book, s, QStringLiteral("专项"), {})
        .GetSumTable4(QStringLiteral("2013ZX01"));
    // The trace is removed so that later statements on the connection no longer call into this
    // test.
    sqlite3_trace_v2(Datam->cn.handle(), 0, nullptr, nullptr);
    EXPECT_TRUE(shownWhileRead);
    // The window is hidden again once filling ends, and the record is still written.
    EXPECT_FALSE(frmProgress->isVisible());
    EXPECT_EQ(book.cellText(s, 1, 10), QStringLiteral("2013ZX01001"));
}

TEST_F(SummarySheetsTest, Table4WithoutSubordinatesChangesNothing)
{
    // The only view set up is empty, and the sheet must keep its row count, leave row 9 shown and
    // raise no prompt.
    replaceView(QStringLiteral("vBN4_E"), kViewColumns4, {});
    const int s = sheetOf(QStringLiteral("表4"));
    const int rows = book.sheet(s).rows();
    SummarySheets(statementTraits(QStringLiteral("N")), book, s, QString(), {}).GetSumTable4(QStringLiteral("2013ZX01001001000100"));
    EXPECT_EQ(book.sheet(s).rows(), rows);
    EXPECT_FALSE(book.sheet(s).isRowHidden(9));
    EXPECT_TRUE(prompts.recorded.isEmpty());
}

TEST_F(SummarySheetsTest, YearOfTheSheetLabel)
{
    // The year is the number after the dash of the label; a label without one throws.
    EXPECT_EQ(SummarySheets::yearOfLabel(QStringLiteral("表5-2014")), 2014);
    EXPECT_THROW(SummarySheets::yearOfLabel(QStringLiteral("表5")), std::runtime_error);
    const int s = sheetOf(QStringLiteral("表5"));
    ASSERT_GE(s, 0);
    book.sheet(s).setLabel(QStringLiteral("表5-2014"));
    SummarySheets(statementTraits(QStringLiteral("N")), book, s, QString(), {}).GetSumTable5(QStringLiteral("2013ZX01001"));
    // After relabelling, GetSumTable5 writes the label's year 2014 into column 12, row 3, without
    // any prompt.
    EXPECT_DOUBLE_EQ(book.cellNumber(s, 12, 3), 2014.0);
    EXPECT_TRUE(prompts.recorded.isEmpty()) << prompts.lastText().toStdString();
}

TEST_F(SummarySheetsTest, TotalTable5SumsTheDetailRowsByGroupAndCategory)
{
    const QString id = QStringLiteral("2013ZX01001");
    // One row per table tBNDF01 to tBNDF12, the number padded to two digits.
    for (int t = 1; t <= 12; ++t)
        user(QStringLiteral("insert into tBNDF%1 (sProjID, iYear) values (?, 2012)").arg(t, 2, 10, QLatin1Char('0')), {id});
    // A value placed beforehand, to show that totalling overwrites it.
    user(QStringLiteral("update tBNDF01 set F1701=99"));
    // Adds a detail row to tBNDF19 with F09..F28 each set to base + its column number, e.g. base
    // 100 gives F09 = 109.
    auto detail = [&](int row, const char* category, const char* group, double base) {
        QString cols, marks;
        QVariantList values{id, 2012, row, QString::fromLatin1(category), QString::fromLatin1(group)};
        for (int f = 9; f <= 28; ++f) {
            cols += QStringLiteral(",F%1").arg(f, 2, 10, QLatin1Char('0'));
            marks += QStringLiteral(",?");
            values << base + f;
        }
        user(QStringLiteral("insert into tBNDF19 (sProjID, iYear, iRowID, C03, C04") + cols + QStringLiteral(") values (?,?,?,?,?") +
                 marks + QStringLiteral(")"),
             values);
    };
    // Rows 1 and 2 share category A and group B and are summed; row 3 is category C in group A.
    detail(1, "A", "B", 0);
    detail(2, "A", "B", 100);
    detail(3, "C", "A", 0);
    ASSERT_TRUE(TotalTable5(statementTraits(QStringLiteral("N")), id, 2012));
    auto value = [&](int table, const QString& column) {
        return userValue(QStringLiteral("select %1 from tBNDF%2 where sProjID=? and iYear=2012").arg(column).arg(table, 2, 10, QLatin1Char('0')),
                         {id})
            .toDouble();
    };
    // Group B, category A: tables 05..08, columns F1701..F1705 take F09..F13, F14..F18 ...
    EXPECT_DOUBLE_EQ(value(5, QStringLiteral("F1701")), 9 + 109);
    EXPECT_DOUBLE_EQ(value(5, QStringLiteral("F1705")), 13 + 113);
    EXPECT_DOUBLE_EQ(value(8, QStringLiteral("F1705")), 28 + 128);
    // Group A, category C: tables 01..04, column group 19.
    EXPECT_DOUBLE_EQ(value(1, QStringLiteral("F1901")), 9);
    EXPECT_DOUBLE_EQ(value(1, QStringLiteral("F1701")), 0); // re-totalled: no detail rows of A/A
    // No detail row maps to table 12, so its column ends at 0.
    EXPECT_DOUBLE_EQ(value(12, QStringLiteral("F2205")), 0);
}

TEST_F(SummarySheetsTest, AttachedTable2IgnoresTheAcceptanceYear)
{
    // The view of part 01 gets every column its dictionary rows name, each holding 42.5.
    vantrel::db::DataSet dict(&Datam->cnLib);
    dict.open(QStringLiteral("select distinct sFieldName, iRow, iCol from tDescribeCell where upper(sTableName)='TBPDE01'"
                             " and (sFormat='' or sFormat='2' or sFormat is null)"));
    ASSERT_GT(dict.recordCount(), 0);
    QStringList columns{QStringLiteral("sProjID text")};
    QVariantList values{QStringLiteral("2013ZX01001")};
    QList<std::pair<int, int>> cells;
    QStringList seen;
    for (dict.first(); !dict.eof(); dict.next()) {
        // The cell is kept before the duplicate check, so every dictionary cell is checked even
        // when its field name repeats.
        cells << std::pair{dict.asInteger(QStringLiteral("iCol")), dict.asInteger(QStringLiteral("iRow"))};
        const QString f = dict.asString(QStringLiteral("sFieldName"));
        // Field names are taken once regardless of case, as one table cannot hold two columns
        // differing only in case.
        if (seen.contains(f, Qt::CaseInsensitive))
            continue;
        seen << f;
        columns << f + QStringLiteral(" real");
        values << 42.5;
    }
    replaceView(QStringLiteral("vBP2_01_B"), columns.join(QLatin1Char(',')), {values});
    // The project is stored under acceptance year 2012 while the fixture sets 2013, and the sheet
    // must still be filled.
    user(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values ('2013ZX01001', '去年的项目', 2012, 0)"));
    Workbook p;
    p.addSheet(QStringLiteral("附表2"), 40, 80);
    SummarySheets(statementTraits(QStringLiteral("P")), p, 0, QStringLiteral("去年的项目"), {}).GetSumAttachedTable2(QStringLiteral("2013ZX01001"));
    for (const auto& [col, row] : cells)
        EXPECT_DOUBLE_EQ(p.cellNumber(0, col, row), 42.5) << col << "," << row;
    // The header row 3 gets the ID in column 4 and the project name in column 9.
    EXPECT_EQ(p.cellText(0, 4, 3), QStringLiteral("2013ZX01001"));
    EXPECT_EQ(p.cellText(0, 9, 3), QStringLiteral("去年的项目"));
    EXPECT_TRUE(prompts.recorded.isEmpty()) << prompts.lastText().toStdString();
}

TEST_F(SummarySheetsTest, PrintCopiesFillTheirPartsAndTheFixedPart)
{
    // One dictionary row of the fixed part in place of the shipped ones.
    Datam->cnLib.execute(QStringLiteral("delete from tDescribeCellPrint where sTableName='TBNDF01F'"));
    // The fixed part TBNDF01F now has one print dictionary entry, field F01 at row 40, column 3.
    Datam->cnLib.execute(QStringLiteral("insert into tDescribeCellPrint (sFileName, iSheetIndex, sSheetName, sTableName, iFixedTable,"
                                        " sFieldName, iRow, iCol, sFormat) values ('BNA.cll', 2, '表3', 'TBNDF01F', 1, 'F01', 40, 3, '1')"));
    replaceView(QStringLiteral("vBN3_0_B"), QStringLiteral("sProjID text, iYearLX integer, F01 real"), {{QStringLiteral("2013ZX01001"), 2013, 77.0}});
    Workbook p;
    p.addSheet(QStringLiteral("表3"), 20, 60);
    SummaryOptions options;
    // The print dictionary is read in place of the default one, without the progress window, for
    // parts 1 to 4 plus the fixed part.
    options.dictTable = QStringLiteral("tDescribeCellPrint");
    options.useProgress = false;
    options.firstPart = 1;
    options.lastPart = 4;
    options.fixedPart = true;
    SummarySheets(statementTraits(QStringLiteral("N")), p, 0, QString(), options).GetSumTable3(QStringLiteral("2013ZX01001"));
    // 77 is the F01 of vBN3_0_B, landing in the cell named by the one dictionary row.
    EXPECT_DOUBLE_EQ(p.cellNumber(0, 3, 40), 77.0);
    EXPECT_TRUE(prompts.recorded.isEmpty()) << prompts.lastText().toStdString();
}
