#pragma once
// The project-level ladder: what the length of a project ID means. One table answers every question
// about a level (its name, letter, cover label, parent and child length, base rules, statement type,
// the views of its 表4); nothing else in the program compares an ID length with a literal.
//
//   length  level     letter  cover label      parent  child  base
//   1 ("0") root      A       -                -       -      never (the summary of all programmes)
//   8       专项      A       -                -       11     never
//   11      项目      B       （项目级）       8       14     never offered, allowed when checked
//   14      课题      C       （课题级）       11      18     the user chooses
//   18      子课题    D       （子课题级）     14      22     the user chooses
//   22      任务      E       （任务级）       18      -      always

#include <QString>
#include <QStringList>

#include <array>

enum class ProjLevel { Root, Programme, Project, Topic, Subtopic, Task };

// How the project editor offers the base flag for a level.
enum class BaseChoice { NotBase, Either, AlwaysBase };

struct ProjectLevel {
    ProjLevel level;
    int idLength;       // length of an ID of this level
    QString name;       // "专项" … "任务" (empty for the root)
    QString letter;     // "A" … "E": the suffix of the level's summary views
    QString coverLabel; // written on the cover page; empty for the programme and the root
    int parentLength;   // 0: no parent level
    int childLength;    // 0: no child level
    int codeLength;     // characters of this level's own code at the end of the ID (0 for the root)
    bool separated;     // the own code follows a "-" (子课题, 任务)
    BaseChoice baseChoice;
    bool baseAllowed;        // a record of this level may be base data
    bool baseRequired;       // a record of this level must be base data
    QString typeCode;        // statement type of a summary (non-base) record: "A", "D" or "E"
    QString yearTypeCode;    // the same for a record opened at an expense year
    QStringList table4Views; // letters of the views whose rows 表4 of this level lists
};

// Every level, root first, in ladder order.
const std::array<ProjectLevel, 6>& projectLevels();
const ProjectLevel& projectLevel(ProjLevel level);
// The level of an ID (by its length) or of a length; nullptr when no level has that length.
const ProjectLevel* projectLevelOf(const QString& projID);
const ProjectLevel* projectLevelOfLength(qsizetype idLength);
// The level named "专项" … "任务"; nullptr for any other text.
const ProjectLevel* projectLevelNamed(const QString& name);

inline int projIDLength(ProjLevel level)
{
    return projectLevel(level).idLength;
}
inline bool isLevel(const QString& projID, ProjLevel level)
{
    return projID.size() == projIDLength(level);
}
// An ID of a programme or below (longer than the root's).
inline bool isProgrammeOrBelow(const QString& projID)
{
    return projID.size() >= projIDLength(ProjLevel::Programme);
}
// An ID below the programme level: a project, topic, subtopic or task.
inline bool isBelowProgramme(const QString& projID)
{
    return projID.size() > projIDLength(ProjLevel::Programme);
}
// The ID has at least the length of `level`: the code of that level is part of it.
inline bool reachesLevel(const QString& projID, ProjLevel level)
{
    return projID.size() >= projIDLength(level);
}
// The length lies between the programme's and the task's (a project ID the record accepts).
inline bool withinLevelLengths(qsizetype idLength)
{
    return idLength >= projIDLength(ProjLevel::Programme) && idLength <= projIDLength(ProjLevel::Task);
}
// The programme part of an ID: its first characters up to the programme code.
inline QString programmeIDOf(const QString& projID)
{
    return projID.left(projIDLength(ProjLevel::Programme));
}
// The SQL condition "`column` is the ID `id` or an ID below it", `id` being an SQL expression (a
// bound parameter such as "?1", or a quoted text): a range of IDs, which an index on the column
// serves, where a prefix compared with substr() reads every row. IDs are ASCII, so the IDs that
// start with `id` sort from it up to it followed by the highest character.
inline QString inSubtreeSql(const QString& column, const QString& id)
{
    return QStringLiteral("(%1 >= %2 and %1 < %2 || char(1114111))").arg(column, id);
}
// The IDs above `projID` that it begins with: its cut at each level length shorter than itself, the
// programme's first. As an "in" list of the key column, an index serves the ancestors of an ID.
QStringList ancestorIDsOf(const QString& projID);
// The own code of `level` inside an ID that reaches it ("01" of "2013ZX01", "001" of "2013ZX01001").
inline QString levelCodeOf(const QString& projID, ProjLevel level)
{
    const ProjectLevel& l = projectLevel(level);
    return projID.mid(l.idLength - l.codeLength, l.codeLength);
}
