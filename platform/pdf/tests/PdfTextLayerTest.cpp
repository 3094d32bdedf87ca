#include "PdfTextLayer.h"
#include "PdfKit.h"
#include "PrintRouter.h"

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool printCjkPage(const QString& text)
{
    PrintJobSetup setup;
    setup.title = text;
    auto job = PrintRouter::instance().begin(setup);
    if (!job)
        return false;
    job->painter().setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 14));
    job->painter().drawText(job->pageRect(), Qt::AlignCenter, text);
    return job->finish();
}

struct RouterReset {
    ~RouterReset() { PrintRouter::instance().setTarget(PrintTargetKind::SystemPrinter); }
};

} // namespace

// A map as the PDF writer makes it: ranges with lists and with a counting start, single codes.
// Radicals read as the ideographs the CJK fonts draw with their glyphs.
TEST(PdfTextLayer, FoldsCompatibilityIdeographsAndKeepsEverythingElse)
{
    const QByteArray head = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    const QByteArray tail = "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const QByteArray cmap = head +
                            "2 beginbfrange\n<0003> <0005> [<2F40> <51FA> <FF08>]\n<0010> <0012> <0030>\nendbfrange\n"
                            "2 beginbfchar\n<0020> <2FA6>\n<0021> <2ED4>\nendbfchar\n" +
                            tail;
    const QByteArray out = normalisedToUnicodeMap(cmap);
    EXPECT_TRUE(out.startsWith(head)) << out.constData();
    EXPECT_TRUE(out.endsWith(tail)) << out.constData();
    for (const char* entry :
         {"<0003> <652F>", "<0004> <51FA>", "<0005> <FF08>", "<0010> <0030>", "<0012> <0032>", "<0020> <91D1>", "<0021> <95E8>"})
        EXPECT_TRUE(out.contains(entry)) << entry << " in " << out.constData();
    EXPECT_FALSE(out.contains("2F40"));
    EXPECT_FALSE(out.contains("2FA6"));
    EXPECT_FALSE(out.contains("2ED4")); // ⻔, which has no compatibility form, reads as 门

    // Nothing to fold: the map stays byte for byte.
    const QByteArray plain = head + "1 beginbfchar\n<0003> <652F>\nendbfchar\n" + tail;
    EXPECT_EQ(normalisedToUnicodeMap(plain), plain);
}

// Whether the jobs of a run share one document or not, the merged file reads 支出 and 金额 as
// shown (the CJK font draws them with the glyphs of the radicals ⽀ and ⾦).
TEST(PdfTextLayer, MergedRunReadsAsTheIdeographsShown)
{
    RouterReset reset;
    for (const PdfKitSession::Parts parts : {PdfKitSession::OneDocument, PdfKitSession::SeparateDocuments}) {
        QTemporaryDir dir;
        const QStringList files{dir.filePath(QStringLiteral("01.pdf")), dir.filePath(QStringLiteral("02.pdf"))};
        PdfKitSession kit(parts);
        ASSERT_TRUE(kit.ok());
        FPC_SetDestFullPath(files[0]);
        ASSERT_TRUE(printCjkPage(QStringLiteral("支出合计")));
        FPC_SetDestFullPath(files[1]);
        ASSERT_TRUE(printCjkPage(QStringLiteral("金额")));
        ASSERT_EQ(pdfKitWriteParts(), 0);
        ASSERT_EQ(FPC_MergeDocumentList(files, files[0]), 0) << pdfKitLastError().toStdString();
        const QString text = pdfText(files[0]);
        EXPECT_TRUE(text.contains(QStringLiteral("支出合计"))) << int(parts) << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("金额"))) << int(parts) << ": " << text.toStdString();
    }
}
