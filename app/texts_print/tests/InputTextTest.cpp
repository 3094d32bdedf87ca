#include "InputText.h"
#include "Common.h"
#include "Database.h"
#include "Datam.h"
#include "DayNumber.h"
#include "DropBin1.h"
#include "FileSizeLimit.h"
#include "IniFile.h"
#include "PrintRouter.h"
#include "ProgramFolder.h"
#include "PublicVar.h"
#include "SafeFile.h"
#include "ScriptedPrompts.h"
#include "TOfficeControl.h"
#include "TestFiles.h"
#include "TestProgramFolder.h"
#include "WorkWindows.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <cerrno>

using namespace vantrel;

namespace {

struct GeneratedProgramFolder {
    GeneratedProgramFolder()
    {
        if (qEnvironmentVariableIsEmpty("VANTREL_PROGRAM_DIR"))
            qputenv("VANTREL_PROGRAM_DIR", QByteArrayLiteral(VANTREL_GENERATED_PROGRAM_DIR));
    }
};

// Stands in for the statement workspace of the module: records what the report text asks of it.
class FakeStatements : public QWidget, public ProjectWorkspace {
public:
    QStringList opened;
    int textSaved = 0;
    void openProjectFromSibling(const QString& id) override { opened << id; }
    void SetStatusShow(const QString&) override {}
    void showTreePage() override {}
    void reportTextSaved() override { ++textSaved; }
};

QString readText(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

class InputTextTest : public ::testing::Test {
protected:
    GeneratedProgramFolder generated;
    ScriptedPrompts prompts;
    TestProgramFolder folder;
    FakeStatements* statements = nullptr;

    const QString kProgramme = QStringLiteral("20130001");
    const QString kProject = QStringLiteral("20130001001");

    void SetUp() override
    {
        folder.start();
        giYearLX = 2013;
        gsModuleCode = QStringLiteral("N");
        gsWorkBook = QStringLiteral("2013验收");
        QDir().mkpath(programPath(QStringLiteral("UserData/2013验收/DOC/N")));
        addProject(kProgramme, QStringLiteral("计划甲"));
        addProject(kProject, QStringLiteral("项目乙"));
        registerReportTextWorkspaces();
        registerWorkWindowFactory(WorkWindow::InputDataN, [this] { return statements = new FakeStatements; });
        ensureWorkWindow(WorkWindow::InputDataN);
    }
    void TearDown() override
    {
        destroyWorkWindows();
        clearWorkWindowFactories();
        hideTextTip();
        folder.stop();
    }
    static void addProject(const QString& id, const QString& name)
    {
        Datam->cn.execute(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (?, ?, 2013, 0)"),
                          {id, name});
    }
    static void setStatus(const QString& id, const QString& status, double reportDate = 0)
    {
        Datam->cn.execute(QStringLiteral("delete from tDataStatus where sProjID=? and sModuleCode='N'"), {id});
        Datam->cn.execute(QStringLiteral("insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode, sDataStatus, fReportDate)"
                                         " values (?, 2013, 'B', 'N', ?, ?)"),
                          {id, status, reportDate});
    }
    static QString status(const QString& id)
    {
        return Datam->cn.scalar(QStringLiteral("select sDataStatus from tDataStatus where sProjID=? and sModuleCode='N'"), {id}).toString();
    }
    QString docFile() const { return TCommon::GetTextFileName(kProject, QString(), gsTaskCode, QStringLiteral("N")); }

    TfrmInputText* openWorkspace()
    {
        auto* w = static_cast<TfrmInputText*>(openWorkWindow(WorkWindow::InputTextN));
        QCoreApplication::processEvents();
        return w;
    }
    void openNode(TfrmInputText* w, const QString& id)
    {
        for (QTreeWidgetItemIterator it(w->UnitTree); *it; ++it)
            if (TCommon::NodeStringData(*it) == id) {
                w->UnitTree->setCurrentItem(*it);
                w->UnitTreeDblClick();
                return;
            }
        FAIL() << "no node " << id.toStdString();
    }
};

} // namespace

// Opening a project without a document copies the module's template, keeps the template's
// modification time, makes the copy writable and opens it; opening again opens the same file.
TEST_F(InputTextTest, OpenEmptyCopiesTemplateAndKeepsItsTime)
{
    const QString empty = TCommon::GetEmptyTextFileName(QStringLiteral("N"));
    ASSERT_TRUE(QFileInfo::exists(empty));
    QFile::setPermissions(empty, QFileDevice::ReadOwner);
    document::TOfficeControl ntko1;
    ASSERT_TRUE(Common->ntkoOpenFile(&ntko1, kProject, gsTaskCode, QStringLiteral("N"), QStringLiteral("D")));
    QFile::setPermissions(empty, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(QFileInfo::exists(docFile()));
    EXPECT_EQ(QFileInfo(docFile()).lastModified(), QFileInfo(empty).lastModified());
    EXPECT_TRUE(QFileInfo(docFile()).permissions() & QFileDevice::WriteOwner);
    EXPECT_EQ(readText(docFile()), readText(empty));
    EXPECT_TRUE(ntko1.ActiveDocument()->text().toPlainText().contains(QStringLiteral("项目财务收支执行情况报告")));
    EXPECT_EQ(ntko1.FileName(), docFile());

    ntko1.editor()->insertPlainText(QStringLiteral("已填写"));
    ntko1.SaveToLocal();
    ASSERT_TRUE(Common->ntkoOpenFile(&ntko1, kProject, gsTaskCode, QStringLiteral("N"), QStringLiteral("D")));
    EXPECT_TRUE(ntko1.ActiveDocument()->text().toPlainText().contains(QStringLiteral("已填写")));
    // Protection can be repeated; the footer bracket leaves the document protected on every path.
    Common->ntkoSetReadOnly(&ntko1, true);
    Common->ntkoSetReadOnly(&ntko1, true);
    EXPECT_EQ(ntko1.ProtectionType(), 3);
    EXPECT_FALSE(ntko1.Toolbars());
    Common->ntkoSetFooter(&ntko1, 0, QStringLiteral("未上报文本"));
    EXPECT_EQ(ntko1.ProtectionType(), 3);
    EXPECT_EQ(ntko1.pageDecorations().mode, document::FooterMode::NotReported);
    EXPECT_FALSE(ntko1.pageDecorations().watermark.isNull());
    ntko1.Close();
    EXPECT_THROW(Common->ntkoSetFooter(&ntko1, 1, QStringLiteral("x")), std::runtime_error);
}

// A project's text: read-only on opening, 编辑 lets the user type, 保存 writes it, resets the text
// audit and tells the statements; reopening shows it.
TEST_F(InputTextTest, EditSaveResetsStatusAndTellsTheStatements)
{
    setStatus(kProject, QStringLiteral("1100000000"));
    TfrmInputText* w = openWorkspace();
    openNode(w, kProject);
    EXPECT_EQ(w->sDataTypeCode, QStringLiteral("D"));
    EXPECT_EQ(w->ntko1->ProtectionType(), 3);
    EXPECT_TRUE(w->cmdEdit->isEnabled());
    EXPECT_TRUE(w->cmdExportWord->isEnabled());
    EXPECT_FALSE(w->mnuPrintReport->isEnabled());
    EXPECT_FALSE(w->cmdSave->isEnabled());
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("（收支执行情况） 当前所选：")));

