/*
 * Tests the print router, a process-wide singleton whose target decides where jobs go. With a
 * PDF-file target, each job goes to the file announced just before it. A recording target keeps
 * each finished job's title, page count and PDF bytes. An open PDF book collects jobs and cuts
 * them into their files when it closes. Helpers draw labelled pages through router jobs, and
 * external tools (pdftotext, pdfinfo, pdffonts) read back text, page sizes and fonts. Each test
 * puts the system-printer target back on exit, through RouterReset or the fixture's TearDown, so a
 * target chosen here cannot leak into the next test.
 */
#include "PrintRouter.h"
#include "FileSizeLimit.h"
#include "SafeFile.h"
#include "TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

using namespace vantrel;

namespace {

// Prints `pages` pages, each carrying "合计 Page <n>", through the router.
bool printPages(const QString& title, int pages)
{
    PrintJobSetup setup;
    setup.title = title;
    setup.marginsMm = QMarginsF(10, 10, 10, 10);
    // An empty job means the router refused to start. The first test relies on this for a PDF
    // target with no announced file.
    auto job = PrintRouter::instance().begin(setup);
    if (!job)
        return false;
    for (int p = 1; p <= pages; ++p) {
        // A new page is only opened between pages, because the job starts on its first page;
        // calling newPage for page 1 would add a blank page and break the page counts the tests
        // check.
        if (p > 1)
            job->newPage();
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPointSize(12);
        job->painter().setFont(font);
        // The rectangle loses half its height at the bottom, so the label is centred in the upper
        // half of the page area.
        job->painter().drawText(job->pageRect().adjusted(0, 0, 0, -job->pageRect().height() / 2),
                                Qt::AlignCenter, QStringLiteral("合计 Page %1").arg(p));
    }
    // The result of finish is the job's success, so a failed write makes the helper return false.
    return job->finish();
}

QString pdfText(const QString& path)
{
    QProcess p;
    // With "-" as output, pdftotext writes the text to standard output. If the tool cannot run,
    // the output is empty and the text checks fail rather than crash.
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct RouterReset {
    // This runs at scope exit, including when an ASSERT returns from the test early.
    ~RouterReset() { PrintRouter::instance().setTarget(PrintTargetKind::SystemPrinter); }
};

} // namespace

TEST(PrintRouter, PdfTargetWritesEachJobToItsFileAndMerges)
{
    RouterReset reset;
    QTemporaryDir dir;
    PrintRouter& router = PrintRouter::instance();
    router.setTarget(PrintTargetKind::PdfFile);

    // Without an announced file a job does not start.
    EXPECT_FALSE(printPages(QStringLiteral("none"), 1));

    const QString part1 = dir.filePath(QStringLiteral("01.pdf"));
    const QString part2 = dir.filePath(QStringLiteral("02.pdf"));
    router.setNextPdfFile(part1);
    ASSERT_TRUE(printPages(QStringLiteral("one"), 2));
    router.setNextPdfFile(part2);
    ASSERT_TRUE(printPages(QStringLiteral("two"), 3));
    // An announcement serves one job only, so after the second job nothing is announced.
    EXPECT_TRUE(router.nextPdfFile().isEmpty());
    EXPECT_EQ(pdfPageCount(part1), 2);
    EXPECT_EQ(pdfPageCount(part2), 3);

    QString error;
    // part1 is both the first input and the destination, so the merge replaces it in place: 2 + 3
    // gives 5 pages.
    ASSERT_TRUE(mergePdfFiles(part1, part2, part1, &error)) << error.toStdString();
    EXPECT_EQ(pdfPageCount(part1), 5);
    const QString text = pdfText(part1);
    EXPECT_EQ(text.count(QStringLiteral("合计 Page")), 5) << text.toStdString();

    // A merge with an unreadable input leaves the destination as it was, still 5 pages.
    EXPECT_FALSE(mergePdfFiles(dir.filePath(QStringLiteral("missing.pdf")), part2, part1, &error));
    EXPECT_EQ(pdfPageCount(part1), 5);
}

TEST(PrintRouter, RecordingSinkKeepsJobs)
{
    RouterReset reset;
    PrintRouter& router = PrintRouter::instance();
    router.setTarget(PrintTargetKind::Recording);
    // Recorded jobs belong to the singleton and can remain from earlier tests, so the list is
    // cleared first and index 0 is this test's job.
    router.clearRecordedJobs();
    ASSERT_TRUE(printPages(QStringLiteral("表1"), 4));
    ASSERT_EQ(router.recordedJobs().size(), 1u);
    EXPECT_EQ(router.recordedJobs()[0].title, QStringLiteral("表1"));
    EXPECT_EQ(router.recordedJobs()[0].pageCount, 4);
    // Every PDF file begins with the "%PDF" header.
    EXPECT_TRUE(router.recordedJobs()[0].pdf.startsWith("%PDF"));
}

namespace {

// Starts a job of `pages` pages of "<title> 合计 Page <n>" on A4 in the given orientation.
std::unique_ptr<PrintJob> startJob(const QString& title, QPageLayout::Orientation orientation, int pages)
{
    PrintJobSetup setup;
    setup.title = title;
    setup.orientation = orientation;
    setup.marginsMm = QMarginsF(10, 10, 10, 10);
    auto job = PrintRouter::instance().begin(setup);
    if (!job)
        return nullptr;
    for (int p = 1; p <= pages; ++p) {
        if (p > 1)
            job->newPage();
        job->painter().setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 12));
        job->painter().drawText(job->pageRect(), Qt::AlignCenter, QStringLiteral("%1 合计 Page %2").arg(title).arg(p));
    }
    // The job is returned unfinished, so the caller chooses to finish it or to drop it. Dropping
    // it is the abandoned case in LeavesOutTheJobThatDidNotFinish.
    return job;
}

