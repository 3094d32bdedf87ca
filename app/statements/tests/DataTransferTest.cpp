/*
 * Tests DataTransfer, which copies statement tables from module N into M and builds P's tables,
 * over a scope set by a node ID, a year and a subtree flag. transferToM replaces old target rows
 * table by table and remakes the target's status rows. refusal blocks a transfer when an ancestor
 * or a subordinate is reported. A failing insert must leave every table and status as it was. The
 * 获取数据 button of the M and P workspaces runs the same checks and transfers. Each test starts from
 * the hierarchy and figures that the fixture seeds.
 */
#include "DataTransfer.h"

#include "AuditRecords.h"
#include "Common.h"
#include "Datam.h"
#include "InputData.h"
#include "PublicVar.h"
#include "StatementFixture.h"
#include "StatementPlans.h"

#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The hierarchy is a programme, a project under it and two topics; only 课题一 is added with 1, and
// the P test treats it as the base project.
class DataTransferTest : public StatementFixture {
protected:
    void SetUp() override
    {
        StatementFixture::SetUp();
        addProject(QStringLiteral("01010101"), QStringLiteral("专项"), 0);
        addProject(QStringLiteral("01010101001"), QStringLiteral("项目"), 0);
        addProject(QStringLiteral("01010101001001"), QStringLiteral("课题一"), 1);
        addProject(QStringLiteral("01010101001002"), QStringLiteral("课题二"), 0);
        // Gives the programme, the project and 课题一 the N status that the refusal tests use as
        // reported.
        for (const QString& id : {QStringLiteral("01010101"), QStringLiteral("01010101001"), QStringLiteral("01010101001001")})
            setStatus(id, QStringLiteral("N"), QStringLiteral("0000100000"));
        // N's figures: table 0 and a grid table for the topic, both years, and the funding table.
        user(QStringLiteral("insert into TBNDE0 (sProjID, iYear, C01, C02, C03, F05, F06) values "
                            "('01010101001001', 0, '名称', 'x', 'y', 10, 20)"));
        // Three rows for 课题一 (years 0, 2011 and 2012) and one for the project. The subtree case
        // therefore yields 4 M rows. The 2012 case keeps M's old year-0 and 2011 rows and adds the
        // 2012 row, giving 3. The node-alone year-0 case replaces only the year-0 row and keeps
        // 2011, giving 2.
        user(QStringLiteral("insert into tBNDE02 (sProjID, iYear, F0101) values ('01010101001001', 0, 1), "
                            "('01010101001001', 2011, 2), ('01010101001001', 2012, 3), ('01010101001', 0, 4)"));
        user(QStringLiteral("insert into tBNDE10 (sProjID, iYear, F01) values ('01010101001001', 0, 7)"));
        // An N table 09 row, so the funding table must still pair with tBMDE10 even though the 09
        // tables sort before it.
        user(QStringLiteral("insert into TBNDE09 (sProjID, iYear, iRowID) values ('01010101001001', 0, 1)"));
        // Old rows of M that the transfer replaces.
        user(QStringLiteral("insert into tBMDE02 (sProjID, iYear, F0101) values ('01010101001001', 0, 99), ('01010101001001', 2011, 98)"));
        // A non-zero M status that the transfer must reset to all zeros.
        setStatus(QStringLiteral("01010101001001"), QStringLiteral("M"), QStringLiteral("1000000000"));
    }
    // Reads the first column of the first row as an integer.
    static int count(const QString& sql) { return userValue(sql).toInt(); }
};

