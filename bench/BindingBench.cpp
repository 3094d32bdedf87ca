// Load and save of one project's statement sheets through the cell dictionary: 10 sheets with a
// fixed table of 200 bound cells each and 5 sheets with a floating table (8 bound columns) that
// hold 2,500 or 250,000 floating rows between them, on a temporary program folder.
//
// Each benchmark also measures its limit in the same iterations: SQLite's C API reading (load) or
// inserting (save, one prepared statement per table, one transaction) the same rows and columns.
// The counters give the limit, the ratio path / limit and the goal for that ratio.
//
//   bench_binding

#include "BenchMain.h"
#include "Common.h"
#include "Datam.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "QuietPrompts.h"
#include "ShellActions.h"
#include "MainWindow.h"
#include "StartUp.h"
#include "TCell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>

#include "QuietPrompts.h"

using vantrel::sheet::TCell;

namespace {

const QString kFile = QStringLiteral("BNB.cll");
const QString kID = QStringLiteral("2013ZX01001");
constexpr int kFixedSheets = 10;
constexpr int kFixedRows = 20, kFixedCols = 10;   // 200 cells
constexpr int kFloatSheets = 5;
constexpr int kFloatCols = 8;                     // C01, C02, F03 .. F08
constexpr int kFloatStartRow = 4;                 // format row; records from row 5 on
constexpr int kFloatTemplateRows = 6;

QString fixedTable(int s) { return QStringLiteral("tBenchFix%1").arg(s); }
QString floatTable(int s) { return QStringLiteral("tBenchFlt%1").arg(s); }
QString fixedField(int r, int c) { return QStringLiteral("F%1%2").arg(r, 2, 10, QLatin1Char('0')).arg(c, 2, 10, QLatin1Char('0')); }
QString floatField(int c) { return (c <= 2 ? QStringLiteral("C%1") : QStringLiteral("F%1")).arg(c, 2, 10, QLatin1Char('0')); }

// One program folder with a project whose floating sheets hold `floatRows` rows between them.
class Project {
public:
    explicit Project(int floatRows) : rowsPerSheet_(floatRows / kFloatSheets)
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
        // A project is opened from the shown main window: the window system and the fonts are up.
        frmMain->show();
        QCoreApplication::processEvents();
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
    int rowsPerSheet() const { return rowsPerSheet_; }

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
    void load(TCell& cell) const
    {
        cell.setCalcManaually(true);
        for (int s = 0; s < kFixedSheets + kFloatSheets; ++s) {
            cell.SetCurSheet(s);
            const int n = s < kFixedSheets ? 0 : rowsPerSheet_;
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

    // The limit of the load: the C API reading the same rows and columns (every fixed-table row and
    // every floating row of the project, in row order), each statement prepared once.
    static void loadWithCApi()
    {
        sqlite3* db = Datam->cn.handle();
        const QByteArray id = kID.toUtf8();
        double sum = 0;
        qsizetype textBytes = 0;
        auto run = [&](const QString& sql) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
            sqlite3_bind_text(st, 1, id.constData(), static_cast<int>(id.size()), SQLITE_STATIC);
            sqlite3_bind_int(st, 2, 0);
            const int n = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int i = 0; i < n; ++i) {
                    if (sqlite3_column_type(st, i) == SQLITE_TEXT)
                        textBytes += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                                       sqlite3_column_bytes(st, i)).size();
                    else
                        sum += sqlite3_column_double(st, i);
                }
            sqlite3_finalize(st);
        };
        for (int s = 0; s < kFixedSheets; ++s) {
            QStringList fields;
            for (int r = 1; r <= kFixedRows; ++r)
                for (int c = 1; c <= kFixedCols; ++c)
                    fields << fixedField(r, c);
            run(QStringLiteral("select ") + fields.join(QLatin1Char(',')) + QStringLiteral(" from ") + fixedTable(s) +
                QStringLiteral(" where sProjID=? and iYear=?"));
        }
        for (int k = 0; k < kFloatSheets; ++k) {
            QStringList fields;
            for (int c = 1; c <= kFloatCols; ++c)
                fields << floatField(c);
            run(QStringLiteral("select ") + fields.join(QLatin1Char(',')) + QStringLiteral(" from ") + floatTable(k) +
                QStringLiteral(" where sProjID=? and iYear=? order by iRowID"));
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(textBytes);
    }

