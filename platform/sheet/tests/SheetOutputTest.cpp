// Printing to PDF through the router, and the Excel export read back from the .xlsx package.
#include "FileSizeLimit.h"
#include "Pagination.h"
#include "PrintRouter.h"
#include "SafeFile.h"
#include "SampleStatement.h"
#include "ScriptedPrompts.h"
#include "TCell.h"
#include "TestFiles.h"
#include "TestPageImages.h"
#include "XlsxExport.h"
#include "XlsxRead.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

using namespace vantrel;
using namespace vantrel::sheet;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished();
    // The CJK font maps some ideographs to their radical code points in PDF text; NFKC folds
    // them back.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

int pdfPages(const QString& path)
{
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    for (const QString& line : info.split(u'\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// One entry of a zip package (an .xlsx) as text; empty when missing.
QString zipEntry(const QString& path, const char* name)
{
    return QString::fromUtf8(xlsxtest::xlsxEntry(path, name));
}

struct TargetReset {
    ~TargetReset() { PrintRouter::instance().setTarget(PrintTargetKind::SystemPrinter); }
};

} // namespace

TEST(SheetPrinting, PdfHasRepeatedTitlesPageNumbersAndNoHiddenRows)
{
    TargetReset reset;
    QTemporaryDir dir;
    TCell cell;
    cell.workbook() = samples::sampleStatement(90);
    cell.SetCellString(2, 40, 0, QStringLiteral("隐藏的行"));
    cell.SetRowHidden(40, 40);
    cell.PrintSetMargin(150, 150, 150, 150);
    cell.PrintSetFitWidth(true);
    cell.PrintSetFoot(QString(), QStringLiteral("Page &P of &N"), QString());

    PrintRouter::instance().setTarget(PrintTargetKind::PdfFile);
    const QString pdf = dir.filePath(QStringLiteral("01.pdf"));
    PrintRouter::instance().setNextPdfFile(pdf);
    ASSERT_EQ(cell.PrintSheet(0, 0), 1);

    const int pages = pdfPages(pdf);
    ASSERT_GE(pages, 3);
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    const QStringList pageTexts = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    for (int i = 0; i < pages; ++i) {
        // The title rows 3-4 head every page; the footer numbers the pages.
        EXPECT_TRUE(pageTexts[i].contains(QStringLiteral("实际支出"))) << "page " << i + 1;
        EXPECT_TRUE(pageTexts[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages))) << "page " << i + 1;
    }
    EXPECT_TRUE(pageTexts[0].contains(QStringLiteral("科研项目经费收支决算表")));
    EXPECT_FALSE(pageTexts[1].contains(QStringLiteral("科研项目经费收支决算表")));
    EXPECT_FALSE(text.contains(QStringLiteral("隐藏的行")));
    EXPECT_TRUE(pageTexts.last().contains(QStringLiteral("合计")));

    // Without an announced file the PDF target refuses the job.
    EXPECT_EQ(cell.PrintSheet(0, 0), 0);

    // Previews go through the prompt service.
    ScriptedPrompts scripted;
    cell.PrintPreview(1, 0);
    ASSERT_EQ(scripted.recorded.size(), 1);
    EXPECT_EQ(scripted.recorded[0].call, QStringLiteral("preview"));
    EXPECT_EQ(scripted.recorded[0].title, QStringLiteral("表1"));
}

TEST(ExcelExport, SheetsValuesMergesAndFormats)
{
    QTemporaryDir dir;
    Workbook book = samples::sampleStatement();
    book.setCellNumber(0, 3, 5, 1234.5);
    book.addSheet(QStringLiteral("a/b:c"), 2, 2);
    book.addSheet(QStringLiteral("A/B:C"), 2, 2);
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    QString error;
    ASSERT_TRUE(exportWorkbookToXlsx(book, path, 0, &error)) << error.toStdString();

    const QString workbookXml = zipEntry(path, "xl/workbook.xml");
    EXPECT_TRUE(workbookXml.contains(QStringLiteral("name=\"表1\"")));
    EXPECT_TRUE(workbookXml.contains(QStringLiteral("name=\"a_b_c\"")));
    EXPECT_TRUE(workbookXml.contains(QStringLiteral("name=\"A_B_C(2)\"")));
    const QString sheetXml = zipEntry(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("<mergeCell ref=\"A1:F1\"/>")));
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("<mergeCell ref=\"C3:E3\"/>")));
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("<c r=\"C5\" s=\"")));
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("<v>1234.5</v>")));
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("<c r=\"C17\"")));   // the total, as its value
    const QString strings = zipEntry(path, "xl/sharedStrings.xml");
    EXPECT_TRUE(strings.contains(QStringLiteral("科研项目经费收支决算表")));
    EXPECT_TRUE(strings.contains(QStringLiteral("合计")));
    const QString styles = zipEntry(path, "xl/styles.xml");
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"#,##0.00\"")));

    // A failing write leaves nothing behind and says why.
    EXPECT_FALSE(exportWorkbookToXlsx(book, dir.filePath(QStringLiteral("no/such/dir/x.xlsx")), 0, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A date cell shows nothing on screen unless it holds a day number above 0; in Excel it must be
// blank then, not a number under the date format (Excel would show 1899-12-30 or worse).
TEST(ExcelExport, DateCellsWithoutADateAreWrittenEmpty)
{
    QTemporaryDir dir;
    Workbook book;
    Sheet& sh = book.addSheet(QStringLiteral("日期"), 5, 1);
    for (int c = 1; c <= 5; ++c)
        sh.cellAt(c, 1)->format.numType = 2;
    sh.merge({4, 1, 5, 1});
    const struct {
        int col;
        double value;
    } values[] = {{1, 41275}, {2, 0}, {3, -3}, {4, 0}};
    for (const auto& v : values)
        book.setCellNumber(0, v.col, 1, v.value);
    const QString path = dir.filePath(QStringLiteral("dates.xlsx"));
    QString error;
    ASSERT_TRUE(exportWorkbookToXlsx(book, path, 0, &error)) << error.toStdString();

    const QString sheetXml = zipEntry(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheetXml.contains(QRegularExpression(QStringLiteral("<c r=\"A1\" s=\"\\d+\"><v>41275</v></c>"))));
    for (const char* ref : {"B1", "C1", "D1", "E1"})
        EXPECT_TRUE(sheetXml.contains(QRegularExpression(QStringLiteral("<c r=\"%1\"[^>]*/>").arg(QLatin1String(ref)))))
            << ref << ": " << sheetXml.toStdString();
    EXPECT_TRUE(zipEntry(path, "xl/styles.xml").contains(QStringLiteral("formatCode=\"yyyy-mm-dd\"")));
}

TEST(ExcelExport, DumpWritesAWhiteCopyOrNothingWhenCancelled)
{
    ScriptedPrompts scripted;
    QTemporaryDir dir;
    Workbook book = samples::sampleStatement();
    book.sheet(0).cellAt(2, 5)->format.backColor = 0x00FFFF;
    book.sheet(0).cellAt(2, 5)->format.textColor = kRed;

    // Cancelled: nothing written, nothing shown.
    scripted.files.push_back(QString());
    DumpOutcome outcome = dumpWorkbookToExcel(book, QString(), 0);
    EXPECT_EQ(outcome.result, DumpResult::Cancelled);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    ASSERT_EQ(scripted.recorded.size(), 1);
    EXPECT_EQ(scripted.recorded[0].call, QStringLiteral("saveFileName"));

    // Chosen file without an extension: ".xlsx" is added; the success box follows.
    scripted.files.push_back(dir.filePath(QStringLiteral("导出")));
    outcome = dumpWorkbookToExcel(book, QString(), 0);
    ASSERT_EQ(outcome.result, DumpResult::Written) << outcome.error.toStdString();
    EXPECT_EQ(outcome.fileName, dir.filePath(QStringLiteral("导出.xlsx")));
    EXPECT_EQ(scripted.lastText(), QStringLiteral("导出Excel成功！"));
    const QString styles = zipEntry(outcome.fileName, "xl/styles.xml");
    EXPECT_FALSE(styles.contains(QStringLiteral("FF00FFFF"), Qt::CaseInsensitive));
    EXPECT_FALSE(styles.contains(QStringLiteral("FFFF0000"), Qt::CaseInsensitive));
    EXPECT_TRUE(styles.contains(QStringLiteral("FFFFFFFF"), Qt::CaseInsensitive));
    // The original keeps its colours; the copy is white with black text everywhere.
    EXPECT_EQ(book.sheet(0).cellAt(2, 5)->format.textColor, kRed);
    const Workbook copy = cleanExportCopy(book);
    for (int r = 1; r <= copy.sheet(0).rows(); ++r)
        for (int c = 1; c <= copy.sheet(0).cols(); ++c) {
            EXPECT_EQ(copy.sheet(0).cellAt(c, r)->format.backColor, kWhite);
            EXPECT_EQ(copy.sheet(0).cellAt(c, r)->format.textColor, kBlack);
        }
    EXPECT_EQ(copy.sheet(0).readOnlyColor(), kWhite);

    // A named destination needs no dialog.
    const QString named = dir.filePath(QStringLiteral("named.xlsx"));
    outcome = dumpWorkbookToExcel(book, named, 0);
    EXPECT_EQ(outcome.result, DumpResult::Written);
    EXPECT_TRUE(QFile::exists(named));
}

// An export that cannot be written whole keeps an existing file as it was, shows no success box,
// and tells the cause in Chinese (the writer's own texts are English).
TEST(ExcelExport, FailedExportKeepsTheOldFile)
{
    ScriptedPrompts scripted;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("导出.xlsx"));
    ASSERT_TRUE(vantrel::writeTestFile(target, "old workbook"));
    const Workbook book = samples::sampleStatement();
    const QRegularExpression english(QStringLiteral("[A-Za-z]{4,}"));
    auto unchanged = [&] {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) && f.readAll() == QByteArray("old workbook");
    };

    DumpOutcome outcome;
    {
        FileSizeLimit full(512); // the writer's own files fail part way
        outcome = dumpWorkbookToExcel(book, target, 0);
    }
    EXPECT_EQ(outcome.result, DumpResult::Failed);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_FALSE(QString(outcome.error).remove(target).contains(english)) << outcome.error.toStdString();
    EXPECT_TRUE(unchanged());

    injectSafeFileFault(SafeFileStep::Rename, ENOSPC, target); // complete, but it cannot replace the file
    outcome = dumpWorkbookToExcel(book, target, 0);
    injectSafeFileFault(SafeFileStep::Rename, 0);
    EXPECT_EQ(outcome.result, DumpResult::Failed);
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("磁盘空间不足"))) << outcome.error.toStdString();
    EXPECT_TRUE(unchanged());
    EXPECT_FALSE(scripted.texts().contains(QStringLiteral("导出Excel成功！")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("导出.xlsx")});
}

