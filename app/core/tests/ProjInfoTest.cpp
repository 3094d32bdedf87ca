/*
 * Tests TProjInfo's ID helpers and its add, modify and delete operations against a small project
 * workbook built in a temporary program folder. The ProjectRecord fixture starts the folder,
 * builds the workbook on it, and captures message boxes through scripted prompts, so a test can
 * compare the return code and the text of the last box. The helpers build a TProjInfo record and
 * call one operation, and the tests then query the workbook tables and the document files. Return
 * code 1 means the change was made and negative codes are refusals. The checks cover project rows,
 * year rows, status rows, statement rows and documents changing together, and failures leaving
 * everything as it was.
 */
#include "ProjInfo.h"
#include "Common.h"
#include "Datam.h"
#include "ProjectFixture.h"
#include "PublicVar.h"
#include "ScriptedPrompts.h"
#include "StatementPlans.h"
#include "TestProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture shared by the TEST_F cases: each test gets a fresh folder and workbook from SetUp.
struct ProjectRecord : ::testing::Test {
    // Records the text of every prompt shown, so a test reads lastText after clear to see only the
    // message of its own call.
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;
    // Held by pointer because the workbook can only be built in SetUp, after the folder has
    // started.
    std::unique_ptr<ProjectWorkbook> wb;
    void SetUp() override
    {
        // The folder must be started before the workbook is built on it.
        folder.start();
        wb = std::make_unique<ProjectWorkbook>(folder);
    }
    // Builds a record for id in the current acceptance year giYearLX, with its type taken from the
    // ID's length and id.mid(6, 2) as the programme part. For 2013ZX01001 that part is "01". The
    // trailing 0, 2, 3 are stored as iClassPeriodFlag, iClassPeriodYear and iClassPeriodMonth, as
    // the row check in AddWritesTheRowItsYearsAndAStatusRow shows.
    static std::unique_ptr<TProjInfo> record(const QString& id, int baseFlag, int start = 0, int end = 0,
                                             const QString& name = QStringLiteral("名称"))
    {
        return std::make_unique<TProjInfo>(QStringLiteral("旧编号"), id, name, giYearLX, TProjInfo::GetProjTypeByID(id),
                                           id.mid(6, 2), baseFlag, start, end, QStringLiteral("秘密"), 0, 2, 3);
    }
    // Adds a new record and returns AddProjComplete's code: 1 when added, negative when refused.
    int add(const QString& id, int baseFlag, int start = 0, int end = 0)
    {
        return record(id, baseFlag, start, end)->AddProjComplete();
    }
    // The record carries the new ID and flags, and the original ID and base flag tell
    // ModifyProjComplete what it is changing from. Passing the same ID for from and to edits a
    // project in place.
    int modify(const QString& from, int oldFlag, const QString& to, int baseFlag, int start = 0, int end = 0)
    {
        auto r = record(to, baseFlag, start, end);
        r->SetOriginalProjID(from);
        r->SetOriginalBaseFlag(oldFlag);
        return r->ModifyProjComplete();
    }
    // Counts the rows of table for one project ID. The table name is spliced into the statement
    // and the ID is bound.
    int rows(const QString& table, const QString& id) const
    {
        return wb->count(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where sProjID=?"), {id});
    }
    // Reads the status string of one module for the current acceptance year. The tests treat its
    // fifth character, at index 4, as the reported flag.
    QString status(const QString& id, const QString& module) const
    {
        return wb->text(QStringLiteral("select sDataStatus from tDataStatus where sProjID=? and sModuleCode=? and iYearLX=?"),
                        {id, module, giYearLX});
    }
};

// A programme ID of 8 characters; X1 and X2 are 11-character projects under it, and T1 and T2 are
// 14-character topics under X1 and X2.
const QString P = QStringLiteral("2013ZX01");
const QString X1 = QStringLiteral("2013ZX01001");
const QString X2 = QStringLiteral("2013ZX01002");
const QString T1 = QStringLiteral("2013ZX01001001");
const QString T2 = QStringLiteral("2013ZX01002001");

} // namespace