QString runTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// "P" or "L" for each page of a PDF file, from the page sizes pdfinfo reports.
QString orientations(const QString& path)
{
    const int n = pdfPageCount(path);
    // Without -f and -l, pdfinfo reports only one size. With the range 1..n it prints one "Page N
    // size: W x H" line per page.
    const QString info = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                             QString::number(n), path});
    QString result;
    static const QRegularExpression size(QStringLiteral("Page +\\d+ size: +([\\d.]+) x ([\\d.]+)"));
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        // A page wider than high counts as landscape. For example, 842 x 595 gives "L", while a
        // square page counts as "P".
        result += m.captured(1).toDouble() > m.captured(2).toDouble() ? QLatin1Char('L') : QLatin1Char('P');
    }
    return result;
}

// A PDF file target with an open book, and three part files of a temporary folder.
class PdfBookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        router.setTarget(PrintTargetKind::PdfFile);
        // The book is opened after the PDF target is chosen, so every job in a test goes into the
        // book.
        router.openPdfBook();
    }
    void TearDown() override
    {
        // The book is closed before the target is switched back, the reverse of SetUp.
        router.closePdfBook();
        router.setTarget(PrintTargetKind::SystemPrinter);
    }
    PrintRouter& router = PrintRouter::instance();
    QTemporaryDir dir;
    // Members are initialised in declaration order, so dir exists before the part paths are taken
    // from it.
    const QString part1 = dir.filePath(QStringLiteral("01.pdf"));
    const QString part2 = dir.filePath(QStringLiteral("02.pdf"));
    const QString part3 = dir.filePath(QStringLiteral("03.pdf"));
};

} // namespace

TEST_F(PdfBookTest, CutsEachJobIntoItsFileAndItsMergeEmbedsTheFontsOnce)
{
    router.setNextPdfFile(part1);
    ASSERT_TRUE(startJob(QStringLiteral("甲"), QPageLayout::Portrait, 2)->finish());
    router.setNextPdfFile(part2);
    ASSERT_TRUE(startJob(QStringLiteral("乙"), QPageLayout::Landscape, 1)->finish());
    router.setNextPdfFile(part3);
    ASSERT_TRUE(startJob(QStringLiteral("丙"), QPageLayout::Portrait, 3)->finish());
    // The files are cut when the book closes.
    EXPECT_FALSE(QFileInfo::exists(part1));
    QString error;
    // Closing the book is what writes the part files, and it reports failure through the error
    // text.
    ASSERT_TRUE(router.closePdfBook(&error)) << error.toStdString();

    const struct {
        QString path;
        const char* pages;
        const char* title;
    } parts[] = {{part1, "PP", "甲"}, {part2, "L", "乙"}, {part3, "PPP", "丙"}};
    for (const auto& p : parts) {
        EXPECT_EQ(orientations(p.path), QLatin1String(p.pages)) << p.title;
        EXPECT_EQ(pdfText(p.path).count(QStringLiteral("合计 Page")), int(strlen(p.pages))) << p.title;
    }

    // The merge of the book's files in their order is the book: every font embedded once.
    ASSERT_TRUE(mergePdfFileList({part1, part2, part3}, part1, &error)) << error.toStdString();
    EXPECT_EQ(orientations(part1), QStringLiteral("PPLPPP"));
    EXPECT_EQ(pdfText(part1).count(QStringLiteral("合计 Page")), 6);
    // The font name appears once in pdffonts' list, so the merged file holds a single embedded
    // copy rather than one per part.
    EXPECT_EQ(runTool(QStringLiteral("pdffonts"), {part1}).count(QStringLiteral("NotoSansCJK")), 1);
    // Another selection of the files is merged from the files themselves.
    const QString merged = dir.filePath(QStringLiteral("m.pdf"));
    ASSERT_TRUE(mergePdfFileList({part3, part2}, merged, &error)) << error.toStdString();
    // Page order follows the list order: part3's three portrait pages, then part2's landscape
    // page.
    EXPECT_EQ(orientations(merged), QStringLiteral("PPPL"));
}

