#include "ProjectLevels.h"

#include <gtest/gtest.h>

// The ladder must hold together: each level's parent and child lengths are its neighbours' ID lengths,
// and an ID of a level is its parent's ID, an optional "-" and the level's own code.
TEST(ProjectLevels, LadderIsConsistent)
{
    const auto& levels = projectLevels();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const ProjectLevel& l = levels[i];
        SCOPED_TRACE(l.idLength);
        EXPECT_EQ(static_cast<std::size_t>(l.level), i);
        EXPECT_EQ(&projectLevel(l.level), &l);
        EXPECT_EQ(projectLevelOfLength(l.idLength), &l);
        if (l.level == ProjLevel::Root)
            continue;
        EXPECT_EQ(projectLevelNamed(l.name), &l);
        const bool first = l.level == ProjLevel::Programme;
        const bool last = l.level == ProjLevel::Task;
        EXPECT_EQ(l.parentLength, first ? 0 : levels[i - 1].idLength);
        EXPECT_EQ(l.childLength, last ? 0 : levels[i + 1].idLength);
        if (!first) {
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
    for (const char* bad : {"", "2013ZX0", "2013ZX01001002-003-0045"})
        EXPECT_EQ(projectLevelOf(QString::fromLatin1(bad)), nullptr) << bad;
    EXPECT_EQ(projectLevelNamed(QString()), nullptr);
    EXPECT_EQ(projectLevelNamed(QStringLiteral("其他")), nullptr);
    EXPECT_TRUE(withinLevelLengths(9));
    EXPECT_FALSE(withinLevelLengths(23));
    EXPECT_EQ(programmeIDOf(QStringLiteral("2013ZX01001")), QStringLiteral("2013ZX01"));
}
