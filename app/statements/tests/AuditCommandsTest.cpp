// 审核, 对比审核, 上报 and 撤报 of the statement workspace on the generated program folder.

#include "AuditRecords.h"
#include "InputData.h"
#include "StatementFixture.h"

#include "Common.h"
#include "Datam.h"
#include "DayNumber.h"
#include "Progress.h"
#include "PublicVar.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// kProject and kOther begin with kTop's eight characters, so a batch query on kTop takes in both:
// that query matches IDs from ?2 up to ?2 followed by char(1114111), the highest Unicode code
// point.
const QString kTop = QStringLiteral("2013ZX01");          // level A summary
const QString kProject = QStringLiteral("2013ZX01001");   // level B base project
const QString kOther = QStringLiteral("2013ZX01002");     // level B base project

// Builds a level A summary with two base projects under it, its own audit rule, a document for
// each base project and a cover for kProject, then opens a module N workspace window on that data.
class AuditCommandsTest : public StatementFixture {
protected:
    // Owned by the fixture and deleted in TearDown; a test that replaces it sets it to nullptr, so
    // that delete does nothing.
    TfrmInputDataN* window = nullptr;

    void SetUp() override
    {
        StatementFixture::SetUp();
        gsTaskCode = QStringLiteral("B");
        addProject(kTop, QStringLiteral("专项"), 0);
        addProject(kProject, QStringLiteral("测试项目"), 1);
        addYears(kProject, {2012, 2013});
        addProject(kOther, QStringLiteral("另一项目"), 1);
        // A rule set of our own, so that the outcome does not depend on the shipped rules.
        Datam->cnLib.execute(QStringLiteral("delete from tRelationUse"));
        // The expression yields -1 whenever F01 is missing or not negative, and 0 only for a
        // negative F01; coalesce makes a missing F01 count as 0.
        Datam->cnLib.execute(QStringLiteral("insert into tRelation values (90001, 'T', 'tBNDE10', "
                                            "'CASE WHEN coalesce(tBNDE10.F01,0) >= 0 THEN -1 ELSE 0 END', '', '表2不能为负')"));
        // Because tRelationUse was emptied just before, this binding of rule 90001 is the only one
        // in the rule library.
        Datam->cnLib.execute(QStringLiteral("insert into tRelationUse values (90001, 0, 1, 'E', 'N')"));
        writeDocument(kProject);
        writeDocument(kOther);
        // The cover's period matches the project's years.
        const double start = vantrel::db::toDayNumber(QDateTime(QDate(2012, 1, 1), QTime()));
        const double end = vantrel::db::toDayNumber(QDateTime(QDate(2013, 12, 31), QTime()));
        // Only kProject gets a cover row; the three values bind in order as sProjID, start and
        // end.
        user(QStringLiteral("insert into TBNDE0 (sProjID, iYear, C01, F05, F06) values (?, 0, '甲单位', ?, ?)"), {kProject, start, end});
        // Made after the data, so its unit tree is built from the projects above; the acceptance
        // test also makes a new window after adding its projects.
        window = new TfrmInputDataN;
    }
    void TearDown() override
    {
        delete window;
        StatementFixture::TearDown();
    }
    // Creates the module's empty template file when it is missing, then gives the project a
    // document whose content differs from the template and whose modification time is two minutes
    // later.
    static void writeDocument(const QString& id)
    {
        QFile empty(TCommon::GetEmptyTextFileName(QStringLiteral("N")));
        if (!empty.exists()) {
            QDir().mkpath(QFileInfo(empty).absolutePath());
            empty.open(QIODevice::WriteOnly);
            empty.write("<html></html>");
            empty.close();
        }
        const QString doc = TCommon::GetTextFileName(id, QString(), QStringLiteral("B"), QStringLiteral("N"));
        QDir().mkpath(QFileInfo(doc).absolutePath());
        QFile f(doc);
        f.open(QIODevice::WriteOnly);
        f.write("<html>报告</html>");
        f.close();
        // Reopened because QFile::setFileTime needs an open file; the first handle was already
        // closed after writing.
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QFileInfo(empty).lastModified().addSecs(120), QFileDevice::FileModificationTime);
    }
    // Selects the tree item whose two data roles equal the ID and the year, then double-clicks it;
    // an empty year picks the project's own node rather than a year node.
    void open(const QString& id, const QString& year = QString())
    {
        for (QTreeWidgetItemIterator it(window->UnitTree); *it; ++it)
            if ((*it)->data(0, TCommon::StringDataRole).toString() == id &&
                (*it)->data(0, TCommon::StringData2Role).toString() == year) {
                window->UnitTree->setCurrentItem(*it);
                window->UnitTreeDblClick();
                return;
            }
        // FAIL() returns only from this helper, so the calling test keeps running after the
        // failure is recorded.
        FAIL() << id.toStdString();
    }
    // Makes the project's statements fail the fixed checks (表6 central funds above the total).
    static void breakProject(const QString& id)
    {
        // A year 0 row, so the finding lands on the project's own sheet, which is labelled with
        // the bare ID as VerifySheetLabel gives for year 0.
        user(QStringLiteral("insert into tBNDE02 (sProjID, iYear, F0401, F0402) values (?, 0, 1, 2)"), {id});
    }
    // Skips row 1 (the heading) and the last row of each sheet; each line is column 2, a space,
    // then column 7, and sheets are joined in order.
    QString findings() const
    {
        QStringList out;
        for (int s = 0; s < window->Cell2->GetTotalSheets(); ++s)
            for (int r = 2; r < window->Cell2->GetRows(s) - 1; ++r)
                out << window->Cell2->GetCellString(2, r, s) + QLatin1Char(' ') + window->Cell2->GetCellString(7, r, s);
        return out.join(QLatin1Char('\n'));
    }
    QStringList sheetLabels() const
    {
        QStringList out;
        for (int i = 0; i < window->Cell2->GetTotalSheets(); ++i)
            out << window->Cell2->GetSheetLabel(i);
        return out;
    }
};

} // namespace