    w->cmdEditClick();
    ASSERT_TRUE(w->editing());
    w->ntko1->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->ntko1->editor(), QStringLiteral("abc"));
    w->ntko1->editor()->insertPlainText(QStringLiteral("经费执行良好"));
    w->cmdSaveClick();
    EXPECT_FALSE(w->editing());
    EXPECT_EQ(prompts.lastText(), QStringLiteral("文本保存成功！"));
    EXPECT_EQ(status(kProject).left(2), QStringLiteral("01"));
    EXPECT_EQ(w->lblTextStatus->text(), QStringLiteral("没有通过"));
    EXPECT_EQ(statements->textSaved, 1);
    EXPECT_EQ(w->ntko1->ProtectionType(), 3);
    EXPECT_TRUE(readText(docFile()).contains(QStringLiteral("abc经费执行良好")));
}

// 重置 changes the editor only: closing with No keeps the file and the status as they were.
TEST_F(InputTextTest, ResetThenCloseWithNoKeepsTheOldText)
{
    setStatus(kProject, QStringLiteral("1100000000"));
    TfrmInputText* w = openWorkspace();
    openNode(w, kProject);
    w->cmdEditClick();
    w->ntko1->editor()->insertPlainText(QStringLiteral("旧文本"));
    w->cmdSaveClick();
    setStatus(kProject, QStringLiteral("1100000000"));
    const QString saved = readText(docFile());

    w->cmdEditClick();
    prompts.yesNo = {true};
    w->cmdResetClick();
    EXPECT_TRUE(w->editing());
    EXPECT_EQ(w->ntko1->ProtectionType(), -1);
    EXPECT_FALSE(w->ntko1->ActiveDocument()->text().toPlainText().contains(QStringLiteral("旧文本")));
    EXPECT_EQ(readText(docFile()), saved);
    prompts.yesNoCancel = {Answer::No};
    EXPECT_TRUE(w->close());
    EXPECT_EQ(readText(docFile()), saved);
    EXPECT_EQ(status(kProject), QStringLiteral("1100000000"));
}

