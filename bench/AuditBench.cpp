// The audit engine on a copy of the generated program folder, with the shipped rules:
//   BM_AuditOneProject   one type-E project of module N, every rule and fixed check, findings on
//                        20 cells (the findings grid is written);
//   BM_AuditProgramme    a programme of 100 base projects with three years each, every record
//                        audited into its own sheet of the findings grid, as the batch audit does;
//   BM_AuditProgrammeNoGrid  the same without a grid: the SQL share of the batch;
//   BM_BatchAudit/<topics>/<module>  审核 of a generated programme (ScaleWorkbook.h) with
//                        everything below it in the statement window (shown), against the same records through the same
//                        checks without the findings grid: the ratio (goal 2), the time from the
//                        command to its progress window (goal 0.5 s) and the next node opened
//                        after the audit against the same open after the checks alone, whose
//                        grid is small and whose reads are the same (goal 1), and against the same
//                        open after a second audit whose grid was freed before it (grid_ratio:
//                        the grid's own share, goal 1);
//   BM_ChecksPerRecord   the checks of module N of the same 48 records in a workbook of 1,000 and
//                        of 5,000 topics: the cost per record at both sizes (goal: ratio 1.3);
//   BM_FindingsGridPerSheet  the findings grid alone, built as the batch audit builds it with 2,000,
//                        10,000 and 20,000 sheets of 30 findings: the cost per sheet at each size
//                        (goal: ratio 20,000 : 2,000 at most 1.3).
//
//   bench_audit
//   bench_audit --benchmark_filter=BM_BatchAudit/1000

#include "AuditBatch.h"
#include "BenchMain.h"
#include "Common.h"
#include "Datam.h"
#include "InputData.h"
#include "ProgramFolder.h"
#include "Progress.h"
#include "PublicVar.h"
#include "ScaleWorkbook.h"
#include "ScriptedPrompts.h"
#include "TCell.h"
#include "TestProgramFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using vantrel::sheet::TCell;