TEST_F(AuditCommandsTest, RecordQueries)
{
    // Each case gives the module, the record type, the year, the batch flag and the required tail
    // of the WHERE clause; the call always passes 2013 as the last argument.
    struct Case {
        const char* module;
        const char* type;
        int year;
        bool batch;
        const char* where;
    } cases[] = {
        {"N", "E", 0, false, "sProjID=? order by iYear"},
        {"M", "E", 0, false, "(sProjID >= ?2 and sProjID < ?2 || char(1114111)) order by sProjID,iYear"},
        {"N", "A", 0, false, "sProjID=? and iYear=0"},
        {"M", "D", 0, false, "sProjID=?"},
        {"N", "D", 0, true, "(sProjID >= ?2 and sProjID < ?2 || char(1114111)) order by sProjID,iYear"},
        {"P", "F", 2012, false, "sProjID=? and iYear=?"},
    };
    for (const Case& c : cases) {
        // Only the ending is checked, so the select list and tables in front of the clause are
        // free to change.
        const BoundSql q = auditRecordQuery(QString::fromLatin1(c.module), kProject, QString::fromLatin1(c.type), c.year, c.batch, 2013);
        EXPECT_TRUE(q.sql.endsWith(QString::fromLatin1(c.where))) << q.sql.toStdString();
    }
    // A year appends its expense label in parentheses; year 0 leaves the bare ID.
    EXPECT_EQ(VerifySheetLabel(kProject, 2012), kProject + QStringLiteral("(2012年支出)"));
    EXPECT_EQ(VerifySheetLabel(kProject, 0), kProject);
}

TEST_F(AuditCommandsTest, CleanAuditSetsBothPositionsAndEnablesReporting)
{
    open(kProject);
    // Answers every confirmation with yes, so the audit runs without a scripted answer list.
    prompts.defaultYes = true;
    window->cmdVerify->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("恭喜您，报表审核已通过！")) << findings().toStdString();
    // Positions 1 and 2 of the status string both become 1 on a clean audit.
    EXPECT_EQ(status(kProject, QStringLiteral("N")).left(2), QStringLiteral("11"));
    EXPECT_TRUE(window->cmdReport->isEnabled());
    EXPECT_FALSE(window->cmdUnreport->isEnabled());
    EXPECT_EQ(window->Cell2->GetTotalSheets(), 1);
}