// A save that cannot write the file keeps the window in editing with the text, and says nothing
// of success.
TEST_F(InputTextTest, FailedSaveStaysInEditing)
{
    setStatus(kProject, QStringLiteral("1100000000"));
    TfrmInputText* w = openWorkspace();
    openNode(w, kProject);
    w->cmdEditClick();
    w->ntko1->editor()->insertPlainText(QStringLiteral("未保存的文字"));
    QFile::remove(docFile());
    QDir().mkdir(docFile()); // a folder where the file goes: the rename fails
    w->cmdSaveClick();
    EXPECT_TRUE(w->editing());
    EXPECT_NE(prompts.lastText(), QStringLiteral("文本保存成功！"));
    EXPECT_EQ(prompts.recorded.last().kind, MessageKind::Error);
    EXPECT_TRUE(w->ntko1->ActiveDocument()->text().toPlainText().contains(QStringLiteral("未保存的文字")));
    EXPECT_EQ(status(kProject), QStringLiteral("1100000000"));
    EXPECT_EQ(statements->textSaved, 0);
    // Leaving while editing asks; Cancel keeps the window.
    prompts.yesNoCancel = {Answer::Cancel};
    EXPECT_FALSE(w->close());
    QDir().rmdir(docFile());
}

// A save on a full disk keeps the old file byte for byte and the status as it was, says nothing
// of success and names the cause: the disk fills at the status reset (a real short write: the
// workbook cannot grow), or at the file's write after the reset, which is then put back.
TEST_F(InputTextTest, SaveOnAFullDiskKeepsTheOldFile)
{
    setStatus(kProject, QStringLiteral("1100000000"));
    TfrmInputText* w = openWorkspace();
    openNode(w, kProject);
    QFile before(docFile());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();
    for (const bool atStatus : {true, false}) {
        SCOPED_TRACE(atStatus ? "status" : "file");
        w->cmdEditClick();
        w->ntko1->editor()->insertPlainText(QStringLiteral("新写的一段文字").repeated(50));
        if (atStatus) {
            FileSizeLimit full(64);
            w->cmdSaveClick();
        } else {
            injectSafeFileFault(SafeFileStep::Write, ENOSPC);
            w->cmdSaveClick();
            injectSafeFileFault(SafeFileStep::Write, 0);
        }
        QFile after(docFile());
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), old);
        EXPECT_FALSE(prompts.texts().contains(QStringLiteral("文本保存成功！")));
        EXPECT_EQ(prompts.recorded.last().kind, MessageKind::Error);
        EXPECT_TRUE(prompts.lastText().contains(atStatus ? QStringLiteral("文本没有保存") : QStringLiteral("磁盘空间不足")))
            << prompts.lastText().toStdString();
        EXPECT_TRUE(w->editing());
        EXPECT_EQ(status(kProject), QStringLiteral("1100000000"));
        EXPECT_EQ(w->lblTextStatus->text(), QStringLiteral("已经通过"));
        EXPECT_EQ(statements->textSaved, 0);
        EXPECT_FALSE(QFileInfo::exists(partFileOf(docFile())));
    }
}

