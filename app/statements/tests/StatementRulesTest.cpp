/*
 * Tests the statement rules as plain functions on small in-memory workbooks and strings, each case
 * table pairing inputs with the exact results expected. The rules covered are year copies of the
 * last sheet, which commands are enabled, cover texts, drop lists, checks of typed amounts and
 * their rounding, row positions for inserts, and funding totals. StatementRulesDb adds two tests
 * on the fixture's database. They run the SQL built by clearTrashStatements and filterQuery and
 * count or list the rows that result.
 */
#include "StatementFixture.h"
#include "StatementRules.h"

#include "Common.h"
#include "Database.h"
#include "Datam.h"
#include "Workbook.h"

#include <cmath>

using vantrel::sheet::Workbook;

namespace {

// Each label becomes one 5×20 sheet in the order given, so a sheet's index is its label's position
// in the list.
Workbook bookWithLabels(const QStringList& labels)
{
    Workbook book;
    for (const QString& l : labels)
        book.addSheet(l, 5, 20);
    return book;
}

QStringList labels(const Workbook& book)
{
    QStringList out;
    for (int i = 0; i < book.sheetCount(); ++i)
        out << book.sheet(i).label();
    return out;
}

} // namespace

TEST(StatementRules, YearCopiesReplaceTheLastSheet)
{
    Workbook book = bookWithLabels({QStringLiteral("封面"), QStringLiteral("表1"), QStringLiteral("表5")});
    // The text is put on sheet 2, the last sheet, before copying; reading it back on sheet 3, the
    // second copy, shows that copies keep the contents of the sheet they replace.
    book.setCellText(2, 1, 1, QStringLiteral("年度"));
    addYearCopies(book, {2011, 2013});
    EXPECT_EQ(labels(book), (QStringList{QStringLiteral("封面"), QStringLiteral("表1"), QStringLiteral("表5-2011"),
                                         QStringLiteral("表5-2013")}));
    EXPECT_EQ(book.cellText(3, 1, 1), QStringLiteral("年度"));

    Workbook none = bookWithLabels({QStringLiteral("封面"), QStringLiteral("表5")});
    // With no years the last sheet is removed and nothing takes its place.
    addYearCopies(none, {});
    EXPECT_EQ(labels(none), QStringList{QStringLiteral("封面")});
}

TEST(StatementRules, CommandStatesByIdLengthAndStatus)
{
    struct Case {
        const char* id;
        const char* status;
        // Per the table, the bare "0" disables everything, an 8-character ID only allows getting
        // data, and 11-character IDs allow editing. A second status character of 1 adds report. A
        // fifth character of 1 turns edit off and unreport on.
        bool edit, report, unreport, text, getData;
    } cases[] = {
        {"0", "0000000000", false, false, false, false, false},
        {"2013ZX01", "0000000000", false, false, false, false, true},
        {"2013ZX01001", "0000000000", true, false, false, true, true},
        {"2013ZX01001", "1100000000", true, true, false, true, true},
        {"2013ZX01001", "1000000000", true, false, false, true, true},
        {"2013ZX01001", "1100100000", false, false, true, true, true},
        {"2013ZX01001", "", true, false, false, true, true}, // a failed read counts as zeros
    };
    for (const Case& c : cases) {
        const CommandStates s = commandStatesFor(QString::fromLatin1(c.id), QString::fromLatin1(c.status));
        SCOPED_TRACE(std::string(c.id) + " " + c.status);
        EXPECT_EQ(s.edit, c.edit);
        EXPECT_EQ(s.report, c.report);
        EXPECT_EQ(s.unreport, c.unreport);
        EXPECT_EQ(s.text, c.text);
        // verify and compareVerify are checked against the text column, and print and exportExcel
        // must hold in every case.
        EXPECT_EQ(s.verify, c.text);
        EXPECT_EQ(s.compareVerify, c.text);
        EXPECT_EQ(s.getData, c.getData);
        EXPECT_TRUE(s.print);
        EXPECT_TRUE(s.exportExcel);
    }
}

