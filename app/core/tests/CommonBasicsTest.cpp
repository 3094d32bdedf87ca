/*
 * Tests the shared TCommon helpers that sit between the screens and the SQLite databases. These
 * cover how failing statements are logged and raised again, how failures are shown in Chinese, how
 * passwords are masked in the error log, and the text, file-name, bracket, help-text and
 * random-name helpers. CommonFixture writes the database password into Setup.ini and then starts a
 * temporary program folder, after which the tests use Common, Datam, gsDBPassword and
 * gsErrLogFile. ScriptedPrompts records the messages shown, so their texts can be read back. Plain
 * TEST cases that call Common start their own folder first.
 */
#include "Common.h"
#include "Datam.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "OutputFileName.h"
#include "PublicVar.h"
#include "SafeFile.h"
#include "ScriptedPrompts.h"
#include "TestProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

struct CommonFixture : ::testing::Test {
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;
    void SetUp() override
    {
        // The password goes into Setup.ini before folder.start(), so it is in place when the
        // folder starts; the password test expects gsDBPassword to hold this value and checks that
        // it is masked.
        vantrel::IniFile(folder.file(QStringLiteral("Setup.ini")))
            .writeString(QStringLiteral("Security"), QStringLiteral("DBPassword"), QStringLiteral("Pa55-word"));
        folder.start();
    }
};

} // namespace

TEST_F(CommonFixture, FailingStatementIsLoggedWithItsTextAndRaisedAgain)
{
    vantrel::db::DataSet ds(&Datam->cn);
    // The data set is opened first, so the test can see that a failing ExecSQLQuery leaves it
    // closed rather than holding the old result.
    ds.open(QStringLiteral("select 1 as x"));
    const QString sql = QStringLiteral("select * from tNoSuchTable");
    EXPECT_THROW(Common->ExecSQLQuery(ds, sql), vantrel::db::DbError);
    EXPECT_FALSE(ds.active());
    EXPECT_THROW(Common->ExecSQLCommand(QStringLiteral("delete from tNoSuchTable")), vantrel::db::DbError);
    const QStringList lines = folder.errorLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QLatin1Char('[')));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("] COMMON@TCommon.ExecSQLQuery :: ")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" (") + sql + QLatin1Char(')')));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("COMMON@TCommon.ExecSQLCommand :: ")));
}

