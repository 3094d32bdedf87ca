// The audit engine on the generated program folder: rule sets, findings rows, the negative-value
// and report-text checks, field rules, the equal-cell check and the fixed checks of N, M and P.

#include "AuditBatch.h"
#include "Common.h"
#include "Datam.h"
#include "DayNumber.h"
#include "ProgramFolder.h"
#include "PublicVar.h"
#include "ScriptedPrompts.h"
#include "StatementPlans.h"
#include "TCell.h"
#include "TestProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using vantrel::sheet::TCell;

namespace {

// One findings row as read back from the grid: number from column 1, message from column 2, kind
// from column 6 and code from column 7.
struct Finding {
    QString number, message, kind, code;
};

struct AuditTest : ::testing::Test {
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;
    TCell grid;
    // This is the next grid row the audit writes to, and findings() also starts reading at row 2.
    // The audit moves it one row per finding, so three findings take it from 2 to 5.
    int line = 2;
    const QString id = QStringLiteral("2013ZX01001001");  // level C, a base project

    void SetUp() override
    {
        // Started first, because the grid is then opened from a path in the program folder and the
        // insert goes through Datam's user connection.
        folder.start();
        // These globals are read by the audit. Tests that check module M, P or T overwrite the
        // module code.
        giYearLX = 2013;
        gsModuleCode = QStringLiteral("N");
        gsTaskCode = QStringLiteral("B");
        grid.OpenFile(programPath(QStringLiteral("cell/errors.cll")));
        // A base project (iBaseFlag 1) of acceptance year 2013, which every audit below is run
        // for.
        user(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (?, '课题', 2013, 1)"), {id});
    }
    void TearDown() override { folder.stop(); }

    // user() runs on the connection cn, where the project data lives. lib() runs on cnLib, where
    // the rules and the cell descriptions are stored.
    static void user(const QString& sql, const QVariantList& params = {}) { Datam->cn.execute(sql, params); }
    static void lib(const QString& sql, const QVariantList& params = {}) { Datam->cnLib.execute(sql, params); }
    static QVariant userValue(const QString& sql, const QVariantList& params = {}) { return Datam->cn.scalar(sql, params); }

    // A rule of the test rule set (module "T", data type "E").
    static void rule(int no, const QString& type, const QString& tables, const QString& relation, int intension = 0,
                     const QString& condition = QString(), bool listed = true)
    {
        // The message column is "规则" plus the rule number, so the findings of rule 2 read "规则2".
        lib(QStringLiteral("insert into tRelation values (?, ?, ?, ?, ?, ?)"),
            {no, type, tables, relation, condition, QStringLiteral("规则") + QString::number(no)});
        // Only listed rules join the test rule set (data type E, module T). intension picks the
        // pass that evaluates the rule: 0 or 1, as passed to run().
        if (listed)
            lib(QStringLiteral("insert into tRelationUse values (?, ?, 1, 'E', 'T')"), {no, intension});
    }
    QList<Finding> findings() const
    {
        QList<Finding> out;
        // Skips the header and the last grid row. A row counts as a finding only when its code
        // column 7 is filled, so blank template rows are ignored.
        for (int r = 2; r < grid.GetRows() - 1; ++r)
            if (!grid.GetCellString(7, r).isEmpty())
                out << Finding{grid.GetCellString(1, r), grid.GetCellString(2, r), grid.GetCellString(6, r), grid.GetCellString(7, r)};
        return out;
    }
    bool run(int intension, bool& error, bool& warning)
    {
        // Runs the test rule set over year 0 of id and appends to grid starting at line, which it
        // advances. The tests expect error and warning to be set when findings of those kinds are
        // written.
        return Common->VerifyFunction(id, 0, QStringLiteral("E"), QStringLiteral("T"), intension, nullptr, &grid, line, error,
                                      warning);
    }
};

} // namespace

TEST_F(AuditTest, RuleOutcomesMinusOneHoldsZeroAndNullAreFindings)
{
    // F01 is 5 and F02 stays null in the project's year-0 row; together these decide each rule
    // below.
    user(QStringLiteral("insert into tBNDE10 (sProjID, iYear, F01) values (?, 0, 5)"), {id});
    // Yields -1 because F01 is 5, so the rule holds and reports nothing.
    rule(1, QStringLiteral("T"), QStringLiteral("tBNDE10"), QStringLiteral("CASE WHEN F01=5 THEN -1 ELSE 0 END"));
    // Yields 0, so the rule fails and is reported.
    rule(2, QStringLiteral("T"), QStringLiteral("tBNDE10"), QStringLiteral("CASE WHEN F01=6 THEN -1 ELSE 0 END"));
    // F02 is null, so this CASE without an ELSE yields null, which is reported just like 0.
    rule(3, QStringLiteral("T"), QStringLiteral("tBNDE10"), QStringLiteral("CASE WHEN F02=1 THEN -1 END"));
    // Same failing expression as rule 2, but with intension 1. Only run(1) evaluates it, and its
    // finding gets the warning kind "请核实" instead of the error kind "请修改".
    rule(4, QStringLiteral("T"), QStringLiteral("tBNDE10"), QStringLiteral("CASE WHEN F01=6 THEN -1 ELSE 0 END"), 1);
    bool error = false, warning = false;
    // Both passes share grid and line, so their findings form one list in pass order: rules 2 and
    // 3 from pass 0, then rule 4 from pass 1.
    EXPECT_TRUE(run(0, error, warning));
    EXPECT_TRUE(run(1, error, warning));
    const QList<Finding> f = findings();
    ASSERT_EQ(f.size(), 3);
    EXPECT_EQ(f[0].code, QStringLiteral("2"));
    // Finding numbers count up from 1 within the list.
    EXPECT_EQ(f[0].number, QStringLiteral("1"));
    EXPECT_EQ(f[0].kind, QStringLiteral("请修改"));
    EXPECT_EQ(f[1].code, QStringLiteral("3"));
    EXPECT_EQ(f[1].number, QStringLiteral("2"));
    EXPECT_EQ(f[2].code, QStringLiteral("4"));
    EXPECT_EQ(f[2].kind, QStringLiteral("请核实"));
    EXPECT_TRUE(error);
    EXPECT_TRUE(warning);
    // Three rows written from row 2 leave row 5 as the next free one.
    EXPECT_EQ(line, 5);
    // The message spans columns 2 to 5; the kind of an error is red.
    EXPECT_EQ(grid.GetCellString(2, 2), QStringLiteral("规则2"));
}

TEST_F(AuditTest, PerRowRuleNamesEachFailingRow)
{
    // Four year-0 rows of tBNDE08. Only row 2 gets a unit name in C01; the others get an empty
    // string.
    for (int r : {1, 2, 3, 4})
        user(QStringLiteral("insert into tBNDE08 (sProjID, iYear, iRowID, C01) values (?, 0, ?, ?)"),
             {id, r, r == 2 ? QStringLiteral("甲单位") : QString()});
    // A per-row rule that holds only where the trimmed C01 is not blank. Rows 1, 3 and 4 fail, and
    // each finding appends its row number to the message.
    rule(10, QStringLiteral("M"), QStringLiteral("tBNDE08"), QStringLiteral("CASE WHEN trim(coalesce(C01,''))<>'' THEN -1 ELSE 0 END"));
    bool error = false, warning = false;
    EXPECT_TRUE(run(0, error, warning));
    const QList<Finding> f = findings();
    ASSERT_EQ(f.size(), 3);
    EXPECT_EQ(f[0].message, QStringLiteral("规则10（第1行）"));
    EXPECT_EQ(f[1].message, QStringLiteral("规则10（第3行）"));
    EXPECT_EQ(f[2].message, QStringLiteral("规则10（第4行）"));
}

TEST_F(AuditTest, MissingAndBrokenRulesDoNotStopThePass)
{
    // The missing column breaks the rule's statement. The pass logs it, reports "规则错误21" as an
    // error and carries on with rule 22.
    rule(21, QStringLiteral("T"), QStringLiteral("tBNDE10"), QStringLiteral("CASE WHEN no_such_column=1 THEN -1 ELSE 0 END"));
    // A constant 0 fails for every project, so rule 22 is reported even though it comes after the
    // broken rule.
    rule(22, QStringLiteral("T"), QStringLiteral("tBNDE10"), QStringLiteral("0"));
    bool error = false, warning = false;
    // run still returns true although one rule could not be evaluated.
    EXPECT_TRUE(run(0, error, warning));
    const QList<Finding> f = findings();
    ASSERT_EQ(f.size(), 2);
    EXPECT_TRUE(f[0].message.startsWith(QStringLiteral("规则错误21")));
    EXPECT_EQ(f[0].kind, QStringLiteral("请修改"));
    EXPECT_EQ(f[1].code, QStringLiteral("22"));
    EXPECT_TRUE(error);
    // The broken rule is written to the error log under the auditing function's name.
    EXPECT_TRUE(folder.errorLog().contains(QStringLiteral("TCommon.VerifyRelations")));
}

TEST_F(AuditTest, ConditionWithOrStaysInsideTheProject)
{
    // A row of another project whose empty C01 would fail the rule if the audit reached it.
    user(QStringLiteral("insert into tBNDE08 (sProjID, iYear, iRowID, C01) values ('OTHER', 0, 1, '')"));
    // The tested project's row holds 'x', so the rule holds for it.
    user(QStringLiteral("insert into tBNDE08 (sProjID, iYear, iRowID, C01) values (?, 0, 1, 'x')"), {id});
    // If the OR in this condition escaped the project filter, the OTHER project's row would be
    // reported too. An empty findings list shows that it did not.
    rule(30, QStringLiteral("M"), QStringLiteral("tBNDE08"), QStringLiteral("CASE WHEN C01<>'' THEN -1 ELSE 0 END"), 0,
         QStringLiteral("1=1 or 1=1"));
    bool error = false, warning = false;
    EXPECT_TRUE(run(0, error, warning));
    EXPECT_TRUE(findings().isEmpty());
}

TEST_F(AuditTest, RuleOverTableAndViewInsertsOnlyTheTableRow)
{
    // Relation -1 always holds. The rule's table list names tBNDE10 and the view vProjYear.
    rule(40, QStringLiteral("T"), QStringLiteral("tBNDE10,vProjYear"), QStringLiteral("-1"));
    bool error = false, warning = false;
    EXPECT_TRUE(run(0, error, warning));
    // After the pass there is exactly one year-0 row of id in tBNDE10 and no finding, even though
    // the rule also names a view.
    EXPECT_EQ(userValue(QStringLiteral("select count(*) from tBNDE10 where sProjID=? and iYear=0"), {id}).toInt(), 1);
    EXPECT_TRUE(findings().isEmpty());
}

TEST_F(AuditTest, NegativeValuesAreRoundedAndPlacedByTheDictionary)
{
    // The second module-N view of a level-C project: a real negative amount and binary noise.
    user(QStringLiteral("drop view vBN3_08_C"));
    // The view is dropped and replaced by a table of the same name, so the test can set the values
    // it shows.
    user(QStringLiteral("create table vBN3_08_C (sProjID text, iYearLX integer, F0302 real, F0401 real)"));
    // F0302 is a real negative amount. F0401 is a binary residue that must round to zero and must
    // not be reported.
    user(QStringLiteral("insert into vBN3_08_C values (?, 2013, -1.5, -2.8e-17)"), {id});
    bool error = false, warning = false;
    // Runs the rule set of module N, data type E, whose fixed negative-value check reads the
    // replaced view.
    Common->VerifyFunction(id, 0, QStringLiteral("E"), QStringLiteral("N"), 0, nullptr, &grid, line, error, warning);
    QList<Finding> negatives;
    for (const Finding& f : findings())
        if (f.code == QStringLiteral("6000"))
            negatives << f;
    ASSERT_EQ(negatives.size(), 1);
    // tBNDF08 (group 2, balance) row 03 column 02 sits at sheet row 8 + 25 + 3 and column 17 + 2.
    EXPECT_EQ(negatives[0].message, QStringLiteral("[项目（课题）支出情况汇总表（表3）]中第36行第19列的数值不允许为负。"));
}

TEST_F(AuditTest, ReportTextCheck)
{
    // For each data type: whether a report document exists, and whether an "otf" finding is
    // expected. Types A and F expect none. D expects one only when the document is missing.
    struct Case {
        const char* type;
        bool document;
        bool otf;
    } cases[] = {{"A", false, false}, {"F", false, false}, {"D", false, true}, {"D", true, false}};
    // The empty-text template for module T, written with bare html markup so there is something
    // for a document to be compared with.
    QFile empty(Common->GetEmptyTextFileName(QStringLiteral("T")));
    QDir().mkpath(QFileInfo(empty).absolutePath());
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("<html></html>");
    empty.close();
    // GetTextFileName below is given this global module code, as is the audit.
    gsModuleCode = QStringLiteral("T");
    for (const Case& c : cases) {
        // A fresh grid and line for each case, so findings() sees only that case's rows.
        grid.OpenFile(programPath(QStringLiteral("cell/errors.cll")));
        line = 2;
        const QString doc = Common->GetTextFileName(id, QString(), gsTaskCode, gsModuleCode);
        // Removes any document left behind by an earlier case, so the D case without a document
        // really starts without one.
        QFile::remove(doc);
        if (c.document) {
            QDir().mkpath(QFileInfo(doc).absolutePath());
            QFile f(doc);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("<html>说明</html>");
            f.close();
            // Reopened because setFileTime needs an open file. The new time puts the document 60
            // seconds after the template's modification time.
            f.open(QIODevice::ReadWrite);
            f.setFileTime(QFileInfo(empty).lastModified().addSecs(60), QFileDevice::FileModificationTime);
        }
        bool e = false, w = false, cell = false, text = false;
        const int result = Common->VerifyRelation(id, 0, QString::fromLatin1(c.type), QStringLiteral("T"), nullptr, &grid, line, e, w,
                                                  cell, text);
        // In the D case without a document, the text flag, the result of -1 and the single finding
        // appear together. Every other case expects false, 0 and no rows.
        EXPECT_EQ(text, c.otf) << c.type;
        EXPECT_EQ(result, c.otf ? -1 : 0) << c.type;
        EXPECT_EQ(findings().size(), c.otf ? 1 : 0) << c.type;
        if (c.otf) {
            EXPECT_EQ(findings()[0].code, QStringLiteral("otf"));
        }
    }
}

TEST_F(AuditTest, FieldRules)
{
    // Each text is checked against both field rules at once.
    struct Case {
        const char* text;
        bool email, mobile;
    } cases[] = {
        {"a@b", true, false},          {"@b", true, false},          {"a@", false, false},
        {"ab", false, false},          {"13912345678", false, true}, {"1391234567", false, false},
        {"17912345678", false, false}, {"13912345678 ", false, false}, {"13912345678\n", false, false},
        {"10612345678901", false, true}, {"1061234567890123", false, false},
    };
    // Examples: "13912345678" (eleven digits) is a valid mobile number, but not with one digit
    // fewer, a 17 prefix, or a trailing space or newline. "10612345678901" passes with fourteen
    // digits, while sixteen digits fail. An email passes with text after the @ even when nothing
    // precedes it ("@b"), and fails with nothing after it ("a@") or with no @ at all.
    for (const Case& c : cases) {
        EXPECT_EQ(TCommon::EmailValid(QString::fromUtf8(c.text)), c.email) << c.text;
        EXPECT_EQ(TCommon::MobileValid(QString::fromUtf8(c.text)), c.mobile) << c.text;
    }
    // An eight-character code plus a check character. All digits and a leading capital letter
    // pass; seven characters or a lower-case letter fail.
    EXPECT_TRUE(TCommon::OrgCodeValid(QStringLiteral("00000000"), QStringLiteral("0")));
    EXPECT_TRUE(TCommon::OrgCodeValid(QStringLiteral("12345678"), QStringLiteral("9")));
    EXPECT_TRUE(TCommon::OrgCodeValid(QStringLiteral("A2345678"), QStringLiteral("X")));
    EXPECT_FALSE(TCommon::OrgCodeValid(QStringLiteral("1234567"), QStringLiteral("9")));
    EXPECT_FALSE(TCommon::OrgCodeValid(QStringLiteral("a2345678"), QStringLiteral("9")));
}

TEST_F(AuditTest, AccountCheck)
{
    // Bank name, account number, the expected four-character mask and the expected code, for each
    // case.
    struct Case {
        const char* bank;
        const char* number;
        const char* mask;
        int code;
    } cases[] = {
        {"工商银行北京市海淀区中关村支行", "1234-5678-9012-3456", "1011", 4},
        {"工商银行北京市海淀区中关村支行", "1234567890123456789", "1111", 1},
        {"工商银行北京市海淀支行", "1234567890123456789", "1110", 16},
        {"某某银行总行", "123", "0111", 2},
        {"工商银行总行", "1234567890123456789", "1111", 1},
        {"工商银行", "", "0000", 0},
    };
    for (const Case& c : cases) {
        // 99 is not an expected value, so a call that left code unchanged would fail the check.
        int code = 99;
        // Examples: the dashed sixteen-digit number gives mask "1011" with code 4, an unknown bank
        // with a three-digit number gives "0111" and 2, and an empty number gives "0000" and 0.
        EXPECT_EQ(Common->VerifyAccountInfo(QString::fromUtf8(c.bank), QString::fromUtf8(c.number), -1, code), QString::fromLatin1(c.mask))
            << c.bank;
        EXPECT_EQ(code, c.code) << c.bank;
    }
    // The message for mask "1011" concerns the length of the account number, as in the dashed case
    // above.
    EXPECT_EQ(TCommon::AccountMessage(QStringLiteral("1011")), QStringLiteral("工商银行账号长度应不小于19位"));
    // Without the library's "bank" word list, the check returns mask "0000" and code -1, not a
    // bank error.
    lib(QStringLiteral("delete from tWordList where sName='bank'"));
    int code = 0;
    EXPECT_EQ(Common->VerifyAccountInfo(QStringLiteral("工商银行"), QStringLiteral("1"), -1, code), QStringLiteral("0000"));
    EXPECT_EQ(code, -1);
}

TEST_F(AuditTest, EqualCellCheckFindsTwoDifferingCells)
{
    // Two described cells at row 5, column 5 of sheet 表X: tBNDF13F.F0108 and tBNDF01.F0401.
    // Because they share a sheet cell, their values are compared.
    lib(QStringLiteral("insert into tDescribeCell (sFileName, iSheetIndex, sSheetName, sTableName, sFieldName, iRow, iCol) values "
                       "('BNF.Cll', 9, '表X', 'tBNDF13F', 'F0108', 5, 5), ('BNF.Cll', 9, '表X', 'tBNDF01', 'F0401', 5, 5)"));
    user(QStringLiteral("insert into tBNDF13F (sProjID, iYear, F0108) values (?, 2012, 1.1)"), {id});
    user(QStringLiteral("insert into tBNDF01 (sProjID, iYear, F0401) values (?, 2012, 1.1)"), {id});
    const QString sheet = QStringLiteral("表X");
    // 1.1 on both sides, so the check holds.
    EXPECT_TRUE(Common->VerifyRelationByTag_N(id, 2012, sheet, QStringLiteral("tBNDF13F"), QStringLiteral("tBNDF01")));
    user(QStringLiteral("update tBNDF01 set F0401=1.2"));
    // 1.1 against 1.2, so the check fails.
    EXPECT_FALSE(Common->VerifyRelationByTag_N(id, 2012, sheet, QStringLiteral("tBNDF13F"), QStringLiteral("tBNDF01")));
    // tBNDF14F shares no described cell with tBNDF01, so nothing is compared and the check holds.
    EXPECT_TRUE(Common->VerifyRelationByTag_N(id, 2012, sheet, QStringLiteral("tBNDF14F"), QStringLiteral("tBNDF01")));
    user(QStringLiteral("update tBNDF01 set F0401=null"));
    // With a null on one side the pair is not compared, and the check holds again.
    EXPECT_TRUE(Common->VerifyRelationByTag_N(id, 2012, sheet, QStringLiteral("tBNDF13F"), QStringLiteral("tBNDF01")));
}

// In a batch the project and the year are parameters of the audit's statements: the records after
// the first of each data type prepare nothing, whichever project they belong to.
TEST_F(AuditTest, ABatchPreparesEachStatementOnce)
{
    const QString other = QStringLiteral("2013ZX01001002");
    // A second base project of the same year, audited after id.
    user(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (?, '课题', 2013, 1)"), {other});
    // Kept alive across both audits, so statements prepared while auditing id can be reused for
    // other.
    const AuditBatch batch(Datam->cn);
    const auto audit = [&](const QString& project) {
        // Year 0 is audited as data type E and year 2012 as data type F, both in module N.
        for (const int year : {0, 2012}) {
            bool error = false, warning = false, cellError = false, textError = false;
            Common->VerifyRelation(project, year, year == 0 ? QStringLiteral("E") : QStringLiteral("F"), QStringLiteral("N"),
                                   nullptr, &grid, line, error, warning, cellError, textError);
        }
    };
    audit(id);
    // The count after the first project. Auditing the second must not raise it.
    const quint64 prepared = Datam->cn.preparedCount();
    audit(other);
    EXPECT_EQ(Datam->cn.preparedCount(), prepared);
    EXPECT_EQ(folder.errorLog(), QString());
}

// Every fixed check of every module and data type prepares against the generated workbook and
// finds what a perturbed fixture holds: each case breaks one table of its own module (and is
// undone after it), so a check that reads another module's tables, or finds nothing, fails its case.
TEST_F(AuditTest, FixedChecksPrepareOnTheGeneratedWorkbook)
{
    // Gives id the expense year 2012, which the F cases audit.
    user(QStringLiteral("insert into tProjYear (sProjID, iYear, iYearLX) values (?, 2012, 2013)"), {id});
    const struct {
        const char* module;
        const char* type;
        QStringList setup; // statements on the project (?)
        const char* finding;
    } cases[] = {
        {"N",
         "D",
         {"insert into TBNDD0 (sProjID, iYear) values (?, 0)", "insert into TBNDE0 (sProjID, iYear) values (?, 0)"},
         "页签名为[封面]的数据表内部存在数据冗余情况"},
        {"N",
         "E",
         {"insert into tBNDE08F (sProjID, iYear, F0103) values (?, 0, 5)"},
         "页签名为[表7]的数据表内部存在数据不一致情况"},
        {"N",
         "E",
         {"insert into TBNDE09F (sProjID, iYear, F0105) values (?, 0, 5)"},
         "页签名为[表8]的数据表内部存在数据不一致情况"},
        {"N",
         "D",
         {"insert into tBNDD01 (sProjID, iYear, C23) values (?, 0, 'a@')"},
         "[项目(课题)基本情况表（表1）]项目（课题）负责人 电子邮箱填写错误"},
        {"N",
         "D",
         {"insert into tBNDD01 (sProjID, iYear, C28) values (?, 0, '1391234567')"},
         "[项目(课题)基本情况表（表1）]相关责任人中项目（课题）联系人 手机号码填写错误"},
        {"N",
         "D",
         {"insert into tBNDD01 (sProjID, iYear, C11, C12) values (?, 0, '某某银行总行', '123')"},
         "[项目(课题)基本情况表（表1）]课题承担单位开户银行信息中无有效的银行信息"},
        {"N", "E", {"insert into TBNDE0 (sProjID, iYear) values (?, 0)"}, "[封面]的项目（课题）结束日期和项目实际实施期间不符合"},
        {"N",
         "E",
         {"insert into tBNDE08 (sProjID, iYear, iRowID, C02) values (?, 0, 3, 'x')"},
         "[项目(课题)经费对外拨付明细表（表7）]第3行组织机构代码不符合要求"},
        {"N",
         "D",
         {"replace into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode, sDataStatus) values (?, 2013, 'B', 'N', "
          "'0000000010')"},
         "由于您修改了分年度明细数据，导致汇总数据可能出现不一致"},
        {"N",
         "E",
         {"insert into tBNDE01F (sProjID, iYear, F08) values (?, 0, 5)", "insert into tBNDE02 (sProjID, iYear) values (?, 0)",
          "insert into tBNDE04 (sProjID, iYear) values (?, 0)", "insert into tBNDE06 (sProjID, iYear) values (?, 0)"},
         "页签名为[表6]的数据表内部存在数据不一致情况"},
        {"N",
         "E",
         {"insert into tBNDE04 (sProjID, iYear, F2402, F2401) values (?, 0, 5, 1)"},
         "页签名为[表6]的后续支出部分的各个科目的中央财政资金 应小于等于 合计。"},
        {"N", "F", {"insert into tBNDF13F (sProjID, iYear, F0408) values (?, 2012, 5)"}, "分年度为2012 页签名为[表5-1-1]"},
        {"N",
         "F",
         {"insert into tBNDF19F (sProjID, iYear, F0114) values (?, 2012, 5)",
          "insert into tBNDF02 (sProjID, iYear, F1601) values (?, 2012, 1)"},
         "分年度为2012 数据表内部存在数据不一致情况"},
        {"N",
         "F",
         {"insert into tBNDF14F (sProjID, iYear, F0209) values (?, 2012, 5)",
          "insert into tBNDF05 (sProjID, iYear, F0504) values (?, 2012, 1)"},
         "分年度为2012 数据表内部存在不一致情况，请在编辑状态下切换所有页签后保存"},
        {"N",
         "F",
         {"insert into tBNDF01F (sProjID, iYear, F01) values (?, 2012, 5)",
          "insert into tBNDF01 (sProjID, iYear) values (?, 2012)", "insert into tBNDF05 (sProjID, iYear) values (?, 2012)",
          "insert into tBNDF09 (sProjID, iYear) values (?, 2012)"},
         "分年度为2012 页签名为[表5]的数据表"},
        {"M",
         "D",
         {"insert into tBMDD01 (sProjID, iYear) values (?, 0)", "insert into tBMDE01 (sProjID, iYear) values (?, 0)"},
         "页签名为[表1]的数据表内部存在数据冗余情况"},
        {"M",
         "E",
         {"insert into tBMDE08F (sProjID, iYear, F0103) values (?, 0, 5)"},
         "页签名为[表7]的数据表内部存在数据不一致情况"},
        {"M",
         "F",
         {"insert into tBMDF20 (sProjID, iYear, F0101, F0201, F0301, F0401) values (?, 2012, 1, 0, 0, 5)"},
         "分年度为2012 页签名为[表5-6]"},
        {"P",
         "D",
         {"insert into tBPDD0 (sProjID, iYear) values (?, 0)", "insert into tBPDE0 (sProjID, iYear) values (?, 0)"},
         "页签名为[封面]的数据表内部存在数据冗余情况"},
        {"P",
         "E",
         {"insert into tBPDE01F (sProjID, iYear, F06) values (?, 0, 5)", "insert into tBPDE02 (sProjID, iYear) values (?, 0)",
          "insert into tBPDE08 (sProjID, iYear) values (?, 0)", "insert into tBPDE14 (sProjID, iYear) values (?, 0)"},
         "页签名为[附表2]的数据表的“预算调整数”部分"},
    };
    for (const auto& c : cases) {
        const QString module = QString::fromLatin1(c.module);
        const QString type = QString::fromLatin1(c.type);
        SCOPED_TRACE(c.module + std::string(c.type) + " " + c.finding);
        // Each setup statement has a single placeholder, which is bound to id.
        for (const QString& sql : c.setup)
            user(sql, {id});
        // The global module code follows each case's module, as the checks read it.
        gsModuleCode = module;
        // The grid is not reopened between cases, so only rows after this index belong to this
        // case.
        const int before = int(findings().size());
        bool error = false, warning = false;
        // F cases audit year 2012; D and E cases audit year 0.
        const int year = type == QStringLiteral("F") ? 2012 : 0;
        const bool ok =
            module == QStringLiteral("N")   ? Common->VerifyOtherRelations_N(id, year, type, &grid, line, error, warning)
            : module == QStringLiteral("M") ? Common->VerifyOtherRelations_M(id, year, type, &grid, line, error, warning)
                                            : Common->VerifyOtherRelations_P(id, year, type, &grid, line, error, warning);
        // The error log is printed so that a failing case shows what was logged.
        EXPECT_TRUE(ok) << folder.errorLog().toStdString();
        QStringList found;
        for (const Finding& f : findings().mid(before))
            found << f.message;
        // A substring match over all new messages joined together, since one broken table may
        // trigger more findings than the case names.
        EXPECT_TRUE(found.join(QLatin1Char('|')).contains(QString::fromUtf8(c.finding)))
            << found.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(error);
        // The next case starts from a clean workbook, so that it finds only its own fault.
        for (const QString& sql : c.setup)
            user(QStringLiteral("delete from ") + sql.section(QLatin1Char(' '), 2, 2) + QStringLiteral(" where sProjID=?"), {id});
    }
    // No case may have logged an error, not even one whose finding was still reported.
    EXPECT_EQ(folder.errorLog(), QString());
}

// The cover's dates are checked against the expense years of the project and everything below it,
// of every acceptance year, as vProjYear lists them: IDs that share its prefix at another level (its
// parent, a sibling, a topic of another project with the same code) and a year row without its
// project do not count. The years are read by the keys, not by reading every project.
TEST_F(AuditTest, ProjectPeriodReadsTheSubtreeYearsByTheKey)
{
    // A topic one level below id. Its years count toward the project period.
    const QString sub = id + QStringLiteral("-001");
    const struct {
        QString project;
        int yearLX;
        QList<int> years;
        bool listed; // has its tProjInfo row
    } rows[] = {
        {id, 2013, {0, 2011, 2012}, false},
        {id, 2012, {2009}, true},
        {sub, 2013, {2010, 2014}, true},
        {QStringLiteral("2013ZX01001"), 2013, {2008}, true},
        {QStringLiteral("2013ZX01001002"), 2013, {2016}, true},
        {QStringLiteral("2013ZX01002001"), 2013, {2007}, true},
        {id + QStringLiteral("-002"), 2013, {2017}, false},
    };
    // Worked example: the counted years are 2011 and 2012 (id, acceptance year 2013), 2009 (id,
    // 2012), and 2010 and 2014 (sub), so dates within 2009 to 2014 pass. The parent's 2008, the
    // sibling's 2016, the other project's 2007 and the unlisted topic's 2017 are all outside that
    // period. The first case shows that year 0 sets no bound.
    for (const auto& r : rows) {
        // id already has its 2013 row from SetUp, which is why its first entry is not listed.
        // id-002 has no row at all, so its year must not count.
        if (r.listed)
            user(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (?, 'x', ?, 1)"),
                 {r.project, r.yearLX});
        for (const int y : r.years)
            user(QStringLiteral("insert into tProjYear (sProjID, iYear, iYearLX) values (?, ?, ?)"), {r.project, y, r.yearLX});
    }
    // The cover row whose F05 (start) and F06 (end) dates each case sets.
    user(QStringLiteral("insert into TBNDE0 (sProjID, iYear) values (?, 0)"), {id});
    const QString start = QStringLiteral("[封面]的项目（课题）起始日期和项目实际实施期间不符合");
    const QString end = QStringLiteral("[封面]的项目（课题）结束日期和项目实际实施期间不符合");
    const struct {
        int from, to;
        QStringList found;
    } cases[] = {
        {2009, 2014, {}}, {2008, 2014, {start}}, {2009, 2016, {end}}, {2007, 2017, {start, end}}, {2010, 2013, {start, end}}};
    // Example: 2010 to 2013 flags both dates, because 2009 lies before the start and 2014 after
    // the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        // Converts 1 June of the year to the day number in which dates are stored.
        const auto day = [](int year) { return vantrel::db::toDayNumber(QDateTime(QDate(year, 6, 1), QTime(0, 0))); };
        user(QStringLiteral("update TBNDE0 set F05=?, F06=? where sProjID=?"), {day(c.from), day(c.to), id});
        const int before = int(findings().size());
        bool error = false, warning = false;
        // Watches the statements run on cn during this one check.
        const WatchedStatements watched(Datam->cn);
        EXPECT_TRUE(Common->VerifyOtherRelations_N(id, 0, QStringLiteral("E"), &grid, line, error, warning));
        QStringList found;
        for (const Finding& f : findings().mid(before))
            if (f.message == start || f.message == end)
                found << f.message;
        EXPECT_EQ(found, c.found);
        // Some statement must name ProjYear, and the scanning report for ProjYear with keys p and
        // y must come back empty.
        EXPECT_FALSE(watched.naming(QStringLiteral("ProjYear")).isEmpty());
        EXPECT_EQ(
            watched.scanning(QStringLiteral("ProjYear"), {QStringLiteral("p"), QStringLiteral("y")}).join(QLatin1Char('\n')),
            QString());
    }
    EXPECT_EQ(folder.errorLog(), QString());
}

TEST_F(AuditTest, FixedChecksOfModuleMOnAnEmptyBasicSheet)
{
    // Module M's fixed checks read this global module code.
    gsModuleCode = QStringLiteral("M");
    // A basic-sheet row that holds only its keys.
    user(QStringLiteral("insert into tBMDE01 (sProjID, iYear) values (?, 0)"), {id});
    bool error = false, warning = false;
    EXPECT_TRUE(Common->VerifyOtherRelations_M(id, 0, QStringLiteral("E"), &grid, line, error, warning));
    const QList<Finding> f = findings();
    // Four findings, coded ot1 to ot4 in order. The fourth concerns the empty address field.
    ASSERT_EQ(f.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f[i].code, QStringLiteral("ot") + QString::number(i + 1));
    EXPECT_TRUE(f[3].message.contains(QStringLiteral("会计师事务所通信地址不能为空")));
}

TEST_F(AuditTest, FixedChecksCompareRoundedMoney)
{
    // 0.1 + 0.2 is not 0.3 in binary; the rounded amounts agree.
    user(QStringLiteral("insert into tBNDF20 (sProjID, iYear, F0101, F0201, F0301, F0401) values (?, 2012, 0.1, 0.2, 0, 0.3)"), {id});
    bool error = false, warning = false;
    // 0.1 + 0.2 against 0.3 agrees once rounded, so there is no finding.
    EXPECT_TRUE(Common->VerifyOtherRelations_N(id, 2012, QStringLiteral("F"), &grid, line, error, warning));
    EXPECT_TRUE(findings().isEmpty());
    // 0.31 against 0.1 + 0.2 still differs after rounding.
    user(QStringLiteral("update tBNDF20 set F0401 = 0.31"));
    // The grid is kept between calls, so exactly one finding here shows that the first call added
    // none.
    EXPECT_TRUE(Common->VerifyOtherRelations_N(id, 2012, QStringLiteral("F"), &grid, line, error, warning));
    ASSERT_EQ(findings().size(), 1);
    EXPECT_TRUE(findings()[0].message.contains(QStringLiteral("[表5-6]")));
}

TEST_F(AuditTest, AcceptanceBlocksReportInBlockOrder)
{
    // Key-only year-0 rows of the P tables. Their amounts stay null until the updates below.
    for (const char* t : {"tBPDE01F", "tBPDE01", "tBPDE07", "tBPDE13", "tBPDE02", "tBPDE08", "tBPDE14", "tBPDE03", "tBPDE09",
                          "tBPDE15"})
        user(QStringLiteral("insert into ") + QString::fromLatin1(t) + QStringLiteral(" (sProjID, iYear) values (?, 0)"), {id});
    // Saved amounts are numbers (an empty cell stores 0); unsaved cells would be Null.
    QStringList zeros;
    // Column names F0101 to F2405, with row and column padded to two digits each; for example r=3,
    // c=2 gives "F0302 = 0".
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 5; ++c)
            zeros << QStringLiteral("F%1%2 = 0").arg(r, 2, 10, QLatin1Char('0')).arg(c, 2, 10, QLatin1Char('0'));
    // The zeros go to the nine detail tables, not to tBPDE01F.
    for (const char* t : {"tBPDE01", "tBPDE07", "tBPDE13", "tBPDE02", "tBPDE08", "tBPDE14", "tBPDE03", "tBPDE09", "tBPDE15"})
        user(QStringLiteral("update ") + QString::fromLatin1(t) + QStringLiteral(" set ") + zeros.join(QLatin1Char(',')));
    QStringList fixed;
    // F01 to F25 of tBPDE01F, with 1 only at F01 and F11 (c=11 gives "F11 = 1"). Those two totals
    // disagree with all-zero details.
    for (int c = 1; c <= 25; ++c)
        fixed << QStringLiteral("F%1 = %2").arg(c, 2, 10, QLatin1Char('0')).arg(c == 1 || c == 11 ? 1 : 0);
    user(QStringLiteral("update tBPDE01F set ") + fixed.join(QLatin1Char(',')));
    bool error = false, warning = false;
    EXPECT_TRUE(Common->VerifyOtherRelations_P(id, 0, QStringLiteral("E"), &grid, line, error, warning));
    const QList<Finding> f = findings();
    // Two blocks fail, and their findings follow block order: ot1 for "预算批复数" before ot2 for
    // "财务验收认定支出".
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0].code, QStringLiteral("ot1"));
    EXPECT_TRUE(f[0].message.contains(QStringLiteral("预算批复数")));
    EXPECT_EQ(f[1].code, QStringLiteral("ot2"));
    EXPECT_TRUE(f[1].message.contains(QStringLiteral("财务验收认定支出")));
    // Both findings are errors; the warning flag stays clear.
    EXPECT_FALSE(warning);
}

