// The statement workspace's output commands with the real print dialogs behind them: 转PDF (one
// file, or one per project of a subtree) and 另存为Excel.

#include "InputData.h"
#include "PrintDialog.h"
#include "StatementFixture.h"

#include "Common.h"
#include "Datam.h"
#include "MainWindow.h"
#include "PdfKit.h"
#include "PrintRouter.h"
#include "Progress.h"
#include "PublicVar.h"
#include "SafeFile.h"
#include "TestFiles.h"
#include "WorkWindows.h"
#include "XlsxRead.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

const QString kParent = QStringLiteral("2013ZX01001");
const QString kChild = QStringLiteral("2013ZX01001001");
const QString kSecond = QStringLiteral("2013ZX01001002");

class WorkspaceOutputTest : public StatementFixture {
protected:
    void SetUp() override
    {
        StatementFixture::SetUp();
        registerStatementWorkspaces();
        registerPrintDialogs();
        addProject(kParent, QStringLiteral("汇总项目"), 0);
        // An imported name that must not reach a path as it is.
        addProject(kChild, QStringLiteral("课题/../外"), 1);
        vantrel::PrintRouter::instance().setTarget(vantrel::PrintTargetKind::Recording);
    }
    void TearDown() override
    {
        vantrel::setPdfKitAvailable(true);
        vantrel::PrintRouter::instance().setTarget(vantrel::PrintTargetKind::SystemPrinter);
        vantrel::PrintRouter::instance().clearRecordedJobs();
        destroyWorkWindows();
        delete frmPrintN;
        setStatementPrintDialogProvider({});
        StatementFixture::TearDown();
    }
    TfrmInputData* openWorkspace()
    {
        frmMain->show();
        frmMain->btnInputDataClick(QStringLiteral("N"));
        return qobject_cast<TfrmInputData*>(workWindow(WorkWindow::InputDataN));
    }
    // The workspace on the root "汇总数据", which stands for every project.
    TfrmInputData* openAtRoot()
    {
        TfrmInputData* w = openWorkspace();
        if (w) {
            w->sProjID = QStringLiteral("0");
            w->sProjName = QStringLiteral("汇总数据");
            w->iYear = 0;
        }
        return w;
    }
    static QTreeWidgetItem* node(TfrmInputData* w, const QString& id)
    {
        for (QTreeWidgetItemIterator it(w->UnitTree); *it; ++it)
            if ((*it)->data(0, TCommon::StringDataRole).toString() == id)
                return *it;
        return nullptr;
    }
    static void open(TfrmInputData* w, const QString& id)
    {
        for (QTreeWidgetItemIterator it(w->UnitTree); *it; ++it)
            if ((*it)->data(0, TCommon::StringDataRole).toString() == id) {
                w->UnitTree->setCurrentItem(*it);
                w->UnitTreeDblClick();
                return;
            }
        FAIL() << "no node " << id.toStdString();
    }
};

} // namespace

TEST_F(WorkspaceOutputTest, PdfRefusesFirstWhenNoPdfOutputIsAvailable)
{
    TfrmInputData* w = openWorkspace();
    ASSERT_NE(w, nullptr);
    vantrel::setPdfKitAvailable(false);
    w->btnPDFClick();
    EXPECT_TRUE(prompts.lastText().startsWith(QStringLiteral("对不起，您的计算机尚未安装Foxit PDF Creator虚拟打印机"))) << prompts.lastText().toStdString();
    vantrel::setPdfKitAvailable(true);
    w->btnPDFClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("对不起，请先选择需要转换成PDF文件的节点！"));
}

TEST_F(WorkspaceOutputTest, BatchFromTheRootWritesOneSafeFilePerProjectAndAsksBeforeOverwriting)
{
    TfrmInputData* w = openAtRoot();
    ASSERT_NE(w, nullptr);
    QTemporaryDir out;
    const QString parentFile = out.filePath(kParent + QStringLiteral("_汇总项目.pdf"));
    {
        QFile f(parentFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    prompts.yesNoCancel.push_back(vantrel::Answer::Yes);
    prompts.files.push_back(out.path());
    prompts.yesNo.push_back(false); // keep the existing file of the parent
    w->btnPDFClick();
    EXPECT_EQ(w->btnPDF->text(), QStringLiteral("转PDF"));
    EXPECT_TRUE(w->ToolBar1->isEnabled());
    EXPECT_EQ(prompts.count(QStringLiteral("askYesNo")), 1) << prompts.texts().join(QLatin1Char('|')).toStdString();

    const QString childFile = out.filePath(kChild + QStringLiteral("_课题／..／外.pdf"));
    EXPECT_GT(vantrel::pdfPageCount(childFile), 0) << QDir(out.path()).entryList().join(QLatin1Char(',')).toStdString();
    QFile kept(parentFile);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    // Nothing was written outside the chosen folder.
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("外.pdf"))));
    // The PDF run is over: 打印 lists the paper copies again.
    ASSERT_NE(frmPrintN, nullptr);
    EXPECT_EQ(frmPrintN->iPDFPringFlag, 0);
}

