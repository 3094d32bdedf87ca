// Per-level views of the statistics query. The search dictionary names the statistics tables
// tBRDF01 (approved budget), tBRDF02 (adjusted budget), tBRDF03 (expenditure), each a grid of the
// 24 expenditure subjects by total and four funding sources, and tBRDF01F (funding mode, unit kind,
// start-up funds and dates), one row per project with iYear 0. A query over a level replaces the
// table names by these views:
//  - vBR4_k_L totals tBRDF0k of the base projects below each project of level L, vBR4_F gives
//    the tBRDF01F row of every project (the statistics tables as stored);
//  - vBR3_k_L totals the same amounts from the yearly statements of module N (tBNDF01 … 12: the
//    approved, adjusted and spent tables of the three unit groups, over all years), vBR3_F takes
//    the project facts from 表1 and the cover of module N, the base table (E) first.
// Every project has a row in each view, so joining all of them drops none. The totals group the rows
// by the ID prefix of the level, so a query reads each table once.
#include "Views.h"

#include <sstream>

namespace resgen {
namespace {

struct Level {
    char letter;
    int length;
};
const Level kSearchLevels[] = {{'B', 11}, {'C', 14}, {'D', 18}, {'E', 22}};

std::string gridSums() {
    std::ostringstream s;
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 5; ++c) {
            auto n = "F" + two(r) + two(c);
            s << (r == 1 && c == 1 ? "" : ", ") << "SUM(t." << n << ") AS " << n;
        }
    return s.str();
}

std::string gridColumns() {
    std::ostringstream s;
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 5; ++c) s << ", F" << two(r) << two(c);
    return s.str();
}

// Every project of the level with the rows of `source` (a table or a parenthesised union) of the
// base projects below it, totalled per ID prefix; a project without such rows reads 0.
std::string levelTotals(const std::string& name, const std::string& source, const Level& level) {
    auto len = std::to_string(level.length);
    std::ostringstream values;
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 5; ++c) {
            auto n = "F" + two(r) + two(c);
            values << ", COALESCE(s." << n << ", 0) AS " << n;
        }
    return "CREATE VIEW " + name + " AS SELECT p.sProjID AS sProjID" + values.str() +
           " FROM (SELECT DISTINCT sProjID FROM tProjInfo WHERE length(sProjID) = " + len + ") p LEFT JOIN"
           " (SELECT substr(t.sProjID, 1, " + len + ") AS sProjID, " + gridSums() + " FROM " + source +
           " t WHERE length(t.sProjID) >= " + len +
           " AND EXISTS (SELECT 1 FROM tProjInfo b WHERE b.sProjID = t.sProjID AND b.iBaseFlag = 1)"
           " GROUP BY substr(t.sProjID, 1, " + len + ")) s ON s.sProjID = p.sProjID";
}

// One fact of 表1 or the cover of module N: the base table first, else the summary table.
std::string fact(const std::string& column, const std::string& table, const std::string& alias) {
    return "COALESCE((SELECT e." + column + " FROM tBNDE" + table + " e WHERE e.sProjID = p.sProjID AND e.iYear = 0),"
           " (SELECT d." + column + " FROM tBNDD" + table + " d WHERE d.sProjID = p.sProjID AND d.iYear = 0)) AS " + alias;
}

}  // namespace

std::vector<std::string> searchViews() {
    std::vector<std::string> out;
    for (const auto& level : kSearchLevels) {
        std::string L(1, level.letter);
        for (int k = 1; k <= 3; ++k) {
            out.push_back(levelTotals("vBR4_" + std::to_string(k) + "_" + L,
                                      "(SELECT sProjID" + gridColumns() + " FROM tBRDF0" + std::to_string(k) + " WHERE iYear = 0)", level));
            std::ostringstream u;
            for (int g = 0; g < 3; ++g)
                u << (g ? " UNION ALL " : "") << "SELECT sProjID" << gridColumns() << " FROM tBNDF" << two(g * 4 + k)
                  << " WHERE iYear <> 0";
            out.push_back(levelTotals("vBR3_" + std::to_string(k) + "_" + L, "(" + u.str() + ")", level));
        }
    }
    std::string facts = "f.iYear AS iYear";
    for (int i = 1; i <= 20; ++i) facts += ", f.F" + two(i) + " AS F" + two(i);
    for (int i = 21; i <= 23; ++i) facts += ", f.C" + two(i) + " AS C" + two(i);
    out.push_back("CREATE VIEW vBR4_F AS SELECT p.sProjID AS sProjID, " + facts +
                  " FROM (SELECT DISTINCT sProjID FROM tProjInfo) p LEFT JOIN tBRDF01F f ON f.sProjID = p.sProjID AND f.iYear = 0");
    out.push_back("CREATE VIEW vBR3_F AS SELECT p.sProjID AS sProjID, 0 AS iYear, " + fact("F07", "01", "F01") + ", " +
                  fact("F05", "0", "F02") + ", " + fact("F06", "0", "F03") + ", " + fact("C05", "01", "C21") + ", " +
                  fact("C09", "01", "C22") + ", " + fact("C10", "01", "C23") +
                  " FROM (SELECT DISTINCT sProjID FROM tProjInfo) p");
    return out;
}

}  // namespace resgen