// The fixed checks of `module` ("N", "M" or "P") for the test project.
bool fixedChecks(const QString& module, const QString& id, int year, const QString& type, TCell& grid, int& line)
{
    // Sets the global module code before auditing. Any module other than N or M goes to the P
    // checks. The error and warning flags are dropped.
    gsModuleCode = module;
    bool error = false, warning = false;
    if (module == QStringLiteral("N"))
        return Common->VerifyOtherRelations_N(id, year, type, &grid, line, error, warning);
    if (module == QStringLiteral("M"))
        return Common->VerifyOtherRelations_M(id, year, type, &grid, line, error, warning);
    return Common->VerifyOtherRelations_P(id, year, type, &grid, line, error, warning);
}

// The findings of a year record name the year itself, in modules N and M alike.
TEST_F(AuditTest, YearFindingsNameTheYear)
{
    for (const QString& module : {QStringLiteral("N"), QStringLiteral("M")}) {
        SCOPED_TRACE(module.toStdString());
        // A fresh grid for each module, so each pass sees exactly one finding.
        grid.OpenFile(programPath(QStringLiteral("cell/errors.cll")));
        line = 2;
        // tBNDF20 in module N, tBMDF20 in module M.
        const QString table = QStringLiteral("tB") + module + QStringLiteral("DF20");
        // F0101 is 1 while F0201, F0301 and F0401 are 0, so the [表5-6] amounts disagree.
        user(QStringLiteral("insert into ") + table +
                 QStringLiteral(" (sProjID, iYear, F0101, F0201, F0301, F0401) values (?, 2012, 1, 0, 0, 0)"),
             {id});
        EXPECT_TRUE(fixedChecks(module, id, 2012, QStringLiteral("F"), grid, line));
        const QList<Finding> f = findings();
        ASSERT_EQ(f.size(), 1);
        EXPECT_EQ(f[0].message,
                  QStringLiteral("项目（课题）编号为2013ZX01001001 分年度为2012 页签名为[表5-6]的数据表内部存在数据不一致情况，"
                                 "请切换到相应页签进行编辑保存以保证数据的正确性。"));
        EXPECT_EQ(f[0].code, QStringLiteral("ot1"));
    }
}