TEST(StatementRules, CoverTexts)
{
    // An empty class gives an empty text. Flag 1 writes 长期 in place of the years and months, and a
    // zero count drops its piece, so 2 years and 0 months give "A★2年".
    EXPECT_EQ(coverClassText(QString(), 0, 2, 6), QString());
    EXPECT_EQ(coverClassText(QStringLiteral("A"), 0, 2, 6), QStringLiteral("A★2年6个月"));
    EXPECT_EQ(coverClassText(QStringLiteral("A"), 1, 2, 6), QStringLiteral("A★长期"));
    EXPECT_EQ(coverClassText(QStringLiteral("A"), 0, 0, 0), QStringLiteral("A★"));
    EXPECT_EQ(coverClassText(QStringLiteral("A"), 0, 2, 0), QStringLiteral("A★2年"));
    EXPECT_EQ(coverBaseText(1), QStringLiteral("（基础）"));
    EXPECT_EQ(coverBaseText(0), QStringLiteral("（汇总）"));
    // The level text depends on the ID: the 11-character one is project level and the 14-character
    // one topic level, while the 8- and 20-character IDs get no text.
    EXPECT_EQ(coverLevelText(QStringLiteral("2013ZX01")), QString());
    EXPECT_EQ(coverLevelText(QStringLiteral("2013ZX01001")), QStringLiteral("（项目级）"));
    EXPECT_EQ(coverLevelText(QStringLiteral("2013ZX01001001000100")), QString());
    EXPECT_EQ(coverLevelText(QStringLiteral("2013ZX01001001")), QStringLiteral("（课题级）"));
    // An old ID of only spaces counts as none.
    EXPECT_EQ(coverOldIdText(QStringLiteral("2013ZX01001"), QStringLiteral("   ")), QString());
    EXPECT_EQ(coverOldIdText(QStringLiteral("2013ZX01001"), QStringLiteral("2012ZX01009")),
              QStringLiteral("2013ZX01001（原2012ZX01009）"));
}

TEST(StatementRules, DropListsOfTable1)
{
    EXPECT_EQ(unitSubKinds(QStringLiteral("企业")).size(), 5);
    EXPECT_TRUE(unitSubKinds(QStringLiteral("个人")).isEmpty());
    // Every item, the last included, is followed by "\n\r".
    EXPECT_EQ(dropListText({QStringLiteral("甲"), QStringLiteral("乙")}), QStringLiteral("甲\n\r乙\n\r"));
    EXPECT_TRUE(isMunicipality(QStringLiteral("上海市")));
    EXPECT_FALSE(isMunicipality(QStringLiteral("河北省")));
}

// Per the cases, an amount beyond 1e14 in size, either sign, is flagged too large and rewritten as
// "0". Valid amounts round to two decimals with halves away from zero, and text that is not a
// number, or is zero, is left alone.
TEST(StatementRules, EntryOfTypedAmounts)
{
    struct Case {
        const char* typed;
        bool replace;
        const char* text;
        bool tooLarge;
    } cases[] = {
        {"100000000000000", true, "100000000000000", false}, // exactly 1e14 stands
        {"100000000000000.01", true, "0", true},
        {"-100000000000000000000", true, "0", true},         // refused as for positive amounts
        {"12.345", true, "12.35", false},
        {"-12.345", true, "-12.35", false},
        {"2.345", true, "2.35", false},
        {"0.004", true, "0", false},
        {"7", true, "7", false},
        {"abc", false, "", false},
        {"0", false, "", false},
        // Read as the number meant, then checked like any amount.
        {"1e15", true, "0", true},
        {"-2e14", true, "0", true},
        {"1.5e3", true, "1500", false},
        {"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x8E\xEF\xBC\x93\xEF\xBC\x94\xEF\xBC\x95", true, "12.35", false}, // full-width 12.345
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const EntryCheck r = checkEntry(QString::fromUtf8(c.typed), true);
        EXPECT_EQ(r.replace, c.replace);
        if (c.replace) {
            EXPECT_EQ(r.text, QString::fromLatin1(c.text));
        }
        EXPECT_EQ(r.tooLarge, c.tooLarge);
    }
    // With false as the second argument the entry is not rewritten, but a recalculation is asked
    // for.
    const EntryCheck text = checkEntry(QStringLiteral("12.345"), false);
    EXPECT_FALSE(text.replace);
    EXPECT_TRUE(text.recalc);
    // RoundEx takes halves away from zero on both signs: 234.5 gives 235 and -234.5 gives -235.
    EXPECT_EQ(RoundEx(234.5), 235);
    EXPECT_EQ(RoundEx(-234.5), -235);
    EXPECT_EQ(RoundEx(0.4), 0);
}