    // The values the save stores, as plain C values: what the limit of the save inserts.
    struct Rows {
        std::vector<std::vector<double>> fixed;           // per fixed table, its 200 values
        std::vector<std::vector<QByteArray>> texts;       // per floating table, 2 texts per row
        std::vector<std::vector<double>> numbers;         // per floating table, 6 numbers per row
    };
    static Rows rowsOf(const TCell& cell)
    {
        Rows rows;
        for (int s = 0; s < kFixedSheets; ++s) {
            rows.fixed.emplace_back();
            for (int r = 1; r <= kFixedRows; ++r)
                for (int c = 1; c <= kFixedCols; ++c)
                    rows.fixed.back().push_back(cell.GetCellDouble(c + 1, r + 1, s));
        }
        for (int k = 0; k < kFloatSheets; ++k) {
            const int s = kFixedSheets + k;
            rows.texts.emplace_back();
            rows.numbers.emplace_back();
            const int n = cell.GetRows(s) - 1 - kFloatTemplateRows;
            for (int i = 1; i <= n; ++i)
                for (int c = 1; c <= kFloatCols; ++c) {
                    if (c <= 2)
                        rows.texts.back().push_back(cell.GetCellString(c + 1, kFloatStartRow + i, s).toUtf8());
                    else
                        rows.numbers.back().push_back(cell.GetCellDouble(c + 1, kFloatStartRow + i, s));
                }
        }
        return rows;
    }

    // The limit of the save: the C API storing the same rows in one transaction, one prepared
    // statement per table (an update of the fixed row, a delete and one insert reused for every
    // floating row).
    static void saveWithCApi(const Rows& rows)
    {
        sqlite3* db = Datam->cn.handle();
        const QByteArray id = kID.toUtf8();
        auto prepare = [&](const QString& sql) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
                qFatal("%s", sqlite3_errmsg(db));
            return st;
        };
        auto done = [&](sqlite3_stmt* st) {
            if (sqlite3_step(st) != SQLITE_DONE)
                qFatal("%s", sqlite3_errmsg(db));
        };
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        for (int s = 0; s < kFixedSheets; ++s) {
            QStringList sets;
            for (int r = 1; r <= kFixedRows; ++r)
                for (int c = 1; c <= kFixedCols; ++c)
                    sets << fixedField(r, c) + QStringLiteral("=?");
            sqlite3_stmt* st = prepare(QStringLiteral("update ") + fixedTable(s) + QStringLiteral(" set ") +
                                       sets.join(QLatin1Char(',')) + QStringLiteral(" where sProjID=? and iYear=?"));
            int p = 1;
            for (double v : rows.fixed[static_cast<size_t>(s)])
                sqlite3_bind_double(st, p++, v);
            sqlite3_bind_text(st, p++, id.constData(), static_cast<int>(id.size()), SQLITE_STATIC);
            sqlite3_bind_int(st, p, 0);
            done(st);
            sqlite3_finalize(st);
        }
        for (int k = 0; k < kFloatSheets; ++k) {
            sqlite3_stmt* del = prepare(QStringLiteral("delete from ") + floatTable(k) + QStringLiteral(" where sProjID=? and iYear=?"));
            sqlite3_bind_text(del, 1, id.constData(), static_cast<int>(id.size()), SQLITE_STATIC);
            sqlite3_bind_int(del, 2, 0);
            done(del);
            sqlite3_finalize(del);
            QStringList columns{QStringLiteral("sProjID"), QStringLiteral("iYear"), QStringLiteral("iRowID")};
            for (int c = 1; c <= kFloatCols; ++c)
                columns << floatField(c);
            sqlite3_stmt* ins = prepare(QStringLiteral("insert into ") + floatTable(k) + QStringLiteral(" (") +
                                        columns.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                                        QStringLiteral("?,").repeated(columns.size() - 1) + QStringLiteral("?)"));
            const auto& texts = rows.texts[static_cast<size_t>(k)];
            const auto& numbers = rows.numbers[static_cast<size_t>(k)];
            const size_t n = texts.size() / 2;
            for (size_t i = 0; i < n; ++i) {
                sqlite3_bind_text(ins, 1, id.constData(), static_cast<int>(id.size()), SQLITE_STATIC);
                sqlite3_bind_int(ins, 2, 0);
                sqlite3_bind_int64(ins, 3, static_cast<sqlite3_int64>(i + 1));
                for (int t = 0; t < 2; ++t) {
                    const QByteArray& text = texts[i * 2 + static_cast<size_t>(t)];
                    sqlite3_bind_text(ins, 4 + t, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
                }
                for (int v = 0; v < kFloatCols - 2; ++v)
                    sqlite3_bind_double(ins, 6 + v, numbers[i * (kFloatCols - 2) + static_cast<size_t>(v)]);
                done(ins);
                sqlite3_reset(ins);
            }
            sqlite3_finalize(ins);
        }
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    }

private:
    void buildDictionary()
    {
        vantrel::db::Connection& lib = Datam->cnLib;
        lib.execute(QStringLiteral("create table tDescribeCell (sFileName text collate nocase, iSheetIndex integer, "
                                   "sSheetName text collate nocase, sTableName text collate nocase, iFixedTable integer, "
                                   "sFieldName text collate nocase, iRow integer, iCol integer, iTitle integer, sFormat text, "
                                   "sControl text, iSave integer, iChangeStr integer)"));
        // The indexes of the shipped library.
        lib.execute(QStringLiteral("create index ixDescribeCell on tDescribeCell (sFileName, iSheetIndex)"));
        lib.execute(QStringLiteral("create index ixDescribeCellTable on tDescribeCell (sTableName)"));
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
            const QString insert = QStringLiteral("insert into %1 values (?, 0, ?%2)").arg(floatTable(k), QStringLiteral(", ?").repeated(kFloatCols));
            for (int i = 1; i <= rowsPerSheet_; ++i) {
                QVariantList params{kID, i};
                for (int c = 1; c <= kFloatCols; ++c)
                    params << (c <= 2 ? QVariant(QStringLiteral("第%1行说明%2").arg(i).arg(c)) : QVariant(i * 1.5 + c));
                cn.execute(insert, params);
            }
        }
        t.commit();
    }