// During a batch the progress window is shown once, not once for every sheet of every file.
TEST_F(WorkspaceOutputTest, BatchShowsTheProgressWindowOnce)
{
    TfrmInputData* w = openAtRoot();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(frmProgress, nullptr);
    struct ShowCounter : QObject {
        int shown = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            shown += e->type() == QEvent::Show ? 1 : 0;
            return false;
        }
    } counter;
    frmProgress->installEventFilter(&counter);
    QTemporaryDir out;
    prompts.yesNoCancel.push_back(vantrel::Answer::Yes);
    prompts.files.push_back(out.path());
    w->btnPDFClick();
    frmProgress->removeEventFilter(&counter);
    EXPECT_GT(vantrel::pdfPageCount(out.filePath(kParent + QStringLiteral("_汇总项目.pdf"))), 0);
    EXPECT_EQ(counter.shown, 1);
    EXPECT_FALSE(frmProgress->isVisible());
}

// A batch into the program's PDF work folder keeps every project's file there and the user's own
// files beside them.
TEST_F(WorkspaceOutputTest, BatchIntoTheWorkFolderKeepsEveryFile)
{
    TfrmInputData* w = openAtRoot();
    ASSERT_NE(w, nullptr);
    const QString work = gsExePath + QStringLiteral("PDF");
    QDir().mkpath(work);
    const QString mine = work + QStringLiteral("/说明.txt");
    ASSERT_TRUE(vantrel::writeTestFile(mine, "the user's own file"));
    prompts.yesNoCancel.push_back(vantrel::Answer::Yes);
    prompts.files.push_back(work);
    w->btnPDFClick();
    EXPECT_GT(vantrel::pdfPageCount(work + QLatin1Char('/') + kParent + QStringLiteral("_汇总项目.pdf")), 0)
        << QDir(work).entryList().join(QLatin1Char(',')).toStdString();
    EXPECT_GT(vantrel::pdfPageCount(work + QLatin1Char('/') + kChild + QStringLiteral("_课题／..／外.pdf")), 0)
        << QDir(work).entryList().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(vantrel::readTestFile(mine), QByteArray("the user's own file"));
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3)
        << QDir(work).entryList().join(QLatin1Char(',')).toStdString();
}

// The file holds every sheet of the workspace, and a sheet never shown before the export holds
// its data.
TEST_F(WorkspaceOutputTest, ExcelExportWritesEverySheet)
{
    user(QStringLiteral("insert into tBNDE02 (sProjID, iYear, F0401) values (?, 0, 12.35)"), {kChild});
    TfrmInputData* w = openWorkspace();
    ASSERT_NE(w, nullptr);
    open(w, kChild);
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("x.xlsx"));
    prompts.files.push_back(file);
    w->mnuToExcelClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("导出Excel成功！")) << prompts.texts().join(QLatin1Char('|')).toStdString();
    for (int i = 0; i < w->Cell1->GetTotalSheets(); ++i)
        EXPECT_TRUE(w->sheetLoaded(i)) << i;

    QStringList labels;
    for (int i = 0; i < w->Cell1->GetTotalSheets(); ++i)
        labels << w->Cell1->GetSheetLabel(i);
    const QStringList sheets = xlsxtest::xlsxSheetNames(file);
    ASSERT_EQ(sheets, labels);
    ASSERT_GT(sheets.size(), 2);
    // Read back: where the workbook binds a cell, the sheet shows the stored value.
    const auto exported = [&](const QString& table, const QString& field) {
        vantrel::db::DataSet ds(&Datam->cnLib);
        Common->ExecSQLQuery(ds,
                             QStringLiteral("select sSheetName, iCol, iRow from tDescribeCell where sFileName='BNE.cll' "
                                            "and sTableName=? and sFieldName=?"),
                             {table, field});
        if (ds.eof())
            return std::pair(QString(), QString());
        const int sheet = int(sheets.indexOf(ds.asString(QStringLiteral("sSheetName"))));
        QString ref;
        for (int col = ds.asInteger(QStringLiteral("iCol")); col > 0; col = (col - 1) / 26)
            ref.prepend(QChar(u'A' + (col - 1) % 26));
        ref += QString::number(ds.asInteger(QStringLiteral("iRow")));
        const auto cells = xlsxtest::xlsxCells(file, sheet + 1);
        const auto it = cells.find(ref);
        return std::pair(ds.asString(QStringLiteral("sSheetName")), it == cells.end() ? QString() : it->second.second);
    };
    const auto [amountSheet, amount] = exported(QStringLiteral("tBNDE02"), QStringLiteral("F0401"));
    EXPECT_NE(amountSheet, sheets.first());
    EXPECT_DOUBLE_EQ(amount.toDouble(), 12.35) << amountSheet.toStdString();
}

