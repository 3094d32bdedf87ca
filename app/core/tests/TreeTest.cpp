/*
 * Checks how TCommon builds the project tree and searches it. The fixture owns a QTreeWidget, and
 * shape() flattens it in pre-order, one line per node, so a whole tree can be compared with a
 * list. The tests fill project, year and status tables, call RefreshUnitTree and then query nodes
 * by pre-order index, by project ID or by a condition. The last tests check the helpers that
 * derive a level, a parent, an icon or a data-type letter from a code.
 */
#include "Common.h"
#include "DataFixture.h"
#include "PublicVar.h"
#include "TreeIcons.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {

struct TreeTest : DataFixture {
    QTreeWidget tree;

    // The tree as lines "depth|text|StringData|StringData2|image", top to bottom.
    QStringList shape()
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
            // Depth is counted by walking up the parents, so a top-level node has depth 0.
            int depth = 0;
            for (auto* p = (*it)->parent(); p; p = p->parent())
                ++depth;
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(depth)
                       .arg((*it)->text(0), TCommon::NodeStringData(*it), TCommon::NodeStringData2(*it))
                       .arg(TCommon::NodeImageIndex(*it));
        }
        return out;
    }
};

} // namespace

TEST_F(TreeTest, SubtreeWithYearNodesAndAReportedProject)
{
    // Codes of 8, 11 and 14 characters are programme, project and topic (see ProjectCodes below).
    addProject(QStringLiteral("2013ZX01"), QStringLiteral("专项一"), 0);
    addProject(QStringLiteral("2013ZX01001"), QStringLiteral("项目一"), 0);
    addProject(QStringLiteral("2013ZX01001001"), QStringLiteral("课题一"), 1);
    addProject(QStringLiteral("2013ZX01001002"), QStringLiteral("课题二"), 1);
    addProject(QStringLiteral("2013ZX01999001"), QStringLiteral("无父课题"), 1); // parent 2013ZX01999 missing
    addProject(QStringLiteral("2013ZX02001"), QStringLiteral("无专项项目"), 0);   // programme 2013ZX02 missing
    // A project of another acceptance year does not appear in the expected tree.
    addProject(QStringLiteral("2012ZX01"), QStringLiteral("别的年度"), 0, 2012);
    // Gives the topic year nodes for 2010 and 2011, which show up under it as "2010年支出" and
    // "2011年支出".
    addYears(QStringLiteral("2013ZX01001001"), 2010, 2011);
    addYears(QStringLiteral("2013ZX01001002"), 2011, 2012);
    // A year of another acceptance year gets no node: no 2009 line is expected.
    addYears(QStringLiteral("2013ZX01001001"), 2009, 2009, 2012); // another acceptance year
    // Module N status for 课题二 gives it and its year nodes image 3.
    user(QStringLiteral("insert into tDataStatus values ('2013ZX01001002', 2013, 'B', 'N', '0000100000', 41000)"));
    // This status is for module M, so the tree for module N keeps 课题一 at image 0.
    user(QStringLiteral("insert into tDataStatus values ('2013ZX01001001', 2013, 'B', 'M', '0000100000', 41000)"));

    // The expected tree puts a topic whose project is missing under the root at depth 1. A project
    // whose programme is missing goes to the top level, after the root.
    Common->RefreshUnitTree(&tree, 1, gsTaskCode, QStringLiteral("N"));
    const QStringList expected = {
        QStringLiteral("0|汇总数据|0||2"),
        QStringLiteral("1|[2013ZX01] 专项一|2013ZX01||2"),
        QStringLiteral("2|[2013ZX01001] 项目一|2013ZX01001||2"),
        QStringLiteral("3|[2013ZX01001001] 课题一|2013ZX01001001||0"),
        QStringLiteral("4|2010年支出|2013ZX01001001|2010|1"),
        QStringLiteral("4|2011年支出|2013ZX01001001|2011|1"),
        QStringLiteral("3|[2013ZX01001002] 课题二|2013ZX01001002||3"),
        QStringLiteral("4|2011年支出|2013ZX01001002|2011|3"),
        QStringLiteral("4|2012年支出|2013ZX01001002|2012|3"),
        QStringLiteral("1|[2013ZX01999001] 无父课题|2013ZX01999001||0"),
        QStringLiteral("0|[2013ZX02001] 无专项项目|2013ZX02001||2"),
    };
    EXPECT_EQ(shape(), expected);
    // The root node carries an icon.
    EXPECT_EQ(tree.topLevelItem(0)->icon(0).cacheKey() != 0, true);

    // The index is the pre-order position: 课题二 is the seventh line of the expected tree, so its
    // index is 6.
    EXPECT_EQ(Common->FindTreeNode(&tree, QStringLiteral("2013ZX01001002")), 6);
    // An unknown ID answers 0, the root's index.
    EXPECT_EQ(Common->FindTreeNode(&tree, QStringLiteral("2099ZX09")), 0);
    EXPECT_EQ(TCommon::NodeStringData(TCommon::TreeNodeAt(&tree, 6)), QStringLiteral("2013ZX01001002"));
    // The tree has 11 nodes (indexes 0 to 10), so 11 is out of range.
    EXPECT_EQ(TCommon::TreeNodeAt(&tree, 11), nullptr);
    int pos = -1;
    // pos is the parent's position among its own siblings.
    Common->FindSuperiorTreeNode(&tree, QStringLiteral("2013ZX01001002"), pos);
    EXPECT_EQ(pos, 0); // 2013ZX01001 is the first child of 2013ZX01
    Common->FindSuperiorTreeNode(&tree, QStringLiteral("2013ZX01999001"), pos);
    EXPECT_EQ(pos, 0); // the root is the first top-level node
    Common->FindSuperiorTreeNode(&tree, QStringLiteral("2013ZX02001"), pos);
    EXPECT_EQ(pos, 0);

    // Without a module nothing is reported; without years no year nodes.
    Common->RefreshUnitTree(&tree, 0, gsTaskCode, QString());
    const QStringList plain = shape();
    EXPECT_EQ(plain.size(), 7);
    EXPECT_FALSE(plain.join(QLatin1Char('\n')).contains(QStringLiteral("|3")));
    EXPECT_EQ(plain[4], QStringLiteral("3|[2013ZX01001002] 课题二|2013ZX01001002||0"));
}

