// The statistics query's shipped resources: its condition templates and export sheet, the search
// dictionary of the library, and the per-level views of the workbook.
#include "ResourceDb.h"

#include <set>

using namespace restest;

TEST(SearchResources, TemplatesLieUnderCellSearchInTheirCanonicalSpelling) {
    for (const char* file : {"br_1&5.cll", "br_1&6.cll", "searchinfo.cll"})
        EXPECT_TRUE(std::filesystem::exists(programDir() / "cell" / "Search" / file)) << file;
}

// BR_1&5.cll borrows the rows of BR_1&6.cll; every row names a column its table or view has, also
// after the query's replacement by the per-level views of both kinds.
TEST(SearchResources, EveryDictionaryColumnExistsInTheWorkbookAndInEveryLevelView) {
    Db lib(programDir() / "InitData" / "VANTRELLib.mdb");
    Db wb(programDir() / "InitData" / "VANTRELdb.mdb");
    EXPECT_EQ(lib.value("select count(*) from tDescribeSearch where sFileName = 'BR_1&5.cll'"), "0");
    EXPECT_EQ(lib.value("select count(*) from tDescribeSearchResult where sFileName = 'BR_1&5.cll'"), "0");
    auto conditions = lib.rows("select sTableName, sFieldName from tDescribeSearch where sFileName = 'BR_1&6.cll'");
    auto results = lib.rows("select sTableName, sFieldName from tDescribeSearchResult where sFileName = 'BR_1&6.cll'");
    EXPECT_GE(conditions.size(), 10u);
    EXPECT_GT(results.size(), 30u);  // more than the 30 a query may show
    std::vector<std::pair<std::string, std::string>> columns;
    for (const auto& list : {conditions, results})
        for (const auto& r : list) {
            EXPECT_EQ(r[1].substr(0, r[0].size() + 1), r[0] + ".");  // table.column
            columns.push_back({r[0], r[1].substr(r[1].find('.') + 1)});
        }
    for (const auto& [table, column] : columns) {
        std::vector<std::string> names = {table};
        if (table.rfind("tBRDF", 0) == 0)
            for (const char* prefix : {"vBR3_", "vBR4_"})
                for (const char* level : {"B", "C", "D", "E"})
                    names.push_back(std::string(prefix) + (table == "tBRDF01F" ? std::string("F") : table.substr(6, 1) + "_" + level));
        for (const auto& name : names)
            EXPECT_EQ(wb.prepareError("select " + column + " from " + name), "") << name << "." << column;
    }
}

// The level views total the base projects below each project of their level, reading the
// statistics tables (vBR4_) or the yearly statements of module N (vBR3_).
TEST(SearchResources, LevelViewsTotalTheBaseProjectsOfTheSubtree) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const auto copy = scratchFile(scratch, "search_views_test.mdb");
    std::filesystem::copy_file(programDir() / "InitData" / "VANTRELdb.mdb", copy,
                               std::filesystem::copy_options::overwrite_existing);
    {
        Db wb(copy, true);
        const char* setup =
            "insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values"
            " ('2013ZX01001', 'X', 2013, 0), ('2013ZX01001001', 'T1', 2013, 1), ('2013ZX01001002', 'T2', 2013, 1),"
            " ('2013ZX01002', 'Y', 2013, 1);"
            "insert into tBRDF01 (sProjID, iYear, F0101) values ('2013ZX01001001', 0, 100), ('2013ZX01001002', 0, 50),"
            " ('2013ZX01002', 0, 7), ('2013ZX01001', 0, 999);"
            "insert into tBNDF01 (sProjID, iYear, F0102) values ('2013ZX01001001', 2012, 10), ('2013ZX01001001', 2013, 20);"
            "insert into tBNDF05 (sProjID, iYear, F0102) values ('2013ZX01001002', 2013, 5);"
            "insert into tBNDF03 (sProjID, iYear, F0102) values ('2013ZX01001002', 2013, 1000);";
        ASSERT_EQ(sqlite3_exec(wb.handle(), setup, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(wb.handle());
        // a summary project's own row does not count
        EXPECT_EQ(wb.rows("select sProjID, F0101, F0102 from vBR4_1_B order by sProjID"),
                  (std::vector<std::vector<std::string>>{{"2013ZX01001", "150.0", "0.0"}, {"2013ZX01002", "7.0", "0.0"}}));
        EXPECT_EQ(wb.value("select F0101 from vBR4_1_C where sProjID = '2013ZX01001002'"), "50.0");
        // approved budget: groups 1 to 3 (tables 01, 05, 09) of every year; expenditure stays apart
        EXPECT_EQ(wb.value("select F0102 from vBR3_1_B where sProjID = '2013ZX01001'"), "35.0");
        EXPECT_EQ(wb.value("select F0102 from vBR3_3_B where sProjID = '2013ZX01001'"), "1000.0");
        // every project of the level has a row, with or without figures
        EXPECT_EQ(wb.value("select count(*) from vBR3_2_C"), "2");
        EXPECT_EQ(wb.value("select count(*) from vBR4_F"), "4");
    }
}