// Totals checked against the sums of detail tables: a cell never written (as after 获取数据) reads
// 0, on either side, instead of silencing the check.
TEST_F(AuditTest, BlockChecksReadUnwrittenCellsAsZero)
{
    const QString inconsistent =
        QStringLiteral("的数据表内部存在数据不一致情况，请切换到相应页签进行编辑保存以保证数据的正确性。");
    const QString acceptance = QStringLiteral("项目（课题）编号为2013ZX01001001 页签名为[附表2]的数据表的“");
    const QString acceptanceEnd = QStringLiteral("”部分存在数据不一致情况，请切换到相应页签进行编辑保存以保证数据的正确性。");
    struct Case {
        const char* module;
        const char* type;
        int year;
        QStringList tables; // rows of the project and year, every amount Null
        const char* filled; // the one amount written: "table.column"
        QString message;
    };
    // Worked example: in the first case only tBPDE13.F0403 is 5 and every other amount is
    // unwritten. Reading the unwritten ones as 0 leaves 5 against 0, which must yield the single
    // "预算批复数" finding.
    const Case cases[] = {
        {"P",
         "E",
         0,
         {"tBPDE01F", "tBPDE01", "tBPDE07", "tBPDE13"},
         "tBPDE13.F0403",
         acceptance + QStringLiteral("预算批复数") + acceptanceEnd},
        {"P",
         "E",
         0,
         {"tBPDE01F", "tBPDE05", "tBPDE11", "tBPDE17"},
         "tBPDE01F.F22",
         acceptance + QStringLiteral("财务验收认定后续支出") + acceptanceEnd},
        {"N",
         "E",
         0,
         {"tBNDE01F", "tBNDE02", "tBNDE04", "tBNDE06"},
         "tBNDE04.F2402",
         QStringLiteral("项目（课题）编号为2013ZX01001001 页签名为[表6]") + inconsistent},
        {"M",
         "F",
         2012,
         {"tBMDF01F", "tBMDF02", "tBMDF06", "tBMDF10"},
         "tBMDF01F.F07",
         QStringLiteral("项目（课题）编号为2013ZX01001001 分年度为2012 页签名为[表5]") + inconsistent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filled);
        grid.OpenFile(programPath(QStringLiteral("cell/errors.cll")));
        line = 2;
        // Every case's tables are cleared, not only this case's, so rows left by an earlier case
        // for the same project and year cannot add findings here.
        for (const Case& other : cases)
            for (const QString& t : other.tables)
                user(QStringLiteral("delete from ") + t);
        for (const QString& t : c.tables)
            user(QStringLiteral("insert into ") + t + QStringLiteral(" (sProjID, iYear) values (?, ?)"), {id, c.year});
        const QStringList filled = QString::fromLatin1(c.filled).split(QLatin1Char('.'));
        // The "table.column" string splits into the table and the column of the one amount
        // written.
        user(QStringLiteral("update ") + filled[0] + QStringLiteral(" set ") + filled[1] + QStringLiteral(" = 5"));
        EXPECT_TRUE(fixedChecks(QString::fromLatin1(c.module), id, c.year, QString::fromLatin1(c.type), grid, line));
        const QList<Finding> f = findings();
        ASSERT_EQ(f.size(), 1);
        EXPECT_EQ(f[0].message, c.message);
        // The finding is an error, even though it comes from unwritten cells.
        EXPECT_EQ(f[0].kind, QStringLiteral("请修改"));
    }
}