// A hand-built tree: the first node matching wins (a project before its year nodes, the first of
// two nodes with one ID), at any depth; a year condition picks the year node.
TEST_F(TreeTest, FindingANodeTakesTheFirstMatch)
{
    // Builds nodes by hand, setting the text and both data roles directly, so the search is tested
    // apart from RefreshUnitTree.
    const auto add = [&](QTreeWidgetItem* parent, const QString& id, const QString& year = {}) {
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
        node->setText(0, id + year);
        node->setData(0, TCommon::StringDataRole, id);
        node->setData(0, TCommon::StringData2Role, year);
        return node;
    };
    auto* root = add(nullptr, QStringLiteral("0"));                                             // 0
    auto* task = add(add(add(root, QStringLiteral("2013ZX01")), QStringLiteral("2013ZX01001")), // 1, 2
                     QStringLiteral("2013ZX01001001"));                                         // 3
    add(task, QStringLiteral("2013ZX01001001"), QStringLiteral("2010"));                        // 4
    // The leading space is trimmed by the year condition, so year 2011 finds node 5.
    add(task, QStringLiteral("2013ZX01001001"), QStringLiteral(" 2011"));                       // 5
    add(root, QStringLiteral("2013ZX02"));                                                      // 6
    // A second top-level node with the same ID as node 6; the search returns 6, the earlier one.
    add(nullptr, QStringLiteral("2013ZX02"));                                                   // 7

    // year -1: no condition; index -1: no node found
    struct Case {
        const char* id;
        int year;
        int index;
    };
    const Case cases[] = {
        {"0", -1, 0},        {"2013ZX01001001", -1, 3},    {"2013ZX01001001", 0, 3}, {"2013ZX01001001", 2011, 5},
        {"2013ZX02", -1, 6}, {"2013ZX01001001", 2012, -1}, {"2099ZX09", -1, -1},     {"", -1, -1},
    };
    for (const Case& c : cases) {
        const QString id = QString::fromLatin1(c.id);
        TCommon::NodeCondition sameYear;
        // An empty NodeCondition means no condition, so it is set only for year 0 or above.
        if (c.year >= 0)
            sameYear = [&](const QTreeWidgetItem* n) { return TCommon::NodeStringData2(n).trimmed().toInt() == c.year; };
        QTreeWidgetItem* expected = c.index >= 0 ? TCommon::TreeNodeAt(&tree, c.index) : nullptr;
        EXPECT_EQ(TCommon::FindProjectNode(&tree, id, sameYear), expected) << c.id << " " << c.year;
        if (c.year < 0) { // the index form answers 0 (the first node) when there is none
            // std::max turns "not found" (-1) into 0, matching FindTreeNode's answer.
            EXPECT_EQ(Common->FindTreeNode(&tree, id), std::max(c.index, 0)) << c.id;
        }
    }
    // A null tree answers null.
    EXPECT_EQ(TCommon::FindProjectNode(nullptr, QStringLiteral("0")), nullptr);
    // FindTreeItem takes any condition; here it uses the text, which ends in "2011" only on node
    // 5.
    EXPECT_EQ(TCommon::FindTreeItem(&tree, [](const QTreeWidgetItem* n) { return n->text(0).endsWith(QStringLiteral("2011")); }),
              TCommon::TreeNodeAt(&tree, 5));
}