// The writer packs its temporary files without checking that they were written: when they are cut
// short (their disk full), it still reports success with parts empty or cut off. Such a file never
// replaces the old one: it is read back first. A part file that a killed export left beside the
// target goes with the next export, and the writer's temporary files leave nothing behind.
TEST(ExcelExport, TemporaryFilesCutShortNeverReplaceTheOldFile)
{
    ScriptedPrompts scripted;
    QTemporaryDir dir;
    const Workbook book = samples::sampleStatement(300);
    const QString measure = dir.filePath(QStringLiteral("measure.xlsx"));
    QString error;
    ASSERT_TRUE(exportWorkbookToXlsx(book, measure, 0, &error)) << error.toStdString();
    const qint64 packed = QFileInfo(measure).size();
    const qint64 sheetXml = xlsxtest::xlsxEntry(measure, "xl/worksheets/sheet1.xml").size();
    ASSERT_GT(sheetXml, 3 * packed);
    QFile::remove(measure);

    const QString target = dir.filePath(QStringLiteral("导出.xlsx"));
    ASSERT_TRUE(vantrel::writeTestFile(target, "old workbook"));
    ASSERT_TRUE(vantrel::writeTestFile(partFileOf(target), "PK the part of a killed export"));
    DumpOutcome outcome;
    {
        // Room for the finished package, not for the sheet's XML the writer keeps on the side.
        FileSizeLimit full(rlim_t(2 * packed));
        outcome = dumpWorkbookToExcel(book, target, 0);
    }
    EXPECT_EQ(outcome.result, DumpResult::Failed);
    EXPECT_TRUE(outcome.error.contains(target)) << outcome.error.toStdString();
    EXPECT_FALSE(scripted.texts().contains(QStringLiteral("导出Excel成功！")));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old workbook"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("导出.xlsx")});

    outcome = dumpWorkbookToExcel(book, target, 0);
    ASSERT_EQ(outcome.result, DumpResult::Written) << outcome.error.toStdString();
    EXPECT_EQ(xlsxtest::xlsxCells(target)[QStringLiteral("A1")].second, QStringLiteral("科研项目经费收支决算表"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("导出.xlsx")});
}

