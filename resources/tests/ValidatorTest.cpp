// Checks the rules that bind the generated program folder together: the template databases,
// the cell dictionary, the statement tables and the template files.
#include "ResourceDb.h"

#include "CllFile.h"
#include "Pagination.h"
#include "Workbook.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>

using namespace restest;

namespace {

// Uppercases byte by byte. The cast keeps bytes above 127, such as those of UTF-8 Chinese text,
// from reaching std::toupper as negative values, which would be undefined. Table names here are
// ASCII, so "tBNDE01" becomes "TBNDE01".
std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The input templates the template tests open, in the Input and Print folders. In each name, the
// second letter is read as the module (N, M or P), and a third letter 'F' marks a per-year
// template. For example, "BNF" is module N, per-year.
const char* kInputTemplates[] = {"BNA", "BND", "BNE", "BNF", "BMA", "BMD", "BME", "BMF", "BPA", "BPD", "BPE"};

// One file on disk: a rollback-journal SQLite database with no journal beside it.
void expectSingleFileDatabase(const std::filesystem::path& path) {
    // ASSERT_* in a void helper returns only from this helper. The caller's test goes on with its
    // next check.
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    std::ifstream in(path, std::ios::binary);
    // Zero-filled, so a file shorter than 20 bytes fails the comparisons below instead of being
    // compared against uninitialised bytes.
    char header[20] = {};
    in.read(header, sizeof header);
    // The SQLite header begins with the 15 characters "SQLite format 3", followed by a NUL byte.
    // Only the characters are compared.
    EXPECT_EQ(std::string(header, 15), "SQLite format 3");
    // Header bytes 18 and 19 are the SQLite write and read format versions. A value of 1 means
    // rollback-journal (legacy) mode and 2 means WAL, so both must be 1.
    EXPECT_EQ(header[18], 1) << path << " is not in rollback-journal mode";
    EXPECT_EQ(header[19], 1) << path << " is not in rollback-journal mode";
    // A -wal, -shm or -journal file beside the database would mean its content is not held in this
    // one file alone.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(std::filesystem::exists(path.string() + suffix)) << path << suffix;
}

}  // namespace

// Covers both the workbook template and the library database shipped in the program folder.
TEST(ProgramFolder, DatabasesAreSingleRollbackJournalFiles) {
    expectSingleFileDatabase(workbookPath());
    expectSingleFileDatabase(libraryPath());
}

// Five shipped per-year workbooks, 2011 through 2015 inclusive. Each sits in a folder named by the
// year followed by 验收, has DOC subfolders for modules N, M and P, and holds exactly one
// tWorkBookYear row equal to its folder's year.
TEST(ProgramFolder, ShippedWorkbooksHoldTheirYearAndDocFolders) {
    for (int year = 2011; year <= 2015; ++year) {
        auto folder = programDir() / "UserData" / (std::to_string(year) + "验收");
        expectSingleFileDatabase(folder / "VANTRELdb.mdb");
        for (const char* m : {"N", "M", "P"}) EXPECT_TRUE(std::filesystem::is_directory(folder / "DOC" / m));
        Db db(folder / "VANTRELdb.mdb");
        auto rows = db.rows("select iYearLX from tWorkBookYear");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], std::to_string(year));
    }
}

TEST(WorkbookTemplate, ProjectTablesHaveTheirColumnsAndDefaults) {
    Db db(workbookPath());
    // Vector equality, so the column count and their order must match exactly, not just the set of
    // names.
    EXPECT_EQ(db.columns("tProjInfo"),
              (std::vector<std::string>{"sOldProjID", "sProjID", "sProjName", "iYearLX", "sProjIDZX", "iBaseFlag",
                                        "sClassLevel", "iClassPeriodFlag", "iClassPeriodYear", "iClassPeriodMonth"}));
    EXPECT_EQ(db.value("select dflt_value from pragma_table_info('tDataStatus') where name='sDataStatus'"), "'0000000000'");
    // Unlike the shipped per-year copies, the template itself carries no workbook year.
    EXPECT_EQ(db.value("select count(*) from tWorkBookYear"), "0");
    // A neutral list of programmes: codes 01..16, names of the form Orvane专项nn.
    auto zx = db.rows("select sProjID, sProjName from tZXInfo order by sProjID");
    ASSERT_EQ(zx.size(), 16u);
    EXPECT_EQ(zx.front()[0], "01");
    EXPECT_EQ(zx.back()[1], "Orvane专项16");
    // columns() returning empty is taken as the table being absent.
    for (const char* t : {"tProjYear", "tLogs"}) EXPECT_FALSE(db.columns(t).empty()) << t;
}

TEST(Library, ServerTablesHoldOneRowEach) {
    Db lib(libraryPath());
    // Each of the two server tables must hold exactly one row, no more and no fewer.
    EXPECT_EQ(lib.value("select count(*) from tServerItems"), "1");
    EXPECT_EQ(lib.value("select count(*) from tServerSetup"), "1");
}