TEST_F(TreeTest, YearsWithoutProgrammeLevelHaveNoRoot)
{
    // With no projects the tree is empty, with not even a root.
    Common->RefreshUnitTree(&tree, 1, gsTaskCode, QStringLiteral("N"));
    EXPECT_EQ(tree.topLevelItemCount(), 0);

    // Without an 8-character programme code there is no root, and the projects are top-level
    // nodes.
    addProject(QStringLiteral("2013ZX01001"), QStringLiteral("项目一"), 0);
    addProject(QStringLiteral("2013ZX01002"), QStringLiteral("项目二"), 1);
    addProject(QStringLiteral("2013ZX01002001"), QStringLiteral("课题"), 1);
    Common->RefreshUnitTree(&tree, 1, gsTaskCode, QStringLiteral("N"));
    const QStringList expected = {
        QStringLiteral("0|[2013ZX01001] 项目一|2013ZX01001||2"),
        QStringLiteral("0|[2013ZX01002] 项目二|2013ZX01002||0"),
        QStringLiteral("1|[2013ZX01002001] 课题|2013ZX01002001||0"),
    };
    EXPECT_EQ(shape(), expected);
}

TEST_F(TreeTest, AFailingQueryIsLoggedAndShown)
{
    // Dropping tProjYear makes the tree query fail; the failure is both logged and shown once as a
    // message.
    user(QStringLiteral("drop table tProjYear"));
    addProject(QStringLiteral("2013ZX01"), QStringLiteral("专项一"), 0);
    Common->RefreshUnitTree(&tree, 1, gsTaskCode, QStringLiteral("N"));
    EXPECT_TRUE(folder.errorLog().contains(QStringLiteral("COMMON@TCommon.RefreshUnitTree :: ")));
    EXPECT_EQ(prompts.count(QStringLiteral("message")), 1);
}

TEST(ProjectCodes, LevelsAndParents)
{
    // Levels grow by three-digit parts, then "A" plus three digits and "T" plus three digits.
    // "A01" has only two digits, so it gets no level and no parent. "0" and "" get neither.
    struct Case { const char* id; const char* level; const char* parent; };
    const Case cases[] = {
        {"2013ZX01", "专项", ""},
        {"2013ZX01001", "项目", "2013ZX01"},
        {"2013ZX01001001", "课题", "2013ZX01001"},
        {"2013ZX01001001A01", "", ""},
        {"2013ZX01001001A001", "子课题", "2013ZX01001001"},
        {"2013ZX01001001A001T001", "任务", "2013ZX01001001A001"},
        {"0", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TCommon::GetProjTypeByID(QString::fromUtf8(c.id)), QString::fromUtf8(c.level)) << c.id;
        EXPECT_EQ(TCommon::GetParentProjID(QString::fromUtf8(c.id)), QString::fromUtf8(c.parent)) << c.id;
    }
    struct Icon { const char* status; int index; };
    // "0" to "3" map to 4, 8, 7 and 9; any other status falls back to 4.
    for (const Icon& i : {Icon{"0", 4}, Icon{"1", 8}, Icon{"2", 7}, Icon{"3", 9}, Icon{"x", 4}, Icon{"", 4}})
        EXPECT_EQ(TCommon::GetIconIndex(QString::fromLatin1(i.status)), i.index) << i.status;
}

TEST_F(TreeTest, DataTypeLetters)
{
    // Base flag 1: with a year the letter is F, with year 0 it is E.
    addProject(QStringLiteral("2013ZX01002"), QStringLiteral("基层项目"), 1);
    addProject(QStringLiteral("2013ZX01002001A001T001"), QStringLiteral("任务"), 0);
    addProject(QStringLiteral("2013ZX01002001"), QStringLiteral("课题"), 0);
    struct Case { const char* id; int year; const char* letter; };
    // The root and the programme give A whatever the year. The project, topic and subtopic give D,
    // and the task gives F or E by year. A 9-character code and an empty one give X.
    const Case cases[] = {
        {"2013ZX01002", 2011, "F"}, {"2013ZX01002", 0, "E"},         // base flag 1
        {"0", 0, "A"}, {"2013ZX01", 2011, "A"},                       // root and programme
        {"2013ZX01001", 0, "D"}, {"2013ZX01002001", 2011, "D"}, {"2013ZX01002001A001", 0, "D"},
        {"2013ZX01002001A001T001", 2011, "F"}, {"2013ZX01002001A001T001", 0, "E"},
        {"2013ZX010", 0, "X"}, {"", 0, "X"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Common->GetDataTypeCodeFromProjID(QString::fromLatin1(c.id), c.year), QString::fromLatin1(c.letter))
            << c.id << " " << c.year;
    // An unknown project answers base flag 0.
    EXPECT_EQ(Common->GetBaseFlag(QStringLiteral("2099ZX99")), 0);
    EXPECT_EQ(Common->GetBaseFlag(QStringLiteral("2013ZX01002")), 1);
}
