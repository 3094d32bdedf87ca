// The summary views of the workbook: the same rows as the views of the previous form (kept in
// ReferenceViews.cpp) over a workbook of several programmes, levels, acceptance years and years;
// and a query of one project reaches only its own subtree (no statement table read whole, no
// index built over every project).
#include "ResourceDb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace resgen::reference {
std::vector<std::string> summaryViewsBeforeRanges();
}

namespace {

using restest::Db;

struct Value {
    int type;
    double number;
    std::string text;
};
using Row = std::vector<Value>;

std::vector<Row> rowsOf(const Db& db, const std::string& sql)
{
    std::vector<Row> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db.handle()) << " in " << sql.substr(0, 200);
        return out;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        Row row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const int type = sqlite3_column_type(st, i);
            const auto* t = sqlite3_column_text(st, i);
            row.push_back({type, sqlite3_column_double(st, i), t ? reinterpret_cast<const char*>(t) : ""});
        }
        out.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    // Rows in the order of their key columns (text first, then numbers).
    std::sort(out.begin(), out.end(), [](const Row& a, const Row& b) {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (a[i].text != b[i].text)
                return a[i].text < b[i].text;
        }
        return false;
    });
    return out;
}

bool same(const Value& a, const Value& b)
{
    if ((a.type == SQLITE_NULL) != (b.type == SQLITE_NULL))
        return false;
    if (a.type == SQLITE_FLOAT || a.type == SQLITE_INTEGER)
        return std::fabs(a.number - b.number) <= 1e-9 * std::max(1.0, std::fabs(a.number));
    return a.text == b.text;
}

// A workbook: two programmes in two acceptance years, base data at the project, topic, subtopic
// and task levels, a summary record with statement rows of its own, rows missing for some years and
// tables, NULL amounts and units, and a programme whose ID another one's starts with in the same
// characters.
class SummaryViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = restest::scratchFile(dir_, "w.mdb");
        std::filesystem::copy_file(restest::programDir() / "InitData" / "VANTRELdb.mdb", path_);
        db_ = std::make_unique<Db>(path_, true);
        ASSERT_EQ(db_->exec("begin"), "");
        const std::vector<std::pair<std::string, int>> records = {{"2013ZX01", 0},           {"2013ZX01001", 0},
                                                                  {"2013ZX01001001", 1},     {"2013ZX01001002", 1},
                                                                  {"2013ZX01002", 1},        {"2013ZX01003", 0},
                                                                  {"2013ZX01003001", 0},     {"2013ZX01003001-001", 1},
                                                                  {"2013ZX01003001-002", 0}, {"2013ZX01003001-002-001", 1},
                                                                  {"2013ZX02", 0},           {"2013ZX02001", 0},
                                                                  {"2013ZX02001001", 1},     {"2013ZX11", 0},
                                                                  {"2013ZX11001", 0},        {"2013ZX11001001", 1}};
        std::mt19937 random(42);
        std::vector<std::string> tables;
        for (const auto& row : db_->rows("select name from sqlite_master where type = 'table' and (name like 'tBND%' or "
                                         "name like 'tBMD%' or name like 'tBPD%')"))
            tables.push_back(row[0]);
        for (int yearLX : {2012, 2013}) {
            for (const auto& [id, base] : records) {
                if (yearLX == 2012 && id.rfind("2013ZX02", 0) == 0)
                    continue;
                exec("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values ('" + id + "', '名" + id + "', " +
                     std::to_string(yearLX) + ", " + std::to_string(base) + ")");
            }
        }
        for (const auto& [id, base] : records) {
            // Summary records get rows too (the views must leave them out where they did).
            for (const std::string& table : tables) {
                const auto columns = db_->columns(table);
                if (std::find(columns.begin(), columns.end(), "iRowID") != columns.end())
                    continue;
                std::vector<std::string> amounts;
                for (const auto& c : columns)
                    if (c.size() > 1 && c[0] == 'F')
                        amounts.push_back(c);
                const bool yearly = table[4] == 'F' || table[4] == 'f';
                for (int year : yearly ? std::vector<int>{2011, 2012, 2013} : std::vector<int>{0}) {
                    if (random() % 5 == 0)
                        continue;
                    std::string names = "sProjID, iYear", values = "'" + id + "', " + std::to_string(year);
                    for (const auto& c : amounts) {
                        names += ", " + c;
                        values += random() % 7 == 0 ? std::string(", NULL")
                                                    : ", " + std::to_string(static_cast<double>(random() % 100000) / 100.0);
                    }
                    // The unit (C03 of the base information, …E01 and …D01): a name, empty or missing.
                    if (table.size() == 7 && table.substr(4) != "F01" && table.substr(5) == "01" &&
                        std::find(columns.begin(), columns.end(), "C03") != columns.end()) {
                        const auto pick = random() % 3;
                        names += ", C03";
                        values += pick == 0   ? std::string(", NULL")
                                  : pick == 1 ? std::string(", ''")
                                              : ", '单位" + std::to_string(random() % 1000) + "'";
                    }
                    exec("insert into " + table + " (" + names + ") values (" + values + ")");
                }
            }
        }
        ASSERT_EQ(db_->exec("commit"), "");
    }

    void exec(const std::string& sql) { ASSERT_EQ(db_->exec(sql), "") << sql.substr(0, 200); }

    QTemporaryDir dir_;
    std::filesystem::path path_;
    std::unique_ptr<Db> db_;
};

