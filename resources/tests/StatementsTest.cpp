// Prepares the fixed statements of the audit checks, the summary sheets and the data transfer
// against the generated workbook template (SQLite checks every table and column when it prepares),
// and runs the summary views over a small project tree.
#include "ResourceDb.h"

#include <regex>
#include <sstream>

using namespace restest;

namespace {

// Pads to two digits: 7 gives "07", 12 gives "12"; values above 99 keep all their digits.
std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Σ T col cc: rows 04..15 and 17..24 of column cc.
std::string sigma(const std::string& t, const std::string& cc) {
    // Adds twenty terms, rows 04 to 24 without 16: sigma("x", "01") gives
    // x.F0401+x.F0501+…+x.F1501+x.F1701+…+x.F2401.
    std::string s;
    for (int r = 4; r <= 24; ++r) {
        if (r == 16) continue;
        s += (s.empty() ? "" : "+") + t + ".F" + two(r) + cc;
    }
    return s;
}

// The five level suffixes of the summary view names, used by the tests below.
const char* kLetters[] = {"A", "B", "C", "D", "E"};

// Builds the fixed check statements of module m ("N" or "M") for the project ID in Q. They are
// only prepared, never run, so only the tables and columns they name must exist.
std::vector<std::string> auditStatements(const std::string& m) {
    const std::string Q = "'12345678901'";
    const std::string B = "tB" + m + "D";
    std::vector<std::string> out;
    for (const char* t : {"E", "D"}) {
        out.push_back("select * from " + B + t + "01 where sProjID=" + Q + " and iYear=0");
        out.push_back("select C08, C08F, C11, C12, C16, C22, C23, C25, C28, C30, C34, C35, C37, C45 from " + B + t + "01");
        // "T" + B.substr(1) drops the leading t and gives e.g. TBNDE0; SQLite table names ignore
        // case, so this names the same table as tBNDE0.
        out.push_back("select * from T" + B.substr(1) + t + "0 where sProjID=" + Q + " and iYear=0");
        out.push_back("select F05, F06 from T" + B.substr(1) + t + "0");
    }
    out.push_back("select max(iyear) as iMaxYear, min(iYear) as iMinYear from vProjYear where substr(sProjID,1,11)=" + Q +
                  " and iYear<>0 and iYear is not null");
    out.push_back("Select * from " + B + "E08 where sProjID=" + Q + " and iYear=0 order by iRowID");
    out.push_back("select iRowID, C02, C0201 from " + B + "E08");
    for (const char* n : {"0", "01"})
        out.push_back(std::string("select v.sProjID from (select sProjID from ") + B + "D" + n + " union all select sProjID from " +
                      B + "E" + n + ")v where v.sProjID = " + Q + " group by v.sProjID having count(v.sProjID) > 1");
    // Only module N carries the tBNDE09 and TBNDD09 statements.
    if (m == "N") {
        out.push_back("select tBNDE09F.sProjID from tBNDE09F left join ( select sProjID, sum(F05) as F05Sum from tBNDE09 group by "
                      "sProjID )v on tBNDE09F.sProjID = v.sProjID where tBNDE09F.sProjID = " + Q +
                      " and ((tBNDE09F.F0305 <> v.F05Sum + tBNDE09F.F0205) or (tBNDE09F.F0105 <> v.F05Sum)) union select "
                      "tBNDE09F.sProjID from tBNDE09F left join tBNDE09 on tBNDE09F.sProjID = tBNDE09.sProjID where "
                      "tBNDE09F.sProjID = " + Q + " and tBNDE09F.F0105>0 and tBNDE09.sProjID is null");
        out.push_back("select sProjID from TBNDD09F union select sProjID from TBNDD09");
    }
    for (const char* cc : {"01", "02"})
        out.push_back("select " + B + "E01F.sProjID from " + B + "E01F," + B + "E02," + B + "E04," + B + "E06 where " + B +
                      "E01F.sProjID = " + Q + " and " + B + "E01F.sProjID = " + B + "E02.sProjID and " + B + "E01F.sProjID = " +
                      B + "E04.sProjID and " + B + "E01F.sProjID = " + B + "E06.sProjID and ((" + B + "E01F.F" +
                      (std::string(cc) == "01" ? "07" : "08") + " <> " + sigma(B + "E02", cc) + "+" + sigma(B + "E04", cc) +
                      "+" + sigma(B + "E06", cc) + "))");
    for (const char* t : {"E02", "E04", "E06"}) {
        std::string x;
        for (int r = 4; r <= 24; ++r)
            if (r != 16) x += std::string(x.empty() ? "" : " or ") + "(F" + two(r) + "02>F" + two(r) + "01)";
        out.push_back("select sProjID from " + B + t + " where sProjID = " + Q + " and (" + x + ")");
    }
    {
        std::string sums, cmp;
        // Columns 03 to 17: each F01cc of E08F is compared with the sum of Fcc over the E08 detail
        // rows. Two more parts check sums inside E08F, and an F0103 above 0 with no detail row.
        for (int c = 3; c <= 17; ++c) {
            sums += std::string(c == 3 ? "" : ", ") + "sum(F" + two(c) + ") as F" + two(c) + "Sum";
            cmp += std::string(c == 3 ? "" : " or ") + "(" + B + "E08F.F01" + two(c) + " <> v.F" + two(c) + "Sum)";
        }
        out.push_back("select " + B + "E08F.sProjID from " + B + "E08F left join ( select sProjID, " + sums + " from " + B +
                      "E08 group by sProjID )v on " + B + "E08F.sProjID = v.sProjID where " + B + "E08F.sProjID = " + Q +
                      " and (" + cmp + ") union select sProjID from " + B + "E08F where " + B + "E08F.sProjID = " + Q +
                      " and ((F0108<>F0109+F0110+F0111+F0112) or (F0113<>F0114+F0115+F0116+F0117) or "
                      "(F0103<>F0104+F0105+F0106+F0107)) union select " + B + "E08F.sProjID from " + B + "E08F left join " + B +
                      "E08 on " + B + "E08F.sProjID = " + B + "E08.sProjID where " + B + "E08F.sProjID = " + Q + " and " + B +
                      "E08F.F0103>0 and " + B + "E08.sProjID is null");
    }
    // F1: fixed part against floating rows for each detail list.
    struct Detail {
        // Number of the detail table, e.g. 13 for tBNDF13.
        int table;
        // Detail columns whose sum must equal row 04 of the fixed table.
        std::vector<int> cols;
        // Column of row 04 that, when above 0, requires at least one detail row.
        int presence;
    };
    auto range = [](int a, int b) {
        std::vector<int> v;
        for (int i = a; i <= b; ++i) v.push_back(i);
        return v;
    };
    auto join = [](std::vector<int> a, std::vector<int> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Each list is built by range and join; e.g. table 14 checks columns 08 to 20 and then 06 and
    // 07, with column 06 as presence.
    const Detail details[] = {{13, range(8, 22), 8},  {14, join(range(8, 20), {6, 7}), 6},
                              {15, range(8, 22), 8},  {16, join(range(8, 18), range(4, 7)), 4},
                              {17, join(range(8, 19), range(5, 7)), 5}, {18, join(range(8, 18), range(4, 7)), 4},
                              {19, join({23}, range(9, 22)), 9}};
    for (const auto& d : details) {
        // to_string is enough here because every table number is 13 or more; TF is the fixed part,
        // e.g. tBNDF13F.
        std::string T = B + "F" + std::to_string(d.table), TF = T + "F";
        std::string sums, cmp, rows04;
        for (int c : d.cols) {
            sums += (sums.empty() ? "" : ", ") + std::string("sum(F") + two(c) + ") as F" + two(c) + "Sum";
            cmp += (cmp.empty() ? "" : " or ") + std::string("(") + TF + ".F04" + two(c) + " <> v.F" + two(c) + "Sum)";
            rows04 += (rows04.empty() ? "" : " or ") + std::string("(F04") + two(c) + "<>F01" + two(c) + "+F02" + two(c) + "+F03" +
                      two(c) + ")";
        }
        // Three checks joined with union for year 2014: row 04 against the detail sums, row 04
        // against rows 01+02+03, and a positive presence cell with no detail row.
        out.push_back("select " + TF + ".sProjID, " + TF + ".iYear from " + TF + " left join ( select sProjID, iYear, " + sums +
                      " from " + T + " group by sProjID,iYear )v on " + TF + ".sProjID = v.sProjID and " + TF +
                      ".iYear = v.iYear where " + TF + ".sProjID = " + Q + " and " + TF + ".iYear = 2014 and (" + cmp +
                      ") union select sProjID, iYear from " + TF + " where " + TF + ".sProjID = " + Q + " and " + TF +
                      ".iYear = 2014 and (" + rows04 + ") union select " + TF + ".sProjID, " + TF + ".iYear from " + TF +
                      " left join " + T + " on " + TF + ".sProjID = " + T + ".sProjID and " + TF + ".iYear = " + T +
                      ".iYear where " + TF + ".sProjID = " + Q + " and " + TF + ".iYear = 2014 and " + TF + ".F04" +
                      two(d.presence) +
                      ">0 and " + T + ".sProjID is null");
    }
    // F2, F3, F5.
    const std::pair<int, const char*> f2[] = {{1, "F0109"}, {2, "F0114"}, {3, "F0119"}, {5, "F0209"}, {6, "F0214"},
                                              {7, "F0219"}, {9, "F0309"}, {10, "F0314"}, {11, "F0319"}};
    std::string u;
    for (const auto& [t, cell] : f2) {
        std::string T = B + "F" + two(t);
        u += (u.empty() ? "" : " union ") + std::string("select ") + B + "F19F.sProjID," + B + "F19F.iYear from " + B + "F19F," + T +
             " where " + B + "F19F.sProjID = " + T + ".sProjID and " + B + "F19F.iYear = " + T + ".iYear and " + B +
             "F19F.sProjID = " + Q + " and " + B + "F19F.iYear = 2014 and " + B + "F19F." + cell + " <> " + T + ".F1601";
    }
    // All nine comparisons form one union, so a single prepare covers every table named in it.
    out.push_back(u);
    out.push_back("select sProjID, iYear from " + B + "F20 where " + B + "F20.sProjID = " + Q + " and " + B +
                  "F20.iYear = 2014 and ( (F0401 <> F0101+F0201+F0301) or (F0415 <> F0115+F0215+F0315) or "
                  "(F0411 <> F0412+F0413+F0414+F0415) )");
    // Same table triples as the 表2 views: row k holds tables 01/05/09, 02/06/10 and 03/07/11.
    const int f5[3][3] = {{1, 5, 9}, {2, 6, 10}, {3, 7, 11}};
    std::string f5u;
    for (int k = 0; k < 3; ++k) {
        std::string F = B + "F01F", a = B + "F" + two(f5[k][0]), b = B + "F" + two(f5[k][1]), c = B + "F" + two(f5[k][2]);
        // first = 1 + 5k picks F01, F06 or F11. E.g. for k = 1, F06 must equal the row sums of
        // column 01 of tables 02, 06 and 10, and also F07+F08+F09+F10.
        int first = 1 + 5 * k;
        f5u += (f5u.empty() ? "" : " union ") + std::string("select ") + F + ".sProjID, " + F + ".iYear from " + F + "," + a + "," +
               b + "," + c + " where " + F + ".sProjID = " + Q + " and " + F + ".iYear = 2014 and " + F + ".sProjID = " + a +
               ".sProjID and " + F + ".iYear = " + a + ".iYear and " + F + ".sProjID = " + b + ".sProjID and " + F +
               ".iYear = " + b + ".iYear and " + F + ".sProjID = " + c + ".sProjID and " + F + ".iYear = " + c +
               ".iYear and ((" + F + ".F" + two(first) + " <> " + sigma(a, "01") + "+" + sigma(b, "01") + "+" + sigma(c, "01") +
               ") or ( " + F + ".F" + two(first) + "<>" + F + ".F" + two(first + 1) + "+" + F + ".F" + two(first + 2) + "+" + F +
               ".F" + two(first + 3) + "+" + F + ".F" + two(first + 4) + "))";
    }
    out.push_back(f5u);
    // TotalTable5: the detail sums and one of the 72 updates.
    std::string sums;
    // Twenty sums, F09 to F28, of the F19 detail rows.
    for (int c = 9; c <= 28; ++c) sums += (c == 9 ? "" : ",") + std::string("Sum(") + B + "F19.F" + two(c) + ") as F" + two(c);
    out.push_back("Select " + sums + " from " + B + "F19 Where sProjID=" + Q + " and iYear=2014 and  C03='A' and C04='B'");
    // Only prepared, so the update never changes the template; it proves F08 has columns F2201 to
    // F2205.
    out.push_back("Update " + B + "F08 Set F2201=1,F2202=1,F2203=1,F2204=1,F2205=1 Where sProjID=" + Q + " and iYear=2014");
    return out;
}

// Statements of the acceptance module (tBPD tables) and of the transfer into it, for the same
// fixed project ID.
std::vector<std::string> acceptanceStatements() {
    const std::string Q = "'12345678901'";
    std::vector<std::string> out;
    out.push_back("select v.sProjID from (select sProjID from tBPDD0 union all select sProjID from tBPDE0)v where v.sProjID = " + Q +
                  " group by v.sProjID having count(v.sProjID) > 1");
    const char* blocks[4][3] = {{"tBPDE01", "tBPDE07", "tBPDE13"}, {"tBPDE02", "tBPDE08", "tBPDE14"},
                                {"tBPDE03", "tBPDE09", "tBPDE15"}, {"tBPDE05", "tBPDE11", "tBPDE17"}};
    // Block b compares F(first+j), j = 0..4, of tBPDE01F with column j+1 summed over its three
    // tables. E.g. b = 3 checks F21 to F25 against tables 05, 11 and 17, and also F21 =
    // F22+F23+F24+F25.
    const int first[4] = {1, 6, 11, 21};
    for (int b = 0; b < 4; ++b) {
        std::string x;
        for (int j = 0; j < 5; ++j)
            x += std::string(j ? ") or (" : "") + "tBPDE01F.F" + two(first[b] + j) + " <> " + sigma(blocks[b][0], two(j + 1)) +
                 "+" + sigma(blocks[b][1], two(j + 1)) + "+" + sigma(blocks[b][2], two(j + 1));
        out.push_back("select tBPDE01F.sProjID from tBPDE01F," + std::string(blocks[b][0]) + "," + blocks[b][1] + "," + blocks[b][2] +
                      " where tBPDE01F.sProjID = " + Q + " and tBPDE01F.sProjID = " + blocks[b][0] + ".sProjID and tBPDE01F.sProjID = " +
                      blocks[b][1] + ".sProjID and tBPDE01F.sProjID = " + blocks[b][2] + ".sProjID and ((" + x + ") or ( tBPDE01F.F" +
                      two(first[b]) + "<>tBPDE01F.F" + two(first[b] + 1) + "+tBPDE01F.F" + two(first[b] + 2) + "+tBPDE01F.F" +
                      two(first[b] + 3) + "+tBPDE01F.F" + two(first[b] + 4) + "))");
    }
    // Transfer into the acceptance module.
    std::string cols;
    // The full grid, F0101 to F2405: 24 rows times 5 columns, 120 names.
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 5; ++c) cols += (cols.empty() ? "" : ",") + std::string("F") + two(r) + two(c);
    // Only levels C, D and E are copied, each from the twelve vBM3 views and the fixed-part view
    // vBM3_0, always with iYear 0.
    for (const char* l : {"C", "D", "E"}) {
        for (int nn = 1; nn <= 12; ++nn)
            out.push_back("insert into tBPDE01(sProjID, iYear," + cols + " ) select sProjID,0," + cols + "  from vBM3_" + two(nn) +
                          "_" + l + " where sProjID = " + Q);
        out.push_back(std::string("insert into tBPDE01F(sProjID, iYear,F01,F02,F03,F04,F05,F06,F07,F08,F09,F10,F11,F12,F13,F14,F15,"
                                  "F16,F17,F18,F19,F20) select sProjID,0,F01,F02,F03,F04,F05,F06,F07,F08,F09,F10,F11,F12,F13,F14,"
                                  "F15,F16,F17,F18,F19,F20 from vBM3_0_") + l + " where sProjID = " + Q);
    }
    out.push_back(" select F07, F08, F09, F10 from tBMDE01F where sProjID = " + Q);
    out.push_back("update tBPDE01F set F21=1,F22=1,F26=1,F27=1 where  sProjID = " + Q);
    for (const char* t : {"E", "D"}) {
        out.push_back(std::string("insert into tBPD") + t + "0 (SPROJID, C01, C02) select SPROJID, C03, C18 from tBMD" + t +
                      "01 where substr(sProjID,1,11)=" + Q);
        out.push_back(std::string("select sProjID, F05, F06 from tBND") + t + "0 where substr(sProjID,1,11)=" + Q);
        out.push_back(std::string("update tBPD") + t + "0 set F03=1,F04=2 where  sProjID = " + Q);
        out.push_back(std::string("Insert into TBMD") + t + "0 (SPROJID,C01,F05,F06) select SPROJID,C01,F05,F06 from tBND" + t +
                      "0 where sProjID =" + Q + " and iYear=0");
    }
    // An insert with select * prepares only if tBPDE05 has as many columns as tBMDE02.
    out.push_back("insert into tBPDE05 select * from tBMDE02 where substr(sProjID,1,11)=" + Q);
    return out;
}

}  // namespace

