// Summary views of the workbook database. Each view totals, for every project of one level (and for
// the root "0" in the level-A views), the statement rows of the base projects in its subtree:
// a base project b belongs to the subtree of p when p's ID is a prefix of b's ID and both rows
// belong to the same acceptance year. The prefix is asked as a range of IDs, which the key index of
// tProjInfo serves, and the statement rows are joined to the subtree table by table, so that a
// query of one project reads its own subtree only.
#include "Views.h"

#include <functional>
#include <map>
#include <sstream>

namespace resgen {
namespace {

struct Level {
    char letter;
    int length;
};
const Level kLevels[] = {{'A', 8}, {'B', 11}, {'C', 14}, {'D', 18}, {'E', 22}};

std::string gridColumns(const std::string& alias, bool sum, int rows = 24, int cols = 5) {
    std::ostringstream s;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            auto n = "F" + two(r) + two(c);
            s << (r == 1 && c == 1 ? "" : ", ");
            if (sum) s << "SUM(" << alias << "." << n << ") AS " << n;
            else s << alias << "." << n;
        }
    return s.str();
}

std::string flatColumns(const std::string& alias, int from, int to) {
    std::ostringstream s;
    for (int i = from; i <= to; ++i) s << (i == from ? "" : ", ") << "SUM(" << alias << ".F" << two(i) << ") AS F" << two(i);
    return s.str();
}

// b's ID starts with p's: IDs are ASCII, so those are the IDs from p's up to p's followed by the
// highest character. The joins keep their order (p, its subtree b, then the statement rows by
// their key), and the other conditions on b (kSubtreeBase) serve no index: else the planner may
// build an index over every project for each query.
std::string inSubtree(const std::string& b, const std::string& p)
{
    return b + ".sProjID >= " + p + ".sProjID AND " + b + ".sProjID < " + p + ".sProjID || char(1114111)";
}

const char* const kSubtreeBase = " AND +b.iYearLX = p.iYearLX AND +b.iBaseFlag = 1";

// Subtree join: p is the summarised project (filtered by ID length), b each base project below it.
std::string subtree(int length) {
    return " FROM tProjInfo p CROSS JOIN tProjInfo b ON " + inSubtree("b", "p") + kSubtreeBase +
           " CROSS JOIN {T} t ON t.sProjID = b.sProjID {Y}"
           " WHERE length(p.sProjID) = " +
           std::to_string(length);
}

// Root part of a level-A view: everything of the acceptance year under the ID "0".
std::string root() {
    return " FROM tProjInfo b JOIN {T} t ON t.sProjID = b.sProjID {Y} WHERE b.iBaseFlag = 1";
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    size_t p = 0;
    while ((p = s.find(from, p)) != std::string::npos) {
        s.replace(p, from.size(), to);
        p += to.size();
    }
    return s;
}

// One summary view over table T with the selected value list V; perYear adds iYear.
std::string summaryView(const std::string& name, const std::string& table, const std::string& values, const Level& level,
                        bool perYear, bool yearRows) {
    std::string yearCond = yearRows ? "AND t.iYear <> 0" : "AND t.iYear = 0";
    std::ostringstream s;
    s << "CREATE VIEW " << name << " AS SELECT p.sProjID AS sProjID, p.iYearLX AS iYearLX"
      << (perYear ? ", t.iYear AS iYear" : "") << ", " << values
      << replaceAll(replaceAll(subtree(level.length), "{T}", table), "{Y}", yearCond)
      << " GROUP BY p.sProjID, p.iYearLX" << (perYear ? ", t.iYear" : "");
    if (level.letter == 'A') {
        s << " UNION ALL SELECT '0', b.iYearLX" << (perYear ? ", t.iYear" : "") << ", " << values
          << replaceAll(replaceAll(root(), "{T}", table), "{Y}", yearCond) << " GROUP BY b.iYearLX"
          << (perYear ? ", t.iYear" : "");
    }
    return s.str();
}

// One part of a view over several statement tables: from one table, on a condition of its rows, a
// value for every named column of the view's rows (a column of the table, or a constant).
struct Arm {
    std::string table;
    std::string condition;
    std::vector<std::string> values; // one per name of ArmsView::names
};

struct ArmsView {
    std::vector<std::string> names; // the columns the arms give, a0 ...
    std::vector<Arm> arms;
    std::vector<std::pair<std::string, std::string>> sums; // column totalled, name of the total
};

std::string sumsOf(const ArmsView& v, const std::function<std::string(const std::string&)>& column)
{
    std::ostringstream s;
    for (const auto& [from, to] : v.sums)
        s << (s.tellp() > 0 ? ", " : "") << "SUM(" << column(from) << ") AS " << to;
    return s.str();
}

// The arms as one derived table t: every project's rows, read whole (the root's total).
std::string unionOf(const ArmsView& v)
{
    std::ostringstream u;
    for (const Arm& a : v.arms) {
        u << (u.tellp() > 0 ? " UNION ALL " : "") << "SELECT sProjID, iYear";
        for (std::size_t i = 0; i < v.names.size(); ++i)
            u << ", " << a.values[i] << " AS " << v.names[i];
        u << " FROM " << a.table << " WHERE " << a.condition;
    }
    return "(" + u.str() + ")";
}

// The level part of a view over several tables, one aggregate over a join so that a condition on
// the project reaches the key of every table: each base project b of p's subtree is taken once per
// arm (the constant rows of `arm`), that arm's table joined to it (the other tables are not looked
// up: their key is NULL); rows of no table drop out. The
// rows totalled are those of the union of the arms joined to the subtree. `length` 0 takes projects
// of every level.
std::string armsOverSubtree(const ArmsView& v, int length, bool perYear)
{
    std::ostringstream rows, keys, year;
    for (std::size_t k = 0; k < v.arms.size(); ++k) {
        rows << (k ? ", " : "") << "(" << k + 1 << ")";
        keys << (k ? ", " : "") << "t" << k + 1 << ".sProjID";
        year << (k ? ", " : "") << "t" << k + 1 << ".iYear";
    }
    const std::string yearOf = v.arms.size() > 1 ? "COALESCE(" + year.str() + ")" : year.str();
    std::map<std::string, std::string> expr;
    for (std::size_t i = 0; i < v.names.size(); ++i) {
        std::ostringstream e;
        e << "CASE arm.column1";
        for (std::size_t k = 0; k < v.arms.size(); ++k) {
            const std::string& value = v.arms[k].values[i];
            e << " WHEN " << k + 1 << " THEN " << (value[0] == 'F' ? "t" + std::to_string(k + 1) + "." + value : value);
        }
        expr[v.names[i]] = e.str() + " END";
    }
    std::ostringstream s;
    s << "SELECT p.sProjID AS sProjID, p.iYearLX AS iYearLX" << (perYear ? ", " + yearOf + " AS iYear" : "") << ", "
      << sumsOf(v, [&](const std::string& name) { return expr.at(name); }) << " FROM tProjInfo p CROSS JOIN tProjInfo b ON "
      << inSubtree("b", "p") << kSubtreeBase << " CROSS JOIN (VALUES " << rows.str() << ") arm";
    for (std::size_t k = 0; k < v.arms.size(); ++k) {
        const std::string t = "t" + std::to_string(k + 1);
        s << " LEFT JOIN " << v.arms[k].table << " " << t << " ON " << t << ".sProjID = CASE arm.column1 WHEN " << k + 1
          << " THEN b.sProjID END AND " << t << "." << v.arms[k].condition;
    }
    s << " WHERE " << (length > 0 ? "length(p.sProjID) = " + std::to_string(length) + " AND " : "") << "COALESCE(" << keys.str()
      << ") IS NOT NULL GROUP BY p.sProjID, p.iYearLX" << (perYear ? ", " + yearOf : "");
    return s.str();
}

}  // namespace