TEST(Library, EveryListedTableExistsInTheWorkbookTemplate) {
    Db lib(libraryPath()), db(workbookPath());
    // Ordered by iTableID to match the order the transfer test below walks.
    auto tables = lib.rows("select sTableName, sModuleCode, sDataTypeCode, sContentCode from tDataTableList order by iTableID");
    ASSERT_GT(tables.size(), 100u);
    for (const auto& t : tables) {
        EXPECT_FALSE(db.columns(t[0]).empty()) << t[0];
        // The third and fifth characters of the upper-cased name must equal the module and data
        // type codes. For example, "TBNDE01" gives 'N' at index 2 and 'E' at index 4.
        EXPECT_EQ(upper(t[0]).substr(2, 1), t[1]) << t[0];
        EXPECT_EQ(upper(t[0]).substr(4, 1), t[2]) << t[0];
    }
    // Names the statements compare exactly are spelled in upper case.
    for (const char* exact : {"TBNDE09", "TBNDD09", "TBNDE09F", "TBNDD09F", "TBMDE0", "TBMDD0"})
        EXPECT_EQ(lib.value(std::string("select count(*) from tDataTableList where sTableName = '") + exact +
                            "' COLLATE BINARY"), "1") << exact;
}

// The transfer into module M walks both lists in iTableID order, leaving out module N's 表8
// tables, and copies with "Select *": the pairs must have equal columns in equal order.
TEST(Library, IncomeAndAuditTablesPairWithEqualColumns) {
    Db lib(libraryPath()), db(workbookPath());
    // Both lists exclude content code 'F'. Only their relative iTableID order matters for the
    // pairing.
    auto listN = lib.rows("select sTableName from tDataTableList where sContentCode<>'F' and sModuleCode='N' order by iTableID");
    auto listM = lib.rows("select sTableName from tDataTableList where sContentCode<>'F' and sModuleCode='M' order by iTableID");
    size_t n = 0;
    for (const auto& m : listM) {
        // Steps over the four module-N-only tables before pairing. Each M table then meets the
        // next unpaired N table.
        while (n < listN.size() && (listN[n][0] == "TBNDE09" || listN[n][0] == "TBNDD09" || listN[n][0] == "TBNDE09F" ||
                                    listN[n][0] == "TBNDD09F"))
            ++n;
        ASSERT_LT(n, listN.size()) << "list N runs out before " << m[0];
        // Compares from the fourth character on, so "TBNDE01" and "TBMDE01" both reduce to "DE01".
        EXPECT_EQ(upper(listN[n][0]).substr(3), upper(m[0]).substr(3)) << listN[n][0] << " / " << m[0];
        // Exact column vectors. A copy with "Select *" matches columns by position, not by name.
        EXPECT_EQ(db.columns(listN[n][0]), db.columns(m[0])) << listN[n][0] << " / " << m[0];
        ++n;
    }
    // Every N table must have been consumed by the walk. An extra N table left unpaired at the end
    // fails here.
    EXPECT_EQ(n, listN.size());
    // The acceptance module takes whole rows of tBMDE02..07.
    const std::pair<const char*, const char*> whole[] = {{"tBMDE02", "tBPDE05"}, {"tBMDE03", "tBPDE06"}, {"tBMDE04", "tBPDE11"},
                                                         {"tBMDE05", "tBPDE12"}, {"tBMDE06", "tBPDE17"}, {"tBMDE07", "tBPDE18"}};
    // Each pair copies whole rows, so each destination must list exactly the source's columns in
    // the same order.
    for (const auto& [from, to] : whole) EXPECT_EQ(db.columns(from), db.columns(to)) << to;
}

TEST(Library, KeyTextsCompareWithoutRegardToCase) {
    Db lib(libraryPath());
    // Equal counts for the mixed-case and lower-case spellings show sFileName compares without
    // regard to case.
    EXPECT_EQ(lib.value("select count(*) from tDescribeCell where sFileName='BNF.Cll'"),
              lib.value("select count(*) from tDescribeCell where sFileName='bnf.cll'"));
    EXPECT_NE(lib.value("select count(*) from tDescribeCell where sFileName='BNF.Cll' and sTableName='TBNDF01'"), "0");
    // Finds the upper-case stored name "TBNDE09" through a lower-case literal.
    EXPECT_NE(lib.value("select count(*) from tDataTableList where sTableName='tbnde09'"), "0");
}

// Every bound cell names a column that exists (SQLite checks the column when it prepares).
TEST(Dictionary, EveryBoundColumnExists) {
    Db lib(libraryPath()), db(workbookPath());
    // Cells with sFormat '1' are left out. coalesce treats a NULL format as an ordinary bound
    // cell. distinct prepares each table/column pair only once.
    auto pairs = lib.rows("select distinct sTableName, sFieldName from tDescribeCell where coalesce(sFormat,'')<>'1'");
    ASSERT_GT(pairs.size(), 1000u);
    for (const auto& p : pairs)
        EXPECT_EQ(db.prepareError("select " + p[1] + " from " + p[0]), "") << p[0] << "." << p[1];
}

TEST(Dictionary, NoCellIsBoundTwiceToOneTable) {
    Db lib(libraryPath());
    // Grouping on upper(sTableName) counts bindings that differ only in the case of the table name
    // as the same table.
    auto dup = lib.rows("select sFileName, iSheetIndex, iRow, iCol, sTableName, count(*) from tDescribeCell "
                        "group by sFileName, iSheetIndex, iRow, iCol, upper(sTableName) having count(*) > 1");
    // The message prints the position as (column,row), that is d[3] before d[2].
    for (const auto& d : dup) ADD_FAILURE() << d[0] << " sheet " << d[1] << " (" << d[3] << "," << d[2] << ") " << d[4];
}