TEST_F(AuditCommandsTest, FailingAuditKeepsTheSheetOfFindingsAndBlocksReporting)
{
    breakProject(kProject);
    open(kProject);
    prompts.defaultYes = true;
    window->cmdVerify->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("对不起，报表审核未通过！"));
    // A failed audit sets position 1 but leaves position 2 at 0.
    EXPECT_EQ(status(kProject, QStringLiteral("N")).left(2), QStringLiteral("10"));
    EXPECT_FALSE(window->cmdReport->isEnabled());
    EXPECT_EQ(sheetLabels(), QStringList{kProject});
    // The finding occupies row 2: column 6 holds the action and column 7 the rule code.
    EXPECT_EQ(window->Cell2->GetCellString(6, 2), QStringLiteral("请修改"));
    EXPECT_EQ(window->Cell2->GetCellString(7, 2), QStringLiteral("ot1"));
}

TEST_F(AuditCommandsTest, BatchAuditKeepsOnlySheetsWithFindings)
{
    breakProject(kOther);
    open(kTop);
    // Answers the two questions of a batch audit in order, both yes.
    prompts.yesNo = {true, true};
    window->cmdVerifyClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("对不起，报表审核未通过！"));
    EXPECT_EQ(sheetLabels(), QStringList{kOther});
    // kProject passed, so its status is still set even though its sheet was dropped from the grid.
    EXPECT_EQ(status(kProject, QStringLiteral("N")).left(2), QStringLiteral("11"));
}

// A batch over projects and years with errors, a warning-free clean project and a year with
// findings: the grid keeps the sheets with findings, in record order, each with its findings, as
// it did when every record's sheet was made before the run.
TEST_F(AuditCommandsTest, BatchAuditGridKeepsTheSheetsAndFindingsOfRecordsWithFindings)
{
    const QString third = QStringLiteral("2013ZX01003");
    addProject(third, QStringLiteral("第三项目"), 1);
    addYears(third, {2013});
    writeDocument(third);
    breakProject(kOther);
    breakProject(third);
    // Gives kProject's 2012 record a finding, so its year sheet leads the labels while kProject's
    // own record stays clean.
    user(QStringLiteral("insert into tBNDF20 (sProjID, iYear, F0101, F0201, F0301, F0401) values (?, 2012, 1, 0, 0, 2)"),
         {kProject});
    open(kTop);
    prompts.yesNo = {true, true};
    window->cmdVerifyClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("对不起，报表审核未通过！"));
    // Sheet order follows record order, by project ID and then by year.
    EXPECT_EQ(sheetLabels().join(u'|'), QStringLiteral("2013ZX01001(2012年支出)|2013ZX01002|2013ZX01003"));
    // Every written cell of every sheet.
    QStringList cells;
    // Reads from row and column 1 and keeps only non-empty cells, coded as sheet:column,row=text.
    for (int s = 0; s < window->Cell2->GetTotalSheets(); ++s)
        for (int r = 1; r < window->Cell2->GetRows(s); ++r)
            for (int c = 1; c < window->Cell2->GetCols(s); ++c)
                if (const QString text = window->Cell2->GetCellString(c, r, s); !text.isEmpty())
                    cells << QStringLiteral("%1:%2,%3=").arg(s).arg(c).arg(r) + text;
    const QStringList expected{
        QStringLiteral("0:1,1=序号"),
        QStringLiteral("0:2,1=审核信息"),
        QStringLiteral("0:6,1=类型"),
        QStringLiteral("0:7,1=编码"),
        QStringLiteral("0:1,2=1"),
        QStringLiteral("0:2,2=项目（课题）编号为2013ZX01001 分年度为2012 "
                       "页签名为[表5-6]的数据表内部存在数据不一致情况，请切换到相应页签进行编辑保存以保证数据的正确性。"),
        QStringLiteral("0:6,2=请修改"),
        QStringLiteral("0:7,2=ot1"),
        QStringLiteral("0:1,3=Orvane财务验收管理系统 V2.0"),
        QStringLiteral("0:5,3=编号：2013ZX01001"),
        QStringLiteral("1:1,1=序号"),
        QStringLiteral("1:2,1=审核信息"),
        QStringLiteral("1:6,1=类型"),
        QStringLiteral("1:7,1=编码"),
        QStringLiteral("1:1,2=1"),
        QStringLiteral(
            "1:2,2=项目（课题）编号为2013ZX01002 页签名为[表6]的后续支出部分的各个科目的中央财政资金 应小于等于 合计。"),
        QStringLiteral("1:6,2=请修改"),
        QStringLiteral("1:7,2=ot1"),
        QStringLiteral("1:1,3=Orvane财务验收管理系统 V2.0"),
        QStringLiteral("1:5,3=编号：2013ZX01002"),
        QStringLiteral("2:1,1=序号"),
        QStringLiteral("2:2,1=审核信息"),
        QStringLiteral("2:6,1=类型"),
        QStringLiteral("2:7,1=编码"),
        QStringLiteral("2:1,2=1"),
        QStringLiteral(
            "2:2,2=项目（课题）编号为2013ZX01003 页签名为[表6]的后续支出部分的各个科目的中央财政资金 应小于等于 合计。"),
        QStringLiteral("2:6,2=请修改"),
        QStringLiteral("2:7,2=ot1"),
        QStringLiteral("2:1,3=Orvane财务验收管理系统 V2.0"),
        QStringLiteral("2:5,3=编号：2013ZX01003"),
    };
    EXPECT_EQ(cells, expected);
    // After the run the grid shows the first sheet.
    EXPECT_EQ(window->Cell2->GetCurSheet(), 0);
}

