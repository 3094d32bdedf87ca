/*
 * Tests of printed and previewed pages. A ReportDocument is printed through the print router
 * switched to recording, and pdftotext turns the recorded PDF into text so the footer text of each
 * decoration mode can be checked. adjustPicture is checked for leaving a picture unchanged at 0.5,
 * 0.5. The first previewed page is compared with the first printed page inside the margins.
 * RouterToRecording must exist before printDocument runs, or no job is recorded for the checks to
 * read.
 */
#include "DocumentPages.h"
#include "PrintRouter.h"
#include "ReportDocument.h"
#include "ScriptedPrompts.h"
#include "TestPageImages.h"
#include "WordHtml.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::document;

namespace {

// Both the PDF text and every expected string go through this, so runs of blanks and compatibility
// forms of ideographs compare equal. Simplified also trims the ends, so " " becomes empty.
QString normalised(const QString& text) { return text.normalized(QString::NormalizationForm_KC).simplified(); }

// The PDF written into `dir`; its path.
QString writePdf(const QTemporaryDir& dir, const QByteArray& pdf)
{
    const QString path = dir.filePath(QStringLiteral("p.pdf"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    return path;
}

QString pdfText(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString path = writePdf(dir, pdf);
    QProcess p;
    // The "-" argument sends the text to standard output. The temporary directory, and the PDF in
    // it, is removed only when this function returns, after the output has been read.
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished();
    // The CJK font maps some ideographs to their compatibility forms, and ideographic spaces come
    // out as blanks: compare in the compatibility-normalised form with single blanks.
    return normalised(QString::fromUtf8(p.readAllStandardOutput()));
}

// A text long enough for three pages.
void fillPages(QTextDocument& doc)
{
    QString html;
    for (int i = 1; i <= 120; ++i)
        html += QStringLiteral("<p>第%1段：项目经费支出情况说明。</p>").arg(i);
    doc.setHtml(html);
}

// Scoped routing: printing goes to the recorded-job list while this lives. The destructor puts the
// system printer back even when an ASSERT leaves the test early.
struct RouterToRecording {
    RouterToRecording()
    {
        PrintRouter::instance().setTarget(PrintTargetKind::Recording);
        PrintRouter::instance().clearRecordedJobs();
    }
    ~RouterToRecording() { PrintRouter::instance().setTarget(PrintTargetKind::SystemPrinter); }
};

} // namespace

TEST(DocumentPages, FooterModesOnPrintedPages)
{
    RouterToRecording recording;
    QTemporaryDir dir;
    QImage mark(200, 200, QImage::Format_RGB32);
    mark.fill(QColor(250, 220, 220));
    const QString markFile = dir.filePath(QStringLiteral("bg.bmp"));
    mark.save(markFile);
    ReportDocument doc;
    fillPages(doc.text());

    struct Case {
        int mode;
        QString text;
        QStringList expected;
        QStringList absent;
    };
    // Mode 0 adds a watermark (see the check below) and prints its own footer with page numbers
    // instead of the given text. Mode 1 prints the given text, then the page numbers. Mode -1
    // prints no footer, so no page mark appears at all.
    const Case cases[] = {
        {0, QStringLiteral("未上报文本"), {QStringLiteral("非上报报表　　　报告◆ 1"), QStringLiteral("报告◆ 3")}, {QStringLiteral("未上报文本")}},
        {1, QStringLiteral("11000001   2026-05-01 10:20:30   "),
         {QStringLiteral("11000001   2026-05-01 10:20:30   　　　报告◆ 2")}, {QStringLiteral("非上报报表")}},
        {-1, QStringLiteral(" "), {}, {QStringLiteral("报告◆")}},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the single recorded job and front() belong to this case only.
        PrintRouter::instance().clearRecordedJobs();
        const PageDecorations d = decorationsFor(c.mode, c.text, markFile);
        EXPECT_EQ(d.watermark.isNull(), c.mode != 0) << c.mode;
        ASSERT_TRUE(printDocument(doc.text(), d, QStringLiteral("t")));
        ASSERT_EQ(PrintRouter::instance().recordedJobs().size(), 1u);
        const RecordedJob& job = PrintRouter::instance().recordedJobs().front();
        EXPECT_GE(job.pageCount, 3);
        const QString text = pdfText(job.pdf);
        // The last of the 120 paragraphs shows that the whole text reached the PDF, not just the
        // first pages.
        EXPECT_TRUE(text.contains(QStringLiteral("第120段")));
        for (const QString& s : c.expected)
            EXPECT_TRUE(text.contains(normalised(s))) << c.mode << ": " << s.toStdString();
        for (const QString& s : c.absent)
            EXPECT_FALSE(text.contains(normalised(s))) << c.mode << ": " << s.toStdString();
    }
    // The reported footer appears once per page.
    PrintRouter::instance().clearRecordedJobs();
    // Mode 1 with no picture file. The footer text must occur exactly once per recorded page.
    ASSERT_TRUE(printDocument(doc.text(), decorationsFor(1, QStringLiteral("ID12345"), QString()), QStringLiteral("t")));
    const QString text = pdfText(PrintRouter::instance().recordedJobs().front().pdf);
    EXPECT_EQ(text.count(QStringLiteral("ID12345")), PrintRouter::instance().recordedJobs().front().pageCount);
}

TEST(DocumentPages, BrightnessAndContrastHalfLeaveThePicture)
{
    QImage image(4, 1, QImage::Format_ARGB32);
    const QRgb colours[] = {qRgb(0, 0, 0), qRgb(100, 150, 200), qRgb(255, 255, 255), qRgb(10, 20, 30)};
    for (int x = 0; x < 4; ++x)
        image.setPixel(x, 0, colours[x]);
    // At 0.5 and 0.5 the picture must come back pixel for pixel, including black, white and odd
    // values. With a first argument of 0.75, the red of (100, 150, 200) must rise above 100.
    EXPECT_EQ(adjustPicture(image, 0.5, 0.5), image);
    const QImage lighter = adjustPicture(image, 0.75, 0.5);
    EXPECT_GT(qRed(lighter.pixel(1, 0)), 100);
}

// The print preview shows the page as it is printed: Latin digits and Chinese on one line share
// their baseline in the preview as they do in the PDF, and every glyph is where the PDF has it.
TEST(DocumentPages, PreviewShowsThePageAsPrinted)
{
    RouterToRecording recording;
    ReportDocument doc;
    doc.text().setHtml(QStringLiteral("<p>总额  41.25 元，见〔2012〕12号文。</p><p>二〇一二年支出 1,234.50 万元（2012年）</p>"
                                      "<table border=1><tr><td>设备费</td><td>12.50</td></tr></table>"));
    const PageDecorations decorations = decorationsFor(-1, QString(), QString());
    ASSERT_TRUE(printDocument(doc.text(), decorations, QStringLiteral("t")));
    // Margins convert at this resolution: 31.8 mm gives 31.8 / 25.4 * 150 ≈ 187.8, truncated to
    // 187 px.
    constexpr int dpi = 150;
    const QImage printed = recordedFirstPage(dpi);
    ASSERT_FALSE(printed.isNull());
    // The preview is captured at the printed page's pixel size, so both images share one
    // coordinate grid for the comparison.
    const QImage previewed =
        previewedFirstPage([&] { previewDocument(doc.text(), decorations, QStringLiteral("t")); }, printed.size());
    ASSERT_FALSE(previewed.isNull());

    // The text area, inside the margins.
    const auto px = [&](double mm) { return int(mm / 25.4 * dpi); };
    const QRect body(QPoint(px(kMarginLeftMm), px(kMarginTopMm)),
                     QPoint(printed.width() - px(kMarginRightMm), printed.height() - px(kMarginBottomMm)));
    // Checked in both directions with the same 3 % bound, so ink found in only one of the two
    // images fails the test either way.
    EXPECT_LT(inkMissing(previewed, printed, body), 0.03);
    EXPECT_LT(inkMissing(printed, previewed, body), 0.03);
}