// The stored values load after the summary fill, so summary sheets must not bind statement tables.
TEST(Dictionary, SummarySheetsCarryNoStatementBindings) {
    Db lib(libraryPath());
    // Selects bindings to names starting with 't' or 'T'. These are looked for on sheets 表2..表5 of
    // the non-F templates of modules N and M, and on 附表2 of the P templates of types A and D.
    // Bindings to names with any other first letter are not caught.
    auto rows = lib.rows(
        "select c.sFileName, c.sSheetName, c.sTableName from tDescribeCell c join tSheetSetupCell s "
        "on s.sFileName = c.sFileName and s.iSheetIndex = c.iSheetIndex "
        "where lower(substr(c.sTableName,1,1)) = 't' and ("
        "  (substr(c.sFileName,2,1) in ('N','M') and substr(c.sFileName,3,1) <> 'F' and s.sSheetName in ('表2','表3','表4','表5'))"
        "  or (substr(c.sFileName,2,1) = 'P' and substr(c.sFileName,3,1) in ('A','D') and s.sSheetName = '附表2'))");
    for (const auto& r : rows) ADD_FAILURE() << r[0] << " " << r[1] << " binds " << r[2];
}

// The summary fill reads the dictionary rows of a table without a file condition: each column
// of the yearly tables (and of 附表2's tables) must sit in one cell across every template.
TEST(Dictionary, SummaryFillRowsShareOneLayout) {
    Db lib(libraryPath());
    // The glob patterns take tables such as TBNDF00..TBNDF19, TBMDF00..TBMDF19 and
    // TBPDE00..TBPDE19, plus the three F-suffixed tables. A column bound at two positions gives a
    // distinct "row,col" count of 2 and is reported.
    auto rows = lib.rows(
        "select upper(sTableName), upper(sFieldName), count(distinct iRow || ',' || iCol) from tDescribeCell "
        "where (coalesce(sFormat,'') in ('', '2')) and (upper(sTableName) glob 'TB[NM]DF[01][0-9]' or "
        "upper(sTableName) glob 'TBPDE[01][0-9]' or upper(sTableName) in ('TBNDF01F','TBMDF01F','TBPDE01F')) "
        "group by 1, 2 having count(distinct iRow || ',' || iCol) > 1");
    for (const auto& r : rows) ADD_FAILURE() << r[0] << "." << r[1] << " sits in " << r[2] << " cells";
    // Guards against the filter matching nothing: at least one TBNDF04 binding must pass it, or
    // the check above would be empty.
    EXPECT_NE(lib.value("select count(*) from tDescribeCell where upper(sTableName)='TBNDF04' and coalesce(sFormat,'') in ('','2')"), "0");
}

// Floating areas: hidden format row at iStartRow, iEndRow right after it, the template's last
// row as iRowCount, the floating rows bound at iStartRow, no bound input cell above the area.
TEST(Dictionary, FloatingAreasFollowTheRowArithmetic) {
    Db lib(libraryPath());
    // Only sheets with iStartRow above zero have a floating area.
    auto sheets = lib.rows("select sFileName, iSheetIndex, sSheetName, sActiveTableName, iStartRow, iEndRow, iRowCount "
                           "from tSheetSetupCell where iStartRow > 0");
    ASSERT_GT(sheets.size(), 10u);
    for (const auto& s : sheets) {
        std::string where = s[0] + " " + s[2];
        int start = std::stoi(s[4]), end = std::stoi(s[5]), count = std::stoi(s[6]);
        // The visible floating row is the one right after the hidden format row. For example,
        // start 7 requires iEndRow 8.
        EXPECT_EQ(end, start + 1) << where;
        // iFixedTable=0 marks the floating cells. They must all be on iStartRow and bound to the
        // sheet's active table, compared in upper case.
        auto floating = lib.rows("select distinct iRow, upper(sTableName) from tDescribeCell where sFileName='" + s[0] +
                                 "' and iSheetIndex=" + s[1] + " and iFixedTable=0");
        ASSERT_FALSE(floating.empty()) << where;
        for (const auto& f : floating) {
            EXPECT_EQ(std::stoi(f[0]), start) << where;
            EXPECT_EQ(f[1], upper(s[3])) << where;
        }
        // Fixed input cells (format empty or '4') may not sit at or above the format row. Only
        // cells below the area count.
        EXPECT_EQ(lib.value("select count(*) from tDescribeCell where sFileName='" + s[0] + "' and iSheetIndex=" + s[1] +
                            " and iFixedTable=1 and coalesce(sFormat,'') in ('','4') and iRow <= " + s[4]),
                  "0")
            << where << ": bound input cell above the floating area";
        vantrel::sheet::Workbook book;
        // The template file name is the first three letters of sFileName in lower case. For
        // example, "BNF.Cll" opens cell/Input/bnf.cll.
        ASSERT_TRUE(vantrel::sheet::loadCllFile(
            QString::fromStdString((programDir() / "cell" / "Input" / (std::string(1, std::tolower(s[0][0])) +
                                                                      std::string(1, std::tolower(s[0][1])) +
                                                                      std::string(1, std::tolower(s[0][2])) + ".cll"))
                                       .string()),
            book));
        const auto& sheet = book.sheet(std::stoi(s[1]));
        // The loaded sheet's row count must equal iRowCount, and its format row at iStartRow must
        // be hidden.
        EXPECT_EQ(sheet.rows(), count) << where;
        EXPECT_TRUE(sheet.isRowHidden(start)) << where;
    }
}