// The status of a text that another program keeps from changing (the workbook is locked, as it is
// on a full disk): the text is not saved either, the user is told, the audited text and its status
// stay; once the workbook is free the save writes both.
TEST_F(InputTextTest, SaveWhoseStatusCannotBeResetKeepsTheAuditedText)
{
    setStatus(kProject, QStringLiteral("1100000000"));
    TfrmInputText* w = openWorkspace();
    openNode(w, kProject);
    const QString old = readText(docFile());
    w->cmdEditClick();
    w->ntko1->editor()->insertPlainText(QStringLiteral("审核后改写的文字"));
    vantrel::db::Connection writer;
    writer.open(Datam->cn.path());
    writer.execute(QStringLiteral("BEGIN IMMEDIATE"));
    Datam->cn.execute(QStringLiteral("PRAGMA busy_timeout=100"));
    const qsizetype logged = folder.errorLog().size();
    w->cmdSaveClick();
    writer.execute(QStringLiteral("ROLLBACK"));
    EXPECT_FALSE(prompts.texts().contains(QStringLiteral("文本保存成功！")));
    EXPECT_EQ(prompts.recorded.last().kind, MessageKind::Error);
    EXPECT_TRUE(prompts.lastText().startsWith(QStringLiteral("文本没有保存"))) << prompts.lastText().toStdString();
    // The failing statement is logged once, by the statement execution.
    const QStringList lines = folder.errorLog().mid(logged).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.first().contains(QStringLiteral("COMMON@TCommon.ExecSQL"))) << lines.first().toStdString();
    EXPECT_EQ(readText(docFile()), old);
    EXPECT_EQ(status(kProject), QStringLiteral("1100000000"));
    EXPECT_EQ(w->lblTextStatus->text(), QStringLiteral("已经通过"));
    EXPECT_TRUE(w->editing());
    EXPECT_EQ(statements->textSaved, 0);

    w->cmdSaveClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("文本保存成功！"));
    EXPECT_TRUE(readText(docFile()).contains(QStringLiteral("审核后改写的文字")));
    EXPECT_EQ(status(kProject), QStringLiteral("0100000000"));
    EXPECT_EQ(w->lblTextStatus->text(), QStringLiteral("没有通过"));
    EXPECT_EQ(statements->textSaved, 1);
}

// A reported project: 打印上报文本 prints the footer with the project's report time, then clears
// it and previews; 编辑 stays disabled. Unreported: refused.
TEST_F(InputTextTest, ReportedPrintCarriesTheReportDate)
{
    const QDateTime reportTime(QDate(2024, 3, 5), QTime(10, 20, 30));
    setStatus(kProject, QStringLiteral("1100100000"), db::toDayNumber(reportTime));
    PrintRouter::instance().setTarget(PrintTargetKind::Recording);
    PrintRouter::instance().clearRecordedJobs();
    TfrmInputText* w = openWorkspace();
    openNode(w, kProject);
    EXPECT_TRUE(w->mnuPrintReport->isEnabled());
    EXPECT_FALSE(w->cmdEdit->isEnabled());
    w->mnuPrintReportClick();
    ASSERT_EQ(PrintRouter::instance().recordedJobs().size(), 1u);
    EXPECT_EQ(w->sProjID, kProject);
    EXPECT_EQ(w->ntko1->pageDecorations().mode, document::FooterMode::Cleared);
    EXPECT_EQ(w->ntko1->ProtectionType(), 3);
    EXPECT_EQ(prompts.count(QStringLiteral("preview")), 1);
    QTemporaryDir dir;
    QFile pdf(dir.filePath(QStringLiteral("r.pdf")));
    pdf.open(QIODevice::WriteOnly);
    pdf.write(PrintRouter::instance().recordedJobs().front().pdf);
    pdf.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf.fileName(), QStringLiteral("-")});
    p.waitForFinished();
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC).simplified();
    EXPECT_TRUE(text.contains(kProject + QStringLiteral(" 2024-03-05 10:20:30 报告◆ 1"))) << text.toStdString();

    setStatus(kProject, QStringLiteral("1100000000"));
    PrintRouter::instance().clearRecordedJobs();
    w->mnuPrintReportClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("对不起，数据尚未上报，不允许打印上报文本！"));
    EXPECT_TRUE(PrintRouter::instance().recordedJobs().empty());
    PrintRouter::instance().setTarget(PrintTargetKind::SystemPrinter);
}

// 打印上报文本 on a machine without a printer says so, as the print dialog does, and prints and
// previews nothing.
TEST_F(InputTextTest, ReportedPrintWithoutAPrinterSaysSo)
{
    if (!PrintRouter::printerNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    setStatus(kProject, QStringLiteral("1100100000"));
    PrintRouter::instance().setTarget(PrintTargetKind::SystemPrinter);
    TfrmInputText* w = openWorkspace();
    openNode(w, kProject);
    prompts.recorded.clear();
    w->mnuPrintReportClick();
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("对不起，本机没有可用的打印机，请先安装打印机！")});
    EXPECT_EQ(prompts.count(QStringLiteral("preview")), 0);
}