TEST_F(DataTransferTest, IntoMCopiesTheScopeTableByTableAndRemakesTheStatusRows)
{
    struct Case {
        const char* label;
        QString id;
        int year;
        bool subtree;
        // Expected rows of tBMDE02 after the case; rows outside the scope stay as they were.
        int rowsOfTable02; // rows of tBMDE02 in the subtree of 01010101001 afterwards
    };
    const Case cases[] = {
        {"subtree of a project, every year", QStringLiteral("01010101001"), 0, true, 4},
        {"year node: that year only", QStringLiteral("01010101001001"), 2012, true, 3},
        {"node alone, year 0", QStringLiteral("01010101001001"), 0, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Resets M's old rows before each case so the counts do not depend on earlier cases.
        user(QStringLiteral("delete from tBMDE02"));
        user(QStringLiteral("insert into tBMDE02 (sProjID, iYear, F0101) values ('01010101001001', 0, 99), ('01010101001001', 2011, 98)"));
        // The return value counts the N/M table pairs copied; above 20 shows that the full table
        // list was paired.
        const int pairs = DataTransfer::transferToM(c.id, c.year, c.subtree);
        EXPECT_GT(pairs, 20);
        EXPECT_EQ(count(QStringLiteral("select count(*) from tBMDE02")), c.rowsOfTable02);
    }
    // After the subtree case of the whole project: the cover copies four columns only, the funding
    // table pairs with its twin although N's tables 09 come before it, and statuses start afresh.
    DataTransfer::transferToM(QStringLiteral("01010101001"), 0, true);
    // C02 ('x' in N) is not among the four copied columns, so ifnull turns it into an empty field;
    // F05 and F06 print as reals, such as 10.0.
    EXPECT_EQ(userValue(QStringLiteral("select C01 || '|' || ifnull(C02,'') || '|' || F05 || '|' || F06 from TBMDE0")).toString(),
              QStringLiteral("名称||10.0|20.0"));
    EXPECT_DOUBLE_EQ(userValue(QStringLiteral("select F01 from tBMDE10 where sProjID='01010101001001'")).toDouble(), 7);
    EXPECT_EQ(status(QStringLiteral("01010101001001"), QStringLiteral("M")), QStringLiteral("0000000000"));
    // Only two M status rows exist under the project's prefix, and the programme above the scope
    // gets none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tDataStatus where sModuleCode='M' and sProjID like '01010101001%'")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tDataStatus where sModuleCode='M' and sProjID='01010101'")), 0);
}

TEST_F(DataTransferTest, ReportedTargetsAreRefusedAndAFailureChangesNothing)
{
    setStatus(QStringLiteral("01010101001001"), QStringLiteral("M"), QStringLiteral("0000100000"));
    // With the subtree flag set, a subordinate counts too: the project is refused because 课题一 is
    // reported in M, while 课题二 has no reported subordinate.
    EXPECT_FALSE(DataTransfer::refusal(QStringLiteral("M"), QStringLiteral("01010101001"), true).isEmpty());
    EXPECT_TRUE(DataTransfer::refusal(QStringLiteral("M"), QStringLiteral("01010101001002"), true).isEmpty());
    // Once the programme is reported, 课题二 is refused for its ancestor even without the subtree
    // flag.
    setStatus(QStringLiteral("01010101"), QStringLiteral("M"), QStringLiteral("0000100000"));
    EXPECT_EQ(DataTransfer::refusal(QStringLiteral("M"), QStringLiteral("01010101001002"), false),
              QStringLiteral("当前节点的上级节点处于上报状态，不允许获取数据！"));

    // The trigger aborts the insert into tBMDE10 partway through the transfer. The checks below
    // show that the earlier tBMDE02 replacement and the status change were undone and that no
    // transaction was left open.
    user(QStringLiteral("create trigger tFail before insert on tBMDE10 begin select raise(abort, 'boom'); end"));
    EXPECT_ANY_THROW(DataTransfer::transferToM(QStringLiteral("01010101001"), 0, true));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tBMDE02")), 2);
    EXPECT_EQ(status(QStringLiteral("01010101001001"), QStringLiteral("M")), QStringLiteral("0000100000"));
    EXPECT_FALSE(Datam->cn.inTransaction());
}

// A reported ancestor refuses, and only an ancestor: not a sibling, a descendant, the programme next
// door or an ID just past the node's, nor a status of another module. The transfer and the
// withdrawal ask the same question, both by the status table's key.
TEST_F(DataTransferTest, OnlyAReportedAncestorRefusesAndTheKeyFindsIt)
{
    const QString node = QStringLiteral("01010101001002");
    const QString refused = QStringLiteral("当前节点的上级节点处于上报状态，不允许获取数据！");
    // Only the programme and the project are true ancestors of the node. The other IDs share a
    // prefix, are siblings or descendants, or differ in one character.
    const struct {
        const char* reported;
        bool ancestor;
    } cases[] = {
        {"01010101", true},     {"01010101001", true},  {"01010101001001", false}, {"01010101001003", false},
        {"01010101002", false}, {"0101010100Z", false}, {"01010102", false},       {"01010101001002-001", false},
        {"01010100", false},    {"01010101000", false},
    };
    for (const auto& c : cases) {
        const QString id = QString::fromLatin1(c.reported);
        SCOPED_TRACE(c.reported);
        setStatus(id, QStringLiteral("M"), QStringLiteral("0000100000"));
        // Records the statements run on the connection during this case.
        const WatchedStatements watched(Datam->cn);
        EXPECT_EQ(DataTransfer::refusal(QStringLiteral("M"), node, false), c.ancestor ? refused : QString());
        // The query that refusal uses, run directly, must return exactly the reported ancestor's
        // ID, or nothing.
        const BoundSql ancestors = reportedAncestorsQuery(node, giYearLX, gsTaskCode, QStringLiteral("M"));
        EXPECT_EQ(userValue(ancestors.sql, ancestors.params).toString(), c.ancestor ? id : QString());
        // The queries must name tDataStatus but must report no scan of it, so the lookup goes by
        // the table's key.
        EXPECT_FALSE(watched.naming(QStringLiteral("tDataStatus")).isEmpty());
        EXPECT_EQ(watched.scanning(QStringLiteral("tDataStatus")).join(QStringLiteral("\n\n")), QString());
        // Clears the status so the next case starts with nothing reported.
        setStatus(id, QStringLiteral("M"), QStringLiteral("0000000000"));
    }
}

TEST_F(DataTransferTest, IntoPTakesViewsOfBaseProjectsWholeRowsAndTheCover)
{
    // Rebuilds the view with columns F0101 to F2405: 24 rows × 5 columns gives 120 fields, for
    // example r=3, c=2 gives F0302.
    replaceView(QStringLiteral("vBM3_01_E"), QStringLiteral("sProjID, iYearLX, ") + [] {
        QStringList cols;
        for (int r = 1; r <= 24; ++r)
            for (int c = 1; c <= 5; ++c)
                cols << QStringLiteral("F%1%2").arg(r, 2, 10, QLatin1Char('0')).arg(c, 2, 10, QLatin1Char('0'));
        return cols.join(QLatin1Char(','));
    }(), {});
    user(QStringLiteral("insert into vBM3_01_E (sProjID, iYearLX, F0101) values ('01010101001001', 2013, 5), ('01010101001002', 2013, 6)"));
    user(QStringLiteral("insert into tBMDE01 (sProjID, iYear, C03, C18) values ('01010101001001', 0, '单位', '负责人')"));
    user(QStringLiteral("insert into TBMDE0 (sProjID, iYear) values ('01010101001001', 0)"));
    user(QStringLiteral("insert into tBMDE03 (sProjID, iYear, F0101) values ('01010101001001', 0, 8)"));
    setStatus(QStringLiteral("01010101001001"), QStringLiteral("M"), QStringLiteral("0000100000"));

    DataTransfer::transferToP(QStringLiteral("01010101001001"), QStringLiteral("E"), false);
    // The P cover joins the unit and leader names from tBMDE01 with the figures 10 and 20, which
    // were seeded only in N's cover.
    EXPECT_EQ(userValue(QStringLiteral("select C01 || '|' || C02 || '|' || F03 || '|' || F04 from tBPDE0")).toString(),
              QStringLiteral("单位|负责人|10.0|20.0"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tBPDE01")), 1); // the non-base topic's view row is left out
    EXPECT_DOUBLE_EQ(userValue(QStringLiteral("select F0101 from tBPDE01")).toDouble(), 5);
    // M's tBMDE03 row arrives in P as tBPDE06.
    EXPECT_DOUBLE_EQ(userValue(QStringLiteral("select F0101 from tBPDE06")).toDouble(), 8);
    EXPECT_EQ(status(QStringLiteral("01010101001001"), QStringLiteral("P")), QStringLiteral("0000000000"));

    // A year node copies no table and re-makes only the node's status row.
    user(QStringLiteral("delete from tBPDE01"));
    // Project type F is the year-node case.
    DataTransfer::transferToP(QStringLiteral("01010101001001"), QStringLiteral("F"), false);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tBPDE01")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tDataStatus where sModuleCode='P'")), 1);
}