// The print preview shows the header and footer as the PDF has them: the digits of "表2◆1" and
// "第1页，共1页" sit on the line of the Chinese around them, every glyph where the PDF has it.
TEST(SheetPrinting, PreviewShowsHeaderAndFooterAsPrinted)
{
    TargetReset reset;
    TCell cell;
    cell.workbook() = samples::sampleStatement(12);
    cell.PrintSetMargin(200, 200, 200, 200);
    cell.PrintSetHead(QString(), QStringLiteral("第&P页，共&N页"), QString());
    cell.PrintSetFoot(QString(), QString(), QStringLiteral("非上报报表　　表2◆&P　　　"));
    PrintRouter::instance().setTarget(PrintTargetKind::Recording);
    PrintRouter::instance().clearRecordedJobs();
    ASSERT_EQ(cell.PrintSheet(0, 0), 1);
    constexpr int dpi = 150;
    const QImage printed = recordedFirstPage(dpi);
    ASSERT_FALSE(printed.isNull());
    const QImage previewed = previewedFirstPage([&] { cell.PrintPreview(1, 0); }, printed.size());
    ASSERT_FALSE(previewed.isNull());

    // The header and footer lines, inside the 20 mm margins.
    const auto px = [&](double mm) { return int(mm / 25.4 * dpi); };
    const PageGeometry g = pageGeometry(cell.workbook().sheet(0).printSetup());
    const QRect header(0, px(20) - 2, printed.width(), px(g.headerMm) + 4);
    const QRect footer(0, printed.height() - px(20 + g.footerMm) - 2, printed.width(), px(g.footerMm) + 4);
    for (const QRect& area : {header, footer}) {
        EXPECT_LT(inkMissingAligned(previewed, printed, area), 0.03) << area.y();
        EXPECT_LT(inkMissingAligned(printed, previewed, area), 0.03) << area.y();
    }
}