// 插入>图片 (in full screen) is offered only while the text can be edited: on a reported text it is
// disabled as 编辑 is, and nothing asks for a file or blames the picture; after 编辑 on a project
// not reported the same picture goes in.
TEST_F(InputTextTest, PictureGoesOnlyIntoAnEditableText)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("p.png"));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    TfrmInputText* w = openWorkspace();
    const auto insertPicture = [w]() -> QAction* {
        for (QAction* a : w->ntko1->findChildren<QAction*>())
            if (a->text() == QStringLiteral("图片..."))
                return a;
        return nullptr;
    };
    const auto pictures = [w] { return w->ntko1->ActiveDocument()->text().toHtml().count(QStringLiteral("<img")); };
    ASSERT_NE(insertPicture(), nullptr);

    setStatus(kProject, QStringLiteral("1100100000"));
    openNode(w, kProject);
    w->cmdFullScreenClick();
    EXPECT_FALSE(w->cmdEdit->isEnabled());
    EXPECT_FALSE(insertPicture()->isEnabled());
    prompts.recorded.clear();
    prompts.files = {picture};
    insertPicture()->trigger();
    EXPECT_TRUE(prompts.recorded.empty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(pictures(), 0);
    w->cmdFullScreenClick();

    setStatus(kProject, QStringLiteral("1100000000"));
    openNode(w, kProject);
    EXPECT_FALSE(insertPicture()->isEnabled());
    w->cmdEditClick();
    ASSERT_TRUE(w->editing());
    EXPECT_TRUE(insertPicture()->isEnabled());
    prompts.recorded.clear();
    prompts.files = {picture};
    insertPicture()->trigger();
    EXPECT_EQ(prompts.count(QStringLiteral("message")), 0) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(pictures(), 1);
    w->cmdSaveClick();
    EXPECT_FALSE(insertPicture()->isEnabled());
}

// While editing, preview, reported print, export and 转报表 refuse with their own warnings.
TEST_F(InputTextTest, EditingRefusesOutputAndSwitching)
{
    setStatus(kProject, QStringLiteral("0000000000"));
    TfrmInputText* w = openWorkspace();
    openNode(w, kProject);
    w->cmdEditClick();
    const struct {
        std::function<void()> command;
        QString warning;
    } cases[] = {
        {[w] { w->menuPrintPreviewClick(); }, QStringLiteral("对不起，请先保存数据后再进行预览！")},
        {[w] { w->mnuPrintReportClick(); }, QStringLiteral("对不起，请先保存数据后再进行打印！")},
        {[w] { w->cmdExportWordClick(); }, QStringLiteral("对不起，请先保存数据后再另存为Word！")},
        {[w] { w->cmdDataClick(); }, QStringLiteral("对不起，请先保存数据后再进入报表编辑！")},
    };
    for (const auto& c : cases) {
        c.command();
        EXPECT_EQ(prompts.lastText(), c.warning);
    }
    EXPECT_TRUE(statements->opened.isEmpty());
    // Another node while editing asks Yes/No; No leaves the text unsaved.
    prompts.yesNo = {false};
    openNode(w, kProgramme);
    EXPECT_EQ(prompts.count(QStringLiteral("askYesNo")), 1);
    EXPECT_EQ(w->sDataTypeCode, QStringLiteral("A"));
    EXPECT_FALSE(w->cmdEdit->isEnabled());
    EXPECT_FALSE(w->cmdExportWord->isEnabled());
    EXPECT_TRUE(w->ntko1->ActiveDocument()->text().toPlainText().contains(QStringLiteral("欢迎使用")));
}

// 另存为Word copies the saved file; "No" to replacing copies nothing; the ending is added.
TEST_F(InputTextTest, ExportWordCopiesTheSavedFile)
{
    TfrmInputText* w = openWorkspace();
    openNode(w, kProject);
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("导出"));
    prompts.files = {chosen};
    w->cmdExportWordClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("导出完毕！"));
    EXPECT_EQ(readText(chosen + QStringLiteral(".doc")), readText(docFile()));
    QFile f(chosen + QStringLiteral(".doc"));
    f.open(QIODevice::WriteOnly);
    f.write("mine");
    f.close();
    prompts.files = {chosen + QStringLiteral(".doc")};
    prompts.yesNo = {false};
    w->cmdExportWordClick();
    EXPECT_EQ(prompts.lastText(), chosen + QStringLiteral(".doc 已存在。要替换吗？"));
    EXPECT_EQ(readText(chosen + QStringLiteral(".doc")), QStringLiteral("mine"));
}

