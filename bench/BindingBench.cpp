// Load and save of one project's statement sheets through the cell dictionary: 10 sheets with a
// fixed table of 200 bound cells each and 5 sheets with a floating table of 500 rows (8 bound
// columns) each, on a temporary program folder.
//
//   bench_binding --benchmark_min_time=20x

#include "Common.h"
#include "Datam.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "QuietPrompts.h"
#include "ShellActions.h"
#include "StartUp.h"
#include "TCell.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using vantrel::sheet::TCell;

namespace {

const QString kFile = QStringLiteral("BNB.cll");
const QString kID = QStringLiteral("2013ZX01001");
constexpr int kFixedSheets = 10;
constexpr int kFixedRows = 20, kFixedCols = 10;   // 200 cells
constexpr int kFloatSheets = 5;
constexpr int kFloatRows = 500;
constexpr int kFloatCols = 8;                     // C01, C02, F03 .. F08
constexpr int kFloatStartRow = 4;                 // format row; records from row 5 on
constexpr int kFloatTemplateRows = 6;

QString fixedTable(int s) { return QStringLiteral("tBenchFix%1").arg(s); }
QString floatTable(int s) { return QStringLiteral("tBenchFlt%1").arg(s); }
QString fixedField(int r, int c) { return QStringLiteral("F%1%2").arg(r, 2, 10, QLatin1Char('0')).arg(c, 2, 10, QLatin1Char('0')); }
QString floatField(int c) { return (c <= 2 ? QStringLiteral("C%1") : QStringLiteral("F%1")).arg(c, 2, 10, QLatin1Char('0')); }

class Project {
public:
    Project()
    {
        vantrel::setPrompts(&prompts_);
        vantrel::setWaits(&prompts_);
        QDir().mkpath(dir_.filePath(QStringLiteral("InitData")));
        // The main window shows the program folder's background picture at start-up.
        vantrel::copyFolderTree(QStringLiteral(VANTREL_GENERATED_PROGRAM_DIR "/Image"), dir_.filePath(QStringLiteral("Image")));
        for (const QString& name : {gsDBFileName, gsLibDBFileName}) {
            vantrel::db::Connection cn;
            cn.create(dir_.filePath(QStringLiteral("InitData/")) + name);
        }
        resetPublicVars();
        createApplicationObjects(dir_.path() + QLatin1Char('/'));
        giYearLX = 2013;
        gsModuleCode = QStringLiteral("N");
        buildDictionary();
        buildData();
    }
    ~Project()
    {
        destroyApplicationObjects();
        vantrel::setPrompts(nullptr);
        vantrel::setWaits(nullptr);
    }

    // The template as OpenFile leaves it.
    static void openTemplate(TCell& cell)
    {
        cell.workbook().clear();
        for (int s = 0; s < kFixedSheets; ++s) {
            cell.workbook().addSheet(QStringLiteral("表%1").arg(s + 1), kFixedCols + 2, kFixedRows + 2);
            for (int r = 1; r <= kFixedRows; ++r)
                for (int c = 1; c <= kFixedCols; ++c) {
                    cell.SetCellNumType(c + 1, r + 1, s, 1);
                    cell.SetCellDigital(c + 1, r + 1, s, 2);
                }
        }
        for (int k = 0; k < kFloatSheets; ++k) {
            const int s = kFixedSheets + k;
            cell.workbook().addSheet(QStringLiteral("表%1").arg(s + 1), kFloatCols + 1, kFloatTemplateRows);
            for (int c = 3; c <= kFloatCols; ++c) {
                cell.SetCellNumType(c + 1, kFloatStartRow, s, 1);
                cell.SetCellDigital(c + 1, kFloatStartRow, s, 2);
            }
            cell.SetRowHidden(kFloatStartRow, kFloatStartRow);
        }
    }

    // What a statement workspace does for each sheet: floating rows first, then the values.
    static void load(TCell& cell)
    {
        cell.setCalcManaually(true);
        for (int s = 0; s < kFixedSheets + kFloatSheets; ++s) {
            cell.SetCurSheet(s);
            const int n = s < kFixedSheets ? 0 : kFloatRows;
            if (n)
                Common->AppendRowEx(kFloatStartRow, n, kFloatStartRow, 0, &cell);
            Common->GetTableValue(kID, 0, kFile, QStringLiteral("tDescribeCell"), n, s, &cell);
        }
        cell.setCalcManaually(false);
    }