std::vector<std::string> summaryViews() {
    std::vector<std::string> out;
    for (char m : {'N', 'M'}) {
        std::string B = std::string("B") + m;
        std::string T = "tB" + std::string(1, m) + "DF";
        for (const auto& level : kLevels) {
            std::string L(1, level.letter);
            // 表3 and 表5: the twelve yearly tables, over all years and per year
            for (int nn = 1; nn <= 12; ++nn) {
                out.push_back(summaryView("v" + B + "3_" + two(nn) + "_" + L, T + two(nn), gridColumns("t", true), level, false, true));
                out.push_back(summaryView("v" + B + "5_" + two(nn) + "_" + L, T + two(nn), gridColumns("t", true), level, true, true));
            }
            out.push_back(summaryView("v" + B + "3_0_" + L, T + "01F", flatColumns("t", 1, 20), level, false, true));
            out.push_back(summaryView("v" + B + "5_0_" + L, T + "01F", flatColumns("t", 1, 20), level, true, true));

            // 表2: funding of one source per year. Source k (1 central, 2 local, 3 own, 4 other) is
            // column k + 1 of the yearly tables; F02 approved budget (tables 01, 05, 09), F03 adjusted
            // budget (02, 06, 10), F04 expenditure (03, 07, 11), all of the total row 01; the central
            // section adds the same for the capital construction row 16 as F06 to F08.
            for (int k = 1; k <= 4; ++k) {
                std::string c = two(k + 1);
                ArmsView view;
                view.names = {"a0", "a1", "a2", "b0", "b1", "b2"};
                const int tables[3][3] = {{1, 5, 9}, {2, 6, 10}, {3, 7, 11}};
                for (int part = 0; part < 3; ++part)
                    for (int tn : tables[part]) {
                        Arm arm{T + two(tn), "iYear <> 0", {}};
                        for (int q = 0; q < 3; ++q)
                            arm.values.push_back(q == part ? "F01" + c : "0.0");
                        for (int q = 0; q < 3; ++q)
                            arm.values.push_back(q == part ? "F16" + c : "0.0");
                        view.arms.push_back(arm);
                    }
                view.sums = {{"a0", "F02"}, {"a1", "F03"}, {"a2", "F04"}};
                if (k == 1)
                    view.sums.insert(view.sums.end(), {{"b0", "F06"}, {"b1", "F07"}, {"b2", "F08"}});
                std::ostringstream v;
                v << "CREATE VIEW v" << B << "2_" << two(k) << "_" << L << " AS " << armsOverSubtree(view, level.length, true);
                if (level.letter == 'A')
                    v << " UNION ALL SELECT '0', b.iYearLX, t.iYear, "
                      << sumsOf(view, [](const std::string& n) { return "t." + n; })
                      << replaceAll(replaceAll(root(), "{T}", unionOf(view)), "{Y}", "AND t.iYear <> 0")
                      << " GROUP BY b.iYearLX, t.iYear";
                out.push_back(v.str());
            }

            // 表4: one row per project of the level with its funding (tB?DE10 over the subtree), the
            // subtree's rows read once for the five totals; then the unit and the dates of each
            // project joined by its key, the summary record's (…D01, …D0) where the base record's
            // (…E01, …E0) is missing or empty. The summary record is looked up only then: a
            // subquery inside COALESCE runs only when the values before it are null.
            std::string N1 = "tB" + std::string(1, m) + "D";
            std::string N0 = "T" + N1.substr(1);
            std::ostringstream v4;
            v4 << "CREATE VIEW v" << B << "4_" << L << " AS SELECT s.sProjID AS sProjID, s.sProjName AS sProjName,"
               << " COALESCE(e1.C03, (SELECT d1.C03 FROM " << N1 << "D01 d1 WHERE d1.sProjID = s.sProjID AND d1.iYear = 0), '')"
               << " AS sUnitName, s.iYearLX AS iYearLX";
            for (int k = 1; k <= 5; ++k)
                v4 << ", s.F" << two(k) << " AS F" << two(k);
            const std::pair<const char*, const char*> dates[] = {{"F05", "fStartDate"}, {"F06", "fEndDate"}};
            for (const auto& [column, name] : dates)
                v4 << ", COALESCE(e0." << column << ", (SELECT d0." << column << " FROM " << N0
                   << "D0 d0 WHERE d0.sProjID = s.sProjID AND d0.iYear = 0), 0) AS " << name;
            v4 << " FROM (SELECT p.sProjID AS sProjID, p.sProjName AS sProjName, p.iYearLX AS iYearLX,"
               << " SUM(CASE WHEN f.sProjID IS NOT NULL THEN COALESCE(f.F01,0) + COALESCE(f.F02,0) + COALESCE(f.F03,0) + "
                  "COALESCE(f.F04,0) END) AS F01";
            for (int k = 1; k <= 4; ++k)
                v4 << ", SUM(f.F" << two(k) << ") AS F" << two(k + 1);
            v4 << " FROM tProjInfo p LEFT JOIN tProjInfo b ON " << inSubtree("b", "p") << " AND +b.iYearLX = p.iYearLX"
               << " LEFT JOIN " << N1 << "E10 f ON f.sProjID = b.sProjID"
               << " WHERE length(p.sProjID) = " << level.length << " GROUP BY p.sProjID, p.iYearLX) s"
               << " LEFT JOIN " << N1 << "E01 e1 ON e1.sProjID = s.sProjID AND e1.iYear = 0"
               << " LEFT JOIN " << N0 << "E0 e0 ON e0.sProjID = s.sProjID AND e0.iYear = 0";
            out.push_back(v4.str());
        }

        // 表6: per group (1 A, 2 B, 3 C) and project (any level, and the root): adjusted budget and
        // expenditure over all years, columns 01/02 (total, central) of the yearly tables k = 2, 3
        // as F rr 01..04, and the later expenditure of tB?DE02/04/06 as F rr 05..06.
        for (int g = 1; g <= 3; ++g) {
            std::string E = "tB" + std::string(1, m) + "DE";
            ArmsView view;
            for (int r = 1; r <= 24; ++r)
                for (int q = 1; q <= 6; ++q) {
                    view.names.push_back("F" + two(r) + two(q));
                    view.sums.push_back({view.names.back(), view.names.back()});
                }
            auto part = [&](const std::string& table, int slot, const std::string& cond) {
                Arm arm{table, cond, {}};
                for (int r = 1; r <= 24; ++r)
                    for (int q = 1; q <= 6; ++q) {
                        int src = q % 2 == 1 ? 1 : 2;
                        arm.values.push_back((q + 1) / 2 == slot ? "F" + two(r) + two(src) : std::string("0.0"));
                    }
                view.arms.push_back(arm);
            };
            part(T + two((g - 1) * 4 + 2), 1, "iYear <> 0");
            part(T + two((g - 1) * 4 + 3), 2, "iYear <> 0");
            part(E + two(g * 2), 3, "iYear = 0");
            std::ostringstream v;
            v << "CREATE VIEW v" << B << "6_" << g << " AS " << armsOverSubtree(view, 0, false)
              << " UNION ALL SELECT '0', b.iYearLX, " << sumsOf(view, [](const std::string& n) { return "t." + n; })
              << " FROM tProjInfo b JOIN " << unionOf(view)
              << " t ON t.sProjID = b.sProjID WHERE b.iBaseFlag = 1 GROUP BY b.iYearLX";
            out.push_back(v.str());
        }
    }

    // 附表2 of the acceptance module: the eighteen tables and the fixed part, no year condition.
    for (const auto& level : kLevels) {
        std::string L(1, level.letter);
        for (int nn = 1; nn <= 18; ++nn)
            out.push_back(summaryView("vBP2_" + two(nn) + "_" + L, "tBPDE" + two(nn), gridColumns("t", true), level, false, false));
        out.push_back(summaryView("vBP2_0_" + L, "tBPDE01F", flatColumns("t", 1, 27), level, false, false));
    }
    return out;
}

}  // namespace resgen