// 另存为Word of a project named with as many characters as the editor takes: a name typed too long
// is refused with a message that says so; the proposed name fits and, accepted, is written.
TEST_F(InputTextTest, ExportWordOfALongNameProposesANameTheDiskTakes)
{
    const QString id = QStringLiteral("20130001002");
    addProject(id, QString(100, QChar(0x8BFE)));
    TfrmInputText* w = openWorkspace();
    openNode(w, id);
    QTemporaryDir dir;
    const QString typed = dir.filePath(QString(100, QChar(0x8BFE)));
    prompts.files = {typed};
    w->cmdExportWordClick();
    EXPECT_EQ(prompts.lastText(), fileNameTooLongText(typed + QStringLiteral(".doc")));
    EXPECT_EQ(prompts.recorded.last().kind, MessageKind::Warning);

    prompts.clear();
    prompts.files = {QString()}; // cancelled: only the proposal is wanted
    w->cmdExportWordClick();
    ASSERT_EQ(prompts.count(QStringLiteral("saveFileName")), 1);
    const QString proposal = prompts.recorded.first().text;
    // 25 + 12 + 4 bytes leave 198 of the 239 a name may take: 66 characters.
    EXPECT_EQ(proposal, QStringLiteral("财务收支执行情况_") + id + QLatin1Char('_') + QString(66, QChar(0x8BFE)));
    prompts.files = {dir.filePath(proposal)};
    w->cmdExportWordClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("导出完毕！"));
    const QString written = dir.filePath(proposal + QStringLiteral(".doc"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(written).fileName()});
    EXPECT_EQ(readText(written), readText(TCommon::GetTextFileName(id, QString(), gsTaskCode, QStringLiteral("N"))));
}

// 另存为Word over an existing file that cannot be replaced (the disk is full) leaves that file as it was.
TEST_F(InputTextTest, ExportWordThatFailsKeepsTheExistingFile)
{
    TfrmInputText* w = openWorkspace();
    openNode(w, kProject);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("导出.doc"));
    ASSERT_TRUE(vantrel::writeTestFile(target, "mine"));
    for (SafeFileStep step : {SafeFileStep::Write, SafeFileStep::Rename}) {
        prompts.files = {target};
        prompts.yesNo = {true};
        injectSafeFileFault(step, ENOSPC);
        w->cmdExportWordClick();
        injectSafeFileFault(step, 0);
        EXPECT_EQ(readText(target), QStringLiteral("mine"));
        EXPECT_TRUE(prompts.lastText().startsWith(QStringLiteral("另存为Word失败，请重试！")));
        EXPECT_TRUE(prompts.lastText().contains(QStringLiteral("磁盘空间不足"))) << prompts.lastText().toStdString();
    }
}

// The filter binds what is typed: quotes, "%" and "_" are text.
TEST_F(InputTextTest, FilterTakesQuotesAndWildcardsAsText)
{
    addProject(QStringLiteral("20130001002"), QStringLiteral("O'Brien_100%"));
    TfrmInputText* w = openWorkspace();
    const struct {
        QString name;
        int rows;
    } cases[] = {{QStringLiteral("O'Brien"), 1}, {QStringLiteral("_100%"), 1}, {QStringLiteral("%"), 1}, {QStringLiteral("'"), 1},
                 {QStringLiteral("乙' OR '1'='1"), 0}, {QString(), 3}};
    for (const auto& c : cases) {
        w->edtProjName->setText(c.name);
        w->cmdFilterClick();
        EXPECT_EQ(w->lvResults->topLevelItemCount(), c.rows) << c.name.toStdString();
    }
    EXPECT_FALSE(folder.errorLog().contains(QStringLiteral("TfrmSetup")));
}