// A database failure is shown in Chinese, naming its cause; SQLite's own text stays in the log.
TEST_F(CommonFixture, DatabaseFailuresAreShownInChineseAndLoggedAsTheyCame)
{
    Common->ExecSQLCommand(QStringLiteral("create table tUnique (sKey text primary key)"));
    // The key is seeded here so that the first case's identical insert breaks the unique
    // constraint.
    Common->ExecSQLCommand(QStringLiteral("insert into tUnique values ('a')"));
    const struct {
        const char* sql;
        const char* shown;
        const char* logged;
    } cases[] = {
        {"insert into tUnique values ('a')", "数据不符合约束", "UNIQUE constraint failed"},
        {"delete from tNoSuchTable", "数据库语句出错", "no such table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // runGuarded reports the failure by returning false. The message shown starts with
        // "数据库操作失败：" and a cause chosen by the kind of error, while SQLite's own English text goes
        // only to the log, under the given form and method names.
        EXPECT_FALSE(runGuarded(QStringLiteral("TfrmTest"), QStringLiteral("TfrmTest.cmdSaveClick"),
                                [&] { Common->ExecSQLCommand(QString::fromUtf8(c.sql)); }));
        EXPECT_TRUE(prompts.lastText().startsWith(QStringLiteral("数据库操作失败：") + QString::fromUtf8(c.shown)))
            << prompts.lastText().toStdString();
        EXPECT_FALSE(prompts.lastText().contains(QString::fromUtf8(c.logged)));
        EXPECT_TRUE(
            folder.errorLog().contains(QStringLiteral("TfrmTest@TfrmTest.cmdSaveClick :: ") + QString::fromUtf8(c.logged)));
    }
}

TEST_F(CommonFixture, PasswordsNeverReachTheLog)
{
    // The password sits inside a connect string in the statement text. The log keeps "pwd=" but
    // masks the value, and the same password inside free error text is masked too.
    const QString sql = QStringLiteral("insert into tProjInfo select * from [;database=/x/y.mdb;pwd=") + gsDBPassword +
                        QStringLiteral("].tProjInfo");
    EXPECT_THROW(Common->ExecSQLCommand(sql), vantrel::db::DbError);
    Common->RecordClientError(QStringLiteral("TfrmMain"), QStringLiteral("TfrmMain.Test"),
                              QStringLiteral("open failed with Pa55-word"));
    const QString log = folder.errorLog();
    EXPECT_FALSE(log.contains(QStringLiteral("Pa55-word")));
    EXPECT_TRUE(log.contains(QStringLiteral("pwd=******")));
    EXPECT_TRUE(log.contains(QStringLiteral("TfrmMain@TfrmMain.Test :: open failed with ******")));
}

TEST_F(CommonFixture, BoundParametersKeepTypedQuotesAsText)
{
    Common->ExecSQLCommand(QStringLiteral("create table tNames (sName text)"));
    // The value holds a quote, a parenthesis and a comment marker. Bound as a parameter, it is
    // stored and matched as plain text, so exactly one row matches.
    Common->ExecSQLCommand(QStringLiteral("insert into tNames values (?)"), {QStringLiteral("O'Neil') or 1=1 --")});
    vantrel::db::DataSet ds(&Datam->cn);
    Common->ExecSQLQuery(ds, QStringLiteral("select count(*) as n from tNames where sName=?"), {QStringLiteral("O'Neil') or 1=1 --")});
    EXPECT_EQ(ds.asInteger(QStringLiteral("n")), 1);
}

TEST(CommonTextHelpers, Table)
{
    // Each row gives an input and what ChangeString, CheckString and TakeInvertedComma should
    // return for it.
    struct Case { QString in; QString changed; bool checked; QString inverted; };
    const Case cases[] = {
        {QStringLiteral("a/b:c"), QStringLiteral("a／b：c"), false, QStringLiteral("a/b:c")},
        {QStringLiteral("line\r\nbreak"), QStringLiteral("linebreak"), true, QStringLiteral("line\r\nbreak")},
        {QString(), QString(), true, QString()},
        {QStringLiteral("O'Neil"), QStringLiteral("O'Neil"), false, QStringLiteral("O''Neil")},
        {QStringLiteral("say \"hi\" <x>|*?\\"), QStringLiteral("say “hi“ 〈x〉｜＊？＼"), false, QStringLiteral("say \"\"hi\"\" <x>|*?\\")},
        {QStringLiteral("[20130001001] 项目"), QStringLiteral("[20130001001] 项目"), false, QStringLiteral("[20130001001] 项目")},
        {QStringLiteral("高效节能电机研究"), QStringLiteral("高效节能电机研究"), true, QStringLiteral("高效节能电机研究")},
    };
    // ChangeString swaps reserved characters for full-width ones and drops CR and LF.
    // TakeInvertedComma doubles single and double quotes and leaves everything else, so "O'Neil"
    // becomes "O''Neil".
    for (const auto& c : cases) {
        EXPECT_EQ(TCommon::ChangeString(c.in), c.changed) << c.in.toStdString();
        EXPECT_EQ(TCommon::CheckString(c.in), c.checked) << c.in.toStdString();
        EXPECT_EQ(TCommon::TakeInvertedComma(c.in), c.inverted) << c.in.toStdString();
    }
}

// A proposed file name keeps its prefix, ID and ending and gives up only characters of the name,
// whole ones, until it fits the 239 bytes the program writes (255 less the temporary file's suffix).
TEST(CommonTextHelpers, ProjectFileNamesFitTheDisk)
{
    const QString ke(QChar(0x8BFE));                                                 // 课: 3 bytes
    const QString wide = QString::fromUtf8("\xF0\xA0\x80\x80");                      // U+20000: 4 bytes, a surrogate pair
    const QString package = QStringLiteral("非上报数据_验收审计报告_验收年度2013_"); // 52 bytes
    const QString topic = QStringLiteral("01010101001");
    const QString task = QStringLiteral("2013ZX01001001-001-001");
    struct Case {
        const char* what;
        QString prefix, id, name, ending;
        QString expected;
    };
    const Case cases[] = {
        // 52 + 12 + 4 bytes leave 171 for the name: 57 characters of 100.
        {"100 Chinese characters", package, topic, ke.repeated(100), QStringLiteral(".zov"),
         package + topic + "_" + ke.repeated(57)},
        {"67 Chinese characters", package, topic, ke.repeated(67), QStringLiteral(".zov"),
         package + topic + "_" + ke.repeated(57)},
        {"67 fit beside a bare ID", QString(), task, ke.repeated(67), QStringLiteral(".pdf"), task + "_" + ke.repeated(67)},
        {"ASCII", QStringLiteral("财务收支执行情况_"), topic, QString(300, u'a'), QStringLiteral(".doc"),
         QStringLiteral("财务收支执行情况_") + topic + "_" + QString(198, u'a')},
        {"characters ChangeString changes", QString(), QStringLiteral("0101/0101"),
         QStringLiteral("课题/../外:a*b?\r\n\"c\"<d>|e\\"), QStringLiteral(".pdf"),
         QStringLiteral("0101／0101_课题／..／外：a＊b？“c“〈d〉｜e＼")},
        // Each "/" becomes three bytes before the name is measured: 212 bytes hold 70.
        {"slashes counted as written", QString(), task, QString(240, u'/'), QStringLiteral(".pdf"),
         task + "_" + QStringLiteral("／").repeated(70)},
        // 211 bytes after the "a" hold 52 whole pairs; the 53rd would not fit and is not split.
        {"surrogate pairs", QString(), task, "a" + wide.repeated(100), QStringLiteral(".pdf"), task + "_a" + wide.repeated(52)},
        {"a name that fits", QString(), topic, QStringLiteral("高效节能电机研究"), QStringLiteral(".doc"),
         topic + QStringLiteral("_高效节能电机研究")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = projectFileName(c.prefix, c.id, c.name, c.ending);
        EXPECT_EQ(name, c.expected);
        // Fit is measured on the encoded name plus its ending, against kLongestFileName. The name
        // must stay valid UTF-16, so a surrogate pair is never cut in half.
        EXPECT_LE(QFile::encodeName(name + c.ending).size(), vantrel::kLongestFileName);
        EXPECT_TRUE(name.isValidUtf16());
        // These checks pass for a name under /tmp/, and below, "/x/" plus exactly the limit is
        // still allowed, so only the part after the last slash counts.
        EXPECT_FALSE(vantrel::fileNameTooLong(QStringLiteral("/tmp/") + name + c.ending));
    }
    // The limit itself: one byte more is too long.
    EXPECT_FALSE(vantrel::fileNameTooLong(QStringLiteral("/x/") + QString(vantrel::kLongestFileName, u'a')));
    EXPECT_TRUE(vantrel::fileNameTooLong(QStringLiteral("/x/") + QString(vantrel::kLongestFileName + 1, u'a')));
    // Eighty three-byte characters make 240 bytes, one over the 239 allowed.
    EXPECT_TRUE(vantrel::fileNameTooLong(ke.repeated(80)));
}

TEST(CommonTextHelpers, BracketsAndBinaryDigits)
{
    const QString node = QStringLiteral("[2013AB12345] 新型材料研究");
    // GetStrInBrackets takes the text between the square brackets, and GetStrOutBrackets takes the
    // text after "] "; both give an empty string when there is no bracket.
    EXPECT_EQ(TCommon::GetStrInBrackets(node), QStringLiteral("2013AB12345"));
    EXPECT_EQ(TCommon::GetStrOutBrackets(node), QStringLiteral("新型材料研究"));
    EXPECT_EQ(TCommon::GetStrInBrackets(QStringLiteral("no bracket")), QString());
    EXPECT_EQ(TCommon::GetStrOutBrackets(QStringLiteral("no bracket")), QString());
    // The position is counted from 1: place 5 of ten zeros becomes 1.
    EXPECT_EQ(TCommon::ModifyString(QStringLiteral("0000000000"), 5, QStringLiteral("1")), QStringLiteral("0000100000"));

    // This test has no fixture, so it starts its own folder before Common is used.
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;
    folder.start();
    struct Case { QString digits; int value; };
    // "12" gives 4, matching 1×2 + 2×1, so digits are weighted by powers of two without a check
    // that they are 0 or 1. A non-digit makes BinToDec log an error and return 0.
    const Case cases[] = {{QStringLiteral("101"), 5}, {QStringLiteral("12"), 4}, {QStringLiteral("0"), 0}, {QStringLiteral("1x1"), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Common->BinToDec(c.digits), c.value) << c.digits.toStdString();
    EXPECT_TRUE(folder.errorLog().contains(QStringLiteral("COMMON@TCommon.BinToDec")));
}

TEST_F(CommonFixture, CreateHelpNumbersAndColoursTheLines)
{
    Datam->cnLib.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS tHelp (sFileName TEXT COLLATE NOCASE, iTextFlag INTEGER, iSheetIndex INTEGER, "
        "sDataTypeCode TEXT, sModuleCode TEXT, sTaskCode TEXT, sContentID TEXT, sContent TEXT, sColor TEXT);"
        "DELETE FROM tHelp;"
        "INSERT INTO tHelp VALUES ('BNE.cll',0,2,'E','N','B','003','  third  ','clBlue');"
        "INSERT INTO tHelp VALUES ('BNE.cll',0,2,'E','N','B','001','first','clRed');"
        "INSERT INTO tHelp VALUES ('BNE.cll',0,2,'E','N','B','002','second','');"
        "INSERT INTO tHelp VALUES ('BNE.cll',0,3,'E','N','B','001','other sheet','clRed');"));
    QTextEdit pane;
    pane.setPlainText(QStringLiteral("old"));
    // The requested name carries a trailing space and still matches. Rows are picked by file, text
    // flag and sheet index, so the sheet-3 row is left out.
    Common->CreateHelp(QStringLiteral("BNE.cll "), 0, 2, &pane, QString(), QString(), QString());
    ASSERT_EQ(pane.document()->blockCount(), 3);
    // Lines come out in sContentID order rather than insertion order, numbered from 1 with a dot
    // and trimmed of spaces. They are coloured from sColor: clRed gives red, clBlue gives blue and
    // empty gives black. The old pane text is replaced.
    const QStringList expected = {QStringLiteral("1.first"), QStringLiteral("2.second"), QStringLiteral("3.third")};
    const QColor colours[] = {Qt::red, Qt::black, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        const QTextBlock block = pane.document()->findBlockByNumber(i);
        EXPECT_EQ(block.text(), expected[i]);
        EXPECT_EQ(block.begin().fragment().charFormat().foreground().color(), colours[i]) << i;
    }
    // An empty file name with text flag 7 clears the pane and logs a CreateHelp error.
    Common->CreateHelp(QString(), 7, 0, &pane, QString(), QString(), QString());
    EXPECT_TRUE(pane.toPlainText().isEmpty());
    EXPECT_TRUE(folder.errorLog().contains(QStringLiteral("COMMON@TCommon.CreateHelp")));
}

TEST_F(CommonFixture, RandomFileNamesAreFreshAndDistinct)
{
    // Temp is created first because the names point into it. Each call must return a name under
    // Temp/temp, ending in .zov, that differs from the one before.
    QDir().mkpath(folder.file(QStringLiteral("Temp")));
    QString previous;
    for (int i = 0; i < 50; ++i) {
        const QString name = Common->GetRandomFileName();
        EXPECT_TRUE(name.startsWith(folder.path() + QStringLiteral("Temp/temp")));
        EXPECT_TRUE(name.endsWith(QStringLiteral(".zov")));
        EXPECT_NE(name, previous);
        previous = name;
    }
}

namespace {

QStringList gDebugOutput;

// Keeps only messages of the vantrel.debug category, so other Qt output during the test does not
// disturb the comparison.
void keepDebugOutput(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (context.category && QByteArray(context.category) == "vantrel.debug")
        gDebugOutput << text;
}

} // namespace

// The closing steps of a window swallow their errors: "Error Close" on the debug output, nothing in
// the error log, nothing on screen, and the caller learns that a step failed.
TEST_F(CommonFixture, ClosingErrorsOnlyReachTheDebugOutput)
{
    // Debug messages of that category are off unless this rule enables them; both the rule and the
    // handler are put back after the loop.
    QLoggingCategory::setFilterRules(QStringLiteral("vantrel.debug.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(keepDebugOutput);
    const struct {
        const char* what;
        std::function<void()> body;
        bool ok;
    } cases[] = {
        {"clean close", [] {}, true},
        {"std exception", [] { throw std::runtime_error("gone"); }, false},
        {"database error", [] { vantrel::db::DataSet ds(&Datam->cn); ds.open(QStringLiteral("select * from tNoSuchTable")); }, false},
        {"anything else", [] { throw 42; }, false},
    };
    for (const auto& c : cases) {
        gDebugOutput.clear();
        // The error log is removed before each case, so its absence afterwards proves runClosing
        // wrote nothing to it; the prompt count is taken to prove nothing was shown.
        QFile::remove(gsErrLogFile);
        const int shown = prompts.texts().size();
        // runClosing returns true only when the body runs through. A std exception, a database
        // error and a thrown int all give false and exactly one "Error Close" line.
        EXPECT_EQ(runClosing(c.body), c.ok) << c.what;
        EXPECT_EQ(gDebugOutput, c.ok ? QStringList() : QStringList{QStringLiteral("Error Close")}) << c.what;
        EXPECT_FALSE(QFile::exists(gsErrLogFile)) << c.what;
        EXPECT_EQ(prompts.texts().size(), shown) << c.what;
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
}