// Table names read from the library reach no statement unless they are plain names: a rule naming
// anything else (here an alias, which SQLite would run) is a broken rule, logged, and adds no row.
TEST_F(AuditTest, RuleTableNamesMustBePlain)
{
    struct Case {
        const char* type; // "T" rule over tables, "M" per-row rule
        const char* tables;
    } rules[] = {{"T", "tBNDE10 as t"}, {"T", "tBNDE10,vProjYear v"}, {"M", "tBNDE08 t"}};
    // Incremented before each use, so the rules are numbered 51, 52 and 53.
    int no = 50;
    for (const Case& c : rules) {
        SCOPED_TRACE(c.tables);
        grid.OpenFile(programPath(QStringLiteral("cell/errors.cll")));
        line = 2;
        // Drops the earlier cases' rules from the test rule set, so only the new rule runs.
        lib(QStringLiteral("delete from tRelationUse where sModuleCode='T'"));
        // Relation -1 would hold, so any finding must come from the table list itself.
        rule(++no, QString::fromLatin1(c.type), QString::fromLatin1(c.tables), QStringLiteral("-1"));
        bool error = false, warning = false;
        EXPECT_TRUE(run(0, error, warning));
        const QList<Finding> f = findings();
        ASSERT_EQ(f.size(), 1);
        // The broken-rule message names the rule number twice.
        EXPECT_EQ(f[0].message, QStringLiteral("规则错误%1：规则%1").arg(no));
        EXPECT_TRUE(error);
        // A plain rule over tBNDE10 adds a row there; these rules must add none.
        EXPECT_EQ(userValue(QStringLiteral("select count(*) from tBNDE10")).toInt(), 0);
    }
    EXPECT_TRUE(folder.errorLog().contains(QStringLiteral("TCommon.VerifyRelations")));
}

// A shared cell whose field is an expression stops the fixed checks of the year with a log line.
TEST_F(AuditTest, SharedCellNamesMustBePlain)
{
    // Two cells share row 99, column 99 of sheet 表5-1-1. The first one's field is the expression
    // F0108+0, not a plain column name.
    lib(QStringLiteral(
        "insert into tDescribeCell (sFileName, iSheetIndex, sSheetName, sTableName, sFieldName, iRow, iCol) values "
        "('BNF.Cll', 9, '表5-1-1', 'tBNDF13F', 'F0108+0', 99, 99), "
        "('BNF.Cll', 9, '表5-1-1', 'tBNDF01', 'F0401', 99, 99)"));
    bool error = false, warning = false;
    // The year-2012 fixed checks of module N return false and set the error flag.
    EXPECT_FALSE(Common->VerifyOtherRelations_N(id, 2012, QStringLiteral("F"), &grid, line, error, warning));
    EXPECT_TRUE(error);
    // The stop is logged under the fixed checks' function name.
    EXPECT_TRUE(folder.errorLog().contains(QStringLiteral("TCommon.VerifyOtherRelations")));
}