// The tip window follows Setup.ini [bTipShow] IFShow1; "下次不再显示" writes "0".
TEST_F(InputTextTest, TipWindowFollowsTheSetting)
{
    TfrmInputText* w = openWorkspace();
    openNode(w, kProject);
    ASSERT_NE(frmDropBin1, nullptr);
    EXPECT_TRUE(frmDropBin1->isVisible());
    // Beside 关闭, but wholly on the screen.
    EXPECT_TRUE(w->cmdExit->screen()->availableGeometry().contains(frmDropBin1->frameGeometry()))
        << frmDropBin1->frameGeometry().x() << " " << w->cmdExit->mapToGlobal(QPoint(0, 0)).x();
    frmDropBin1->CheckBox1->setChecked(true);
    frmDropBin1->Button1Click();
    EXPECT_FALSE(frmDropBin1->isVisible());
    IniFile ini(programPath(QStringLiteral("Setup.ini")));
    EXPECT_EQ(ini.readString(QStringLiteral("bTipShow"), QStringLiteral("IFShow1")), QStringLiteral("0"));
    openNode(w, kProject);
    EXPECT_FALSE(frmDropBin1->isVisible());
}

// 转报表 opens the same project in the statements and hides this window.
TEST_F(InputTextTest, SwitchToStatementsOpensTheSameProject)
{
    TfrmInputText* w = openWorkspace();
    openNode(w, kProject);
    w->cmdDataClick();
    EXPECT_EQ(statements->opened, QStringList{kProject});
    EXPECT_FALSE(w->isVisible());
    // Coming back from the statements opens that project here, not node 0.
    w->openProjectFromSibling(kProject);
    w->show();
    EXPECT_EQ(w->sProjID, kProject);
    EXPECT_TRUE(w->bfromData);
}

// A project reported in the statements while this window was hidden: shown again, the window
// offers the reported print and no editing, and every command that would change the text
// refuses whatever the buttons say; the file and the status stay as they were.
TEST_F(InputTextTest, ReportedProjectTextNeverChanges)
{
    setStatus(kProject, QStringLiteral("1100000000"));
    TfrmInputText* w = openWorkspace();
    openNode(w, kProject);
    ASSERT_TRUE(w->cmdEdit->isEnabled());
    w->cmdDataClick();
    ASSERT_FALSE(w->isVisible());
    setStatus(kProject, QStringLiteral("1100100000")); // 上报 in the statements
    w->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->lblStatus->text(), QStringLiteral("已经上报"));
    EXPECT_FALSE(w->cmdEdit->isEnabled());
    EXPECT_TRUE(w->mnuPrintReport->isEnabled());
    const QByteArray before = [&] {
        QFile f(docFile());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    w->cmdEditClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("对不起，数据已经上报，不允许修改文本！"));
    EXPECT_FALSE(w->editing());
    EXPECT_EQ(w->ntko1->ProtectionType(), 3);

    // Editing began before the project was reported: save and reset refuse too.
    setStatus(kProject, QStringLiteral("1100000000"));
    openNode(w, kProject);
    w->cmdEditClick();
    ASSERT_TRUE(w->editing());
    w->ntko1->editor()->insertPlainText(QStringLiteral("上报后的修改"));
    setStatus(kProject, QStringLiteral("1100100000"));
    prompts.recorded.clear();
    w->cmdSaveClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("对不起，数据已经上报，不允许修改文本！"));
    w->cmdResetClick();
    EXPECT_EQ(prompts.count(QStringLiteral("askYesNo")), 0);
    EXPECT_TRUE(w->ntko1->ActiveDocument()->text().toPlainText().contains(QStringLiteral("上报后的修改")));
    QFile f(docFile());
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(status(kProject), QStringLiteral("1100100000"));
    EXPECT_EQ(statements->textSaved, 0);
    prompts.yesNoCancel = {Answer::No};
    EXPECT_TRUE(w->close());
}

// A file the editor refuses (not HTML text, or tables nested too deep) opens nothing: the user is
// told why, 编辑 stays disabled, and the file keeps its bytes.
TEST_F(InputTextTest, RefusedFileIsToldAndKept)
{
    setStatus(kProject, QStringLiteral("0000000000"));
    QByteArray nested;
    for (int i = 0; i < 25; ++i)
        nested += "<table><tr><td>";
    const QByteArray contents[] = {QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(512, '\0'), "<html><body>" + nested};
    for (const QByteArray& content : contents) {
        ASSERT_TRUE(vantrel::writeTestFile(docFile(), content));
        TfrmInputText* w = openWorkspace();
        prompts.recorded.clear();
        openNode(w, kProject);
        EXPECT_TRUE(prompts.lastText().contains(QStringLiteral("无法打开报告文本"))) << prompts.lastText().toStdString();
        EXPECT_FALSE(w->cmdEdit->isEnabled());
        w->cmdEditClick();
        w->cmdSaveClick();
        EXPECT_FALSE(w->editing());
        w->close();
        QCoreApplication::processEvents();
        QFile g(docFile());
        g.open(QIODevice::ReadOnly);
        EXPECT_EQ(g.readAll(), content);
    }
}