namespace {

// A cover as the templates lay it out: a caption in columns 1-2, the project number (row 8) and
// name (row 9) each in a wrapping cell merged over twelve columns, every row one line high.
Workbook coverSheet()
{
    Workbook book;
    Sheet& sh = book.addSheet(QStringLiteral("封面"), 14, 12);
    for (int c = 1; c <= 14; ++c)
        sh.setColWidth(c, c <= 2 ? 110 : 54);
    CellFormat plain;
    plain.fontName = QStringLiteral("宋体");
    plain.fontSize = 10;
    plain.wrap = true;
    plain.align = AlignLeft | AlignMiddle;
    // Scaled to the page width, as the print templates are.
    sh.printSetup().fitToWidth = true;
    for (int r : {8, 9}) {
        sh.merge({1, r, 2, r});
        sh.merge({3, r, 14, r});
        sh.cellAt(1, r)->format = plain;
        sh.cellAt(3, r)->format = plain;
    }
    book.setCellText(0, 1, 8, QStringLiteral("项目（课题）编号："));
    book.setCellText(0, 3, 8, QStringLiteral("2013ZX01001001"));
    book.setCellText(0, 1, 9, QStringLiteral("项目（课题）名称："));
    return book;
}

// Where cells (col1, row1) to (col2, row2) of the sheet lie on an image whose sheet origin is
// `origin`, `scale` image pixels to a sheet pixel.
QRect sheetArea(const Sheet& sh, int col1, int row1, int col2, int row2, QPointF origin, double scale)
{
    double x = 0, y = 0, w = 0, h = 0;
    for (int c = 1; c < col1; ++c)
        x += sh.colWidth(c);
    for (int c = col1; c <= col2; ++c)
        w += sh.colWidth(c);
    for (int r = 1; r < row1; ++r)
        y += sh.rowHeight(r);
    for (int r = row1; r <= row2; ++r)
        h += sh.rowHeight(r);
    return QRectF(origin.x() + x * scale, origin.y() + y * scale, w * scale, h * scale).toRect();
}

// The number of inked pixels in `area` and the rows from the first to the last of them.
int inkCount(const QImage& image, const QRect& area, int* top = nullptr, int* bottom = nullptr)
{
    int count = 0;
    if (top)
        *top = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isInk(image, x, y)) {
                ++count;
                if (top && *top < 0)
                    *top = y;
                if (bottom)
                    *bottom = y;
            }
    return count;
}

} // namespace