// The equal-cell check compares the fixed part of each detail list with the yearly tables.
TEST(Dictionary, DetailListsShareCellsWithTheYearlyTables) {
    Db lib(libraryPath());
    // Each detail sheet paired with the suffix of its yearly table. For example, 表5-1-1 is bound
    // to tBNDF13F in BNF.Cll.
    const std::pair<const char*, const char*> sheets[] = {{"表5-1-1", "13F"}, {"表5-1-2", "14F"}, {"表5-1-3", "15F"},
                                                          {"表5-2", "16F"},   {"表5-3", "17F"},   {"表5-4", "18F"},
                                                          {"表5-6", "20"}};
    for (const char* m : {"N", "M"})
        for (const auto& [label, tf] : sheets)
            for (const char* other : {"01", "02", "03", "05", "06", "07", "09", "10", "11"}) {
                std::string file = std::string("B") + m + "F.Cll";
                std::string a = std::string("tB") + m + "DF" + tf, b = std::string("tB") + m + "DF" + other;
                // A cell counts as shared when both tables bind the same sheet, row and column, so
                // the group has two rows. Each detail table must share exactly five such cells
                // with each of the nine other yearly tables.
                auto shared = lib.value("select count(*) from (select sSheetName, iRow, iCol from tDescribeCell where sFileName='" +
                                        file + "' and sSheetName='" + label + "' and (sTableName='" + a + "' or sTableName='" +
                                        b + "') group by sSheetName, iRow, iCol having count(sSheetName) = 2)");
                EXPECT_EQ(shared, "5") << file << " " << label << " " << a << "/" << b;
            }
}

TEST(Dictionary, FixedCellsOfTheCoverAndBasicInformation) {
    Db lib(libraryPath());
    // col comes before row, matching how the query places iCol and iRow. The lower-case file names
    // rely on sFileName comparing without regard to case.
    struct Case {
        const char* file;
        const char* sheet;
        int col, row;
        const char* field;
    };
    const Case cases[] = {
        {"BNE.cll", "表1", 5, 6, "C05"},  {"BNE.cll", "表1", 11, 6, "F07"}, {"BNE.cll", "表1", 5, 8, "C09"},
        {"BNE.cll", "表1", 9, 8, "C10"},  {"BNE.cll", "表1", 5, 16, "C14"}, {"BNE.cll", "表1", 7, 16, "C15"},
        {"BME.cll", "表1", 5, 21, "C37"}, {"BMD.cll", "表1", 11, 24, "C45"}, {"BNE.cll", "封面", 3, 13, "F05"},
        {"BPE.cll", "封面", 6, 17, "F05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lib.value(std::string("select sFieldName from tDescribeCell where sFileName='") + c.file + "' and sSheetName='" +
                            c.sheet + "' and iCol=" + std::to_string(c.col) + " and iRow=" + std::to_string(c.row)),
                  c.field)
            << c.file << " " << c.sheet << " (" << c.col << "," << c.row << ")";
}

// Text columns carry their length: an over-long entry fails, as the save's message expects.
TEST(WorkbookTemplate, OverLongTextIsRefused) {
    // Works on a scratch copy so the refused and accepted writes never touch the shipped template.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const auto copy = scratchFile(scratch, "vantrel_resources_textlen.mdb");
    // overwrite_existing lets the copy succeed even if a file of that name is already in the
    // scratch directory.
    std::filesystem::copy_file(workbookPath(), copy, std::filesystem::copy_options::overwrite_existing);
    {
        Db db(copy, true);
        // An eight-character C08 is accepted. This row is what the refused update below targets.
        EXPECT_EQ(db.exec("insert into tBNDE01 (sProjID, iYear, C08) values ('12345678901', 0, '12345678')"), "");
        // exec returns the error text, so a non-empty result means the too-long C08F value was
        // refused.
        EXPECT_NE(db.exec("update tBNDE01 set C08F = 'AB' where sProjID = '12345678901'"), "");
        // sDataStatus is left out so its column default fills it. The next line reads that default
        // back without quotes.
        EXPECT_EQ(db.exec("insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode) values ('1', 2014, 'B', 'N')"), "");
        EXPECT_EQ(db.value("select sDataStatus from tDataStatus"), "0000000000");
    }
}