// A refused file after another project's text: the window now stands on the refused project, and
// its status box shows that project's status, not the previous one's.
TEST_F(InputTextTest, RefusedFileShowsTheStatusOfItsProject)
{
    const QString other = QStringLiteral("20130001002");
    addProject(other, QStringLiteral("项目丙"));
    setStatus(kProject, QStringLiteral("1100100000"));
    setStatus(other, QStringLiteral("0000000000"));
    const QString otherFile = TCommon::GetTextFileName(other, QString(), gsTaskCode, QStringLiteral("N"));
    ASSERT_TRUE(vantrel::writeTestFile(otherFile, QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(512, '\0')));
    TfrmInputText* w = openWorkspace();
    openNode(w, kProject);
    ASSERT_EQ(w->lblCellStatus->text(), QStringLiteral("已经通过"));
    ASSERT_EQ(w->lblStatus->text(), QStringLiteral("已经上报"));
    prompts.recorded.clear();
    openNode(w, other);
    EXPECT_TRUE(prompts.lastText().contains(QStringLiteral("无法打开报告文本"))) << prompts.lastText().toStdString();
    EXPECT_EQ(w->sProjID, other);
    EXPECT_EQ(w->lblCellStatus->text(), QStringLiteral("没有通过"));
    EXPECT_EQ(w->lblTextStatus->text(), QStringLiteral("没有通过"));
    EXPECT_EQ(w->lblStatus->text(), QStringLiteral("尚未上报"));
}

// Full screen (the way to 插入>图片) changes nothing in the document: after entering and leaving
// it, editing and saving, the reopened text has the template's fonts and sizes, and the typed
// spaces, tabs and the template's indents and heading margins survive repeated saves.
TEST_F(InputTextTest, FullScreenAndSavesKeepFontsSpacesAndIndents)
{
    setStatus(kProject, QStringLiteral("0000000000"));
    TfrmInputText* w = openWorkspace();
    openNode(w, kProject);
    // Per block: indent, margins, and each piece of text with its font as shown.
    const auto formats = [](const QTextDocument& d) {
        QStringList out;
        for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
            QString line = QStringLiteral("%1|%2|%3|")
                               .arg(b.blockFormat().textIndent())
                               .arg(b.blockFormat().topMargin())
                               .arg(b.blockFormat().bottomMargin());
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QFont f = it.fragment().charFormat().font().resolve(d.defaultFont());
                line += QStringLiteral("[%1 %2pt]").arg(f.families().value(0)).arg(f.pointSizeF()) + it.fragment().text();
            }
            out << line;
        }
        return out;
    };
    const QStringList opened = formats(w->ntko1->ActiveDocument()->text());
    ASSERT_GE(opened.size(), 2);
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("0|16|16|[黑体 "))) << opened[0].toStdString(); // margins 12pt
    EXPECT_TRUE(opened[1].startsWith(QStringLiteral("32|"))) << opened[1].toStdString();            // indent 24pt
    const QString typed = QStringLiteral("张三    四个空格\t制表符");
    for (int round = 0; round < 3; ++round) {
        w->cmdFullScreenClick();
        w->cmdFullScreenClick();
        w->cmdEditClick();
        ASSERT_TRUE(w->editing());
        if (round == 0) {
            w->ntko1->editor()->moveCursor(QTextCursor::End);
            w->ntko1->editor()->textCursor().insertBlock();
            w->ntko1->editor()->moveCursor(QTextCursor::End);
            w->ntko1->editor()->insertPlainText(typed);
        }
        w->cmdSaveClick();
        ASSERT_FALSE(w->editing());
        openNode(w, kProject);
        const QStringList now = formats(w->ntko1->ActiveDocument()->text());
        EXPECT_EQ(now.mid(0, opened.size()), opened) << "round " << round;
        EXPECT_TRUE(now.last().endsWith(QStringLiteral(" 12pt]") + typed)) << now.last().toStdString();
        EXPECT_FALSE(readText(docFile()).contains(QStringLiteral("font-size:9pt")));
    }
}