std::string viewName(const std::string& createView)
{
    const std::string head = "CREATE VIEW ";
    return createView.substr(head.size(), createView.find(' ', head.size()) - head.size());
}

TEST_F(SummaryViews, GiveTheRowsOfThePreviousForm)
{
    const auto reference = resgen::reference::summaryViewsBeforeRanges();
    ASSERT_GT(reference.size(), 400u);
    exec("begin");
    for (const std::string& sql : reference)
        exec("CREATE VIEW ref_" + sql.substr(std::string("CREATE VIEW ").size()));
    exec("commit");
    int rowsCompared = 0;
    for (const std::string& sql : reference) {
        const std::string name = viewName(sql);
        const auto expected = rowsOf(*db_, "select * from ref_" + name);
        const auto actual = rowsOf(*db_, "select * from " + name);
        ASSERT_EQ(actual.size(), expected.size()) << name;
        for (std::size_t r = 0; r < actual.size(); ++r) {
            ASSERT_EQ(actual[r].size(), expected[r].size()) << name;
            for (std::size_t c = 0; c < actual[r].size(); ++c)
                ASSERT_TRUE(same(actual[r][c], expected[r][c]))
                    << name << " row " << r << " column " << c << ": " << actual[r][c].text << " <> " << expected[r][c].text;
        }
        rowsCompared += static_cast<int>(actual.size());
    }
    EXPECT_GT(rowsCompared, 2000);
}