// A project name of 100 Chinese characters wraps to more lines than its row shows; the row grows to
// the wrapped text, so the name shows whole on the screen and on the printed page, while the rows of
// short texts keep their height.
TEST(SheetPrinting, LongNameShowsWholeOnScreenAndOnPaper)
{
    TargetReset reset;
    const QString phrase = QStringLiteral("面向复杂环境的高可靠智能感知与协同控制关键技术研究及其在重大装备中的集成应用示范");
    QString name;
    while (name.size() < 100)
        name += phrase;
    name.truncate(100);

    // Each output: the image of the sheet, its origin and its scale.
    struct Shown {
        QImage image;
        QPointF origin;
        double scale = 1;
    };
    const struct Output {
        const char* what;
        std::function<Shown(TCell&)> show;
    } outputs[] = {
        {"screen",
         [](TCell& cell) {
             cell.ShowTopLabel(false);
             cell.ShowSideLabel(false);
             cell.resize(1000, 500);
             return Shown{cell.viewport()->grab().toImage(), QPointF(0, 0), 1.0};
         }},
        {"pdf",
         [](TCell& cell) {
             constexpr int dpi = 150;
             PrintRouter::instance().setTarget(PrintTargetKind::Recording);
             PrintRouter::instance().clearRecordedJobs();
             if (cell.PrintSheet(0, 0) != 1)
                 return Shown{};
             const Sheet& sh = cell.workbook().sheet(0);
             const PrintSetup& ps = sh.printSetup();
             return Shown{recordedFirstPage(dpi),
                          QPointF(ps.marginLeft / 254.0 * dpi, ps.marginTop / 254.0 * dpi),
                          dpi / 96.0 * paginate(sh).scale};
         }},
        {"preview",
         [](TCell& cell) {
             constexpr int dpi = 150;
             Shown shown;
             shown.image = previewedFirstPage([&] { cell.PrintPreview(1, 0); }, QSize(1240, 1754));
             const Sheet& sh = cell.workbook().sheet(0);
             const PrintSetup& ps = sh.printSetup();
             shown.origin = QPointF(ps.marginLeft / 254.0 * dpi, ps.marginTop / 254.0 * dpi);
             shown.scale = dpi / 96.0 * paginate(sh).scale;
             return shown;
         }},
    };
    for (const Output& output : outputs) {
        // The name drawn unclipped, in a row far higher than it needs.
        TCell tall;
        tall.workbook() = coverSheet();
        tall.SetCellString(3, 9, 0, name);
        tall.SetRowHeight(1, 150, 9, 0);
        const Shown reference = output.show(tall);
        ASSERT_FALSE(reference.image.isNull()) << output.what;
        const Sheet& tallSheet = tall.workbook().sheet(0);
        const int whole = inkCount(reference.image, sheetArea(tallSheet, 3, 9, 14, 9, reference.origin, reference.scale));
        ASSERT_GT(whole, 0) << output.what;

        // The name written into the sheet as a fill writes it.
        TCell cell;
        cell.workbook() = coverSheet();
        cell.workbook().setCellText(0, 3, 9, name);
        const Shown shown = output.show(cell);
        ASSERT_FALSE(shown.image.isNull()) << output.what;
        const Sheet& sh = cell.workbook().sheet(0);
        const QRect area = sheetArea(sh, 3, 9, 14, 9, shown.origin, shown.scale);
        int top = 0, bottom = 0;
        const int inside = inkCount(shown.image, area, &top, &bottom);
        EXPECT_GT(inside, whole * 0.97) << output.what << ": " << inside << " of " << whole;
        EXPECT_GT(top, area.top()) << output.what;
        EXPECT_LT(bottom, area.bottom()) << output.what;
        EXPECT_EQ(sh.rowHeight(8), Sheet::kDefaultRowHeight) << output.what;
        // Nothing of the name spills into the row below it.
        EXPECT_EQ(inkCount(shown.image, sheetArea(sh, 3, 10, 14, 10, shown.origin, shown.scale)), 0) << output.what;
    }
}
