/*
 * Keeps the project-level ladder as one table built on first use. Its rows follow the ProjLevel
 * enum, so a level's value is its row index. Lookups go by level, ID length or name, and
 * ancestorIDsOf cuts an ID at each shorter level length.
 */
#include "ProjectLevels.h"

namespace {

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

std::array<ProjectLevel, 6> buildLevels()
{
    const QString A = s("A"), B = s("B"), C = s("C"), D = s("D"), E = s("E"), F = s("F");
    // One row a level, its fields in the order of ProjectLevel: level, idLength, name, letter,
    // coverLabel, parentLength, childLength, codeLength, separated, baseChoice, baseAllowed,
    // baseRequired, typeCode, yearTypeCode, table4Views.
    return {{
        {ProjLevel::Root, 1, {}, A, {}, 0, 0, 0, false, BaseChoice::NotBase, false, false, A, A, {B, C}},
        {ProjLevel::Programme, 8, s("专项"), A, {}, 0, 11, 2, false, BaseChoice::NotBase, false, false, A, A, {B, C}},
        {ProjLevel::Project, 11, s("项目"), B, s("（项目级）"), 8, 14, 3, false, BaseChoice::NotBase, true, false, D, D, {C, D}},
        {ProjLevel::Topic, 14, s("课题"), C, s("（课题级）"), 11, 18, 3, false, BaseChoice::Either, true, false, D, D, {D, E}},
        {ProjLevel::Subtopic, 18, s("子课题"), D, s("（子课题级）"), 14, 22, 3, true, BaseChoice::Either, true, false, D, D, {E}},
        {ProjLevel::Task, 22, s("任务"), E, s("（任务级）"), 18, 0, 3, true, BaseChoice::AlwaysBase, true, true, E, F, {E}},
    }};
}

} // namespace

const std::array<ProjectLevel, 6>& projectLevels()
{
    // A function-local static: buildLevels runs on the first call only, and every later call
    // returns the same array.
    static const std::array<ProjectLevel, 6> levels = buildLevels();
    return levels;
}

const ProjectLevel& projectLevel(ProjLevel level)
{
    // The enum value is the index, so the rows of buildLevels must stay in enum order.
    return projectLevels()[static_cast<std::size_t>(level)];
}

const ProjectLevel* projectLevelOfLength(qsizetype idLength)
{
    for (const ProjectLevel& l : projectLevels())
        if (l.idLength == idLength)
            return &l;
    return nullptr;
}

const ProjectLevel* projectLevelOf(const QString& projID)
{
    return projectLevelOfLength(projID.size());
}

const ProjectLevel* projectLevelNamed(const QString& name)
{
    // Without this check an empty name would match the root, whose name is empty.
    if (name.isEmpty())
        return nullptr;
    for (const ProjectLevel& l : projectLevels())
        if (l.name == name)
            return &l;
    return nullptr;
}

QStringList ancestorIDsOf(const QString& projID)
{
    QStringList ancestors;
    // Example: for 2013ZX01001 (length 11) only the programme length 8 is shorter and is not the
    // root, giving [2013ZX01]; an ID of length 8 or less gives an empty list.
    for (const ProjectLevel& l : projectLevels())
        if (l.level != ProjLevel::Root && l.idLength < projID.size())
            ancestors << projID.left(l.idLength);
    return ancestors;
}
