// The report document: open, save, paginate with footer and watermark, and print to PDF a report
// of about 60 pages (Chinese text, 20 tables, 5 pictures).
#include "BenchMain.h"
#include "DocumentPages.h"
#include "PrintRouter.h"
#include "ReportDocument.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <benchmark/benchmark.h>

using namespace vantrel;
using namespace vantrel::document;

namespace {

// The sample report and the files derived from it; the temporary folder lives as long as the
// object, so every path here stays valid for the whole run.
struct Sample {
    QTemporaryDir dir;
    QString file;
    QString watermark;
    int pages = 0;

    Sample()
    {
        // Builds 20 sections, each a level-2 heading at 16 pt bold, 33 body paragraphs at 12 pt
        // and an 8 by 5 table.
        ReportDocument doc;
        QTextCursor c(&doc.text());
        for (int section = 1; section <= 20; ++section) {
            QTextBlockFormat heading;
            heading.setHeadingLevel(2);
            QTextCharFormat headFont;
            headFont.setFontPointSize(16);
            headFont.setFontWeight(QFont::Bold);
            c.insertBlock(heading, headFont);
            c.insertText(QStringLiteral("第%1部分　经费支出情况").arg(section));
            QTextCharFormat body;
            body.setFontPointSize(12);
            for (int p = 0; p < 33; ++p) {
                c.insertBlock(QTextBlockFormat(), body);
                c.insertText(QStringLiteral("本项目按照批复的预算组织实施，设备费、材料费、测试化验加工费和差旅费的支出均有合同、"
                                            "发票和审批记录，支出内容与项目研究任务相关，核算符合科研经费管理的规定。"));
            }
            // Row 0 holds the headers 科目0 to 科目4; the other cells hold r * 10.25 + col with two
            // decimals, for example row 3, column 2 gives 32.75.
            QTextTable* t = c.insertTable(8, 5);
            for (int r = 0; r < 8; ++r)
                for (int col = 0; col < 5; ++col)
                    t->cellAt(r, col).firstCursorPosition().insertText(r == 0 ? QStringLiteral("科目%1").arg(col)
                                                                              : QString::number(r * 10.25 + col, 'f', 2));
            // insertTable leaves the cursor in the first cell, so without this the next heading or
            // picture would land inside the table.
            c.movePosition(QTextCursor::End);
            // Sections 4, 8, 12, 16 and 20 get a picture, five in all.
            if (section % 4 == 0) {
                QImage picture(480, 300, QImage::Format_RGB32);
                picture.fill(QColor(200, 220, 240));
                QPainter painter(&picture);
                painter.drawEllipse(40, 40, 400, 220);
                // The painter is ended before the image is encoded, so the ellipse is in the saved
                // bytes.
                painter.end();
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                picture.save(&buffer, "PNG");
                QTextImageFormat image;
                // The image refers to the picture by the name the document returns for the PNG
                // bytes.
                image.setName(doc.addPicture(bytes).toString());
                image.setWidth(480);
                image.setHeight(300);
                // The picture gets a paragraph of its own after the table.
                c.insertBlock();
                c.insertImage(image);
            }
        }
        file = dir.filePath(QStringLiteral("N_20130001001.DOC"));
        doc.save(file);
        QImage mark(560, 760, QImage::Format_RGB32);
        mark.fill(QColor(250, 240, 240));
        watermark = dir.filePath(QStringLiteral("bg.bmp"));
        // QImage picks the BMP format from the file suffix.
        mark.save(watermark);
        // Counted once here for the counters, outside any timing.
        pages = DocumentPages(doc.text()).pageCount();
    }
};

Sample& sample()
{
    // Built on the first call only; every benchmark shares this one report and folder.
    static Sample s;
    return s;
}

// A table-heavy report of `tables` tables of 40 rows and 14 columns (60 tables: 150 pages and 4.8
// million characters of text and markup), saved in the benchmark's folder.
QString tableReport(int tables)
{
    // Kept in the sample's folder and reused when it already exists, so each table count is
    // generated once.
    const QString file = sample().dir.filePath(QStringLiteral("tables%1.DOC").arg(tables));
    if (QFile::exists(file))
        return file;
    ReportDocument doc;
    QTextCursor c(&doc.text());
    for (int t = 0; t < tables; ++t) {
        c.insertText(QStringLiteral("表%1　经费支出明细").arg(t + 1));
        QTextTable* table = c.insertTable(40, 14);
        for (int r = 0; r < 40; ++r)
            for (int col = 0; col < 14; ++col)
                table->cellAt(r, col).firstCursorPosition().insertText(QString::number(r * 100.25 + col * 3.5, 'f', 2));
        c.movePosition(QTextCursor::End);
    }
    QString error;
    // A report that could not be saved would leave nothing to time, so the run stops here.
    if (!doc.save(file, &error))
        qFatal("%s", qPrintable(error));
    return file;
}

// Opening a table-heavy report and laying out its pages, as the workspace and printing do, by the
// number of tables (counter bytes: the file, all text and markup, which the reader measures
// against kMaxTextChars).
void BM_OpenAndLayOutTableReport(benchmark::State& state)
{
    // Generated before the loop, so only loading and layout are timed.
    const QString file = tableReport(int(state.range(0)));
    for (auto _ : state) {
        ReportDocument doc;
        QString error;
        // A failed load marks the run with the reader's message.
        if (!doc.load(file, &error))
            state.SkipWithError(qPrintable(error));
        const DocumentPages pages(doc.text());
        state.counters["pages"] = pages.pageCount();
    }
    state.counters["bytes"] = double(QFileInfo(file).size());
}
// One iteration each for 30, 60 and 90 tables.
BENCHMARK(BM_OpenAndLayOutTableReport)->Arg(30)->Arg(60)->Arg(90)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenReport(benchmark::State& state)
{
    for (auto _ : state) {
        ReportDocument doc;
        doc.load(sample().file);
        // Using the character count keeps the load from being optimised away.
        benchmark::DoNotOptimize(doc.text().characterCount());
    }
    state.counters["pages"] = sample().pages;
}
BENCHMARK(BM_OpenReport)->Unit(benchmark::kMillisecond);

void BM_SaveReport(benchmark::State& state)
{
    ReportDocument doc;
    // Loaded once; each iteration writes the same document over the same target file.
    doc.load(sample().file);
    const QString target = sample().dir.filePath(QStringLiteral("saved.DOC"));
    for (auto _ : state)
        doc.save(target);
}
BENCHMARK(BM_SaveReport)->Unit(benchmark::kMillisecond);

// The page layout alone: where every page starts and ends.
void BM_PaginateLayout(benchmark::State& state)
{
    ReportDocument doc;
    doc.load(sample().file);
    for (auto _ : state) {
        // Each iteration lays out the whole document again from its text.
        const DocumentPages pages(doc.text());
        benchmark::DoNotOptimize(pages.pageCount());
    }
}
BENCHMARK(BM_PaginateLayout)->Unit(benchmark::kMillisecond);

void BM_PaginateWithFooterAndWatermark(benchmark::State& state)
{
    ReportDocument doc;
    doc.load(sample().file);
    // The same decorations as the PDF run, with the sample's watermark picture.
    const PageDecorations decorations = decorationsFor(0, QString(), sample().watermark);
    // One A4 page at 96 dpi, painted page after page as the preview does.
    QImage page(794, 1123, QImage::Format_RGB32);
    for (auto _ : state) {
        const DocumentPages pages(doc.text());
        for (int i = 0; i < pages.pageCount(); ++i) {
            // Cleared for every page, so nothing of the previous page shows through.
            page.fill(Qt::white);
            QPainter painter(&page);
            // The text rectangle leaves margins of 120 px left and right (794 - 120 - 554) and 96
            // px top and bottom (1123 - 96 - 931), one inch at 96 dpi.
            pages.paintPage(painter, QRectF(120, 96, 554, 931), 96, i, decorations);
        }
        benchmark::DoNotOptimize(page.bits());
    }
}
BENCHMARK(BM_PaginateWithFooterAndWatermark)->Unit(benchmark::kMillisecond);

void BM_PrintReportToPdf(benchmark::State& state)
{
    ReportDocument doc;
    doc.load(sample().file);
    const PageDecorations decorations = decorationsFor(0, QString(), sample().watermark);
    PrintRouter& router = PrintRouter::instance();
    // The shared router sends printing to a PDF file for this benchmark and is set back to the
    // system printer afterwards, so later code does not inherit the PDF target.
    router.setTarget(PrintTargetKind::PdfFile);
    for (auto _ : state) {
        // The file is given again before every print, and each iteration writes report.pdf in the
        // sample folder.
        router.setNextPdfFile(sample().dir.filePath(QStringLiteral("report.pdf")));
        printDocument(doc.text(), decorations, QStringLiteral("report"));
    }
    router.setTarget(PrintTargetKind::SystemPrinter);
}
BENCHMARK(BM_PrintReportToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    BenchApp bench(argc, argv);
    sample(); // the sample report is written before any timing
    return bench.run();
}