// A typed amount becomes RoundEx(v × 100) / 100: the offset 0.500000001 carries the last billionth
// of a cent up, and it is the binary product that RoundEx rounds.
TEST(StatementRules, TypedAmountsRoundThroughRoundEx)
{
    // Typed text, entry as rewritten.
    const std::pair<const char*, const char*> cases[] = {
        {"0.004999999995", "0.01"},
        {"1.004999999995", "1.01"},
        {"-1.004999999995", "-1.01"},
        {"1234567.005", "1234567.01"}, // × 100 in binary lies 1e-8 below the typed half cent
        {"-98765432.125", "-98765432.13"},
        {"0.015", "0.02"},
        {"2.675", "2.68"},
        {"12.3449", "12.34"},
    };
    for (const auto& [typed, text] : cases)
        EXPECT_EQ(checkEntry(QString::fromLatin1(typed), true).text, QString::fromLatin1(text)) << typed;
    // Amounts whose cents pass a 64-bit number stand as they are.
    for (const double v : {1e17, -1e20, 1e300})
        EXPECT_EQ(roundEntryAmount(v), v) << v;
    EXPECT_TRUE(std::isnan(roundEntryAmount(std::nan(""))));
}

// The cases show the start as one row above the current row, held between 5 and 7. Current row 3
// gives 5, 7 gives 6 and 9 gives 7, while row 10, beyond the limit row, gives -1.
TEST(StatementRules, InsertRowPositions)
{
    // Format row 5, three data rows (6..8), the library's end row 6: the limit row is 9.
    struct Case {
        int current, start;
    } cases[] = {{3, 5}, {5, 5}, {6, 5}, {7, 6}, {8, 7}, {9, 7}, {10, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(insertRowStart(5, 3, 6, c.current), c.start) << "current row " << c.current;
}

TEST(StatementRules, FundingTotalsNeedAllFourRowsEndingWithOtherFunds)
{
    Workbook book = bookWithLabels({QStringLiteral("表2")});
    const char* rows[] = {"中央财政资金合计", "合计", "地方财政资金合计", "单位自筹资金合计", "其他资金合计"};
    // Labels fill rows 9 to 13 in column 1 behind two spaces, and column 3 holds row × 1.5.
    int r = 9;
    for (const char* label : rows) {
        book.setCellText(0, 1, r, QStringLiteral("  ") + QString::fromUtf8(label));
        book.setCellNumber(0, 3, r, r * 1.5);
        ++r;
    }
    const auto totals = fundingTotals(book, 0);
    ASSERT_TRUE(totals.has_value());
    // 13.5 is row 9 (9 × 1.5) and 19.5 is row 13 (13 × 1.5): the plain 合计 at row 10 is skipped,
    // and the four totals are rows 9, 11, 12 and 13.
    EXPECT_DOUBLE_EQ((*totals)[0], 13.5);
    EXPECT_DOUBLE_EQ((*totals)[3], 19.5);
    EXPECT_TRUE(isFundingTotalLabel(QStringLiteral(" 中央财政资金合计 ")));
    EXPECT_FALSE(isFundingTotalLabel(QStringLiteral("合计")));

    // Once the last of the four rows no longer reads as the other-funds total, no totals are
    // returned at all.
    book.setCellText(0, 1, 13, QStringLiteral("其它"));
    EXPECT_FALSE(fundingTotals(book, 0).has_value());
}

class StatementRulesDb : public StatementFixture {};

TEST_F(StatementRulesDb, ClearTrashDataKeepsTheRowsOfTheDataType)
{
    const auto& n = statementTraits(QStringLiteral("N"));
    const QString id = QStringLiteral("2013ZX01001");
    // Each call empties both tables, then gives each a row of year 0 and one of year 2012 for the
    // same ID.
    auto seed = [&] {
        for (const char* t : {"tBNDD0", "tBNDE0"}) {
            user(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
            for (int y : {0, 2012})
                user(QStringLiteral("insert into %1 (sProjID, iYear) values (?, ?)").arg(QString::fromLatin1(t)), {id, y});
        }
    };
    auto count = [&](const char* t) { return userValue(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(t))).toInt(); };
    seed();
    for (const BoundSql& s : clearTrashStatements(n, id, QStringLiteral("D")))
        Common->ExecSQLCommand(s.sql, s.params);
    // With data type D one row stays in tBNDD0 and tBNDE0 is emptied; type E below does the
    // reverse.
    EXPECT_EQ(count("tBNDD0"), 1);
    EXPECT_EQ(count("tBNDE0"), 0);
    seed();
    for (const BoundSql& s : clearTrashStatements(n, id, QStringLiteral("E")))
        Common->ExecSQLCommand(s.sql, s.params);
    EXPECT_EQ(count("tBNDE0"), 1);
    EXPECT_EQ(count("tBNDD0"), 0);
    // An unknown data type yields no statements, and the P traits name their own tables (tBPDD0).
    EXPECT_TRUE(clearTrashStatements(n, id, QStringLiteral("F")).isEmpty());
    EXPECT_TRUE(clearTrashStatements(statementTraits(QStringLiteral("P")), id, QStringLiteral("D"))[0].sql.contains(QStringLiteral("tBPDD0")));
}

TEST_F(StatementRulesDb, FilterTextsAreTextNotSql)
{
    // The names hold a percent sign, a quote and an underscore, which would act as wildcards or
    // end a string if pasted into SQL.
    addProject(QStringLiteral("2013ZX01001"), QStringLiteral("百分之百%项目"), 1);
    addProject(QStringLiteral("2013ZX01002"), QStringLiteral("普通项目"), 1);
    addProject(QStringLiteral("2013ZX01003"), QStringLiteral("O'Brien_课题"), 1);
    // Runs the bound query on the main connection and returns the sProjID of each row in the order
    // read.
    auto ids = [&](const BoundSql& q) {
        vantrel::db::DataSet ds(&Datam->cn);
        Common->ExecSQLQuery(ds, q.sql, q.params);
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.asString(QStringLiteral("sProjID"));
        return out;
    };
    EXPECT_EQ(ids(filterQuery(2013, {}, {}, {}, {})).size(), 3);
    EXPECT_EQ(ids(filterQuery(2013, {}, QStringLiteral("%"), {}, {})), QStringList{QStringLiteral("2013ZX01001")});
    EXPECT_EQ(ids(filterQuery(2013, {}, QStringLiteral("O'Brien_"), {}, {})), QStringList{QStringLiteral("2013ZX01003")});
    // A name text shaped as SQL matches nothing, so it is taken as literal text.
    EXPECT_TRUE(ids(filterQuery(2013, {}, QStringLiteral("' or 1=1 --"), {}, {})).isEmpty());
    // The ID fragment "ZX0100" is found inside all three IDs.
    EXPECT_EQ(ids(filterQuery(2013, QStringLiteral("ZX0100"), {}, {}, {})).size(), 3);
}