TEST(Library, RegionsFollowTheDivisionCodes) {
    Db lib(libraryPath());
    auto provinces = lib.rows("Select sRegionID, sRegionName from tRegion Where length(sRegionID)=2 Order by sRegionID");
    // Thirty-four province-level rows have two-character IDs, ordered so 北京市 comes first.
    ASSERT_EQ(provinces.size(), 34u);
    EXPECT_EQ(provinces.front()[1], "北京市");
    for (const char* city : {"北京市", "天津市", "上海市", "重庆市"}) {
        auto id = lib.value(std::string("select sRegionID from tRegion where sRegionName='") + city + "'");
        ASSERT_EQ(id.size(), 2u) << city;
        // The four municipalities have no four-character children under their two-character
        // prefix.
        EXPECT_EQ(lib.value("select count(*) from tRegion where length(sRegionID)=4 and substr(sRegionID,1,2)='" + id + "'"), "0");
    }
    // Cities under 河北省 are read in ID order and joined by commas. Both their membership and their
    // order are fixed.
    EXPECT_EQ(lib.value("Select group_concat(sRegionName) from (Select sRegionName from tRegion Where length(sRegionID)=4 And "
                        "substr(sRegionID,1,2)=(Select sRegionID from tRegion Where length(sRegionID)=2 And "
                        "sRegionName='河北省') Order by sRegionID)"),
              "石家庄市,唐山市,秦皇岛市,邯郸市,邢台市,保定市,张家口市,承德市,沧州市,廊坊市,衡水市");
    // Every four-character ID must start with an existing province ID, so no city is orphaned.
    EXPECT_EQ(lib.value("select count(*) from tRegion where length(sRegionID)=4 and substr(sRegionID,1,2) not in "
                        "(select sRegionID from tRegion where length(sRegionID)=2)"), "0");
    EXPECT_GT(std::stoi(lib.value("select count(*) from tRegion where length(sRegionID)=4")), 320);
}

TEST(Library, WordListsPutLongerKeywordsFirst) {
    Db lib(libraryPath());
    for (const char* list : {"bank", "province"}) {
        auto words = lib.rows(std::string("select sValue from tWordList where sName='") + list + "' order by rowid");
        ASSERT_GT(words.size(), 30u) << list;
        for (size_t i = 1; i < words.size(); ++i) {
            // QString::size counts UTF-16 units, so each Chinese character counts as one.
            // std::string would count three bytes. Lengths must never grow along rowid order.
            EXPECT_GE(QString::fromStdString(words[i - 1][0]).size(), QString::fromStdString(words[i][0]).size()) << list;
        }
    }
    auto province = lib.rows("select sValue from tWordList where sName='province' order by rowid");
    auto pos = [&](const char* w) {
        // Returns the row index, or the list size when the word is absent. An absent 内蒙古 would
        // therefore not come before 内蒙.
        return std::find_if(province.begin(), province.end(), [&](auto& r) { return r[0] == w; }) - province.begin();
    };
    // The longer 内蒙古 must precede its own prefix 内蒙.
    EXPECT_LT(pos("内蒙古"), pos("内蒙"));
    EXPECT_EQ(lib.value("select count(*) from tWordList where sName='tip'"), "20");
}

TEST(Library, HelpRowsForEverySheetAndReportTextWindow) {
    Db lib(libraryPath());
    // Every setup sheet needs a sheet-help row (iTextFlag 0) with its file and sheet index.
    auto missing = lib.rows("select s.sFileName, s.sSheetName from tSheetSetupCell s where not exists (select 1 from tHelp h "
                            "where h.sFileName = s.sFileName and h.iTextFlag = 0 and h.iSheetIndex = s.iSheetIndex)");
    for (const auto& m : missing) ADD_FAILURE() << "no help for " << m[0] << " " << m[1];
    for (const char* module : {"N", "M", "P"})
        for (const char* type : {"A", "D", "E", "F", ""}) {
            // Report-text help (iTextFlag 1, sheet index 0) is required for each module with each
            // data type, including an empty type code. Each of the fifteen combinations needs at
            // least two content IDs.
            auto ids = lib.rows(std::string("Select sContentID from tHelp Where iTextFlag=1 and iSheetIndex=0 and sDataTypeCode='") +
                                type + "' and sModuleCode='" + module + "' and sTaskCode='B' Order by sContentID");
            EXPECT_GE(ids.size(), 2u) << module << type;
        }
    // Every help content ID, of either kind, is exactly three characters long.
    EXPECT_EQ(lib.value("select count(*) from tHelp where length(sContentID) <> 3"), "0");
}

