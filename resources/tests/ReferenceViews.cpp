// The summary views as they were generated before the subtree was asked as a range of IDs: the
// reference that SummaryViewsTest compares the generated views with, row by row.
#include <sstream>
#include <string>
#include <vector>

namespace resgen::reference {
namespace {

std::string two(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

struct Level {
    char letter;
    int length;
};
const Level kLevels[] = {{'A', 8}, {'B', 11}, {'C', 14}, {'D', 18}, {'E', 22}};

std::string gridColumns(const std::string& alias, bool sum, int rows = 24, int cols = 5)
{
    std::ostringstream s;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            auto n = "F" + two(r) + two(c);
            s << (r == 1 && c == 1 ? "" : ", ");
            if (sum)
                s << "SUM(" << alias << "." << n << ") AS " << n;
            else
                s << alias << "." << n;
        }
    return s.str();
}

std::string flatColumns(const std::string& alias, int from, int to)
{
    std::ostringstream s;
    for (int i = from; i <= to; ++i)
        s << (i == from ? "" : ", ") << "SUM(" << alias << ".F" << two(i) << ") AS F" << two(i);
    return s.str();
}

// Subtree join: p is the summarised project (filtered by ID length), b each base project below it.
std::string subtree(int length)
{
    return " FROM tProjInfo p JOIN tProjInfo b ON substr(b.sProjID, 1, length(p.sProjID)) = p.sProjID"
           " AND b.iYearLX = p.iYearLX AND b.iBaseFlag = 1"
           " JOIN {T} t ON t.sProjID = b.sProjID {Y}"
           " WHERE length(p.sProjID) = " +
           std::to_string(length);
}

// Root part of a level-A view: everything of the acceptance year under the ID "0".
std::string root()
{
    return " FROM tProjInfo b JOIN {T} t ON t.sProjID = b.sProjID {Y} WHERE b.iBaseFlag = 1";
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to)
{
    size_t p = 0;
    while ((p = s.find(from, p)) != std::string::npos) {
        s.replace(p, from.size(), to);
        p += to.size();
    }
    return s;
}

// One summary view over table T with the selected value list V; perYear adds iYear.
std::string summaryView(const std::string& name, const std::string& table, const std::string& values, const Level& level,
                        bool perYear, bool yearRows)
{
    std::string yearCond = yearRows ? "AND t.iYear <> 0" : "AND t.iYear = 0";
    std::ostringstream s;
    s << "CREATE VIEW " << name << " AS SELECT p.sProjID AS sProjID, p.iYearLX AS iYearLX"
      << (perYear ? ", t.iYear AS iYear" : "") << ", " << values
      << replaceAll(replaceAll(subtree(level.length), "{T}", table), "{Y}", yearCond) << " GROUP BY p.sProjID, p.iYearLX"
      << (perYear ? ", t.iYear" : "");
    if (level.letter == 'A') {
        s << " UNION ALL SELECT '0', b.iYearLX" << (perYear ? ", t.iYear" : "") << ", " << values
          << replaceAll(replaceAll(root(), "{T}", table), "{Y}", yearCond) << " GROUP BY b.iYearLX"
          << (perYear ? ", t.iYear" : "");
    }
    return s.str();
}

} // namespace

std::vector<std::string> summaryViewsBeforeRanges()
{
    std::vector<std::string> out;
    for (char m : {'N', 'M'}) {
        std::string B = std::string("B") + m;
        std::string T = "tB" + std::string(1, m) + "DF";
        for (const auto& level : kLevels) {
            std::string L(1, level.letter);
            // 表3 and 表5: the twelve yearly tables, over all years and per year
            for (int nn = 1; nn <= 12; ++nn) {
                out.push_back(
                    summaryView("v" + B + "3_" + two(nn) + "_" + L, T + two(nn), gridColumns("t", true), level, false, true));
                out.push_back(
                    summaryView("v" + B + "5_" + two(nn) + "_" + L, T + two(nn), gridColumns("t", true), level, true, true));
            }
            out.push_back(summaryView("v" + B + "3_0_" + L, T + "01F", flatColumns("t", 1, 20), level, false, true));
            out.push_back(summaryView("v" + B + "5_0_" + L, T + "01F", flatColumns("t", 1, 20), level, true, true));

            // 表2: funding of one source per year. Source k (1 central, 2 local, 3 own, 4 other) is
            // column k + 1 of the yearly tables; F02 approved budget (tables 01, 05, 09), F03 adjusted
            // budget (02, 06, 10), F04 expenditure (03, 07, 11), all of the total row 01; the central
            // section adds the same for the capital construction row 16 as F06 to F08.
            for (int k = 1; k <= 4; ++k) {
                std::string c = two(k + 1);
                std::ostringstream u;
                const int tables[3][3] = {{1, 5, 9}, {2, 6, 10}, {3, 7, 11}};
                bool first = true;
                for (int part = 0; part < 3; ++part)
                    for (int tn : tables[part]) {
                        u << (first ? "" : " UNION ALL ") << "SELECT sProjID, iYear";
                        for (int q = 0; q < 3; ++q)
                            u << ", " << (q == part ? "F01" + c : std::string("0.0")) << " AS a" << q;
                        for (int q = 0; q < 3; ++q)
                            u << ", " << (q == part ? "F16" + c : std::string("0.0")) << " AS b" << q;
                        u << " FROM " << T << two(tn) << " WHERE iYear <> 0";
                        first = false;
                    }
                std::string values = "SUM(t.a0) AS F02, SUM(t.a1) AS F03, SUM(t.a2) AS F04";
                if (k == 1)
                    values += ", SUM(t.b0) AS F06, SUM(t.b1) AS F07, SUM(t.b2) AS F08";
                std::string table = "(" + u.str() + ")";
                out.push_back(summaryView("v" + B + "2_" + two(k) + "_" + L, table, values, level, true, true));
            }

            // 表4: one row per project of the level with its funding (tB?DE10 over the subtree).
            std::string N1 = "tB" + std::string(1, m) + "D";
            std::ostringstream v4;
            v4 << "CREATE VIEW v" << B << "4_" << L << " AS SELECT p.sProjID AS sProjID, p.sProjName AS sProjName,"
               << " COALESCE((SELECT C03 FROM " << N1 << "E01 WHERE sProjID = p.sProjID AND iYear = 0),"
               << " (SELECT C03 FROM " << N1 << "D01 WHERE sProjID = p.sProjID AND iYear = 0), '') AS sUnitName,"
               << " p.iYearLX AS iYearLX,"
               << " (SELECT SUM(COALESCE(f.F01,0) + COALESCE(f.F02,0) + COALESCE(f.F03,0) + COALESCE(f.F04,0)) FROM tProjInfo b "
                  "JOIN "
               << N1
               << "E10 f ON f.sProjID = b.sProjID WHERE substr(b.sProjID, 1, length(p.sProjID)) = p.sProjID AND b.iYearLX = "
                  "p.iYearLX) AS F01";
            for (int k = 1; k <= 4; ++k)
                v4 << ", (SELECT SUM(f.F" << two(k) << ") FROM tProjInfo b JOIN " << N1
                   << "E10 f ON f.sProjID = b.sProjID WHERE substr(b.sProjID, 1, length(p.sProjID)) = p.sProjID AND b.iYearLX = "
                      "p.iYearLX) AS F"
                   << two(k + 1);
            v4 << ", COALESCE((SELECT F05 FROM T" << N1.substr(1) << "E0 WHERE sProjID = p.sProjID AND iYear = 0),"
               << " (SELECT F05 FROM T" << N1.substr(1) << "D0 WHERE sProjID = p.sProjID AND iYear = 0), 0) AS fStartDate"
               << ", COALESCE((SELECT F06 FROM T" << N1.substr(1) << "E0 WHERE sProjID = p.sProjID AND iYear = 0),"
               << " (SELECT F06 FROM T" << N1.substr(1) << "D0 WHERE sProjID = p.sProjID AND iYear = 0), 0) AS fEndDate"
               << " FROM tProjInfo p WHERE length(p.sProjID) = " << level.length;
            out.push_back(v4.str());
        }

        // 表6: per group (1 A, 2 B, 3 C) and project (any level, and the root): adjusted budget and
        // expenditure over all years, columns 01/02 (total, central) of the yearly tables k = 2, 3
        // as F rr 01..04, and the later expenditure of tB?DE02/04/06 as F rr 05..06.
        for (int g = 1; g <= 3; ++g) {
            std::string E = "tB" + std::string(1, m) + "DE";
            std::ostringstream u, values;
            auto part = [&](const std::string& table, int slot, const std::string& cond) {
                u << (u.tellp() > 0 ? " UNION ALL " : "") << "SELECT sProjID";
                for (int r = 1; r <= 24; ++r)
                    for (int q = 1; q <= 6; ++q) {
                        int src = q % 2 == 1 ? 1 : 2;
                        u << ", " << ((q + 1) / 2 == slot ? "F" + two(r) + two(src) : std::string("0.0")) << " AS F" << two(r)
                          << two(q);
                    }
                u << " FROM " << table << " WHERE " << cond;
            };
            part(T + two((g - 1) * 4 + 2), 1, "iYear <> 0");
            part(T + two((g - 1) * 4 + 3), 2, "iYear <> 0");
            part(E + two(g * 2), 3, "iYear = 0");
            for (int r = 1; r <= 24; ++r)
                for (int q = 1; q <= 6; ++q)
                    values << (r == 1 && q == 1 ? "" : ", ") << "SUM(t.F" << two(r) << two(q) << ") AS F" << two(r) << two(q);
            std::ostringstream v;
            v << "CREATE VIEW v" << B << "6_" << g << " AS SELECT p.sProjID AS sProjID, p.iYearLX AS iYearLX, " << values.str()
              << " FROM tProjInfo p JOIN tProjInfo b ON substr(b.sProjID, 1, length(p.sProjID)) = p.sProjID"
              << " AND b.iYearLX = p.iYearLX AND b.iBaseFlag = 1 JOIN (" << u.str() << ") t ON t.sProjID = b.sProjID"
              << " GROUP BY p.sProjID, p.iYearLX"
              << " UNION ALL SELECT '0', b.iYearLX, " << values.str() << " FROM tProjInfo b JOIN (" << u.str()
              << ") t ON t.sProjID = b.sProjID WHERE b.iBaseFlag = 1 GROUP BY b.iYearLX";
            out.push_back(v.str());
        }
    }

    // 附表2 of the acceptance module: the eighteen tables and the fixed part, no year condition.
    for (const auto& level : kLevels) {
        std::string L(1, level.letter);
        for (int nn = 1; nn <= 18; ++nn)
            out.push_back(
                summaryView("vBP2_" + two(nn) + "_" + L, "tBPDE" + two(nn), gridColumns("t", true), level, false, false));
        out.push_back(summaryView("vBP2_0_" + L, "tBPDE01F", flatColumns("t", 1, 27), level, false, false));
    }
    return out;
}

} // namespace resgen::reference