// Opening another node while a batch runs neither changes what the batch exports nor opens the
// node: the run covers the subtree of the node it started on.
TEST_F(WorkspaceOutputTest, BatchKeepsItsStartingNodeAndTakesNoCommandWhileItRuns)
{
    addProject(kSecond, QStringLiteral("课题二"), 1);
    TfrmInputData* w = openWorkspace();
    ASSERT_NE(w, nullptr);
    open(w, kParent);
    ASSERT_EQ(w->sProjID, kParent);
    // The user double-clicks the first child as soon as the batch lets window messages through.
    QTimer::singleShot(0, w, [w] {
        w->UnitTree->setCurrentItem(node(w, kChild));
        w->UnitTreeDblClick();
    });
    QTemporaryDir out;
    prompts.yesNoCancel.push_back(vantrel::Answer::Yes);
    prompts.files.push_back(out.path());
    w->btnPDFClick();
    EXPECT_EQ(w->sProjID, kParent);
    EXPECT_EQ(QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name),
              (QStringList{kChild + QStringLiteral("_课题／..／外.pdf"), kSecond + QStringLiteral("_课题二.pdf"),
                           kParent + QStringLiteral("_汇总项目.pdf")}))
        << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(w->ToolBar1->isEnabled());
    EXPECT_TRUE(w->panelLeft->isEnabled());
}

// PDF readers show the document's title: every exported file, single or batch, is titled with its
// project.
TEST_F(WorkspaceOutputTest, EveryPdfIsTitledWithItsProject)
{
    addProject(kSecond, QStringLiteral("课题二"), 1);
    TfrmInputData* w = openWorkspace();
    ASSERT_NE(w, nullptr);
    const auto title = [](const QString& file) {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file});
        p.waitForFinished();
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("Title:")))
                return line.mid(6).trimmed();
        return QStringLiteral("<no title>");
    };
    QTemporaryDir out;
    open(w, kParent);
    prompts.yesNoCancel.push_back(vantrel::Answer::Yes);
    prompts.files.push_back(out.path());
    w->btnPDFClick();
    const struct {
        QString file, title;
    } batch[] = {
        {kParent + QStringLiteral("_汇总项目.pdf"), QStringLiteral("[") + kParent + QStringLiteral("] 汇总项目")},
        {kChild + QStringLiteral("_课题／..／外.pdf"), QStringLiteral("[") + kChild + QStringLiteral("] 课题/../外")},
        {kSecond + QStringLiteral("_课题二.pdf"), QStringLiteral("[") + kSecond + QStringLiteral("] 课题二")},
    };
    for (const auto& b : batch) {
        const QString file = out.filePath(b.file);
        ASSERT_GT(vantrel::pdfPageCount(file), 0) << b.file.toStdString();
        EXPECT_EQ(title(file), b.title) << b.file.toStdString();
    }

    // The single file of a base project at year 0: its sheets and those of each year, merged.
    open(w, kSecond);
    const QString single = out.filePath(QStringLiteral("single.pdf"));
    prompts.yesNoCancel.push_back(vantrel::Answer::No);
    prompts.files.push_back(single);
    w->btnPDFClick();
    ASSERT_GT(vantrel::pdfPageCount(single), 1) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(title(single), QStringLiteral("[") + kSecond + QStringLiteral("] 课题二"));
}

