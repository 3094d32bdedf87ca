/*
 * Checks the ten-character status string that TCommon keeps per project, year 2013, task "B" and
 * module in tDataStatus. The fixture adds one project. The helpers read the raw stored string and
 * count a project's rows, so each test can compare what TCommon answers with what it wrote. The
 * tests cover creation on first access, one position at a time and whole-string access, padding of
 * short or null strings, removal of rows for unknown projects, and failure reporting.
 */
#include "Common.h"
#include "DataFixture.h"
#include "PublicVar.h"

namespace {

struct StatusTest : DataFixture {
    const QString id = QStringLiteral("2013ZX01001");
    void SetUp() override
    {
        DataFixture::SetUp();
        addProject(id, QStringLiteral("项目一"), 1);
    }
    // Returns the raw QVariant so that a null column can be told apart from a string.
    static QVariant stored(const QString& id, const QString& module)
    {
        return userValue(QStringLiteral("select sDataStatus from tDataStatus where sProjID=? and iYearLX=2013 and "
                                        "sTaskCode='B' and sModuleCode=?"),
                         {id, module});
    }
    // Counts rows across all years, tasks and modules of the project.
    static int rows(const QString& id)
    {
        return userValue(QStringLiteral("select count(*) from tDataStatus where sProjID=?"), {id}).toInt();
    }
};

} // namespace