TEST_F(DataTransferTest, GetDataInTheAuditWorkspaceBringsNsFiguresAndReopensTheNode)
{
    // The module code is set before the M workspace is built.
    gsModuleCode = QStringLiteral("M");
    auto* m = new TfrmInputDataM;
    // Selects 课题一's own node, not one of its year nodes, whose second data is the year.
    for (QTreeWidgetItemIterator it(m->UnitTree); *it; ++it)
        if (TCommon::NodeStringData(*it) == QLatin1String("01010101001001") && TCommon::NodeStringData2(*it).isEmpty())
            m->UnitTree->setCurrentItem(*it);
    m->UnitTreeDblClick();
    ASSERT_EQ(m->sProjID, QStringLiteral("01010101001001"));
    ASSERT_TRUE(m->btnGetData->isEnabled());
    prompts.clear();
    // Queues a yes for the confirmation that the button asks for.
    prompts.yesNo.push_back(true);
    m->btnGetData->click();
    EXPECT_TRUE(prompts.texts().contains(QStringLiteral("获取数据完成！")));
    // All three of 课题一's N rows arrive in M.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tBMDE02 where sProjID='01010101001001'")), 3);
    // After the transfer, the same node is open again and the window is enabled.
    EXPECT_EQ(m->sProjID, QStringLiteral("01010101001001"));
    EXPECT_TRUE(m->isEnabled());

    // A reported target is refused and nothing changes.
    setStatus(QStringLiteral("01010101001001"), QStringLiteral("M"), QStringLiteral("0000100000"));
    // The table is emptied first, so any row seen after the refused click would have come from the
    // transfer.
    user(QStringLiteral("delete from tBMDE02"));
    prompts.clear();
    prompts.yesNo.push_back(true);
    m->btnGetData->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("当前节点（或其下属节点）的数据已经上报，请先撤报后再获取数据！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tBMDE02")), 0);
    delete m;
}

