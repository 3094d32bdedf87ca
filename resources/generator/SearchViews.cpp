// Per-level views of the statistics query. The search dictionary names the statistics tables
// tBRDF01 (approved budget), tBRDF02 (adjusted budget), tBRDF03 (expenditure), each a grid of the
// 24 expenditure subjects by total and four funding sources, and tBRDF01F (funding mode, unit kind,
// start-up funds and dates), one row per project with iYear 0. A query over a level replaces the
// table names by these views:
//  - vBR4_k_L totals tBRDF0k of the base projects below each project of level L, vBR4_F gives
//    the tBRDF01F row of every project (the statistics tables as stored);
//  - vBR3_k_L totals the same amounts from the yearly statements of module N, vBR3_F takes the
//    project facts from 表1 and the cover of module N, the base table (E) first.
// Every project has a row in each view, so joining all of them drops none. What vBR3_k_L and
// vBR4_k_L total is stated once, in app/admin/SearchLevelViews.h: the statistics query computes the
// same totals from it in one pass.
#include "SearchLevelViews.h"
#include "Views.h"

#include <sstream>

namespace resgen {
namespace {

struct Level {
    char letter;
    int length;
};
const Level kSearchLevels[] = {{'B', 11}, {'C', 14}, {'D', 18}, {'E', 22}};

// The projects of the workbook, each once (a project kept in several acceptance years has a row per
// year in tProjInfo).
const std::string kEachProject = " p.iYearLX = (SELECT MIN(q.iYearLX) FROM tProjInfo q WHERE q.sProjID = p.sProjID)";

// The total of one column over the base projects in the subtree of p: the rows of `table` whose ID
// begins with p's (a range of the key, so the table's index finds them).
std::string subtreeSum(const std::string& table, const std::string& column, const std::string& yearCondition)
{
    return "COALESCE((SELECT SUM(t." + column + ") FROM " + table +
           " t WHERE t.sProjID >= p.sProjID AND t.sProjID < p.sProjID || char(127) AND t." + yearCondition +
           " AND EXISTS (SELECT 1 FROM tProjInfo b WHERE b.sProjID = t.sProjID AND b.iBaseFlag = 1)), 0.0)";
}

// Every project of the level with each grid column totalled over the tables (summed) below it; a
// project without such rows reads 0. The view is a plain select of tProjInfo, so a query joining it
// on the key finds its rows by the index and computes only the columns it reads.
std::string levelTotals(const std::string& name, const std::vector<std::string>& tables, const std::string& yearCondition,
                        const Level& level)
{
    std::ostringstream s;
    s << "CREATE VIEW " << name << " AS SELECT p.sProjID AS sProjID";
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 5; ++c) {
            auto n = "F" + two(r) + two(c);
            s << ", ";
            for (size_t i = 0; i < tables.size(); ++i)
                s << (i ? " + " : "") << subtreeSum(tables[i], n, yearCondition);
            s << " AS " << n;
        }
    s << " FROM tProjInfo p WHERE length(p.sProjID) = " << level.length << " AND" << kEachProject;
    return s.str();
}

// One fact of 表1 or the cover of module N: the base table first, else the summary table.
std::string fact(const std::string& column, const std::string& table, const std::string& alias)
{
    const std::string base = "(SELECT e." + column + " FROM tBNDE" + table + " e WHERE e.sProjID = p.sProjID AND e.iYear = 0)";
    const std::string summary = "(SELECT d." + column + " FROM tBNDD" + table + " d WHERE d.sProjID = p.sProjID AND d.iYear = 0)";
    return "COALESCE(" + base + ", " + summary + ") AS " + alias;
}

} // namespace

std::vector<std::string> searchViews()
{
    std::vector<std::string> out;
    for (const auto& level : kSearchLevels) {
        std::string L(1, level.letter);
        for (int k = 1; k <= 3; ++k)
            for (const char* prefix : {kSearchStatisticsViews, kSearchStatementsViews}) {
                const SearchLevelSource source = searchLevelSource(prefix, k);
                out.push_back(levelTotals(prefix + std::to_string(k) + "_" + L, source.tables, source.yearCondition, level));
            }
    }
    std::string facts = "f.iYear AS iYear";
    for (int i = 1; i <= 20; ++i)
        facts += ", f.F" + two(i) + " AS F" + two(i);
    for (int i = 21; i <= 23; ++i)
        facts += ", f.C" + two(i) + " AS C" + two(i);
    out.push_back("CREATE VIEW vBR4_F AS SELECT p.sProjID AS sProjID, " + facts +
                  " FROM tProjInfo p LEFT JOIN tBRDF01F f ON f.sProjID = p.sProjID AND f.iYear = 0 WHERE" + kEachProject);
    out.push_back("CREATE VIEW vBR3_F AS SELECT p.sProjID AS sProjID, 0 AS iYear, " + fact("F07", "01", "F01") + ", " +
                  fact("F05", "0", "F02") + ", " + fact("F06", "0", "F03") + ", " + fact("C05", "01", "C21") + ", " +
                  fact("C09", "01", "C22") + ", " + fact("C10", "01", "C23") + " FROM tProjInfo p WHERE" + kEachProject);
    return out;
}

} // namespace resgen