namespace {

const QString kProgramme = QStringLiteral("2013ZX01");

QString projectId(int i) { return kProgramme + QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')); }

class Workbook {
public:
    explicit Workbook(int projects)
    {
        folder_.start();
        giYearLX = 2013;
        gsModuleCode = QStringLiteral("N");
        gsTaskCode = QStringLiteral("B");
        auto& cn = Datam->cn;
        cn.beginTransaction();
        cn.execute(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (?, '专项', 2013, 0)"), {kProgramme});
        for (int i = 0; i < projects; ++i) {
            const QString id = projectId(i);
            cn.execute(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (?, '项目', 2013, 1)"), {id});
            for (int y : {2011, 2012, 2013}) {
                cn.execute(QStringLiteral("insert into tProjYear (sProjID, iYear, iYearLX) values (?, ?, 2013)"), {id, y});
                // Yearly tables whose totals do not add up: findings on the F records.
                cn.execute(QStringLiteral("insert into tBNDF02 (sProjID, iYear, F0101, F0201, F2401) values (?, ?, 10, 3, 5)"), {id, y});
            }
            cn.execute(QStringLiteral("insert into TBNDE0 (sProjID, iYear, C01, F05, F06) values (?, 0, '单位', 40544, 41639)"), {id});
            cn.execute(QStringLiteral("insert into tBNDE01 (sProjID, iYear, C03, C18, C16, C25, C08, C08F) values "
                                      "(?, 0, '单位', '负责人', '地址', '地址', '12345678', '9')"),
                       {id});
            // Twenty bad rows of 表7 (no unit name, a bad organisation code) for 20 finding cells.
            if (i == 0)
                for (int r = 1; r <= 10; ++r)
                    cn.execute(QStringLiteral("insert into tBNDE08 (sProjID, iYear, iRowID, C01, C02, C0201) values (?, 0, ?, '', 'x', '')"),
                               {id, r});
        }
        cn.commit();
    }
    ~Workbook() { folder_.stop(); }

private:
    vantrel::ScriptedPrompts prompts_;
    TestProgramFolder folder_;
};

void auditRecords(benchmark::State& state, const QList<QPair<QString, int>>& records, bool withGrid)
{
    TCell grid;
    for (auto _ : state) {
        grid.OpenFile(programPath(QStringLiteral("cell/errors.cll")));
        int findings = 0;
        // As the audit command runs its records: one transaction, one progress window.
        const AuditBatch batch(Datam->cn);
        const ProgressHold progress;
        for (int k = 0; k < records.size(); ++k) {
            if (withGrid && k > 0) {
                grid.InsertSheet(k, 1);
                grid.CopySheet(k, 0);
            }
            if (withGrid)
                grid.SetCurSheet(k);
            int line = 2;
            bool e = false, w = false, c = false, t = false;
            const QString type = Common->GetDataTypeCodeFromProjID(records[k].first, records[k].second);
            Common->VerifyRelation(records[k].first, records[k].second, type, QStringLiteral("N"), nullptr,
                                   withGrid ? &grid : nullptr, line, e, w, c, t);
            findings += line - 2;
        }
        state.counters["findings"] = withGrid ? findings : 0;
    }
}

QList<QPair<QString, int>> programmeRecords(int projects)
{
    QList<QPair<QString, int>> out;
    for (int i = 0; i < projects; ++i)
        for (int y : {0, 2011, 2012, 2013})
            out << qMakePair(projectId(i), y);
    return out;
}

void BM_AuditOneProject(benchmark::State& state)
{
    Workbook book(1);
    auditRecords(state, {qMakePair(projectId(0), 0)}, true);
}
BENCHMARK(BM_AuditOneProject)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_AuditProgramme(benchmark::State& state)
{
    Workbook book(100);
    auditRecords(state, programmeRecords(100), true);
}
BENCHMARK(BM_AuditProgramme)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_AuditProgrammeNoGrid(benchmark::State& state)
{
    Workbook book(100);
    auditRecords(state, programmeRecords(100), false);
}
BENCHMARK(BM_AuditProgrammeNoGrid)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- The batch audit of a programme in the statement window ---------------------------------

// The window's node of a project ID (and year text), made current and opened.
bool openNode(TfrmInputData* w, const QString& id)
{
    for (QTreeWidgetItemIterator it(w->UnitTree); *it; ++it)
        if ((*it)->data(0, TCommon::StringDataRole).toString() == id &&
            (*it)->data(0, TCommon::StringData2Role).toString().isEmpty()) {
            w->UnitTree->setCurrentItem(*it);
            w->UnitTreeDblClick();
            return true;
        }
    return false;
}

// Milliseconds from the start of the watch to the first time the progress window is shown.
class ProgressWatch : public QObject {
public:
    ProgressWatch() : window_(frmProgress) { window_->installEventFilter(this); }
    ~ProgressWatch() override
    {
        if (window_)
            window_->removeEventFilter(this);
    }
    void start()
    {
        shownAfter_ = -1;
        clock_.start();
    }
    double shownAfterMs() const { return shownAfter_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && shownAfter_ < 0)
            shownAfter_ = double(clock_.nsecsElapsed()) / 1e6;
        return false;
    }

private:
    QPointer<QObject> window_;
    QElapsedTimer clock_;
    double shownAfter_ = -1;
};

double secondsOf(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e9;
}

// Seconds of the checks of `records` alone: every record through the engine, no grid, in one
// transaction and one progress window as the audit command runs them.
double checkSeconds(const QList<QPair<QString, int>>& records, const QString& module)
{
    return secondsOf([&] {
        const AuditBatch batch(Datam->cn);
        const ProgressHold progress;
        for (const auto& r : records) {
            int line = 2;
            bool e = false, wn = false, c = false, t = false;
            const QString type = Common->GetDataTypeCodeFromProjID(r.first, r.second);
            Common->VerifyRelation(r.first, r.second, type, module, nullptr, nullptr, line, e, wn, c, t);
            QCoreApplication::processEvents();
        }
    });
}

void BM_BatchAudit(benchmark::State& state)
{
    ScaleShape shape;
    shape.topics = int(state.range(0));
    shape.moduleM = state.range(1) != 0;
    const QString module = shape.moduleM ? QStringLiteral("M") : QStringLiteral("N");
    ScaleWorkbook book(shape);
    book.prompts().defaultYes = true; // the confirmation and the batch question
    gsModuleCode = module;
    const QString programme = scaleProgrammeID();
    const QString topic = scaleTopicID(0);

    std::unique_ptr<TfrmInputData> w;
    if (module == QStringLiteral("N"))
        w = std::make_unique<TfrmInputDataN>();
    else
        w = std::make_unique<TfrmInputDataM>();
    w->resize(1280, 800);
    w->show();
    QCoreApplication::processEvents();

    QList<QPair<QString, int>> records;
    {
        vantrel::db::DataSet ds(&Datam->cn);
        Common->ExecSQLQuery(
            ds, QStringLiteral("select sProjID, iYear from vProjYear where iYearLX=2013 order by sProjID, iYear"), {});
        for (ds.first(); !ds.eof(); ds.next())
            records << qMakePair(ds.asString(QStringLiteral("sProjID")), ds.asInteger(QStringLiteral("iYear")));
    }

    ProgressWatch watch;
    double checks = 0, audit = 0, toProgress = 0, nextOpen = 0, freshOpen = 0, gridFreedOpen = 0;
    int sheets = 0;
    for (auto _ : state) {
        openNode(w.get(), topic); // its workbook read once, as for any open
        if (!openNode(w.get(), programme))
            state.SkipWithError("no programme node");
        audit = secondsOf([&] {
            watch.start();
            w->cmdVerifyClick();
            // The window shows the findings (the event loop runs before the next click).
            QCoreApplication::processEvents();
        });
        toProgress = watch.shownAfterMs();
        sheets = w->Cell2->GetTotalSheets();
        // The topic opened after the audit, and the same open from the programme node once more.
        nextOpen = secondsOf([&] { openNode(w.get(), topic); });
        // The fresh open runs once the dropped grid is freed, so that it does not share the time
        // of that release, and after the checks alone, so that it finds the database's pages and
        // the processor's caches as the audit left them.
        vantrel::sheet::waitForReleases();
        openNode(w.get(), programme);
        // The checks alone: every record through the engine, no grid, in one transaction and one
        // progress window as the command runs them (after the audit: its statements are prepared).
        checks = checkSeconds(records, module);
        QCoreApplication::processEvents();
        freshOpen = secondsOf([&] { openNode(w.get(), topic); });
        // The grid's own share of the next open: the audit once more, its grid freed before the
        // same open, which then finds everything else as the audit left it.
        openNode(w.get(), programme);
        w->cmdVerifyClick();
        QCoreApplication::processEvents();
        w->Cell2->closefile();
        vantrel::sheet::waitForReleases();
        gridFreedOpen = secondsOf([&] { openNode(w.get(), topic); });
        state.SetIterationTime(audit);
    }
    state.counters["records"] = records.size();
    state.counters["sheets"] = sheets;
    state.counters["audit_s"] = audit;
    state.counters["checks_s"] = checks;
    state.counters["checks_ms_per_record"] = checks * 1000 / records.size();
    state.counters["ratio"] = audit / checks;
    state.counters["ratio_goal"] = 2;
    state.counters["to_progress_ms"] = toProgress;
    state.counters["to_progress_goal_ms"] = 500;
    state.counters["next_open_ms"] = nextOpen * 1000;
    state.counters["open_ratio"] = nextOpen / freshOpen;
    state.counters["grid_freed_open_ms"] = gridFreedOpen * 1000;
    state.counters["grid_ratio"] = nextOpen / gridFreedOpen;
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_BatchAudit)
    ->ArgNames({"topics", "M"})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({5000, 0})
    ->Args({1000, 1})
    ->Args({5000, 1})
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

// ---- The checks of a fixed set of records at a growing workbook ------------------------------

// The statements a piece of work runs, by their text, with the time each took in all (SQLite's own
// profile), to name the ones whose cost grows with the workbook (VANTREL_SQL_PROFILE=1 prints them).
class StatementProfile {
public:
    explicit StatementProfile(sqlite3* db) : db_(db)
    {
        sqlite3_trace_v2(
            db_, SQLITE_TRACE_PROFILE,
            [](unsigned, void* context, void* statement, void* ns) -> int {
                auto& entry = (*static_cast<std::map<std::string, std::pair<double, int>>*>(
                    context))[sqlite3_sql(static_cast<sqlite3_stmt*>(statement))];
                entry.first += double(*static_cast<sqlite3_int64*>(ns)) / 1e6;
                ++entry.second;
                return 0;
            },
            &byText_);
    }
    ~StatementProfile() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    void print(int top) const
    {
        std::vector<std::pair<double, std::string>> order;
        for (const auto& [sql, entry] : byText_)
            order.emplace_back(entry.first, sql);
        std::sort(order.rbegin(), order.rend());
        for (int i = 0; i < top && i < int(order.size()); ++i)
            std::fprintf(stderr, "%9.2f ms %6d x  %.300s\n", order[i].first, byText_.at(order[i].second).second,
                         order[i].second.c_str());
    }

    // The statements whose plan reads a table or view whole.
    void printScans() const
    {
        for (const auto& [sql, entry] : byText_) {
            sqlite3_stmt* plan = nullptr;
            if (sqlite3_prepare_v2(db_, ("explain query plan " + sql).c_str(), -1, &plan, nullptr) != SQLITE_OK)
                continue;
            std::string scans;
            while (sqlite3_step(plan) == SQLITE_ROW) {
                const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
                if (detail.rfind("SCAN ", 0) == 0 && detail.find("CONSTANT") == std::string::npos)
                    scans += " | " + detail;
            }
            sqlite3_finalize(plan);
            if (!scans.empty())
                std::fprintf(stderr, "SCANS%s\n   %.200s\n", scans.c_str(), sql.c_str());
        }
    }

private:
    sqlite3* db_;
    std::map<std::string, std::pair<double, int>> byText_;
};

// The same 48 records (twelve topics spread over the programme, with their three years) through the
// checks of module N in a workbook of 1,000 and of 5,000 topics: a check that reads more as the
// workbook grows shows as a cost per record that grows with it (goal: within 1.3× at 5,000 of the
// cost at 1,000). VANTREL_SQL_PROFILE=1 prints the costliest statements and those that read a
// table whole.
double checksPerRecordMs(int topics, bool profile)
{
    ScaleShape shape;
    shape.topics = topics;
    ScaleWorkbook book(shape);
    QList<QPair<QString, int>> records;
    for (int t = 0; t < 12; ++t) {
        const QString topic = scaleTopicID(t * topics / 12);
        records << qMakePair(topic, 0);
        for (int y : scaleYears(shape))
            records << qMakePair(topic, y);
    }
    checkSeconds(records, QStringLiteral("N")); // the statements prepared, the pages read
    std::unique_ptr<StatementProfile> watch;
    if (profile)
        watch = std::make_unique<StatementProfile>(Datam->cn.handle());
    const double seconds = checkSeconds(records, QStringLiteral("N"));
    if (watch) {
        std::fprintf(stderr, "-- %d topics\n", topics);
        watch->print(10);
        watch->printScans();
    }
    return seconds * 1000 / records.size();
}

void BM_ChecksPerRecord(benchmark::State& state)
{
    const bool profile = qEnvironmentVariableIntValue("VANTREL_SQL_PROFILE") != 0;
    double small = 0, large = 0;
    for (auto _ : state) {
        small = checksPerRecordMs(1000, profile);
        large = checksPerRecordMs(5000, profile);
        state.SetIterationTime((small + large) * 48 / 1000);
    }
    state.counters["ms_per_record_1000"] = small;
    state.counters["ms_per_record_5000"] = large;
    state.counters["ratio"] = large / small;
    state.counters["ratio_goal"] = 1.3;
}
BENCHMARK(BM_ChecksPerRecord)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// ---- The findings grid alone at a growing number of sheets -----------------------------------

// Seconds per sheet to build a findings grid of `sheets` sheets as the batch audit does: each
// record's sheet a copy of the template sheet kept last, its number and label, `rows` findings,
// pending events after each record, and after every third one a clean record whose sheet is made and
// dropped again; the grid hidden meanwhile, as the command keeps it.
double gridSecondsPerSheet(int sheets, int rows)
{
    QWidget window;
    auto* grid = new TCell(&window);
    window.resize(1280, 400);
    grid->resize(1280, 400);
    window.show();
    QCoreApplication::processEvents();
    grid->OpenFile(programPath(QStringLiteral("cell/errors.cll")));
    const auto label = [](int k) { return kProgramme + QStringLiteral("%1(2013年支出)").arg(k, 6, 10, QLatin1Char('0')); };
    const double seconds = secondsOf([&] {
        grid->hide();
        grid->SetCellString(5, 2, 0, QStringLiteral("编号：") + label(0));
        grid->SetSheetLabel(0, label(0));
        grid->InsertSheet(1, 1);
        grid->CopySheet(1, 0);
        for (int k = 0; k < sheets; ++k) {
            if (k > 0) {
                grid->InsertSheet(k, 1);
                grid->CopySheet(k, grid->GetTotalSheets() - 1);
                grid->SetCellString(5, 2, k, QStringLiteral("编号：") + label(k));
                grid->SetSheetLabel(k, label(k));
            }
            grid->SetCurSheet(k);
            int line = 2;
            for (int f = 0; f < rows; ++f)
                TCommon::ShowErrMsg(
                    grid, line, QString::number(1000 + f % 7),
                    QStringLiteral("[项目（课题）支出情况汇总表（表3）]中第%1行第17列的数值不允许为负。").arg(f % 11),
                    f % 3 == 0 ? QStringLiteral("请核实") : QStringLiteral("请修改"));
            grid->SetCellAlign(2, 1, k, 36);
            QCoreApplication::processEvents();
            // Every third record is clean: its sheet is made and dropped again.
            if (k % 3 == 2) {
                grid->InsertSheet(k + 1, 1);
                grid->CopySheet(k + 1, grid->GetTotalSheets() - 1);
                grid->SetCellString(5, 2, k + 1, QStringLiteral("编号：") + label(k));
                grid->SetSheetLabel(k + 1, label(k) + QStringLiteral("c"));
                grid->SetCurSheet(k + 1);
                grid->SetCellAlign(2, 1, k + 1, 36);
                grid->DeleteSheet(k + 1, 1);
                QCoreApplication::processEvents();
            }
        }
        grid->DeleteSheet(grid->GetTotalSheets() - 1, 1);
        grid->show();
        QCoreApplication::processEvents();
    });
    return seconds / sheets;
}

// The findings grid's cost per sheet at 2,000, 10,000 and 20,000 sheets of 30 findings each:
// building the grid costs in proportion to its sheets (goal: ratio 20,000 : 2,000 at most 1.3).
void BM_FindingsGridPerSheet(benchmark::State& state)
{
    const Workbook folder(1); // the program folder with the grid template
    double small = 0, middle = 0, large = 0;
    for (auto _ : state) {
        small = gridSecondsPerSheet(2000, 30);
        middle = gridSecondsPerSheet(10000, 30);
        large = gridSecondsPerSheet(20000, 30);
        state.SetIterationTime(small * 2000 + middle * 10000 + large * 20000);
    }
    state.counters["ms_per_sheet_2000"] = small * 1000;
    state.counters["ms_per_sheet_10000"] = middle * 1000;
    state.counters["ms_per_sheet_20000"] = large * 1000;
    state.counters["ratio"] = large / small;
    state.counters["ratio_goal"] = 1.3;
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_FindingsGridPerSheet)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // The workbooks are copies of the generated program folder.
    qputenv("VANTREL_PROGRAM_DIR", QByteArrayLiteral(VANTREL_GENERATED_PROGRAM_DIR));
    BenchApp bench(argc, argv);
    return bench.run();
}
