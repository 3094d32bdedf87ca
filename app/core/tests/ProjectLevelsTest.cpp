/*
 * Checks the project level ladder and the helpers built on it. The first test walks
 * projectLevels() and checks each entry against the lookups by level, ID length and name, and
 * against its neighbours' lengths. The second resolves one sample ID per level and rejects IDs
 * that match no level's length. The third runs inSubtreeSql on an in-memory SQLite table with
 * every ID in turn as the subtree root, compares the result with a plain prefix test, and checks
 * the query plan.
 */
#include "ProjectLevels.h"

#include "Database.h"

#include <gtest/gtest.h>

// The ladder must hold together: each level's parent and child lengths are its neighbours' ID lengths,
// and an ID of a level is its parent's ID, an optional "-" and the level's own code.
TEST(ProjectLevels, LadderIsConsistent)
{
    const auto& levels = projectLevels();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const ProjectLevel& l = levels[i];
        SCOPED_TRACE(l.idLength);
        // Levels are stored in enum order, so the index equals the level value.
        EXPECT_EQ(static_cast<std::size_t>(l.level), i);
        // Comparing addresses checks that every lookup hands back the entry in the same table
        // rather than a copy.
        EXPECT_EQ(&projectLevel(l.level), &l);
        EXPECT_EQ(projectLevelOfLength(l.idLength), &l);
        // The root's name is empty and a lookup of an empty name gives null (see the next test),
        // so the name and neighbour checks start at Programme.
        if (l.level == ProjLevel::Root)
            continue;
        EXPECT_EQ(projectLevelNamed(l.name), &l);
        const bool first = l.level == ProjLevel::Programme;
        const bool last = l.level == ProjLevel::Task;
        // Programme's parent length is expected to be 0 even though Root comes before it; Task has
        // no child.
        EXPECT_EQ(l.parentLength, first ? 0 : levels[i - 1].idLength);
        EXPECT_EQ(l.childLength, last ? 0 : levels[i + 1].idLength);
        if (!first) {
            // For "2013ZX01001002-003" this is 14 + 1 for the dash + 3 = 18; for "2013ZX01001" it
            // is 8 + 0 + 3 = 11.
            EXPECT_EQ(l.parentLength + (l.separated ? 1 : 0) + l.codeLength, l.idLength);
        }
        EXPECT_FALSE(l.baseRequired && !l.baseAllowed);
    }
}

TEST(ProjectLevels, LookUpsByIdNameAndLength)
{
    struct Case {
        const char* id;
        const char* name;
        const char* letter;
        const char* code; // the level's own code
    } cases[] = {
        {"0", "", "A", ""},
        {"2013ZX01", "专项", "A", "01"},
        {"2013ZX01001", "项目", "B", "001"},
        {"2013ZX01001002", "课题", "C", "002"},
        {"2013ZX01001002-003", "子课题", "D", "003"},
        {"2013ZX01001002-003-004", "任务", "E", "004"},
    };
    for (const Case& c : cases) {
        const QString id = QString::fromUtf8(c.id);
        const ProjectLevel* level = projectLevelOf(id);
        ASSERT_NE(level, nullptr) << c.id;
        EXPECT_EQ(level->name, QString::fromUtf8(c.name)) << c.id;
        EXPECT_EQ(level->letter, QString::fromLatin1(c.letter)) << c.id;
        EXPECT_EQ(levelCodeOf(id, level->level), QString::fromLatin1(c.code)) << c.id;
    }
    // "2013ZX0" (7 characters) and a 23-character ID match no level's length, and the empty ID
    // matches no level either.
    for (const char* bad : {"", "2013ZX0", "2013ZX01001002-003-0045"})
        EXPECT_EQ(projectLevelOf(QString::fromLatin1(bad)), nullptr) << bad;
    EXPECT_EQ(projectLevelNamed(QString()), nullptr);
    EXPECT_EQ(projectLevelNamed(QStringLiteral("其他")), nullptr);
    // 9 falls between the lengths 8 and 11 and is accepted even though no level has it; 23 is one
    // past the longest ID, which has 22 characters.
    EXPECT_TRUE(withinLevelLengths(9));
    EXPECT_FALSE(withinLevelLengths(23));
    // The programme ID is the first 8 characters of a deeper ID.
    EXPECT_EQ(programmeIDOf(QStringLiteral("2013ZX01001")), QStringLiteral("2013ZX01"));
}

// A subtree asked as a range of IDs selects exactly the IDs that start with the node's ID (the
// node included, a sibling whose code continues the node's, or one just past it, not), and the
// key index serves it.
TEST(ProjectLevels, SubtreeRangeSelectsThePrefixAndUsesTheIndex)
{
    vantrel::db::Connection cn;
    cn.create(QStringLiteral(":memory:"));
    cn.execute(
        QStringLiteral("create table t (sProjID text not null, iYearLX integer not null, primary key (sProjID, iYearLX))"));
    // Besides one ID per level, the list holds IDs that extend a node's code ("2013ZX010",
    // "2013ZX0100"), a shorter prefix ("2013ZX0"), and IDs that sort just after the "2013ZX01"
    // prefix ("~", "\x7f"). These sit at the edges of a string range.
    const QStringList ids = {"2013ZX01",       "2013ZX010",          "2013ZX01001",
                             "2013ZX01001001", "2013ZX01001001-001", "2013ZX01001001-001-001",
                             "2013ZX01001002", "2013ZX0100",         "2013ZX01002",
                             "2013ZX02",       "2013ZX02001",        "2013ZX0",
                             "2013ZX01~",      "2013ZX01\x7f",       "0"};
    for (const QString& id : ids)
        cn.execute(QStringLiteral("insert into t values (?, 2013)"), {id});
    // Every ID serves as the node in turn, including "0" and the leaves.
    for (const QString& node : ids) {
        SCOPED_TRACE(node.toStdString());
        const auto selected = [&](const QString& condition) {
            QStringList out;
            vantrel::db::DataSet ds(&cn);
            // The node is bound once as ?1, and both conditions reuse it.
            ds.open(QStringLiteral("select sProjID from t where ") + condition + QStringLiteral(" order by sProjID"), {node});
            for (; !ds.eof(); ds.next())
                out << ds.asString(QStringLiteral("sProjID"));
            return out;
        };
        // The reference condition compares the first node.size() characters, so it selects exactly
        // the IDs that begin with the node.
        EXPECT_EQ(selected(inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1"))),
                  selected(QStringLiteral("substr(sProjID,1,%1)=?1").arg(node.size())));
    }
    // The detail of SQLite's first plan step must show a two-sided range on sProjID, meaning the
    // primary key index is searched instead of the whole table being scanned.
    vantrel::db::DataSet plan(&cn);
    plan.open(QStringLiteral("explain query plan select * from t where ") +
                  inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1")),
              {QStringLiteral("2013ZX01")});
    EXPECT_TRUE(plan.asString(QStringLiteral("detail")).contains(QStringLiteral("sProjID>? AND sProjID<?")))
        << plan.asString(QStringLiteral("detail")).toStdString();
}