TEST(Templates, EveryInputTemplateOpensWithTheDescribedSheets) {
    Db lib(libraryPath());
    for (const char* name : kInputTemplates) {
        std::string file = std::string(name) + ".cll";
        std::string lowerName = file;
        for (auto& c : lowerName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        vantrel::sheet::Workbook book;
        QString error;
        // Files are opened by their lower-case name, for example "bna.cll". A load failure reports
        // the loader's error text.
        ASSERT_TRUE(vantrel::sheet::loadCllFile(QString::fromStdString((programDir() / "cell" / "Input" / lowerName).string()), book, &error))
            << file << ": " << error.toStdString();
        auto labels = lib.rows("select sSheetName from tSheetSetupCell where sFileName='" + file + "' order by iSheetIndex");
        // The template's sheets must match tSheetSetupCell one for one, in iSheetIndex order, with
        // equal labels.
        ASSERT_EQ(static_cast<int>(labels.size()), book.sheetCount()) << file;
        for (int i = 0; i < book.sheetCount(); ++i)
            EXPECT_EQ(book.sheet(i).label().toStdString(), labels[static_cast<size_t>(i)][0]) << file;
        // Only templates that are neither per-year ('F') nor module P must end with the 表5 sheet.
        bool yearSheetLast = name[2] != 'F' && name[1] != 'P';
        if (yearSheetLast) {
            EXPECT_EQ(book.sheet(book.sheetCount() - 1).label().toStdString(), "表5") << file;
        }
        // Every non-per-year template, P included, opens with its cover.
        if (name[2] != 'F') {
            EXPECT_EQ(book.sheet(0).label().toStdString(), "封面") << file;
        }
    }
    // These three templates are only required to load.
    for (const char* other : {"title.cll", "errors.cll", "projinfo.cll"}) {
        vantrel::sheet::Workbook book;
        EXPECT_TRUE(vantrel::sheet::loadCllFile(QString::fromStdString((programDir() / "cell" / other).string()), book)) << other;
    }
}

// Every sheet of every print template prints in one band of columns: with the page set-up the
// print dialog applies (orientation and margins of its print row), no column lands on a page of
// its own, away from its title.
TEST(Templates, EveryPrintSheetFitsItsPageWidth)
{
    Db lib(libraryPath());
    // Each row's margins and orientation are applied to its sheet before pagination, so the check
    // runs with the print dialog's set-up.
    const auto rows = lib.rows("select sFileName, iSheetIndex, iOriental, iTop, iLeft, iBottom, iRight, sSheetName "
                               "from tSheetSetupCellPrint order by sFileName, iSheetIndex");
    ASSERT_FALSE(rows.empty());
    std::map<std::string, vantrel::sheet::Workbook> books;
    int checked = 0;
    for (const auto& row : rows) {
        std::string lowerName = row[0];
        for (auto& c : lowerName)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // try_emplace default-constructs a Workbook the first time a file name appears. Each print
        // template is therefore loaded once, however many sheet rows it has.
        auto [it, added] = books.try_emplace(lowerName);
        if (added) {
            ASSERT_TRUE(vantrel::sheet::loadCllFile(
                QString::fromStdString((programDir() / "cell" / "Print" / lowerName).string()), it->second))
                << lowerName;
        }
        vantrel::sheet::Workbook& book = it->second;
        const int sheet = std::stoi(row[1]);
        // Rows with no matching sheet, such as the report-text item at index 99, are skipped and
        // not counted.
        if (!book.hasSheet(sheet))
            continue; // the report-text item
        vantrel::sheet::PrintSetup& setup = book.sheet(sheet).printSetup();
        // iOriental values 1 and 2 both give orientation 1, and any other value gives 0.
        setup.orientation = row[2] == "1" || row[2] == "2" ? 1 : 0;
        // The stored margins are scaled by ten before being set on PrintSetup, for all four sides
        // alike.
        setup.marginTop = std::stoi(row[3]) * 10;
        setup.marginLeft = std::stoi(row[4]) * 10;
        setup.marginBottom = std::stoi(row[5]) * 10;
        setup.marginRight = std::stoi(row[6]) * 10;
        const vantrel::sheet::Pagination pages = vantrel::sheet::paginate(book.sheet(sheet));
        // A page starting after column 1 would belong to a second band of columns, so every page
        // must start at column 1.
        for (const auto& page : pages.pages)
            EXPECT_EQ(page.firstCol, 1) << row[0] << " " << row[7] << ": a page starts at column " << page.firstCol;
        ++checked;
    }
    // Fails if every row was skipped, which would leave the test checking nothing.
    EXPECT_GT(checked, 0);
}

// The findings grid: header row 1, footer row 2 with "编号：" at (5,2); column 2..5 merged.
TEST(Templates, FindingsGridLayout) {
    vantrel::sheet::Workbook book;
    ASSERT_TRUE(vantrel::sheet::loadCllFile(QString::fromStdString((programDir() / "cell" / "errors.cll").string()), book));
    const auto& s = book.sheet(0);
    EXPECT_EQ(s.rows(), 2);
    // cellText takes (sheet, column, row), so (0,5,2) is column 5 of footer row 2.
    EXPECT_EQ(book.cellText(0, 5, 2).toStdString(), "编号：");
    EXPECT_EQ(book.cellText(0, 6, 1).toStdString(), "类型");
    // mergeAt(3,1) finds the merge holding column 3 of row 1. Its span must be exactly columns 2
    // to 5.
    ASSERT_NE(s.mergeAt(3, 1), nullptr);
    EXPECT_EQ(s.mergeAt(3, 1)->col1, 2);
    EXPECT_EQ(s.mergeAt(3, 1)->col2, 5);
}

// A statement sheet as a user sees it: Chinese captions in order, totals locked and calculated.
TEST(Templates, ExpenditureSheetShowsCaptionsAndLockedTotals) {
    vantrel::sheet::Workbook book;
    ASSERT_TRUE(vantrel::sheet::loadCllFile(QString::fromStdString((programDir() / "cell" / "Input" / "bnf.cll").string()), book));
    ASSERT_EQ(book.sheet(0).label().toStdString(), "表5");
    EXPECT_EQ(book.cellText(0, 1, 1).toStdString(), "项目（课题）分年度支出情况表");
    EXPECT_EQ(book.cellText(0, 1, 9).toStdString(), "支出合计");
    EXPECT_EQ(book.cellText(0, 1, 32).toStdString(), "二、间接费用");
    // A typed amount flows into the subject, group and grand totals.
    book.setCellNumber(0, 4, 17, 12.5);  // 燃料动力费 (row 09), central funds, approved budget
    book.calculateSheet(0);
    // Column 3 of rows 17, 9 and 83 holds the subject, group and grand totals. Each must equal the
    // single typed amount.
    EXPECT_DOUBLE_EQ(book.cellNumber(0, 3, 17), 12.5);
    EXPECT_DOUBLE_EQ(book.cellNumber(0, 3, 9), 12.5);
    EXPECT_DOUBLE_EQ(book.cellNumber(0, 3, 83), 12.5);
    // The total cell is locked, while the cell typed into accepts numbers.
    EXPECT_EQ(book.sheet(0).cellAt(3, 9)->inputMode, vantrel::sheet::InputLocked);
    EXPECT_EQ(book.sheet(0).cellAt(4, 17)->inputMode, vantrel::sheet::InputNumeric);
}

// The summary fills rely on fixed places: 表2 sections and funding labels, 表4's pattern row and
// spare last row, the header cells of 表3, 表4 and the 表5 year sheet.
TEST(Templates, SummarySheetsOfferTheFixedPlacesTheFillsUse) {
    // The six templates of types A, D and E for modules N and M. The 表5 year sheet is taken as
    // their last sheet.
    for (const char* name : {"bna", "bnd", "bne", "bma", "bmd", "bme"}) {
        vantrel::sheet::Workbook book;
        ASSERT_TRUE(vantrel::sheet::loadCllFile(
            QString::fromStdString((programDir() / "cell" / "Input" / (std::string(name) + ".cll")).string()), book));
        int s2 = book.indexOfLabel(QStringLiteral("表2")), s3 = book.indexOfLabel(QStringLiteral("表3")),
            s4 = book.indexOfLabel(QStringLiteral("表4")), s5 = book.sheetCount() - 1;
        ASSERT_GE(s2, 0);
        ASSERT_GE(s3, 0);
        ASSERT_GE(s4, 0);
        // Column 1 of rows 9, 12, 15 and 18 of 表2 must carry a section caption.
        for (int caption : {9, 12, 15, 18}) EXPECT_FALSE(book.cellText(s2, 1, caption).isEmpty()) << name << " 表2 row " << caption;
        std::vector<std::string> labels;
        for (int r = 9; r <= book.sheet(s2).rows(); ++r) {
            auto t = book.cellText(s2, 1, r).trimmed().toStdString();
            // 资金合计 is four characters, twelve bytes in UTF-8. The byte test finds labels ending in
            // it.
            if (t.size() >= 12 && t.substr(t.size() - 12) == "资金合计") labels.push_back(t);
        }
        // Exactly four funding labels, in this order, from row 9 to the last row of 表2.
        EXPECT_EQ(labels, (std::vector<std::string>{"中央财政资金合计", "地方财政资金合计", "单位自筹资金合计", "其他资金合计"})) << name;
        // 表4 has ten rows, and its row 9 pattern row stays visible.
        EXPECT_EQ(book.sheet(s4).rows(), 10) << name;
        EXPECT_FALSE(book.sheet(s4).isRowHidden(9)) << name;
        for (int s : {s3, s5}) {
            // The header cells at column 3 of rows 4 and 5, on 表3 and on the year sheet, must be
            // empty in the template.
            EXPECT_TRUE(book.cellText(s, 3, 4).isEmpty()) << name;
            EXPECT_TRUE(book.cellText(s, 3, 5).isEmpty()) << name;
        }
        EXPECT_TRUE(book.cellText(s5, 12, 3).isEmpty()) << name;
        EXPECT_EQ(book.cellText(s3, 1, 9).toStdString(), "支出合计") << name;
        EXPECT_EQ(book.cellText(s5, 1, 59).toStdString(), "支出合计") << name;
    }
}

// Every input template has its print form: the same sheets for paper, described row by row, the
// three-group grids split into "X", "X(续1)", "X(续2)", the bar code on the cover, and the report
// text as one more item at a sheet index that no sheet uses (none in the per-year templates).
TEST(Templates, EveryInputTemplateHasItsPrintForm) {
    Db lib(libraryPath());
    for (const char* name : kInputTemplates) {
        const std::string file = std::string(name) + ".cll";
        std::string lowerName = file;
        for (auto& c : lowerName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        vantrel::sheet::Workbook book;
        QString error;
        ASSERT_TRUE(vantrel::sheet::loadCllFile(QString::fromStdString((programDir() / "cell" / "Print" / lowerName).string()), book, &error))
            << file << ": " << error.toStdString();
        // Ordered by iPrintIndex, so the first sheetCount rows must list sheet indexes 0, 1, 2… in
        // order.
        auto rows = lib.rows("select iSheetIndex, sSheetName, iPrintIndex, sPrintFlag from tSheetSetupCellPrint where sFileName='" + file +
                             "' order by iPrintIndex");
        const bool perYear = name[2] == 'F';
        // A per-year template has exactly one row per sheet. Every other template has one more
        // row, for its report text.
        ASSERT_EQ(static_cast<int>(rows.size()), book.sheetCount() + (perYear ? 0 : 1)) << file;
        for (int i = 0; i < book.sheetCount(); ++i) {
            EXPECT_EQ(rows[static_cast<size_t>(i)][0], std::to_string(i)) << file;
            EXPECT_EQ(rows[static_cast<size_t>(i)][1], book.sheet(i).label().toStdString()) << file;
        }
        if (!perYear) {
            // The report item's name depends on the module: N, M, or otherwise P.
            const std::string report = name[1] == 'N' ? "收支报告" : name[1] == 'M' ? "审计报告" : "验收报告";
            EXPECT_EQ(rows.back()[0], "99") << file;
            EXPECT_EQ(rows.back()[1], report) << file;
            EXPECT_EQ(book.sheet(0).label().toStdString(), "封面") << file;
            ASSERT_NE(book.sheet(0).cellAt(2, 1), nullptr);
            // Besides existing, the cover's column 2, row 1 cell must be flagged as a bar code.
            EXPECT_TRUE(book.sheet(0).cellAt(2, 1)->barcode) << file;
        }
        // The unit's letter of commitment: printed right after the cover of a project's or summary
        // project's income and expenditure statements, never part of the input template.
        const bool commitment = std::string(name) == "BNE" || std::string(name) == "BND";
        // 承诺书 must be the print form's second sheet in BNE and BND, and absent from every other
        // print form.
        EXPECT_EQ(book.indexOfLabel(QStringLiteral("承诺书")), commitment ? 1 : -1) << file;
        EXPECT_EQ(lib.value("select count(*) from tSheetSetupCell where sFileName='" + file + "' and sSheetName='承诺书'"), "0") << file;
        // A split grid: each part shows its own group, and the dictionary binds only shown rows.
        const std::string family = name[1] == 'P' ? "附表2" : "表3";
        // Per-year N and M templates have no split grid and skip the rest of the loop. All P
        // templates go on.
        if (name[2] == 'F' && name[1] != 'P') continue;
        // The family's first part must be followed directly by its 续1 and 续2 parts.
        const int first = book.indexOfLabel(QString::fromStdString(family));
        ASSERT_GE(first, 0) << file;
        EXPECT_EQ(book.sheet(first + 1).label().toStdString(), family + "(续1)") << file;
        EXPECT_EQ(book.sheet(first + 2).label().toStdString(), family + "(续2)") << file;
        for (int k = 0; k < 3; ++k) {
            // The print dictionary's bound rows on each of the three parts must be visible in that
            // part.
            auto bound = lib.rows("select iRow from tDescribeCellPrint where sFileName='" + file + "' and iSheetIndex=" +
                                  std::to_string(first + k));
            for (const auto& r : bound)
                EXPECT_FALSE(book.sheet(first + k).isRowHidden(std::stoi(r[0]))) << file << " sheet " << first + k << " row " << r[0];
        }
    }
    // No print dictionary cell may point at a file and sheet index absent from
    // tSheetSetupCellPrint.
    EXPECT_EQ(lib.value("select count(*) from tDescribeCellPrint d where not exists (select 1 from tSheetSetupCellPrint s "
                        "where s.sFileName=d.sFileName and s.iSheetIndex=d.iSheetIndex)"),
              "0");
}

// Every cell that holds a date is a date cell, in the input and the print form, so that a typed
// date is checked as a date wherever it is entered.
TEST(Templates, EveryDateIsADateCell)
{
    struct Case {
        std::vector<const char*> files;
        const char* sheet;
        int col, row;
        const char* what;
    };
    // The four N and M templates whose covers share the same date positions.
    const std::vector<const char*> covers = {"bnd", "bne", "bmd", "bme"};
    const Case cases[] = {
        {covers, "封面", 3, 13, "起止时间（起）"},
        {covers, "封面", 9, 13, "起止时间（止）"},
        {covers, "封面", 3, 14, "填报日期"},
        {{"bpd", "bpe"}, "封面", 3, 13, "起止时间（起）"},
        {{"bpd", "bpe"}, "封面", 7, 13, "起止时间（止）"},
        {{"bpe"}, "表6", 4, 6, "验收日期"},
        {{"bnf", "bmf"}, "表5-1-1", 8, 5, "购置日期"},
        {{"bnf", "bmf"}, "表5-5", 8, 5, "开工日期"},
        {{"bnf", "bmf"}, "表5-5", 9, 5, "竣工日期"},
    };
    // Keyed by the full path, so the Input and Print copies of a template are loaded and checked
    // separately.
    std::map<std::string, vantrel::sheet::Workbook> books;
    for (const char* form : {"Input", "Print"})
        for (const Case& c : cases)
            for (const char* name : c.files) {
                const std::filesystem::path path = programDir() / "cell" / form / (std::string(name) + ".cll");
                auto [it, added] = books.try_emplace(path.string());
                if (added) {
                    ASSERT_TRUE(vantrel::sheet::loadCllFile(QString::fromStdString(path.string()), it->second)) << path;
                }
                const vantrel::sheet::Workbook& book = it->second;
                // Labels are looked up by text through QString::fromUtf8, not by sheet index.
                const int sheet = book.indexOfLabel(QString::fromUtf8(c.sheet));
                ASSERT_GE(sheet, 0) << path << " " << c.sheet;
                // cellAt takes (column, row), in the order the cases list them.
                const vantrel::sheet::Cell* cell = book.sheet(sheet).cellAt(c.col, c.row);
                ASSERT_NE(cell, nullptr) << path << " " << c.what;
                // Each listed date cell must have numType 2, in both the Input and the Print copy
                // of the template.
                EXPECT_EQ(cell->format.numType, 2) << path << " " << c.sheet << " " << c.what;
            }
}