    int rowsPerSheet_;
    QuietPrompts prompts_{true, vantrel::Answer::Yes, true};
    QTemporaryDir dir_;
};

// One project at a time: the objects of the run are process-wide. It goes before Qt does.
std::unique_ptr<Project> current;

Project& project(int floatRows)
{
    if (!current || current->rowsPerSheet() * kFloatSheets != floatRows) {
        current.reset();
        current = std::make_unique<Project>(floatRows);
    }
    return *current;
}

double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

// Reports the limit measured in the same iterations, the ratio and its goal.
void reportRatio(benchmark::State& state, double pathSeconds, double limitSeconds, double goal)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["path_ms"] = pathSeconds / n * 1e3;
    state.counters["limit_ms"] = limitSeconds / n * 1e3;
    state.counters["ratio"] = limitSeconds > 0 ? pathSeconds / limitSeconds : 0;
    state.counters["goal"] = goal;
}

// Load: the workspace's floating rows and GetTableValue for every sheet, against the C API reading
// the same rows.
void BM_Load(benchmark::State& state)
{
    const int floatRows = static_cast<int>(state.range(0));
    const Project& p = project(floatRows);
    double path = 0, limit = 0;
    for (auto _ : state) {
        TCell cell;
        Project::openTemplate(cell);
        QElapsedTimer t;
        t.start();
        p.load(cell);
        const double one = seconds(t);
        path += one;
        state.SetIterationTime(one);
        t.restart();
        Project::loadWithCApi();
        limit += seconds(t);
        if (cell.GetRows(kFixedSheets) != kFloatTemplateRows + p.rowsPerSheet() + 1)
            state.SkipWithError("floating rows missing");
    }
    reportRatio(state, path, limit, 4);
}
BENCHMARK(BM_Load)->Arg(2500)->Arg(250000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(qEnvironmentVariableIntValue("BENCH_ITER") ? qEnvironmentVariableIntValue("BENCH_ITER") : 5);

// Save of the whole project in one transaction, against the C API storing the same rows with one
// prepared statement per table in one transaction.
void BM_Save(benchmark::State& state)
{
    const int floatRows = static_cast<int>(state.range(0));
    const Project& p = project(floatRows);
    TCell cell;
    Project::openTemplate(cell);
    p.load(cell);
    const Project::Rows rows = Project::rowsOf(cell);
    double path = 0, limit = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        {
            vantrel::db::Transaction transaction(Datam->cn);
            if (!Project::save(cell))
                state.SkipWithError("save failed");
            transaction.commit();
        }
        const double one = seconds(t);
        path += one;
        state.SetIterationTime(one);
        t.restart();
        Project::saveWithCApi(rows);
        limit += seconds(t);
    }
    const int stored = Datam->cn.scalar(QStringLiteral("select count(*) from ") + floatTable(0)).toInt();
    if (stored != p.rowsPerSheet())
        state.SkipWithError("rows lost");
    reportRatio(state, path, limit, 2);
}
BENCHMARK(BM_Save)->Arg(2500)->Arg(250000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(qEnvironmentVariableIntValue("BENCH_ITER") ? qEnvironmentVariableIntValue("BENCH_ITER") : 5);

// The same save with each sheet in a transaction of its own (how a sheet is saved on its own).
void BM_SaveSheetBySheet(benchmark::State& state)
{
    const Project& p = project(static_cast<int>(state.range(0)));
    TCell cell;
    Project::openTemplate(cell);
    p.load(cell);
    for (auto _ : state)
        if (!Project::save(cell))
            state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveSheetBySheet)->Arg(2500)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    BenchApp bench(argc, argv);
    const int rc = bench.run();
    current.reset();
    return rc;
}
