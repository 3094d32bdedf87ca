#include "PrintRouter.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

// Prints `pages` pages, each carrying "合计 Page <n>", through the router.
bool printPages(const QString& title, int pages)
{
    PrintJobSetup setup;
    setup.title = title;
    setup.marginsMm = QMarginsF(10, 10, 10, 10);
    auto job = PrintRouter::instance().begin(setup);
    if (!job)
        return false;
    for (int p = 1; p <= pages; ++p) {
        if (p > 1)
            job->newPage();
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPointSize(12);
        job->painter().setFont(font);
        job->painter().drawText(job->pageRect().adjusted(0, 0, 0, -job->pageRect().height() / 2),
                                Qt::AlignCenter, QStringLiteral("合计 Page %1").arg(p));
    }
    return job->finish();
}

QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct RouterReset {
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
    EXPECT_TRUE(router.nextPdfFile().isEmpty());
    EXPECT_EQ(pdfPageCount(part1), 2);
    EXPECT_EQ(pdfPageCount(part2), 3);

    QString error;
    ASSERT_TRUE(mergePdfFiles(part1, part2, part1, &error)) << error.toStdString();
    EXPECT_EQ(pdfPageCount(part1), 5);
    const QString text = pdfText(part1);
    EXPECT_EQ(text.count(QStringLiteral("合计 Page")), 5) << text.toStdString();

    EXPECT_FALSE(mergePdfFiles(dir.filePath(QStringLiteral("missing.pdf")), part2, part1, &error));
    EXPECT_EQ(pdfPageCount(part1), 5);
}

TEST(PrintRouter, RecordingSinkKeepsJobs)
{
    RouterReset reset;
    PrintRouter& router = PrintRouter::instance();
    router.setTarget(PrintTargetKind::Recording);
    router.clearRecordedJobs();
    ASSERT_TRUE(printPages(QStringLiteral("表1"), 4));
    ASSERT_EQ(router.recordedJobs().size(), 1u);
    EXPECT_EQ(router.recordedJobs()[0].title, QStringLiteral("表1"));
    EXPECT_EQ(router.recordedJobs()[0].pageCount, 4);
    EXPECT_TRUE(router.recordedJobs()[0].pdf.startsWith("%PDF"));
}