// A batch whose records are all clean keeps one empty sheet, the last record's.
TEST_F(AuditCommandsTest, CleanBatchKeepsTheLastRecordsSheet)
{
    open(kTop);
    prompts.yesNo = {true, true};
    window->cmdVerifyClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("恭喜您，报表审核已通过！"));
    // With no findings the sheet left is kOther's, the last record when records are ordered by
    // sProjID and iYear.
    EXPECT_EQ(sheetLabels(), QStringList{kOther});
    EXPECT_EQ(findings(), QString());
}

// The progress window shows as the audit begins, before the grid has a sheet for every record.
TEST_F(AuditCommandsTest, ProgressShowsBeforeEveryRecordHasItsSheet)
{
    // Records the sheet count at the progress window's first Show event only; returning false lets
    // every event pass on.
    struct FirstShow : QObject {
        TCell* grid = nullptr;
        int sheets = -1;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Show && sheets < 0)
                sheets = grid->GetTotalSheets();
            return false;
        }
    } watch;
    watch.grid = window->Cell2;
    breakProject(kOther);
    open(kTop);
    frmProgress->installEventFilter(&watch);
    prompts.yesNo = {true, true};
    window->cmdVerifyClick();
    // Removed before watch, a stack object, goes out of scope.
    frmProgress->removeEventFilter(&watch);
    const int records = userValue(QStringLiteral("select count(*) from vProjYear")).toInt();
    ASSERT_EQ(records, 5);
    // At least one sheet but fewer than the records shows that sheets are added while the records
    // are audited, not all before the run.
    EXPECT_GE(watch.sheets, 1);
    EXPECT_LT(watch.sheets, records);
}

TEST_F(AuditCommandsTest, YearRecordUsesItsOwnOutcome)
{
    // Starts with positions 1 and 2 already set, so the test can tell which positions the year
    // audit changes.
    setStatus(kProject, QStringLiteral("N"), QStringLiteral("1100000000"));
    open(kProject, QStringLiteral("2012"));
    prompts.defaultYes = true;
    window->cmdVerify->click();
    // A clean year never sets position 2 and never touches position 1.
    EXPECT_EQ(status(kProject, QStringLiteral("N")).left(2), QStringLiteral("11"));
    // A finding for the 2012 year makes the second audit of the same year clear position 2.
    user(QStringLiteral("insert into tBNDF20 (sProjID, iYear, F0101, F0201, F0301, F0401) values (?, 2012, 1, 0, 0, 2)"), {kProject});
    window->cmdVerify->click();
    EXPECT_EQ(status(kProject, QStringLiteral("N")).left(2), QStringLiteral("10"));
}

// Reported papers are audited like any others, but keep the status they were reported with.
TEST_F(AuditCommandsTest, AuditOfReportedPapersKeepsTheirStatus)
{
    breakProject(kProject);
    // Position 5 set marks the papers as reported.
    setStatus(kProject, QStringLiteral("N"), QStringLiteral("1100100000"));
    open(kProject);
    prompts.defaultYes = true;
    window->cmdVerify->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("对不起，报表审核未通过！"));
    // The whole status string is unchanged even though the audit failed.
    EXPECT_EQ(status(kProject, QStringLiteral("N")), QStringLiteral("1100100000"));
    EXPECT_TRUE(window->cmdUnreport->isEnabled());
    EXPECT_FALSE(window->cmdReport->isEnabled());
}