// 获取数据 on a base node of the acceptance workspace replaces its whole subtree's tables: a
// subordinate reported in module P refuses it.
TEST_F(DataTransferTest, GetDataIntoPRefusesAReportedSubordinateOfABaseNode)
{
    // A subordinate of the base topic, reported in P, whose value 42 must survive the refused
    // click.
    const QString child = QStringLiteral("010101010010010001");
    addProject(child, QStringLiteral("子课题"), 1);
    setStatus(child, QStringLiteral("P"), QStringLiteral("0000100000"));
    user(QStringLiteral("insert into tBPDE06 (sProjID, iYear, F0101) values (?, 0, 42)"), {child});
    gsModuleCode = QStringLiteral("P");
    auto* p = new TfrmInputDataP;
    for (QTreeWidgetItemIterator it(p->UnitTree); *it; ++it)
        if (TCommon::NodeStringData(*it) == QLatin1String("01010101001001"))
            p->UnitTree->setCurrentItem(*it);
    p->UnitTreeDblClick();
    // The double-clicked node opens as type E, the base-node case.
    ASSERT_EQ(p->sProjType, QStringLiteral("E"));
    ASSERT_TRUE(p->btnGetData->isEnabled());
    prompts.clear();
    prompts.yesNo.push_back(true);
    p->btnGetData->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("当前节点（或其下属节点）的数据已经上报，请先撤报后再获取数据！"));
    EXPECT_DOUBLE_EQ(userValue(QStringLiteral("select F0101 from tBPDE06 where sProjID=?"), {child}).toDouble(), 42);
    // The refusal leaves the subordinate's P status as it was.
    EXPECT_EQ(status(child, QStringLiteral("P")), QStringLiteral("0000100000"));
    delete p;
}

} // namespace