// Each level has a fixed ID length: 8, 11, 14, 18 and 22. The parent is the ID cut to the previous
// length, and the child length is the next one, or 0 for the last level. A length that is not
// listed, such as 9, or an empty ID gives no type, no parent and 0.
TEST(ProjectCodes, LevelParentAndChildLengthFollowTheIdLength)
{
    struct Case { QString id; QString type; QString parent; int child; };
    const Case cases[] = {
        {QStringLiteral("2013ZX01"), QStringLiteral("专项"), QString(), 11},
        {QStringLiteral("2013ZX01001"), QStringLiteral("项目"), QStringLiteral("2013ZX01"), 14},
        {QStringLiteral("2013ZX01001001"), QStringLiteral("课题"), QStringLiteral("2013ZX01001"), 18},
        {QStringLiteral("2013ZX01001001-001"), QStringLiteral("子课题"), QStringLiteral("2013ZX01001001"), 22},
        {QStringLiteral("2013ZX01001001-001-001"), QStringLiteral("任务"), QStringLiteral("2013ZX01001001-001"), 0},
        {QStringLiteral("2013ZX010"), QString(), QString(), 0},
        {QString(), QString(), QString(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TProjInfo::GetProjTypeByID(c.id), c.type) << c.id.toStdString();
        EXPECT_EQ(TProjInfo::GetParentProjID(c.id), c.parent) << c.id.toStdString();
        EXPECT_EQ(TProjInfo::GetChildProjIDLength(c.id), c.child) << c.id.toStdString();
    }
}

// Documents live under UserData in a DOC folder per module, and each is named as the module
// letter, an underscore, the ID and an upper-case .DOC extension.
TEST_F(ProjectRecord, DocumentNamesUseOneSpelling)
{
    EXPECT_EQ(TCommon::GetTextFileDir(X1, QStringLiteral("B"), QStringLiteral("N")),
              folder.path() + QStringLiteral("UserData/2013验收/DOC/N/"));
    EXPECT_EQ(TCommon::GetTextFileName(X1, QStringLiteral("x"), QStringLiteral("B"), QStringLiteral("M")),
              folder.path() + QStringLiteral("UserData/2013验收/DOC/M/M_2013ZX01001.DOC"));
}

// The workbook rows below set up one refusal each. 2013ZX02001 is base data, 2013ZX01003 is
// reported in module N, 2013ZX01004 is reported only in module M, and 2013ZX05001001 is a topic
// whose project is missing.
TEST_F(ProjectRecord, AddRulesAnswerTheirCodeAndMessage)
{
    wb->addProject(P, QStringLiteral("专项"));
    wb->addProject(QStringLiteral("2013ZX02"), QStringLiteral("专项二"));
    wb->addProject(QStringLiteral("2013ZX02001"), QStringLiteral("基础项目"), 1, 2012, 2013);
    wb->addProject(QStringLiteral("2013ZX01003"), QStringLiteral("已上报"));
    wb->setStatus(QStringLiteral("2013ZX01003"), QStringLiteral("N"), QStringLiteral("0000100000"), 42000.5);
    wb->addProject(QStringLiteral("2013ZX01004"), QStringLiteral("审计已上报"));
    wb->setStatus(QStringLiteral("2013ZX01004"), QStringLiteral("M"), QStringLiteral("0000100000"), 42000.5);
    wb->addProject(QStringLiteral("2013ZX05001001"), QStringLiteral("孤立课题"));
    struct Case { QString id; int base; int code; QString message; };
    // The cases run in order against the same workbook. X1 is added last, so the T1 case before it
    // still finds no direct parent and is refused with -3. A seven-character ID gets -1 and shows
    // no message.
    const Case cases[] = {
        {QStringLiteral("2013ZX0"), 0, -1, QString()},
        {P, 0, -2, QStringLiteral("错误：系统中已存在编号2013ZX01")},
        {T1, 0, -3, QStringLiteral("错误：编号2013ZX01001001没有直接上下级，不允许跨级添加，具体规则请参见帮助文档！")},
        {QStringLiteral("2013ZX03"), 1, -4, QStringLiteral("错误：专项不允许定义为基层数据")},
        {QStringLiteral("2013ZX02001001"), 0, -4,
         QStringLiteral("错误：系统中[2013ZX02001001]上级是基础数据，基础数据不允许有下级。")},
        {QStringLiteral("2013ZX01003001"), 0, -6,
         QStringLiteral("新增的项目（课题）的上级[2013ZX01003]已经上报，不允许在上报的项目（课题）下增加数据。")},
        // A programme whose topic exists without the project in between would jump a level.
        {QStringLiteral("2013ZX05"), 0, -3,
         QStringLiteral("错误：编号2013ZX05没有直接上下级，不允许跨级添加，具体规则请参见帮助文档！")},
        {QStringLiteral("2013ZX01004001"), 0, 1, QString()},
        {X1, 0, 1, QString()},
    };
    for (const Case& c : cases) {
        prompts.clear();
        EXPECT_EQ(add(c.id, c.base), c.code) << c.id.toStdString();
        EXPECT_EQ(prompts.lastText(), c.message) << c.id.toStdString();
    }
    // A work package must hold base data.
    ASSERT_EQ(add(T1, 0), 1);
    ASSERT_EQ(add(QStringLiteral("2013ZX01001001-001"), 0), 1);
    prompts.clear();
    // A 22-character task with base flag 0 is refused with -4. With flag 1 and a 2012..2013 period
    // it is accepted.
    EXPECT_EQ(add(QStringLiteral("2013ZX01001001-001-001"), 0), -4);
    EXPECT_EQ(prompts.lastText(), QStringLiteral("错误：任务必须定义为基层数据"));
    EXPECT_EQ(add(QStringLiteral("2013ZX01001001-001-001"), 1, 2012, 2013), 1);
}

TEST_F(ProjectRecord, AddWritesTheRowItsYearsAndAStatusRow)
{
    wb->addProject(P, QStringLiteral("专项"));
    // The name is saved trimmed of its outer spaces, and its single quote is kept as it is, with
    // no quoting left in the stored text.
    auto r = record(X1, 1, 2011, 2014, QStringLiteral("  O'Neil 项目  "));
    ASSERT_EQ(r->AddProjComplete(), 1);
    EXPECT_EQ(wb->text(QStringLiteral("select sProjName||'|'||sOldProjID||'|'||iYearLX||'|'||sProjIDZX||'|'||iBaseFlag||'|'||"
                                      "sClassLevel||'|'||iClassPeriodFlag||'|'||iClassPeriodYear||'|'||iClassPeriodMonth "
                                      "from tProjInfo where sProjID=?"),
                       {X1}),
              QStringLiteral("O'Neil 项目|旧编号|2013|01|1|秘密|0|2|3"));
    // A base period from 2011 to 2014 writes one tProjYear row per year, inclusive, under
    // acceptance year 2013.
    EXPECT_EQ(wb->text(QStringLiteral("select group_concat(iYear) from (select iYear from tProjYear where sProjID=? "
                                      "and iYearLX=2013 order by iYear)"),
                       {X1}),
              QStringLiteral("2011,2012,2013,2014"));
    // The add also writes exactly one status row for the new project, in module N, with an
    // all-zero status.
    EXPECT_EQ(status(X1, QStringLiteral("N")), QStringLiteral("0000000000"));
    EXPECT_EQ(rows(QStringLiteral("tDataStatus"), X1), 1);
}

TEST_F(ProjectRecord, SavingAProjectKeepsTheReportTimeOfItsStatusRows)
{
    wb->addProject(P, QStringLiteral("专项"));
    wb->addProject(X1, QStringLiteral("项目"));
    wb->setStatus(X1, QStringLiteral("N"), QStringLiteral("0000100000"), 42000.25);
    // The record is saved with base flag 0 and its own ID. The existing status row, its reported
    // flag and its report time must survive the save.
    auto r = record(X1, 0);
    r->SetOriginalProjID(X1);
    ASSERT_EQ(r->ModifyProjComplete(), 1);
    EXPECT_DOUBLE_EQ(Datam->cn.scalar(QStringLiteral("select fReportDate from tDataStatus where sProjID=?"), {X1}).toDouble(),
                     42000.25);
    EXPECT_EQ(status(X1, QStringLiteral("N")), QStringLiteral("0000100000"));
    EXPECT_EQ(wb->text(QStringLiteral("select sProjName from tProjInfo where sProjID=?"), {X1}), QStringLiteral("名称"));
}

TEST_F(ProjectRecord, RenamingAProjectMovesItsSubtreeRowsAndDocuments)
{
    wb->addProject(P, QStringLiteral("专项"));
    wb->addProject(X1, QStringLiteral("项目"));
    wb->addProject(T1, QStringLiteral("课题"), 1, 2011, 2013);
    // The same topic ID under acceptance year 2012, with its own 2011..2012 period. This gives
    // tProjInfo two T1 rows.
    wb->addProject(T1, QStringLiteral("课题"), 1, 2011, 2012, 2012); // the same topic in an older acceptance year
    wb->addStatementRows(T1, 2011);
    wb->addStatementRows(T1, 0);
    wb->setStatus(T1, QStringLiteral("N"), QStringLiteral("0000100000"), 41000.5);
    // X1 itself is reported in module N. The rename is still allowed and must clear that flag.
    wb->setStatus(X1, QStringLiteral("N"), QStringLiteral("1100100000"), 41000.5);
    wb->setStatus(P, QStringLiteral("M"), QStringLiteral("1100000000"), 41000.5); // not reported: a reported parent refuses
    // One document per module: N and M belong to topic T1, and P belongs to project X1.
    const QString docN = wb->addDocument(QStringLiteral("N"), T1);
    const QString docM = wb->addDocument(QStringLiteral("M"), T1);
    const QString docP = wb->addDocument(QStringLiteral("P"), X1);

    // Renaming X1 to X2 must carry the whole subtree, so T1 becomes T2 because its ID starts with
    // X1.
    ASSERT_EQ(modify(X1, 0, X2, 0), 1);

    EXPECT_EQ(rows(QStringLiteral("tProjInfo"), X1) + rows(QStringLiteral("tProjInfo"), T1), 0);
    EXPECT_EQ(rows(QStringLiteral("tProjInfo"), X2), 1);
    // Both acceptance-year rows of T1 are renamed to T2.
    EXPECT_EQ(rows(QStringLiteral("tProjInfo"), T2), 2); // every acceptance year
    // The renamed IDs must still be stored as text and not turned into numbers.
    EXPECT_EQ(wb->count(QStringLiteral("select count(*) from tProjInfo where typeof(sProjID)<>'text'")), 0);
    // T1's three year rows for acceptance year 2013 move under T2.
    EXPECT_EQ(wb->count(QStringLiteral("select count(*) from tProjYear where sProjID=? and iYearLX=2013"), {T2}), 3);
    EXPECT_EQ(wb->count(QStringLiteral("select count(*) from tProjYear where sProjID=? and iYearLX=2012"), {T1}), 2);
    // Each statement table held two T1 rows, for year 2011 and year 0, and both move to T2.
    for (const QString& table : ProjectWorkbook::kStatementTables) {
        EXPECT_EQ(rows(table, T2), 2) << table.toStdString();
        EXPECT_EQ(rows(table, T1), 0) << table.toStdString();
    }
    // Each document is renamed to the file name GetTextFileName gives for the new ID and the same
    // module. No copy is left under the old name.
    EXPECT_FALSE(QFile::exists(docN));
    EXPECT_FALSE(QFile::exists(docM));
    EXPECT_FALSE(QFile::exists(docP));
    EXPECT_TRUE(QFile::exists(TCommon::GetTextFileName(T2, {}, gsTaskCode, QStringLiteral("N"))));
    EXPECT_TRUE(QFile::exists(TCommon::GetTextFileName(T2, {}, gsTaskCode, QStringLiteral("M"))));
    EXPECT_TRUE(QFile::exists(TCommon::GetTextFileName(X2, {}, gsTaskCode, QStringLiteral("P"))));
    // The descendant keeps its status and report time; the renamed project and its ancestors are
    // no longer reported in any module.
    EXPECT_EQ(status(T2, QStringLiteral("N")), QStringLiteral("0000100000"));
    EXPECT_DOUBLE_EQ(Datam->cn.scalar(QStringLiteral("select fReportDate from tDataStatus where sProjID=?"), {T2}).toDouble(),
                     41000.5);
    for (const QString& m : {QStringLiteral("N"), QStringLiteral("M"), QStringLiteral("P")}) {
        // After the rename, neither X2 nor its parent P is reported in any of the three modules.
        EXPECT_EQ(status(X2, m).mid(4, 1), QStringLiteral("0")) << m.toStdString();
        EXPECT_EQ(status(P, m).mid(4, 1), QStringLiteral("0")) << m.toStdString();
    }
    // The old ID keeps no status row.
    EXPECT_EQ(rows(QStringLiteral("tDataStatus"), X1), 0);
}

TEST_F(ProjectRecord, ModifyRefusalsChangeNothing)
{
    wb->addProject(P, QStringLiteral("专项"));
    wb->addProject(X1, QStringLiteral("项目"));
    wb->addProject(T1, QStringLiteral("课题"));
    wb->addProject(X2, QStringLiteral("项目二"));
    wb->addProject(T2, QStringLiteral("课题二"));
    // 2013ZX01003 is base data, so nothing may be placed under it, and 2013ZX01009001 is a topic
    // with no project above it.
    wb->addProject(QStringLiteral("2013ZX01003"), QStringLiteral("基础项目"), 1, 2012, 2013);
    wb->addProject(QStringLiteral("2013ZX01009001"), QStringLiteral("孤立课题"));
    struct Case { QString from; QString to; int code; QString message; };
    // Cases: X2 already exists, T1 would move under the base project 2013ZX01003, and the orphan
    // topic would move to 2013ZX01008001, where 2013ZX01008 does not exist.
    const Case cases[] = {
        {X1, X2, -2, QStringLiteral("错误：系统中已存在编号2013ZX01002")},
        {T1, QStringLiteral("2013ZX01003001"), -2,
         QStringLiteral("错误：编号修改为[2013ZX01003001]，会出现基础数据的上级为基础数据的情况，不允许修改！")},
        {QStringLiteral("2013ZX01009001"), QStringLiteral("2013ZX01008001"), -3,
         QStringLiteral("错误：编号修改为2013ZX01008001与现存上级数据出现跨级，具体规则请参见帮助文档！")},
    };
    for (const Case& c : cases) {
        prompts.clear();
        EXPECT_EQ(modify(c.from, 0, c.to, 0), c.code) << c.to.toStdString();
        EXPECT_EQ(prompts.lastText(), c.message) << c.to.toStdString();
    }
    // The seven projects added above are all still there and still under their old IDs.
    EXPECT_EQ(wb->count(QStringLiteral("select count(*) from tProjInfo")), 7);
    EXPECT_EQ(rows(QStringLiteral("tProjInfo"), T1), 1);

    // Moving under a parent that is reported in the current module.
    wb->setStatus(X2, QStringLiteral("N"), QStringLiteral("0000100000"), 41000);
    // The reported check uses the current module code, so it is set to the module in which X2 was
    // reported.
    gsModuleCode = QStringLiteral("N");
    prompts.clear();
    // Moving T1 under X2 as 2013ZX01002002 is refused with -2, and T1 stays in place.
    EXPECT_EQ(modify(T1, 0, QStringLiteral("2013ZX01002002"), 0), -2);
    EXPECT_EQ(prompts.lastText(), QStringLiteral("错误：编号为[2013ZX01002]的项目已经上报，不允许改为其下级。"));
    EXPECT_EQ(rows(QStringLiteral("tProjInfo"), T1), 1);
}

TEST_F(ProjectRecord, ADocumentThatCannotMoveUndoesTheWholeRename)
{
    wb->addProject(P, QStringLiteral("专项"));
    wb->addProject(X1, QStringLiteral("项目"));
    wb->addProject(T1, QStringLiteral("课题"));
    wb->addStatementRows(T1, 0);
    const QString docX = wb->addDocument(QStringLiteral("N"), X1);
    const QString docT = wb->addDocument(QStringLiteral("N"), T1);
    // A file already sits at T2's module-N document name, so moving T1's document there fails
    // partway through the rename.
    const QString blocker = wb->addDocument(QStringLiteral("N"), T2); // a stray document in the way

    // The failure comes out as an exception, not as a return code.
    EXPECT_THROW(modify(X1, 0, X2, 0), std::exception);

    // Every row is back under its old ID, and both documents are back where they were. No file was
    // left at X2's name, the stray file is untouched, and no transaction is left open.
    EXPECT_EQ(rows(QStringLiteral("tProjInfo"), X1), 1);
    EXPECT_EQ(rows(QStringLiteral("tProjInfo"), T1), 1);
    EXPECT_EQ(rows(QStringLiteral("tBNDD01"), T1), 1);
    EXPECT_TRUE(QFile::exists(docX));
    EXPECT_TRUE(QFile::exists(docT));
    EXPECT_FALSE(QFile::exists(TCommon::GetTextFileName(X2, {}, gsTaskCode, QStringLiteral("N"))));
    EXPECT_TRUE(QFile::exists(blocker));
    EXPECT_FALSE(Datam->cn.inTransaction());
}

TEST_F(ProjectRecord, BaseYearsAndBaseFlagChanges)
{
    wb->addProject(P, QStringLiteral("专项"));
    wb->addProject(X1, QStringLiteral("项目"));
    wb->addProject(T1, QStringLiteral("课题"), 1, 2011, 2015);
    // T1 gets statement rows for each year from 2011 to 2015 plus year 0, which makes six rows per
    // statement table.
    for (int y = 2011; y <= 2015; ++y)
        wb->addStatementRows(T1, y);
    wb->addStatementRows(T1, 0);
    // X1 is reported, so a change to its child should clear X1's reported flag, as checked below.
    wb->setStatus(X1, QStringLiteral("N"), QStringLiteral("0000100000"), 41000);
    const auto years = [&] {
        return wb->text(QStringLiteral("select group_concat(iYear) from (select iYear from tProjYear where sProjID=? order by iYear)"),
                        {T1});
    };

    // Narrowing 2011..2015 to 2012..2014 removes the outer years from tProjYear and the F and E tables.
    ASSERT_EQ(modify(T1, 1, T1, 1, 2012, 2014), 1);
    EXPECT_EQ(years(), QStringLiteral("2012,2013,2014"));
    // Only the F and E tables lose the years outside the period. tBNDF01 keeps 2012, 2013, 2014
    // and 0, while tBNDD01 keeps all six rows.
    EXPECT_EQ(rows(QStringLiteral("tBNDF01"), T1), 4); // 2012..2014 and year 0
    EXPECT_EQ(rows(QStringLiteral("tBNDD01"), T1), 6);
    EXPECT_EQ(status(X1, QStringLiteral("N")), QStringLiteral("0000000000"));
    // Widening adds the new years at both ends.
    ASSERT_EQ(modify(T1, 1, T1, 1, 2010, 2016), 1);
    EXPECT_EQ(years(), QStringLiteral("2010,2011,2012,2013,2014,2015,2016"));
    // Base to summary: every year row and the F/E statement rows go.
    ASSERT_EQ(modify(T1, 1, T1, 0), 1);
    EXPECT_EQ(years(), QString());
    EXPECT_EQ(rows(QStringLiteral("tBNDF01"), T1) + rows(QStringLiteral("tBNDE01"), T1), 0);
    EXPECT_EQ(rows(QStringLiteral("tBNDD01"), T1), 6);
    // Summary to base: the summary rows go and the period's years come.
    ASSERT_EQ(modify(T1, 0, T1, 1, 2012, 2013), 1);
    EXPECT_EQ(years(), QStringLiteral("2012,2013"));
    EXPECT_EQ(rows(QStringLiteral("tBNDD01"), T1), 0);
    // A base project without any year row gets exactly its period.
    Datam->cn.execute(QStringLiteral("delete from tProjYear"));
    ASSERT_EQ(modify(T1, 1, T1, 1, 2013, 2014), 1);
    EXPECT_EQ(years(), QStringLiteral("2013,2014"));
}

TEST_F(ProjectRecord, DeleteRemovesTheSubtreeWithItsRowsAndDocuments)
{
    wb->addProject(P, QStringLiteral("专项"));
    wb->addProject(X1, QStringLiteral("项目"));
    wb->addProject(T1, QStringLiteral("课题"), 1, 2011, 2012);
    // X2 is a neighbour outside X1's subtree. Its statement rows and document must survive the
    // delete.
    wb->addProject(X2, QStringLiteral("邻居"));
    wb->addStatementRows(T1, 2011);
    wb->addStatementRows(T1, 0);
    wb->addStatementRows(X2, 0);
    wb->setStatus(T1, QStringLiteral("N"), QStringLiteral("0000100000"), 41000);
    QStringList docs;
    for (const QString& m : {QStringLiteral("N"), QStringLiteral("M"), QStringLiteral("P")})
        docs << wb->addDocument(m, T1);
    const QString neighbour = wb->addDocument(QStringLiteral("N"), X2);

    // Deleting X1 must take T1 with it, together with their year rows, status rows, statement rows
    // and documents.
    TProjInfo r(X1);
    ASSERT_EQ(r.DeleteProjComplete(), 1);

    EXPECT_EQ(wb->count(QStringLiteral("select count(*) from tProjInfo where sProjID like '2013ZX01001%'")), 0);
    EXPECT_EQ(wb->count(QStringLiteral("select count(*) from tProjYear")), 0);
    EXPECT_EQ(rows(QStringLiteral("tDataStatus"), T1), 0);
    for (const QString& table : ProjectWorkbook::kStatementTables) {
        EXPECT_EQ(rows(table, T1), 0);
        EXPECT_EQ(rows(table, X2), 1);
    }
    for (const QString& d : docs) {
        EXPECT_FALSE(QFile::exists(d));
        // No document is left behind under its temporary .deleting name either.
        EXPECT_FALSE(QFile::exists(d + QStringLiteral(".deleting")));
    }
    EXPECT_TRUE(QFile::exists(neighbour));
    // Only P and X2 remain.
    EXPECT_EQ(wb->count(QStringLiteral("select count(*) from tProjInfo")), 2);
    // A malformed ID deletes nothing and returns 0.
    EXPECT_EQ(TProjInfo(QStringLiteral("2013ZX0")).DeleteProjComplete(), 0);
}

TEST_F(ProjectRecord, AFailingDeleteLeavesRowsAndDocuments)
{
    wb->addProject(P, QStringLiteral("专项"));
    wb->addProject(X1, QStringLiteral("项目"));
    wb->addStatementRows(X1, 0);
    const QString doc = wb->addDocument(QStringLiteral("N"), X1);
    // Dropping a statement table makes one delete statement fail partway through.
    Datam->cn.execute(QStringLiteral("drop table tBNDF01"));

    TProjInfo r(X1);
    // The failure comes out as DbError. The project row, the other statement rows and the document
    // all stay, and the error log names TCommon.ExecSQLCommand.
    EXPECT_THROW(r.DeleteProjComplete(), vantrel::db::DbError);

    EXPECT_EQ(rows(QStringLiteral("tProjInfo"), X1), 1);
    EXPECT_EQ(rows(QStringLiteral("tBNDD01"), X1), 1);
    EXPECT_TRUE(QFile::exists(doc));
    EXPECT_TRUE(folder.errorLog().contains(QStringLiteral("TCommon.ExecSQLCommand")));
}

// A table name from the library's table list is spliced into the statements: one that is not a plain
// name (here it would empty the neighbour's rows too) refuses the delete before any row goes.
TEST_F(ProjectRecord, AHostileTableNameInTheLibraryRefusesTheDelete)
{
    wb->addProject(P, QStringLiteral("专项"));
    wb->addProject(X1, QStringLiteral("项目"));
    wb->addProject(X2, QStringLiteral("邻居"));
    wb->addStatementRows(X1, 0);
    wb->addStatementRows(X2, 0);
    Datam->cnLib.execute(
        QStringLiteral("insert into tDataTableList (sTableName, sTaskCode, sModuleCode, sContentCode, "
                       "sDataTypeCode, iTableID) values ('tBNDD01 where ?1 is not null --', 'B', 'N', 'D', 'D', 999)"));

    TProjInfo r(X1);
    // The delete fails with DbError, and neither X1's nor X2's tBNDD01 row is removed.
    EXPECT_THROW(r.DeleteProjComplete(), vantrel::db::DbError);

    EXPECT_EQ(rows(QStringLiteral("tProjInfo"), X1), 1);
    EXPECT_EQ(rows(QStringLiteral("tBNDD01"), X1), 1);
    EXPECT_EQ(rows(QStringLiteral("tBNDD01"), X2), 1);
}

// The administration window works without a module code: a parent reported in any module still
// refuses a project moved under it, stays reported, and no status row without a module appears.
TEST_F(ProjectRecord, AParentReportedInAnyModuleRefusesAMoveUnderIt)
{
    wb->addProject(P, QStringLiteral("专项"));
    wb->addProject(X1, QStringLiteral("项目"));
    wb->addProject(T1, QStringLiteral("课题"));
    wb->addProject(X2, QStringLiteral("项目二"));
    // An empty module code stands for the administration window.
    gsModuleCode.clear();
    for (const QString& m : {QStringLiteral("N"), QStringLiteral("M"), QStringLiteral("P")}) {
        // Marks X2 reported in one module at a time, so each pass checks that module alone.
        wb->setStatus(X2, m, QStringLiteral("0000100000"), 41000);
        prompts.clear();
        EXPECT_EQ(modify(T1, 0, QStringLiteral("2013ZX01002002"), 0), -2) << m.toStdString();
        EXPECT_EQ(prompts.lastText(), QStringLiteral("错误：编号为[2013ZX01002]的项目已经上报，不允许改为其下级。"));
        EXPECT_EQ(status(X2, m), QStringLiteral("0000100000")) << m.toStdString();
        EXPECT_EQ(rows(QStringLiteral("tProjInfo"), T1), 1);
        // Clears the flag again so the next module is tested on its own.
        wb->setStatus(X2, m, QStringLiteral("0000000000"));
    }
    // With X2 reported nowhere, the same move is allowed.
    EXPECT_EQ(modify(T1, 0, QStringLiteral("2013ZX01002002"), 0), 1); // nothing reported: allowed
    // Neither the refusals nor the move may write a status row whose module is empty.
    EXPECT_EQ(wb->count(QStringLiteral("select count(*) from tDataStatus where sModuleCode is null or trim(sModuleCode)=''")), 0);
}

// The checks and updates of an ID change on a workbook of several programmes and acceptance years:
// IDs that share a prefix at another level, a topic at the top of a project's range ("…ZZZ") and
// projects just past it. Each change answers as it always has, moves exactly its subtree, and every
// statement it runs reads the project and status tables by their key, never whole.
TEST_F(ProjectRecord, IdChangesAnswerAsBeforeAndReadTheProjectsByTheKey)
{
    // A base project gets the period 2012..2013, and any other project gets no period. 2013ZX0100Z
    // shares the prefix 2013ZX0100 with the projects renamed below, and 2013ZX01001ZZZ is a topic
    // at the top of 2013ZX01001's range.
    const struct {
        const char* id;
        int base;
        int yearLX;
    } projects[] = {
        {"2013ZX01", 0, 2013},       {"2013ZX01001", 0, 2013},    {"2013ZX01001001", 0, 2013}, {"2013ZX01001001-001", 0, 2013},
        {"2013ZX01001ZZZ", 1, 2013}, {"2013ZX01002", 1, 2013},    {"2013ZX0100Z", 0, 2013},    {"2013ZX01004001-001", 0, 2013},
        {"2013ZX01005001", 0, 2013}, {"2013ZX01007", 0, 2013},    {"2013ZX01007001", 0, 2013}, {"2013ZX01008002-001", 0, 2013},
        {"2013ZX02", 0, 2013},       {"2013ZX02001", 1, 2013},    {"2014ZX01", 0, 2013},       {"2014ZX01001", 1, 2013},
        {"2013ZX01001", 0, 2012},    {"2013ZX01001002", 0, 2012},
    };
    // The keys of the shipped workbook, which the small workbook leaves out.
    Datam->cn.execute(QStringLiteral("create unique index kProjInfo on tProjInfo (sProjID, iYearLX)"));
    Datam->cn.execute(QStringLiteral("create unique index kProjYear on tProjYear (sProjID, iYear, iYearLX)"));
    Datam->cn.execute(
        QStringLiteral("create unique index kDataStatus on tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode)"));
    for (const auto& p : projects)
        wb->addProject(QString::fromLatin1(p.id), QStringLiteral("名称"), p.base, p.base ? 2012 : 0, p.base ? 2013 : 0, p.yearLX);
    // Lists every project as ID/acceptance year in sorted order, so the cases can compare the
    // whole table.
    const auto ids = [&] {
        QStringList out;
        vantrel::db::DataSet ds(&Datam->cn);
        ds.open(QStringLiteral("select sProjID || '/' || iYearLX as k from tProjInfo order by sProjID, iYearLX"));
        for (; !ds.eof(); ds.next())
            out << ds.asString(QStringLiteral("k"));
        return out;
    };
    const QStringList before = ids();
    struct Case {
        const char* from;
        int oldFlag;
        const char* to;
        int newFlag;
        int code;
        QString message; // the last box, empty for none
        QString moved;   // the keys gone and the keys new, "gone > new"
    };
    // The first four cases are refused and move nothing. 2013ZX01001 would carry 2013ZX01001001
    // onto the existing 2013ZX01005001. The base ZZZ topic would get the existing
    // 2013ZX01004001-001 below it. 2013ZX01001001 would sit under the base 2013ZX02001.
    // 2013ZX01008002-001 has no 2013ZX01008002 above it.
    const Case cases[] = {
        {"2013ZX01001", 0, "2013ZX01005", 0, -2,
         QStringLiteral("错误：修改为2013ZX01005后，其下级编号会与系统现存编号重复，不允许修改!"), QStringLiteral(" > ")},
        {"2013ZX01001ZZZ", 1, "2013ZX01004001", 1, -2,
         QStringLiteral("错误：编号修改为[2013ZX01004001]，会出现基础数据的下级为基础数据的情况，不允许修改！"),
         QStringLiteral(" > ")},
        {"2013ZX01001001", 0, "2013ZX02001001", 0, -2,
         QStringLiteral("错误：编号修改为[2013ZX02001001]，会出现基础数据的上级为基础数据的情况，不允许修改！"),
         QStringLiteral(" > ")},
        {"2013ZX01007", 0, "2013ZX01008", 0, -3,
         QStringLiteral("错误：编号修改为2013ZX01008与现存下级数据出现跨级，具体规则请参见帮助文档！"), QStringLiteral(" > ")},
        {"2013ZX01001001", 0, "2013ZX01001009", 0, 1, QString(),
         QStringLiteral("2013ZX01001001/2013 2013ZX01001001-001/2013 > 2013ZX01001009/2013 2013ZX01001009-001/2013")},
        {"2013ZX01001", 0, "2013ZX0100Y", 0, 1, QString(),
         QStringLiteral("2013ZX01001/2012 2013ZX01001/2013 2013ZX01001001/2013 2013ZX01001001-001/2013 2013ZX01001002/2012 "
                        "2013ZX01001ZZZ/2013 > 2013ZX0100Y/2012 2013ZX0100Y/2013 2013ZX0100Y001/2013 "
                        "2013ZX0100Y001-001/2013 2013ZX0100Y002/2012 2013ZX0100YZZZ/2013")},
    };
    const QStringList tables = {QStringLiteral("tProjInfo"), QStringLiteral("tDataStatus"), QStringLiteral("tProjYear")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        prompts.clear();
        // Each case runs inside a transaction that is rolled back afterwards, so every case starts
        // from the same workbook and is compared against the same before list.
        Datam->cn.beginTransaction();
        {
            // Records the statements run on the connection while the change runs. naming must find
            // tProjInfo used at all, and scanning, given the aliases tm and ts, must find no
            // statement that reads a watched table in full.
            const WatchedStatements watched(Datam->cn);
            EXPECT_EQ(modify(QString::fromLatin1(c.from), c.oldFlag, QString::fromLatin1(c.to), c.newFlag), c.code);
            EXPECT_FALSE(watched.naming(QStringLiteral("tProjInfo")).isEmpty());
            for (const QString& table : tables)
                EXPECT_EQ(watched.scanning(table, {QStringLiteral("tm"), QStringLiteral("ts")}).join(QStringLiteral("\n\n")),
                          QString())
                    << table.toStdString();
        }
        EXPECT_EQ(prompts.lastText(), c.message);
        const QStringList after = ids();
        QStringList gone, added;
        for (const QString& k : before)
            if (!after.contains(k))
                gone << k;
        for (const QString& k : after)
            if (!before.contains(k))
                added << k;
        // Keys that vanished and keys that appeared are joined as "gone > new". A refused case
        // gives just " > ".
        EXPECT_EQ(gone.join(QLatin1Char(' ')) + QStringLiteral(" > ") + added.join(QLatin1Char(' ')), c.moved);
        Datam->cn.rollback();
    }
}
