#include "PdfKit.h"
#include "PrintRouter.h"
#include "TestFiles.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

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
    void SetUp() override { PrintRouter::instance().setTarget(PrintTargetKind::Recording); }
    void TearDown() override
    {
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
        EXPECT_EQ(FPC_MergeDocumentA(path(QStringLiteral("01.pdf")), path(QStringLiteral("02.pdf")), path(QStringLiteral("01.pdf"))), 0);
        EXPECT_EQ(pdfPageCount(path(QStringLiteral("01.pdf"))), 2);
    }
    // The session ended: the recording target of before is back.
    EXPECT_EQ(PrintRouter::instance().target(), PrintTargetKind::Recording);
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
    EXPECT_LT(FPC_MergeDocumentA(path(QStringLiteral("01.pdf")), path(QStringLiteral("02.pdf")), path(QStringLiteral("out.pdf"))), 0);
    EXPECT_LT(FPC_MergeDocumentA(path(QStringLiteral("01.pdf")), path(QStringLiteral("missing.pdf")), path(QStringLiteral("out.pdf"))), 0);
    QFile check(path(QStringLiteral("out.pdf")));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("old content"));
    EXPECT_EQ(pdfPageCount(path(QStringLiteral("01.pdf"))), 1);
}