// The plan of one project's query: every table read by its key, no table read whole (SCAN of a
// statement table or of the union of them) and no automatic index. The root's part of a view is
// left out: its total reads everything, and a query of another project skips it.
TEST_F(SummaryViews, ReadOneProjectsSubtreeByTheKey)
{
    const char* queries[] = {
        "select * from vBN2_01_B where sProjID = '2013ZX01001' and iYearLX = 2013 order by iYear",
        "select * from vBN2_03_A where sProjID = '2013ZX01' and iYearLX = 2013 order by iYear",
        "select * from vBM2_02_C where sProjID = '2013ZX01001001' and iYearLX = 2013 order by iYear",
        "select * from vBN3_05_C where sProjID = '2013ZX01001001' and iYearLX = 2013",
        "select * from vBN5_0_D where sProjID = '2013ZX01003001-001' and iYearLX = 2013 and iYear = 2012",
        "select * from vBN6_1 where sProjID = '2013ZX01001001' and iYearLX = 2013",
        "select * from vBM6_3 where sProjID = '2013ZX01001' and iYearLX = 2013",
        "select * from vBP2_04_B where sProjID = '2013ZX01001'",
        "select * from vBM3_01_C v where v.sProjID >= '2013ZX01001' and v.sProjID < '2013ZX01001' || char(1114111)",
        "select * from vBN4_C where iYearLX = 2013 and sProjID >= '2013ZX01' and sProjID < '2013ZX01' || char(1114111)",
    };
    for (const char* query : queries) {
        // The plan up to the root's part of a view (its total over everything).
        std::string plan;
        for (const auto& row : db_->rows(std::string("explain query plan ") + query)) {
            if (row.back() == "UNION ALL")
                break;
            plan += row.back() + "\n";
        }
        EXPECT_EQ(plan.find("AUTOMATIC"), std::string::npos) << query << "\n" << plan;
        EXPECT_EQ(plan.find("SCAN t"), std::string::npos) << query << "\n" << plan;
        EXPECT_EQ(plan.find("SCAN b"), std::string::npos) << query << "\n" << plan;
        EXPECT_EQ(plan.find("SCAN p"), std::string::npos) << query << "\n" << plan;
        EXPECT_EQ(plan.find("MATERIALIZE t"), std::string::npos) << query << "\n" << plan;
    }
}

} // namespace

namespace {

// The acceptance rules that compare 附表2 with the audited years of the subtree: each sums a yearly
// table over the IDs below the record's. Their sums equal those of the prefix form for every record
// of the workbook (programmes whose IDs share characters, records at every level), and the rule as
// the audit runs it for one record reads the yearly table by its key.
TEST_F(SummaryViews, AcceptanceRulesSumTheAuditedSubtreeAsBeforeByTheKey)
{
    const Db lib(restest::libraryPath());
    const auto rules = lib.rows("select iVerifyNo, sTableName, sRelations from tRelation where sRelations like '%sum(y.%' "
                                "and sRelations like '%y.sProjID%' || sTableName || '.sProjID%' and sRelations not like "
                                "'%y.sProjID=%' order by iVerifyNo");
    ASSERT_EQ(rules.size(), 45u);
    const std::string where = " y where ", tail = " and y.iYear<>0)";
    int sums = 0;
    for (const auto& rule : rules) {
        SCOPED_TRACE(rule[0]);
        const std::string& view = rule[1];
        const std::string& relation = rule[2];
        const std::size_t begin = relation.find("(select coalesce(sum(y.");
        const std::size_t cut = relation.find(where, begin);
        const std::size_t end = relation.find(tail, cut);
        ASSERT_NE(end, std::string::npos) << relation;
        const std::string audited = relation.substr(begin, end + tail.size() - begin);
        const std::string byPrefix = relation.substr(begin, cut + where.size() - begin) + "substr(y.sProjID,1,length(" + view +
                                     ".sProjID))=" + view + ".sProjID" + tail;
        const auto actual = rowsOf(*db_, "select sProjID, " + audited + " from " + view);
        const auto expected = rowsOf(*db_, "select sProjID, " + byPrefix + " from " + view);
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t r = 0; r < actual.size(); ++r) {
            EXPECT_EQ(actual[r][0].text, expected[r][0].text);
            EXPECT_TRUE(same(actual[r][1], expected[r][1]))
                << actual[r][0].text << ": " << actual[r][1].text << " <> " << expected[r][1].text;
            sums += actual[r][1].number != 0 ? 1 : 0;
        }
        // As the audit builds it: the rule's expression over its view, joined on the record.
        std::string plan;
        for (const auto& row : db_->rows("explain query plan select " + relation + " as rslt from " + view + " where 1=1 and " +
                                         view + ".sProjID='2013ZX01001'"))
            plan += row.back() + "\n";
        EXPECT_EQ(plan.find("SCAN y"), std::string::npos) << plan;
        EXPECT_NE(plan.find("SEARCH y"), std::string::npos) << plan;
    }
    EXPECT_GT(sums, 100);
}

} // namespace