// The outcome is stored before it is told. When it cannot be stored (another connection is still
// reading the workbook) the audit fails with the reason: no congratulation, no 上报, status unchanged.
TEST_F(AuditCommandsTest, AnOutcomeThatCannotBeStoredFailsTheAudit)
{
    open(kProject);
    vantrel::db::Connection reader;
    // A second connection to the same database file; the read inside BEGIN holds a shared lock
    // until COMMIT, so the main connection cannot commit its write.
    reader.open(Datam->cn.path());
    reader.execute(QStringLiteral("BEGIN"));
    reader.scalar(QStringLiteral("select count(*) from tDataStatus"));
    // Keeps the main connection's wait for the lock short, so the click returns quickly with a
    // busy error.
    Datam->cn.execute(QStringLiteral("PRAGMA busy_timeout=100"));
    prompts.defaultYes = true;
    // Cleared after setting defaultYes, so the count below covers only this audit's messages.
    prompts.clear();
    window->cmdVerify->click();
    reader.execute(QStringLiteral("COMMIT"));
    EXPECT_FALSE(prompts.texts().contains(QStringLiteral("恭喜您，报表审核已通过！")))
        << prompts.texts().join(u'|').toStdString();
    EXPECT_EQ(prompts.texts().size(), 2); // the question, then the reason
    EXPECT_FALSE(window->cmdReport->isEnabled());
    // The status keeps its starting value, with neither position written.
    EXPECT_EQ(status(kProject, QStringLiteral("N")).left(2), QStringLiteral("00"));
    // The failed write leaves no transaction open on the main connection.
    EXPECT_FALSE(Datam->cn.inTransaction());
    EXPECT_NE(folder.errorLog(), QString());
}

TEST_F(AuditCommandsTest, GuardsAndNoRecord)
{
    prompts.defaultYes = true;
    // Enabled by hand so the click reaches the no-selection guard.
    window->cmdVerify->setEnabled(true);
    window->cmdVerifyClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("您尚未选择任何项目（课题），请选择左侧节点后，再点击审核按钮！"));
    open(kProject);
    // With the opened project's row removed there is no record left to audit.
    user(QStringLiteral("delete from tProjInfo where sProjID=?"), {kProject});
    window->cmdVerifyClick();
    EXPECT_EQ(prompts.lastText(), kNothingToAudit);
}

TEST_F(AuditCommandsTest, ReportingFollowsTheHierarchy)
{
    prompts.defaultYes = true;
    setStatus(kProject, QStringLiteral("N"), QStringLiteral("1100000000"));
    setStatus(kOther, QStringLiteral("N"), QStringLiteral("1100000000"));
    // The parent waits for its children.
    open(kTop);
    window->cmdReportClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("当前节点的下属节点数据尚未完全上报，不允许上报！"));
    // Position 5 of the parent stays 0 while its children are unreported.
    EXPECT_EQ(status(kTop, QStringLiteral("N")).mid(4, 1), QStringLiteral("0"));
    // A child reports: position 5 and the report date together; editing is locked.
    open(kProject);
    window->cmdReportClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("当前节点的数据上报成功，您可以打印正式上报纸件！"));
    EXPECT_EQ(status(kProject, QStringLiteral("N")).mid(4, 1), QStringLiteral("1"));
    const double reported = userValue(QStringLiteral("select fReportDate from tDataStatus where sProjID=? and sModuleCode='N'"), {kProject}).toDouble();
    // Only checks that a large day number was stored as the report date.
    EXPECT_GT(reported, 40000.0);
    EXPECT_FALSE(window->cmdEdit->isEnabled());
    EXPECT_TRUE(window->cmdUnreport->isEnabled());
    // Another module's report of the sibling does not count here.
    setStatus(kOther, QStringLiteral("M"), QStringLiteral("0000100000"));
    open(kTop);
    window->cmdReportClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("当前节点的下属节点数据尚未完全上报，不允许上报！"));
    // Marks kOther as reported in module N, so the parent may now report.
    user(QStringLiteral("update tDataStatus set sDataStatus='1100100000' where sProjID=? and sModuleCode='N'"), {kOther});
    window->cmdReportClick();
    EXPECT_EQ(status(kTop, QStringLiteral("N")).mid(4, 1), QStringLiteral("1"));
    // A child cannot withdraw while its parent is reported; the parent can, then the child.
    open(kProject);
    window->cmdUnreportClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("当前节点的上级节点处于上报状态，不允许撤报！"));
    open(kTop);
    // Answers the withdrawal question no, so the status stays reported; the next click falls back
    // to defaultYes.
    prompts.yesNo = {false};
    window->cmdUnreportClick();
    EXPECT_EQ(status(kTop, QStringLiteral("N")).mid(4, 1), QStringLiteral("1"));
    window->cmdUnreportClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("当前节点的数据撤报成功，您可以继续对数据进行编辑保存！"));
    open(kProject);
    window->cmdUnreportClick();
    EXPECT_EQ(status(kProject, QStringLiteral("N")).mid(4, 1), QStringLiteral("0"));
    // Withdrawing clears position 5 but keeps the stored report date.
    EXPECT_DOUBLE_EQ(userValue(QStringLiteral("select fReportDate from tDataStatus where sProjID=? and sModuleCode='N'"), {kProject}).toDouble(),
                     reported);
    EXPECT_TRUE(window->cmdEdit->isEnabled());
}

