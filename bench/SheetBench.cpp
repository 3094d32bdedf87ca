// The spreadsheet control on a large template: 20 sheets, 10,000 value cells, 2,000 formulas.
// Open, fill every value cell, recalculate all, export to xlsx, paginate one sheet to PDF.
#include "BenchMain.h"
#include "CllFile.h"
#include "PrintRouter.h"
#include "SheetPrinter.h"
#include "TCell.h"
#include "XlsxExport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace vantrel;
using namespace vantrel::sheet;

namespace {

// Every benchmark here works on one template workbook, built in memory and saved on the first call
// to templatePath, then shared by all of them through that path. Each benchmark opens the template
// in its own TCell and times one step: loading the file, filling the value cells, recalculating,
// exporting, or printing. The export and PDF runs first fill and recalculate through
// fillAndCalculate, and skip themselves when the first total is wrong. The PDF run points the
// shared PrintRouter at a PDF file and sets it back to the system printer after its loop.
constexpr int kSheets = 20;
constexpr int kCols = 10;
constexpr int kRows = 60;            // rows 1..50: 20 x 10 x 50 = 10,000 value cells
constexpr int kFirstFormulaRow = 51; // rows 51..60: 20 x 10 x 10 = 2,000 formulas

// A function-local static, so the directory and the files saved in it last until the process
// exits, outliving every benchmark that uses them.
QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString templatePath()
{
    // The lambda runs once, when the static is initialised, so the template is built and saved
    // only on the first call; later calls return the same path.
    static const QString path = [] {
        Workbook book;
        CellFormat amount;
        amount.numType = 1;
        amount.decimals = 2;
        amount.thousands = true;
        amount.borders = BorderAll;
        for (int s = 0; s < kSheets; ++s) {
            Sheet& sh = book.addSheet(QStringLiteral("表%1").arg(s + 1), kCols, kRows);
            sh.printSetup().titleRowFirst = 1;
            sh.printSetup().titleRowLast = 1;
            sh.printSetup().footCenter = QStringLiteral("第&P页");
            sh.merge({1, 1, 3, 1});
            for (int r = 1; r <= kRows; ++r)
                for (int c = 1; c <= kCols; ++c) {
                    Cell& cell = *sh.cellAt(c, r);
                    cell.format = amount;
                    // Rows 1 to 50 accept numbers; the formula rows below them are locked.
                    cell.inputMode = r < kFirstFormulaRow ? InputNumeric : InputLocked;
                }
            for (int r = kFirstFormulaRow; r <= kRows; ++r)
                for (int c = 1; c <= kCols; ++c) {
                    const QString col = columnName(c);
                    // Row 51 of column A gets SUM(A2:A50), so the first row is left out of the
                    // total. Row 52 gets A51*1.1+A50/2-1, and each later row uses the two rows
                    // above it, so every formula row depends on the total.
                    const QString f = r == kFirstFormulaRow
                                          ? QStringLiteral("SUM(%1%2:%1%3)").arg(col).arg(2).arg(kFirstFormulaRow - 1)
                                          : QStringLiteral("%1%2*1.1+%1%3/2-1").arg(col).arg(r - 1).arg(r - 2);
                    book.setCellFormula(s, c, r, f);
                }
        }
        const QString p = tempDir().filePath(QStringLiteral("large.cll"));
        saveCllFile(book, p);
        return p;
    }();
    return path;
}

void fill(TCell& cell)
{
    // All 10,000 writes happen while setCalcManaually(true) is in force; callers that need the
    // totals run CalculateAll afterwards.
    cell.setCalcManaually(true);
    for (int s = 0; s < kSheets; ++s)
        for (int r = 1; r < kFirstFormulaRow; ++r)
            for (int c = 1; c <= kCols; ++c)
                cell.SetCellDouble(c, r, s, r * 100.0 + c + s * 0.25);
    cell.setCalcManaually(false);
}

// Filled and recalculated, as a window has it before any output: the formulas show the values'
// totals, not what they held before the fill.
bool fillAndCalculate(TCell& cell)
{
    fill(cell);
    cell.CalculateAll();
    double total = 0;
    for (int r = 2; r < kFirstFormulaRow; ++r) // the total row sums rows 2 .. 50 of its column
        total += r * 100.0 + 1;
    // The expected total is the sum of 100·r+1 for r = 2..50, which is 127,400+49 = 127,449. It is
    // a whole number, so the exact comparison holds once the formulas are recalculated.
    return cell.GetCellDouble(1, kFirstFormulaRow, 0) == total;
}

// The first open of a template: reading and parsing the file, calculating its formulas.
void BM_OpenFromDisk(benchmark::State& state)
{
    const QString path = templatePath();
    for (auto _ : state) {
        Workbook book;
        loadCllFile(path, book);
        benchmark::DoNotOptimize(book.sheetCount());
    }
}
BENCHMARK(BM_OpenFromDisk)->Unit(benchmark::kMillisecond);

// OpenFile on the control, as windows do it (templates read before come from memory).
void BM_Open(benchmark::State& state)
{
    const QString path = templatePath();
    TCell cell;
    for (auto _ : state) {
        cell.OpenFile(path, QString());
        benchmark::DoNotOptimize(cell.GetTotalSheets());
    }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

void BM_FillEveryCell(benchmark::State& state)
{
    TCell cell;
    cell.OpenFile(templatePath(), QString());
    for (auto _ : state)
        fill(cell);
    // 20 sheets × 10 columns × 50 value rows gives 10,000 cells written per iteration.
    state.counters["cells"] = kSheets * kCols * (kFirstFormulaRow - 1);
}
BENCHMARK(BM_FillEveryCell)->Unit(benchmark::kMillisecond);

void BM_CalculateAll(benchmark::State& state)
{
    TCell cell;
    cell.OpenFile(templatePath(), QString());
    fill(cell);
    for (auto _ : state) {
        cell.CalculateAll();
        // Reads the last formula of the last sheet, which sits at the end of the dependency chain,
        // so the recalculation's result is used.
        benchmark::DoNotOptimize(cell.GetCellDouble(1, kRows, kSheets - 1));
    }
}
BENCHMARK(BM_CalculateAll)->Unit(benchmark::kMillisecond);

void BM_ExportXlsx(benchmark::State& state)
{
    TCell cell;
    cell.OpenFile(templatePath(), QString());
    if (!fillAndCalculate(cell)) {
        state.SkipWithError("formula totals not recalculated");
        return;
    }
    const QString out = tempDir().filePath(QStringLiteral("large.xlsx"));
    for (auto _ : state)
        cell.ExportExcelFile(out);
}
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond);

void BM_PaginateSheetToPdf(benchmark::State& state)
{
    TCell cell;
    cell.OpenFile(templatePath(), QString());
    if (!fillAndCalculate(cell)) {
        state.SkipWithError("formula totals not recalculated");
        return;
    }
    PrintRouter::instance().setTarget(PrintTargetKind::PdfFile);
    const QString out = tempDir().filePath(QStringLiteral("sheet.pdf"));
    for (auto _ : state) {
        PrintRouter::instance().setNextPdfFile(out);
        cell.PrintSheet(0, 0);
    }
    // The router is a process-wide instance, so the target is put back for the benchmarks that run
    // after this one.
    PrintRouter::instance().setTarget(PrintTargetKind::SystemPrinter);
}
BENCHMARK(BM_PaginateSheetToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    BenchApp bench(argc, argv);
    return bench.run();
}
