#pragma once
// Programme workbooks of a chosen size for the benchmarks, in the shape the program writes: a
// programme (专项) with its projects (项目) and their topics (课题), the topics base data with three
// expense years; every statement table of module N filled for each topic (the whole-period tables
// at year 0, the yearly tables at each year, two rows in every floating table), the summary records
// with their cover and basic information, a status row per record and a report text per topic.
// Module M can be filled as a copy of N (the state after 数据转入 N→M).
//
// Writing goes through one transaction and one prepared statement per table, so that 5,000 topics
// build in seconds.

#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;
class TestProgramFolder;

namespace vantrel {
class ScriptedPrompts;
}

struct ScaleShape {
    int topics = 100;     // base topics of each programme, 100 to a project (the last may have fewer)
    int programmes = 1;   // programmes 2013ZX01, 2013ZX02, ...
    int yearLX = 2013;    // acceptance year; the expense years are the three before and it
    bool moduleM = false; // also fill module M with a copy of N
    QString docFolder;    // workbook's DOC folder: a report text per topic in DOC/N (empty: none)
};

inline constexpr int kScaleTopicsPerProject = 100;

// IDs of the generated records (counted from 0; topics through the programme).
QString scaleProgrammeID(int programme = 0);
QString scaleProjectID(int project, int programme = 0);
QString scaleTopicID(int topic, int programme = 0);
QString scaleProjectOfTopic(int topic, int programme = 0);
// Expense years of every topic.
QList<int> scaleYears(const ScaleShape& shape);

// Fills an open workbook database (a copy of the generated template) with `shape`.
void fillScaleWorkbook(sqlite3* db, const ScaleShape& shape);

// A program folder (a copy of the generated one, VANTREL_PROGRAM_DIR) with the objects of the run
// started and logged into workbook "2013验收" (module N, task B), filled with `shape`.
class ScaleWorkbook {
public:
    explicit ScaleWorkbook(ScaleShape shape);
    ~ScaleWorkbook();
    ScaleWorkbook(const ScaleWorkbook&) = delete;
    ScaleWorkbook& operator=(const ScaleWorkbook&) = delete;

    const ScaleShape& shape() const { return shape_; }
    QString databasePath() const { return dbPath_; }
    QString folderPath() const;
    vantrel::ScriptedPrompts& prompts() { return *prompts_; }

private:
    ScaleShape shape_;
    std::unique_ptr<vantrel::ScriptedPrompts> prompts_;
    std::unique_ptr<TestProgramFolder> folder_;
    QString dbPath_;
};
