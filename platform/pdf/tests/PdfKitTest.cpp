/*
 * Tests the PDF kit session and the per-run part folders. Each fixture test starts with the router
 * on its recording target and lets a PdfKitSession switch it to the PDF file target. It then
 * prints single pages through the router and checks the files, the page counts and the target
 * restored afterwards. The run-folder test forks children that kill themselves, leaving folders
 * behind as a crash would. It then checks what a new PdfRunFolder removes and what it keeps.
 */
#include "PdfKit.h"
#include "PdfRunFolder.h"
#include "PrintRouter.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantrel;

namespace {

// Returns false when the router gives no job, as when no file was announced; otherwise it returns
// what finish() reports.
bool printOnePage(const QString& text)
{
    PrintJobSetup setup;
    setup.title = text;
    auto job = PrintRouter::instance().begin(setup);
    if (!job)
        return false;
    job->painter().drawText(job->pageRect(), Qt::AlignCenter, text);
    return job->finish();
}

class PdfKitTest : public ::testing::Test {
protected:
    // The session must hand back this target when it ends, which the first test checks.
    void SetUp() override { PrintRouter::instance().setTarget(PrintTargetKind::Recording); }
    void TearDown() override
    {
        // Undoes each test's changes to shared state: the kit is made available again, the session
        // is uninitialised and the process-wide router goes back to its default target.
        setPdfKitAvailable(true);
        FPC_Uninitialize();
        PrintRouter::instance().setTarget(PrintTargetKind::SystemPrinter);
    }
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(PdfKitTest, EachJobWritesItsAnnouncedFileAndTheTargetComesBack)
{
    {
        PdfKitSession kit;
        ASSERT_TRUE(kit.ok());
        EXPECT_EQ(PrintRouter::instance().target(), PrintTargetKind::PdfFile);
        // A second initialisation inside a run is refused and changes nothing.
        EXPECT_NE(FPC_Initialize(), 0);
        EXPECT_EQ(FPC_SetDestFullPath(path(QStringLiteral("01.pdf"))), 0);
        ASSERT_TRUE(printOnePage(QStringLiteral("one")));
        EXPECT_EQ(FPC_SetDestFullPath(path(QStringLiteral("02.pdf"))), 0);
        ASSERT_TRUE(printOnePage(QStringLiteral("two")));
        // A job without an announced file has nowhere to go.
        EXPECT_FALSE(printOnePage(QStringLiteral("three")));
        // Merges into one of its own sources, which is allowed; one page from each file gives 2.
        EXPECT_EQ(FPC_MergeDocumentA(path(QStringLiteral("01.pdf")), path(QStringLiteral("02.pdf")), path(QStringLiteral("01.pdf"))), 0);
        EXPECT_EQ(pdfPageCount(path(QStringLiteral("01.pdf"))), 2);
    }
    // The session ended: the recording target of before is back.
    EXPECT_EQ(PrintRouter::instance().target(), PrintTargetKind::Recording);
    // Once the session has ended, announcing a file is refused.
    EXPECT_NE(FPC_SetDestFullPath(path(QStringLiteral("03.pdf"))), 0);
}

TEST_F(PdfKitTest, UnavailableKitRefusesToInitialise)
{
    setPdfKitAvailable(false);
    EXPECT_FALSE(pdfKitAvailable());
    PdfKitSession kit;
    EXPECT_FALSE(kit.ok());
    EXPECT_EQ(PrintRouter::instance().target(), PrintTargetKind::Recording);
    EXPECT_FALSE(pdfKitLastError().isEmpty());
}

TEST_F(PdfKitTest, FailedMergeLeavesTheDestinationAsItWas)
{
    PdfKitSession kit;
    FPC_SetDestFullPath(path(QStringLiteral("01.pdf")));
    ASSERT_TRUE(printOnePage(QStringLiteral("one")));
    ASSERT_TRUE(vantrel::writeTestFile(path(QStringLiteral("02.pdf")), "not a pdf"));
    ASSERT_TRUE(vantrel::writeTestFile(path(QStringLiteral("out.pdf")), "old content"));
    // One merge fails on a file that is not a PDF and the other on a missing file. In both cases
    // the destination's old bytes and the first source's single page must survive.
    EXPECT_LT(FPC_MergeDocumentA(path(QStringLiteral("01.pdf")), path(QStringLiteral("02.pdf")), path(QStringLiteral("out.pdf"))), 0);
    EXPECT_LT(FPC_MergeDocumentA(path(QStringLiteral("01.pdf")), path(QStringLiteral("missing.pdf")), path(QStringLiteral("out.pdf"))), 0);
    QFile check(path(QStringLiteral("out.pdf")));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("old content"));
    EXPECT_EQ(pdfPageCount(path(QStringLiteral("01.pdf"))), 1);
}

namespace {

// A run killed (kill -9) after writing `parts` in its folder inside `workFolder`; its folder's name.
QString killedRun(const QString& workFolder, const QStringList& parts)
{
    const QStringList before = QDir(workFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The child never returns: it builds a run folder, writes the parts and kills itself so that
    // no destructor cleans up.
    const pid_t pid = ::fork();
    if (pid == 0) {
        PdfRunFolder run(workFolder);
        for (const QString& part : parts)
            writeTestFile(run.path() + QLatin1Char('/') + part, "%PDF- killed");
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Confirms that the child died by SIGKILL and not by an exit that could have run cleanup.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    QStringList after = QDir(workFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : before)
        after.removeAll(name);
    // The run's folder is the one new directory; the result is an empty string when there is not
    // exactly one new folder.
    return after.size() == 1 ? after.first() : QString();
}

} // namespace

// Each run has a folder of its own: a living run keeps its parts while another run starts, a
// finished run takes its folder away, and a killed run's parts go with the next run. Files that
// are not part files stay, and so does their folder. Only the program's own run folders are
// touched: a folder of the user's whose name looks like one keeps every file.
TEST(PdfRunFolder, LivingRunsKeepTheirPartsKilledRunsLoseThem)
{
    QTemporaryDir work;
    // The first killed run leaves part files plus notes.txt, so its folder must survive with
    // notes.txt alone. The second leaves only a part, so its whole folder must go.
    const QString killed = killedRun(work.path(), {QStringLiteral("01.pdf"), QStringLiteral("100.pdf"),
                                                   QStringLiteral("02.pdf.part"), QStringLiteral("notes.txt")});
    ASSERT_FALSE(killed.isEmpty());
    const QString gone = killedRun(work.path(), {QStringLiteral("01.pdf")});
    ASSERT_FALSE(gone.isEmpty());
    // These names are close to a run folder's name but differ in case or length; none of them may
    // be touched.
    const QStringList userFolders{QStringLiteral("Run-2014"), QStringLiteral("run-2014"), QStringLiteral("RUN-AbC123"),
                                  QStringLiteral("run-AbC123"), QStringLiteral("run-AbC1234")};
    const QStringList userFiles{QStringLiteral("01.pdf"), QStringLiteral("02.pdf.part"), QStringLiteral("2014.pdf")};
    for (const QString& folder : userFolders) {
        QDir().mkpath(work.filePath(folder));
        for (const QString& file : userFiles)
            ASSERT_TRUE(writeTestFile(work.filePath(folder + QLatin1Char('/') + file), "user"));
    }
    {
        PdfRunFolder first(work.path());
        ASSERT_TRUE(first.ok()) << first.error().toStdString();
        // Hidden files are listed too, so a hidden leftover would also fail this check.
        EXPECT_EQ(QDir(work.filePath(killed)).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("notes.txt")});
        EXPECT_FALSE(QFileInfo::exists(work.filePath(gone)));
        for (const QString& folder : userFolders)
            EXPECT_EQ(QDir(work.filePath(folder)).entryList(QDir::Files | QDir::Hidden), userFiles) << folder.toStdString();
        ASSERT_TRUE(writeTestFile(first.path() + QStringLiteral("/01.pdf"), "%PDF-"));
        {
            // A run started while the first is alive gets its own folder and must not clear the
            // first run's part.
            PdfRunFolder second(work.path());
            ASSERT_TRUE(second.ok());
            EXPECT_NE(second.path(), first.path());
            EXPECT_TRUE(QFile::exists(first.path() + QStringLiteral("/01.pdf")));
        }
        EXPECT_TRUE(QFile::exists(first.path() + QStringLiteral("/01.pdf")));
    }
    QStringList left = QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // After both runs end, only the user folders and the killed run's folder, kept for notes.txt,
    // remain.
    QStringList expected = QStringList(userFolders) << killed;
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
    // In this table "01.pdf", "100.pdf" and "07.pdf.part" are part names. A single digit, an
    // upper-case extension or a letter prefix is not.
    const struct {
        const char* name;
        bool part;
    } names[] = {{"01.pdf", true}, {"100.pdf", true}, {"07.pdf.part", true},
                 {"1.pdf", false}, {"01.PDF", false}, {"a01.pdf", false}};
    for (const auto& n : names)
        EXPECT_EQ(isPdfPartFileName(QString::fromUtf8(n.name)), n.part) << n.name;
}
