// The statement workspace's main road on module N: open a type E project whose floating sheets
// hold 500 rows (表7) and 500 rows (表8), show every sheet once, and save it. Runs on a copy of the
// generated program folder. The counters give the goal of the open, the statements prepared per
// open, and the peak memory of the process before the first open (the objects of the run, as at
// the login window) and with the project open.
//
//   bench_statements --benchmark_min_time=10x

#include "BenchMain.h"
#include "Datam.h"
#include "InputData.h"
#include "Login.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "ShellActions.h"
#include "StartUp.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>

#include "QuietPrompts.h"

namespace {

const QString kID = QStringLiteral("2013ZX01001");
constexpr int kRows = 500;

class Fixture {
public:
    Fixture()
    {
        vantrel::setPrompts(&prompts_);
        vantrel::setWaits(&prompts_);
        copyProgramFolder(QStringLiteral(VANTREL_GENERATED_PROGRAM_DIR), dir_.path());
        createApplicationObjects(dir_.path() + QLatin1Char('/'));
        giYearLX = 2013;
        gsModuleCode = QStringLiteral("N");
        frmLogin->close(); // past the login, as when a project is opened
        auto& cn = Datam->cn;
        cn.execute(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (?, '基准项目', 2013, 1)"), {kID});
        for (int y : {2011, 2012, 2013})
            cn.execute(QStringLiteral("insert into tProjYear (sProjID, iYear, iYearLX) values (?, ?, 2013)"), {kID, y});
        vantrel::db::Transaction t(cn);
        for (int i = 1; i <= kRows; ++i) {
            cn.execute(QStringLiteral("insert into tBNDE08 (sProjID, iYear, iRowID, C01, C02, F03, F04, F05) values (?, 0, ?, ?, '01', ?, ?, ?)"),
                       {kID, i, QStringLiteral("资产%1").arg(i), i * 1.5, i * 2.25, i * 0.5});
            cn.execute(QStringLiteral("insert into TBNDE09 (sProjID, iYear, iRowID, C01, C02, F04, F05) values (?, 0, ?, ?, '单位', ?, ?)"),
                       {kID, i, QStringLiteral("付款%1").arg(i), i * 3.0, i * 1.25});
        }
        t.commit();
    }
    ~Fixture() { destroyApplicationObjects(); }

    // A fresh workspace with the project opened and every sheet shown once.
    TfrmInputDataN* openAndShowAll()
    {
        auto* w = new TfrmInputDataN;
        for (QTreeWidgetItemIterator it(w->UnitTree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == kID) {
                w->UnitTree->setCurrentItem(*it);
                break;
            }
        w->UnitTreeDblClick();
        for (int s = 1; s < w->Cell1->GetTotalSheets(); ++s)
            w->Cell1->SetCurSheet(s);
        return w;
    }

private:
    QTemporaryDir dir_;
    QuietPrompts prompts_{false, vantrel::Answer::No, false};
};

Fixture* fixture = nullptr;
double peakAtStartMiB = 0;

void BM_OpenAndShowEverySheet(benchmark::State& state)
{
    const auto prepared = [] { return Datam->cn.preparedCount() + Datam->cnLib.preparedCount(); };
    const quint64 preparedBefore = prepared();
    for (auto _ : state) {
        TfrmInputDataN* w = fixture->openAndShowAll();
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
    state.counters["goal_ms"] = 50;
    state.counters["prepared_per_open"] =
        static_cast<double>(prepared() - preparedBefore) / static_cast<double>(state.iterations());
    state.counters["peak_at_start_MiB"] = peakAtStartMiB;
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_OpenAndShowEverySheet)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_Save(benchmark::State& state)
{
    TfrmInputDataN* w = fixture->openAndShowAll();
    for (auto _ : state) {
        state.PauseTiming();
        w->cmdEditClick();
        state.ResumeTiming();
        w->cmdSaveClick();
    }
    if (w->cmdSave->isEnabled())
        state.SkipWithError("the save did not end");
    const int stored = Datam->cn.scalar(QStringLiteral("select count(*) from tBNDE08 where sProjID=?"), {kID}).toInt();
    const int shown = w->Cell1->GetRows(w->Cell1->workbook().indexOfLabel(QStringLiteral("表7")));
    state.counters["rows_stored"] = stored;
    state.counters["grid_rows_7"] = shown;
    state.counters["sheets"] = w->Cell1->GetTotalSheets();
    delete w;
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    BenchApp bench(argc, argv);
    Fixture f;
    fixture = &f;
    peakAtStartMiB = peakMiB();
    return bench.run();
}