// Both modules first, then the acceptance statements; failure messages show only the first 300
// characters of the statement.
TEST(Statements, AuditChecksPrepare) {
    Db db(workbookPath());
    for (const char* m : {"N", "M"})
        for (const auto& sql : auditStatements(m)) EXPECT_EQ(db.prepareError(sql), "") << sql.substr(0, 300);
    for (const auto& sql : acceptanceStatements()) EXPECT_EQ(db.prepareError(sql), "") << sql.substr(0, 300);
}

// The summary fills read the columns named by the dictionary from the views of every level.
TEST(Statements, SummaryViewsOfferTheColumnsTheFillsRead) {
    Db db(workbookPath()), lib(libraryPath());
    for (const char* l : kLetters) {
        for (const char* m : {"N", "M"}) {
            std::string B = std::string("vB") + m;
            for (int k = 1; k <= 4; ++k)
                EXPECT_EQ(db.prepareError("Select sProjID, iYearLX, iYear, F02, F03, F04" + std::string(k == 1 ? ", F06, F07, F08" : "") +
                                          " from " + B + "2_" + two(k) + "_" + l + " Where sProjID='1' And iYearLX=2014 Order by iYear"),
                          "");
            for (int nn = 1; nn <= 12; ++nn) {
                // Dictionary columns with an empty or "2" format, compared in upper case so the
                // spelling of the stored table name does not matter.
                auto fields = lib.rows("Select distinct sFieldName from tDescribeCell Where (coalesce(sFormat,'') in ('','2')) And "
                                       "upper(sTableName)='TB" + std::string(m) + "DF" + two(nn) + "'");
                ASSERT_EQ(fields.size(), 80u) << m << nn;  // every column but the 40 computed totals
                for (const char* kind : {"3_", "5_"}) {
                    std::string sql = "Select ";
                    for (size_t i = 0; i < fields.size(); ++i) sql += (i ? "," : "") + fields[i][0];
                    sql += " from " + B + kind + two(nn) + "_" + l + " Where sProjID='1' And iYearLX=2014";
                    // The 5_ views are per year, so only they are asked for iYear.
                    if (std::string(kind) == "5_") sql += " And iYear=2014";
                    EXPECT_EQ(db.prepareError(sql), "") << sql.substr(0, 200);
                }
            }
            std::string c20;
            for (int i = 1; i <= 20; ++i) c20 += (i > 1 ? "," : "") + std::string("F") + two(i);
            EXPECT_EQ(db.prepareError("select " + c20 + " from " + B + "3_0_" + l + " where sProjID='1' and iYearLX=2014"), "");
            EXPECT_EQ(db.prepareError("select iYear," + c20 + " from " + B + "5_0_" + l + " where sProjID='1'"), "");
            // Union of a view with itself prepares only if the view's columns can be combined, as
            // the sheet's own query does.
            EXPECT_EQ(db.prepareError("Select * from " + B + "4_" + l + " Where iYearLX=2014 Union Select * from " + B + "4_" + l +
                                      " Where iYearLX=2014 Order by sProjID"),
                      "");
            EXPECT_EQ(db.prepareError("select sProjID, sProjName, sUnitName, iYearLX, F01, F02, F03, F04, F05, fStartDate, fEndDate from " +
                                      B + "4_" + l),
                      "");
        }
        // The 附表2 views are checked only at their first and last grid cell, F0101 and F2405.
        for (int nn = 1; nn <= 18; ++nn)
            EXPECT_EQ(db.prepareError("Select F0101, F2405 from vBP2_" + two(nn) + "_" + l + " Where sProjID='1'"), "");
        EXPECT_EQ(db.prepareError(std::string("Select F01, F27 from vBP2_0_") + l + " Where sProjID='1'"), "");
    }
    for (const char* m : {"M", "N"})
        EXPECT_EQ(db.prepareError(std::string("Select sum(tB") + m + "DE10.F01) as F01,sum(tB" + m + "DE10.F04) as F04 from tProjInfo,tB" +
                                  m + "DE10 Where tProjInfo.sProjID=tB" + m + "DE10.sProjID And iYearLX=2014 And "
                                  "substr(tProjInfo.sProjID,1,8)='12345678'"),
                  "");
    // Both project views must offer every column the sheets name.
    for (const char* v : {"vProjInfo", "vProjInfoWithYear"})
        EXPECT_EQ(db.prepareError(std::string("select sProjID, sOldProjID, sProjName, iYearLX, iBaseFlag, sProjNameZX, sUnitName, "
                                              "sManager, sDataStatusN, sDataStatusM, sDataStatusP from ") + v),
                  "");
    EXPECT_EQ(db.prepareError("select iMinYear, iMaxYear, fReportDateN, fReportDateM, fReportDateP from vProjInfoWithYear"), "");
}