    static bool save(TCell& cell)
    {
        bool ok = true;
        for (int s = 0; s < kFixedSheets + kFloatSheets; ++s) {
            const int added = s < kFixedSheets ? 0 : cell.GetRows(s) - 1 - kFloatTemplateRows;
            ok = Common->SaveTableValue(kID, 0, kFile, QStringLiteral("tDescribeCell"), added, s, &cell) && ok;
        }
        return ok;
    }

private:
    void buildDictionary()
    {
        vantrel::db::Connection& lib = Datam->cnLib;
        lib.execute(QStringLiteral("create table tDescribeCell (sFileName text collate nocase, iSheetIndex integer, "
                                   "sSheetName text collate nocase, sTableName text collate nocase, iFixedTable integer, "
                                   "sFieldName text collate nocase, iRow integer, iCol integer, iTitle integer, sFormat text, "
                                   "sControl text, iSave integer, iChangeStr integer)"));
        lib.execute(QStringLiteral("create index ixDescribeCell on tDescribeCell (sFileName, iSheetIndex)"));
        lib.execute(QStringLiteral("create table tTransferCtrl (sFileName text collate nocase, sSheetName text collate nocase, "
                                   "sFieldName text collate nocase, sValue text, iValue integer)"));
        vantrel::db::Transaction t(lib);
        const QString insert = QStringLiteral("insert into tDescribeCell values (?, ?, ?, ?, ?, ?, ?, ?, 0, '', '', 1, 0)");
        for (int s = 0; s < kFixedSheets; ++s)
            for (int r = 1; r <= kFixedRows; ++r)
                for (int c = 1; c <= kFixedCols; ++c)
                    lib.execute(insert, {kFile, s, QStringLiteral("表%1").arg(s + 1), fixedTable(s), 1, fixedField(r, c), r + 1, c + 1});
        for (int k = 0; k < kFloatSheets; ++k)
            for (int c = 1; c <= kFloatCols; ++c)
                lib.execute(insert, {kFile, kFixedSheets + k, QStringLiteral("表%1").arg(kFixedSheets + k + 1), floatTable(k), 0,
                                     floatField(c), kFloatStartRow, c + 1});
        t.commit();
    }

    void buildData()
    {
        vantrel::db::Connection& cn = Datam->cn;
        vantrel::db::Transaction t(cn);
        for (int s = 0; s < kFixedSheets; ++s) {
            QString columns, values;
            QVariantList params{kID};
            for (int r = 1; r <= kFixedRows; ++r)
                for (int c = 1; c <= kFixedCols; ++c) {
                    columns += QStringLiteral(", ") + fixedField(r, c) + QStringLiteral(" real");
                    values += QStringLiteral(", ?");
                    params << r * 100 + c + 0.25;
                }
            cn.execute(QStringLiteral("create table %1 (sProjID text, iYear integer%2)").arg(fixedTable(s), columns));
            cn.execute(QStringLiteral("insert into %1 values (?, 0%2)").arg(fixedTable(s), values), params);
        }
        for (int k = 0; k < kFloatSheets; ++k) {
            QString columns;
            for (int c = 1; c <= kFloatCols; ++c)
                columns += QStringLiteral(", ") + floatField(c) + (c <= 2 ? QStringLiteral(" text") : QStringLiteral(" real"));
            cn.execute(QStringLiteral("create table %1 (sProjID text, iYear integer, iRowID integer%2)").arg(floatTable(k), columns));
            for (int i = 1; i <= kFloatRows; ++i) {
                QVariantList params{kID, i};
                for (int c = 1; c <= kFloatCols; ++c)
                    params << (c <= 2 ? QVariant(QStringLiteral("第%1行说明%2").arg(i).arg(c)) : QVariant(i * 1.5 + c));
                cn.execute(QStringLiteral("insert into %1 values (?, 0, ?%2)")
                               .arg(floatTable(k), QStringLiteral(", ?").repeated(kFloatCols)),
                           params);
            }
        }
        t.commit();
    }

    QuietPrompts prompts_;
    QTemporaryDir dir_;
};

Project* project = nullptr;

void BM_LoadProject(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TCell cell;
        Project::openTemplate(cell);
        state.ResumeTiming();
        Project::load(cell);
        state.PauseTiming();
        if (cell.GetRows(kFixedSheets) != kFloatTemplateRows + kFloatRows + 1)
            state.SkipWithError("floating rows missing");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveProject(benchmark::State& state)
{
    TCell cell;
    Project::openTemplate(cell);
    Project::load(cell);
    for (auto _ : state)
        if (!Project::save(cell))
            state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same save with all sheets in one caller's transaction (each sheet then a savepoint).
void BM_SaveProjectOneTransaction(benchmark::State& state)
{
    TCell cell;
    Project::openTemplate(cell);
    Project::load(cell);
    for (auto _ : state) {
        vantrel::db::Transaction t(Datam->cn);
        if (!Project::save(cell))
            state.SkipWithError("save failed");
        t.commit();
    }
}
BENCHMARK(BM_SaveProjectOneTransaction)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Project p;
    project = &p;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