// A name as long as the project editor takes (98 Chinese characters) gives a file name the file
// system takes, with the ID whole; the batch goes on to the projects after it.
TEST_F(WorkspaceOutputTest, BatchShortensLongNamesKeepingTheID)
{
    addProject(kSecond, QString(98, QChar(0x8BFE)), 1);
    addProject(QStringLiteral("2013ZX01001003"), QStringLiteral("课题三"), 1);
    TfrmInputData* w = openWorkspace();
    ASSERT_NE(w, nullptr);
    open(w, kParent);
    QTemporaryDir out;
    prompts.yesNoCancel.push_back(vantrel::Answer::Yes);
    prompts.files.push_back(out.path());
    w->btnPDFClick();
    const QStringList files = QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 4) << files.join(QLatin1Char(',')).toStdString() << " | "
                               << prompts.texts().join(QLatin1Char('|')).toStdString();
    const QString longName = files[1]; // by name: 001, 002, 003, then the parent
    EXPECT_TRUE(longName.startsWith(kSecond + QStringLiteral("_课课"))) << longName.toStdString();
    EXPECT_TRUE(longName.endsWith(QStringLiteral(".pdf")));
    EXPECT_LE(QFile::encodeName(longName).size(), 255);
    EXPECT_GT(vantrel::pdfPageCount(out.filePath(longName)), 0);
    EXPECT_EQ(files[2], QStringLiteral("2013ZX01001003_课题三.pdf"));
}

// A PDF or Excel file name typed longer than the program can write is refused with a message that
// says so, before anything is printed or written.
TEST_F(WorkspaceOutputTest, ANameTypedTooLongIsRefusedWithAMessage)
{
    TfrmInputData* w = openWorkspace();
    ASSERT_NE(w, nullptr);
    open(w, kChild);
    QTemporaryDir out;
    const QString typed = out.filePath(QString(100, QChar(0x8BFE)));
    vantrel::PrintRouter::instance().clearRecordedJobs();
    prompts.clear();
    prompts.yesNoCancel.push_back(vantrel::Answer::No); // the single file
    prompts.files.push_back(typed);
    w->btnPDFClick();
    EXPECT_EQ(prompts.lastText(), vantrel::fileNameTooLongText(typed + QStringLiteral(".pdf")));
    EXPECT_EQ(prompts.recorded.last().kind, vantrel::MessageKind::Warning);
    EXPECT_TRUE(vantrel::PrintRouter::instance().recordedJobs().empty());
    EXPECT_EQ(w->btnPDF->text(), QStringLiteral("转PDF"));
    prompts.files.push_back(typed + QStringLiteral(".xlsx"));
    w->mnuToExcelClick();
    EXPECT_EQ(prompts.lastText(), vantrel::fileNameTooLongText(typed + QStringLiteral(".xlsx")));
    EXPECT_EQ(prompts.recorded.last().kind, vantrel::MessageKind::Warning);
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

// The single file's proposed name is cleaned and shortened as the batch's names are: a name with
// "/" or ".." cannot lead the file out of the folder the user chooses.
TEST_F(WorkspaceOutputTest, SingleFileProposesASafeName)
{
    addProject(kSecond, QString(98, QChar(0x8BFE)), 1);
    TfrmInputData* w = openWorkspace();
    ASSERT_NE(w, nullptr);
    const auto proposal = [&](const QString& id) {
        open(w, id);
        prompts.clear();
        prompts.yesNoCancel.push_back(vantrel::Answer::No); // the single file
        prompts.files.push_back(QString());                 // then cancel the save dialog
        w->btnPDFClick();
        for (const vantrel::RecordedPrompt& p : prompts.recorded)
            if (p.call == QStringLiteral("saveFileName"))
                return p.text;
        return QStringLiteral("<no save dialog>");
    };
    EXPECT_EQ(proposal(kChild), kChild + QStringLiteral("_课题／..／外"));
    const QString longProposal = proposal(kSecond);
    EXPECT_TRUE(longProposal.startsWith(kSecond + QStringLiteral("_课课"))) << longProposal.toStdString();
    EXPECT_LE(QFile::encodeName(longProposal + QStringLiteral(".pdf")).size(), 255);
}