// The negative-value check reads every column from the third on as F + row + column.
TEST(Statements, NegativeCheckViewsNameTheirColumnsByCell) {
    Db db(workbookPath());
    // F followed by four digits: two for the row and two for the column.
    std::regex cellName("F[0-9]{4}");
    for (const char* l : kLetters)
        for (const std::string view : {"vBN3_04_", "vBN3_08_", "vBN3_12_", "vBM3_04_", "vBM3_08_", "vBM3_12_", "vBP2_06_",
                                       "vBP2_12_", "vBP2_18_"}) {
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db.handle(), ("select * from " + view + l).c_str(), -1, &st, nullptr), SQLITE_OK);
            int n = sqlite3_column_count(st);
            // 122 = sProjID and iYearLX plus the 120 grid cells, which is why the name check
            // starts at index 2.
            EXPECT_EQ(n, 122);
            for (int i = 2; i < n; ++i) EXPECT_TRUE(std::regex_match(sqlite3_column_name(st, i), cellName)) << view << l;
            sqlite3_finalize(st);
        }
}

// A small project tree: the views total the base projects below each node, and the root "0".
TEST(Statements, SummaryViewsTotalTheSubtree) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // Works on a copy in a scratch folder, so the shipped workbook is never written.
    const auto copy = scratchFile(scratch, "vantrel_resources_views.mdb");
    std::filesystem::copy_file(workbookPath(), copy, std::filesystem::copy_options::overwrite_existing);
    {
        Db db(copy, true);
        const char* setup[] = {
            "insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values ('12345678', '专项', 2014, 0)",
            "insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values ('12345678001', '项目', 2014, 0)",
            "insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values ('12345678001001', '课题一', 2014, 1)",
            "insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values ('12345678001002', '课题二', 2014, 1)",
            "insert into tProjYear values ('12345678001001', 2012, 2014), ('12345678001001', 2013, 2014)",
            "insert into tBNDF01 (sProjID, iYear, F0102, F0901) values ('12345678001001', 2012, 10, 4), ('12345678001001', 2013, 5, 1),"
            " ('12345678001002', 2013, 2, 0)",
            "insert into tBNDF03 (sProjID, iYear, F0102) values ('12345678001001', 2013, 3)",
            "insert into tBNDE01 (sProjID, iYear, C03, C18) values ('12345678001001', 0, '某研究所', '张三')",
            "insert into tBNDE10 (sProjID, iYear, F01, F02, F03, F04) values ('12345678001001', 0, 100, 20, 10, 5)",
            "insert into tBNDE02 (sProjID, iYear, F0401) values ('12345678001001', 0, 7)",
            "insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode, sDataStatus) values ('12345678001001', 2014, 'B', 'N', '0000100000')",
        };
        for (const char* s : setup) ASSERT_EQ(db.exec(s), "") << s;
        // Level C (14 characters) holds the base project itself: 10 in 2012 plus 5 in 2013 gives
        // 15.
        EXPECT_EQ(db.value("select F0102 from vBN3_01_C where sProjID='12345678001001' and iYearLX=2014"), "15.0");
        // Level B sums both base projects under 12345678001: 10 + 5 + 2 = 17.
        EXPECT_EQ(db.value("select F0102 from vBN3_01_B where sProjID='12345678001' and iYearLX=2014"), "17.0");
        // The root "0" totals every base project of the year: F0901 4 + 1 + 0 = 5.
        EXPECT_EQ(db.value("select F0901 from vBN3_01_A where sProjID='0' and iYearLX=2014"), "5.0");
        // Per year 2013 only: 5 + 2 = 7.
        EXPECT_EQ(db.value("select F0102 from vBN5_01_B where sProjID='12345678001' and iYear=2013"), "7.0");
        // F02 reads F0102 of tables 01/05/09 and F04 reads F0102 of tables 03/07/11. So 2012 gives
        // 10/0, and 2013 gives 5+2 = 7 and 3.
        EXPECT_EQ(db.value("select group_concat(iYear || ':' || F02 || '/' || F04) from (select * from vBN2_01_A where "
                           "sProjID='12345678' and iYearLX=2014 order by iYear)"),
                  "2012:10.0/0.0,2013:7.0/3.0");
        // Character 5 of the N status string '0000100000' is 1; module M has no status row, and
        // the test expects ten zeros for it.
        EXPECT_EQ(db.value("select sUnitName || ',' || sManager || ',' || substr(sDataStatusN,5,1) || ',' || sDataStatusM from vProjInfo "
                           "where sProjID='12345678001001'"),
                  "某研究所,张三,1,0000000000");
        EXPECT_EQ(db.value("select iMinYear || '-' || iMaxYear from vProjInfoWithYear where sProjID='12345678001001'"), "2012-2013");
        // F01 adds F01 to F04 of tBNDE10: 100+20+10+5 = 135, and F02 is F01 alone. The second base
        // project has no tBNDE10 rows, so its sums are NULL. That makes its whole concatenation
        // NULL, and group_concat skips it.
        EXPECT_EQ(db.value("select group_concat(sProjID || ':' || F01 || ':' || F02) from (Select * from vBN4_C Where iYearLX=2014 "
                           "Union Select * from vBN4_D Where iYearLX=2014 Order by sProjID)"),
                  "12345678001001:135.0:100.0");
        EXPECT_EQ(db.value("select count(*) from vProjYear where sProjID='12345678001001'"), "3");
        EXPECT_EQ(db.value("select count(*) from vProjYear where sProjID='12345678' and iYear=0"), "1");
        // F0405 is slot 3 of group 1, which comes from tBNDE02.F0401 = 7.
        EXPECT_EQ(db.value("select F0405 from vBN6_1 where sProjID='12345678001'"), "7.0");
        // F0104 is slot 2 (table 03) at source column 02, so the root gets tBNDF03.F0102 = 3.
        EXPECT_EQ(db.value("select F0104 from vBN6_1 where sProjID='0'"), "3.0");
    }
}