TEST_F(PdfBookTest, LeavesOutTheJobThatDidNotFinish)
{
    router.setNextPdfFile(part1);
    ASSERT_TRUE(startJob(QStringLiteral("甲"), QPageLayout::Portrait, 1)->finish());
    router.setNextPdfFile(part2);
    {
        auto broken = startJob(QStringLiteral("乙"), QPageLayout::Landscape, 2);
        ASSERT_TRUE(broken);
        // One job at a time: another cannot start while this one runs.
        router.setNextPdfFile(part3);
        // The broken job is still alive in this block, so begin refuses another job and startJob
        // returns null.
        EXPECT_FALSE(startJob(QStringLiteral("丁"), QPageLayout::Portrait, 1));
    } // abandoned without finish()
    // part3 is announced again before the next job starts.
    router.setNextPdfFile(part3);
    ASSERT_TRUE(startJob(QStringLiteral("丙"), QPageLayout::Portrait, 3)->finish());
    QString error;
    ASSERT_TRUE(router.closePdfBook(&error)) << error.toStdString();
    // The abandoned job never finished, so no file was cut for part2.
    EXPECT_FALSE(QFileInfo::exists(part2));
    EXPECT_EQ(orientations(part3), QStringLiteral("PPP"));
    // The abandoned job's two landscape pages are in no file and not in the merge.
    ASSERT_TRUE(mergePdfFileList({part1, part3}, part1, &error)) << error.toStdString();
    // The merge gives part1's single page followed by part3's three, all portrait.
    EXPECT_EQ(orientations(part1), QStringLiteral("PPPP"));
    // A closed book takes no more jobs: the next ones are files of their own again.
    const QString after = dir.filePath(QStringLiteral("after.pdf"));
    router.setNextPdfFile(after);
    ASSERT_TRUE(startJob(QStringLiteral("戊"), QPageLayout::Portrait, 1)->finish());
    // With the book closed, the job writes its own file on finish, so the page count can be read
    // at once.
    EXPECT_EQ(pdfPageCount(after), 1);
}

// A PDF job whose file cannot be written whole (the disk fills up) fails and leaves the old file.
TEST(PrintRouter, PdfJobOnAFullDiskKeepsTheOldFile)
{
    RouterReset reset;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("01.pdf"));
    ASSERT_TRUE(vantrel::writeTestFile(path, "old pdf"));
    PrintRouter& router = PrintRouter::instance();
    router.setTarget(PrintTargetKind::PdfFile);
    router.setNextPdfFile(path);
    bool finished = true;
    {
        // The limit and the job live only inside this block, so both are destroyed before the
        // checks below.
        FileSizeLimit full(256);
        auto job = router.begin(PrintJobSetup{});
        ASSERT_TRUE(job);
        job->painter().drawLine(0, 0, 100, 100);
        finished = job->finish();
    }
    EXPECT_FALSE(finished);
    EXPECT_EQ(vantrel::readTestFile(path), QByteArray("old pdf"));
    // A failed write leaves no file at partFileOf(path) beside the destination.
    EXPECT_FALSE(QFileInfo::exists(partFileOf(path)));
}

// Errors of the PDF layer reach the user in Chinese, naming the cause; a merge that cannot
// replace its destination leaves it as it was.
TEST(PrintRouter, PdfErrorsNameTheirCauseInChinese)
{
    RouterReset reset;
    QTemporaryDir dir;
    PrintRouter& router = PrintRouter::instance();
    router.setTarget(PrintTargetKind::PdfFile);
    const QString good = dir.filePath(QStringLiteral("01.pdf"));
    router.setNextPdfFile(good);
    ASSERT_TRUE(printPages(QStringLiteral("one"), 1));
    const QString damaged = dir.filePath(QStringLiteral("02.pdf"));
    ASSERT_TRUE(vantrel::writeTestFile(damaged, "%PDF-1.4 cut short"));
    const QString dest = dir.filePath(QStringLiteral("dest.pdf"));
    ASSERT_TRUE(vantrel::writeTestFile(dest, "old"));
    // Four or more Latin letters in a row count as an English word. The temporary folder's path is
    // removed from the message first, since the path itself may contain such words.
    const QRegularExpression english(QStringLiteral("[A-Za-z]{4,}"));

    const struct {
        const char* what;
        QStringList files;
        const char* cause;
    } cases[] = {
        {"damaged part", {good, damaged}, "已损坏"},
        {"missing part", {good, dir.filePath(QStringLiteral("03.pdf"))}, "无法读取"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(mergePdfFileList(c.files, dest, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.cause))) << error.toStdString();
        EXPECT_FALSE(error.remove(dir.path()).contains(english)) << error.toStdString();
        // The user-facing text is in Chinese, while pdfErrorDetail keeps the library's own message
        // separately.
        EXPECT_FALSE(pdfErrorDetail().isEmpty()) << "the library's own text is kept for the log";
    }

    // The Sync step of the file write is made to fail with ENOSPC, so the merged file cannot be
    // completed. The fault is reset to 0 right after, so later writes are not affected.
    injectSafeFileFault(SafeFileStep::Sync, ENOSPC);
    QString error;
    EXPECT_FALSE(mergePdfFileList({good, good}, dest, &error));
    injectSafeFileFault(SafeFileStep::Sync, 0);
    EXPECT_TRUE(error.contains(QStringLiteral("磁盘空间不足"))) << error.toStdString();
    // The failed write leaves the destination's old bytes in place.
    EXPECT_EQ(vantrel::readTestFile(dest), QByteArray("old"));
}