TEST_F(AuditCommandsTest, ReportIsAllOrNothing)
{
    setStatus(kProject, QStringLiteral("N"), QStringLiteral("1100000000"));
    open(kProject);
    // The report date cannot be written: position 5 stays as it was, the error is shown.
    user(QStringLiteral("create trigger noDate before update of fReportDate on tDataStatus begin select raise(abort, 'locked'); end"));
    window->cmdReportClick();
    EXPECT_EQ(status(kProject, QStringLiteral("N")).mid(4, 1), QStringLiteral("0"));
    EXPECT_TRUE(prompts.lastText().contains(QStringLiteral("locked")));
}

TEST_F(AuditCommandsTest, AcceptanceComparisonUsesEachProjectsLevel)
{
    // By levelLetter, lengths 14, 18 and 22 give levels C, D and E.
    const QString topic = QStringLiteral("2013ZX01001001");             // level C
    const QString sub = QStringLiteral("2013ZX010010010001");           // level D (18)
    const QString leaf = QStringLiteral("2013ZX0100100100010001");      // level E (22)
    addProject(topic, QStringLiteral("课题"), 0);
    addProject(sub, QStringLiteral("子课题"), 0);
    addProject(leaf, QStringLiteral("任务"), 1);
    // One finding per comparison scope, naming its scope.
    for (const QString& letter : {QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")}) {
        // 95000 plus the letter's code (67, 68, 69) gives each scope its own rule number.
        const int no = 95000 + letter.at(0).unicode();
        Datam->cnLib.execute(QStringLiteral("insert into tRelation values (?, 'T', 'tBPDE0', '0', '', ?)"),
                             {no, QStringLiteral("[比对]XP") + letter});
        Datam->cnLib.execute(QStringLiteral("insert into tRelationUse values (?, 1, 1, ?, ?)"), {no, letter, QStringLiteral("XP") + letter});
    }
    // The module N window is replaced by a module P window; gsModuleCode is set before the new
    // window is constructed.
    delete window;
    gsModuleCode = QStringLiteral("P");
    auto* p = new TfrmInputDataP;
    // Nulled so TearDown's delete does nothing; p is deleted at the end of the test instead.
    window = nullptr;
    // Unlike open(), the loop does not stop at the first match.
    for (QTreeWidgetItemIterator it(p->UnitTree); *it; ++it)
        if ((*it)->data(0, TCommon::StringDataRole).toString() == topic) {
            p->UnitTree->setCurrentItem(*it);
            p->UnitTreeDblClick();
        }
    ASSERT_EQ(p->sProjID, topic);
    prompts.yesNo = {true, true};
    p->compareVerifyClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("报表对比审核完毕! "));
    QStringList seen;
    for (int s = 0; s < p->Cell2->GetTotalSheets(); ++s)
        seen << p->Cell2->GetSheetLabel(s) + QLatin1Char(' ') + p->Cell2->GetCellString(2, 2, s);
    // Each project's sheet carries the finding of its own level's scope, in the order topic, sub,
    // leaf.
    EXPECT_EQ(seen, (QStringList{topic + QStringLiteral(" [比对]XPC"), sub + QStringLiteral(" [比对]XPD"),
                                 leaf + QStringLiteral(" [比对]XPE")}));
    delete p;
}