// The dictionary rules run as the rule engine builds them (per-row rules with iRowID).
TEST(Statements, DictionaryRulesPrepare) {
    Db db(workbookPath()), lib(libraryPath());
    auto used = lib.rows("select distinct iVerifyNo, iVerifyIntension, sTableName, iProjIDLevel, sProjType, sModuleCode from vRelation");
    ASSERT_FALSE(used.empty());
    // Each tRelation rule becomes a statement. Type "M" runs per row and also selects iRowID.
    // Other types join their comma-separated tables through one project ID condition per table.
    for (const auto& r : lib.rows("select iVerifyNo, sVerifyType, sTableName, sRelations, sCondition from tRelation")) {
        // A rule over several tables joins them on the project, as the audit engine does.
        std::string join;
        std::stringstream tables(r[2]);
        for (std::string t; std::getline(tables, t, ',');)
            join += " and " + t + ".sProjID='12345678901'";
        std::string sql = r[1] == "M" ? "select " + r[3] + " as rslt,iRowID from " + r[2] + " where sProjID='12345678901'"
                                      : "select " + r[3] + " as rslt from " + r[2] + " where 1=1" + join;
        // Parentheses keep an OR inside the condition from binding to the project conditions
        // before it.
        if (!r[4].empty()) sql += " and (" + r[4] + ")";
        EXPECT_EQ(db.prepareError(sql), "") << r[0] << ": " << sql;
    }
}