TEST_F(StatusTest, ReadingAMissingRowCreatesItAndAnswersZero)
{
    // Starts as "x" so the test proves the call overwrites it.
    QString c = QStringLiteral("x");
    int result = 0;
    Common->GetDataStatusValue(id, QStringLiteral("B"), QStringLiteral("N"), TCommon::StatusReported, c, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(c, QStringLiteral("0"));
    // A missing row is created holding ten zeros, and the answer is read from it.
    EXPECT_EQ(stored(id, QStringLiteral("N")).toString(), QStringLiteral("0000000000"));
    Common->GetDataStatusValue(id, QStringLiteral("B"), QStringLiteral("N"), TCommon::StatusReported, c, result);
    // A second read finds the row it created instead of inserting a duplicate.
    EXPECT_EQ(rows(id), 1);
}

TEST_F(StatusTest, EachPositionIsReadAndWrittenAlone)
{
    // The report date 41000.5 is checked at the end to show that status writes leave the other
    // columns alone.
    user(QStringLiteral("insert into tDataStatus values (?, 2013, 'B', 'M', '0000000000', 41000.5)"), {id});
    int result = 0;
    for (int pos = 1; pos <= 10; ++pos) {
        Common->SetDataStatusValue(id, QStringLiteral("B"), QStringLiteral("M"), pos, QStringLiteral("1"), result);
        ASSERT_EQ(result, 1);
        QString expected(10, QLatin1Char('0'));
        // Positions are 1-based: pos 1 sets expected[0], and pos 10 sets expected[9].
        expected[pos - 1] = QLatin1Char('1');
        EXPECT_EQ(stored(id, QStringLiteral("M")).toString(), expected) << pos;
        for (int other = 1; other <= 10; ++other) {
            QString c;
            Common->GetDataStatusValue(id, QStringLiteral("B"), QStringLiteral("M"), other, c, result);
            EXPECT_EQ(c, other == pos ? QStringLiteral("1") : QStringLiteral("0")) << pos << "/" << other;
        }
        // Clears the position again, so each round starts from ten zeros.
        Common->SetDataStatusValue(id, QStringLiteral("B"), QStringLiteral("M"), pos, QStringLiteral("0"), result);
    }
    EXPECT_DOUBLE_EQ(userValue(QStringLiteral("select fReportDate from tDataStatus where sProjID=?"), {id}).toDouble(), 41000.5);
}

TEST_F(StatusTest, SettingOnAMissingRowCreatesIt)
{
    int result = 0;
    Common->SetDataStatusValue(id, QStringLiteral("B"), QStringLiteral("N"), TCommon::StatusYearDetailChanged,
                               QStringLiteral("1"), result);
    EXPECT_EQ(result, 1);
    // "0000000010" shows that StatusYearDetailChanged addresses position 9.
    EXPECT_EQ(stored(id, QStringLiteral("N")).toString(), QStringLiteral("0000000010"));

    // Writes the whole string at once; the row for module P did not exist and is created.
    Common->SetDataStatusBatch(id, QStringLiteral("B"), QStringLiteral("P"), QStringLiteral("1100100000"), result);
    EXPECT_EQ(result, 1);
    QString all;
    Common->GetDataStatusBatch(id, QStringLiteral("B"), QStringLiteral("P"), all, result);
    EXPECT_EQ(all, QStringLiteral("1100100000"));
}

TEST_F(StatusTest, ShortAndNullStringsReadAsPaddedWithZero)
{
    // A five-character string: positions beyond its length read as '0'.
    user(QStringLiteral("insert into tDataStatus values (?, 2013, 'B', 'N', '01001', 0)"), {id});
    user(QStringLiteral("insert into tDataStatus values (?, 2013, 'B', 'M', null, 0)"), {id});
    QString c, all;
    int result = 0;
    Common->GetDataStatusValue(id, QStringLiteral("B"), QStringLiteral("N"), TCommon::StatusReported, c, result);
    EXPECT_EQ(c, QStringLiteral("1"));
    Common->GetDataStatusValue(id, QStringLiteral("B"), QStringLiteral("N"), TCommon::StatusYearDetailChanged, c, result);
    EXPECT_EQ(c, QStringLiteral("0"));
    Common->GetDataStatusBatch(id, QStringLiteral("B"), QStringLiteral("N"), all, result);
    // "01001" is padded on the right to ten characters.
    EXPECT_EQ(all, QStringLiteral("0100100000"));
    Common->GetDataStatusBatch(id, QStringLiteral("B"), QStringLiteral("M"), all, result);
    // A null string reads as ten zeros.
    EXPECT_EQ(all, QStringLiteral("0000000000"));
    // Writing position 9 keeps the short string's own positions.
    Common->SetDataStatusValue(id, QStringLiteral("B"), QStringLiteral("N"), 9, QStringLiteral("1"), result);
    EXPECT_EQ(stored(id, QStringLiteral("N")).toString(), QStringLiteral("0100100010"));
}

TEST_F(StatusTest, StrayRowsOfMissingProjectsAreRemoved)
{
    // This project is never added, so its status rows are stray.
    const QString gone = QStringLiteral("2013ZX01999");
    for (const char* m : {"N", "M", "P"})
        user(QStringLiteral("insert into tDataStatus values (?, 2013, 'B', ?, '0000100000', 0)"), {gone, QString::fromLatin1(m)});
    QString c;
    int result = 0;
    // Asking about an unknown project still succeeds with result 1 and answers "0", but deletes
    // that project's row for module N.
    Common->GetDataStatusValue(gone, QStringLiteral("B"), QStringLiteral("N"), TCommon::StatusCellAudited, c, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(c, QStringLiteral("0"));
    // Three rows were inserted; only N's is gone, so 2 remain.
    EXPECT_EQ(rows(gone), 2); // only the module asked about

    // A project of another acceptance year counts as missing for the whole string: all modules go.
    addProject(gone, QStringLiteral("旧"), 1, 2012);
    QString all;
    // Reading the whole string of a project missing from the acceptance year deletes every
    // module's row, so the count drops from 2 to 0.
    Common->GetDataStatusBatch(gone, QStringLiteral("B"), QStringLiteral("P"), all, result);
    EXPECT_EQ(all, QStringLiteral("0000000000"));
    EXPECT_EQ(rows(gone), 0);
}

TEST_F(StatusTest, FailuresAreLoggedAndAnswered)
{
    // Dropping the table makes every status query fail.
    user(QStringLiteral("drop table tDataStatus"));
    QString c = QStringLiteral("x"), all = QStringLiteral("x");
    int result = 0;
    Common->GetDataStatusValue(id, QStringLiteral("B"), QStringLiteral("N"), 5, c, result);
    EXPECT_EQ(result, -1);
    // On failure the single-position read still sets "0", while the batch read below leaves an
    // empty string.
    EXPECT_EQ(c, QStringLiteral("0"));
    Common->GetDataStatusBatch(id, QStringLiteral("B"), QStringLiteral("N"), all, result);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(all.isEmpty());
    Common->SetDataStatusValue(id, QStringLiteral("B"), QStringLiteral("N"), 5, QStringLiteral("1"), result);
    EXPECT_EQ(result, -1);
    Common->SetDataStatusBatch(id, QStringLiteral("B"), QStringLiteral("N"), QStringLiteral("1"), result);
    EXPECT_EQ(result, -1);
    const QString log = folder.errorLog();
    // Each of the four operations writes its own entry with the "COMMON@TCommon.<name> :: "
    // prefix.
    for (const char* op : {"GetDataStatusValue", "SetDataStatusValue", "GetDataStatusBatch", "SetDataStatusBatch"})
        EXPECT_TRUE(log.contains(QStringLiteral("COMMON@TCommon.") + QString::fromLatin1(op) + QStringLiteral(" :: "))) << op;
    // Failures are only logged; no prompt is shown.
    EXPECT_EQ(prompts.recorded.size(), 0);
}
