// The statistics query over a workbook of 1,000 projects (100 projects of 9 base topics each):
// three conditions (funding mode, approved and spent totals), ten result fields, levels 项目 and
// 课题, the list filled. Once over the statistics tables (BR_1&6.cll), once over the yearly
// statements of module N (BR_1&5.cll). Runs on a copy of the generated program folder.
//
//   bench_search --benchmark_min_time=20x

#include "BenchMain.h"
#include "Database.h"
#include "Datam.h"
#include "PublicVar.h"
#include "QuietPrompts.h"
#include "ScriptedPrompts.h"
#include "Search.h"
#include "ShellActions.h"
#include "StartUp.h"
#include "TCell.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

const QStringList kFields = {"sProjID", "sProjName", "sUnitName", "sFundMode", "iMinYear", "iMaxYear",
                             "FA0101", "FA0102", "FB0101", "FC0101"};

class Fixture {
public:
    Fixture()
    {
        copyProgramFolder(QStringLiteral(VANTREL_GENERATED_PROGRAM_DIR), dir_.path());
        createApplicationObjects(dir_.path() + QLatin1Char('/'));
        gsWorkBook = QStringLiteral("2013验收");
        giYearLX = 2013;
        auto& cn = Datam->cn;
        cn.close();
        cn.open(dir_.filePath(QStringLiteral("UserData/2013验收/") + gsDBFileName));
        vantrel::db::Transaction t(cn);
        const auto project = [&](const QString& id, int base) {
            cn.execute(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (?, ?, 2013, ?)"),
                       {id, QStringLiteral("项目") + id, base});
            const QString mode = id.endsWith(QLatin1Char('3')) ? QStringLiteral("后补助") : QStringLiteral("前补助");
            cn.execute(QStringLiteral("insert into tBRDF01F (sProjID, iYear, C21) values (?, 0, ?)"), {id, mode});
            cn.execute(QStringLiteral("insert into tBNDE01 (sProjID, iYear, C03, C05) values (?, 0, ?, ?)"),
                       {id, QStringLiteral("承担单位") + id.right(3), mode});
        };
        for (int p = 1; p <= 100; ++p) {
            const QString pid = QStringLiteral("2013ZX01%1").arg(p, 3, 10, QLatin1Char('0'));
            project(pid, 0);
            for (int k = 1; k <= 9; ++k) {
                const QString tid = pid + QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
                project(tid, 1);
                for (int y = 2011; y <= 2013; ++y) {
                    cn.execute(QStringLiteral("insert into tProjYear values (?, ?, 2013)"), {tid, y});
                    cn.execute(QStringLiteral("insert into tBNDF01 (sProjID, iYear, F0101, F0102) values (?, ?, ?, ?)"),
                               {tid, y, 10.0 * k, 5.0 * k});
                    cn.execute(QStringLiteral("insert into tBNDF03 (sProjID, iYear, F0101) values (?, ?, ?)"), {tid, y, 8.0 * k});
                }
                for (const char* table : {"tBRDF01", "tBRDF02", "tBRDF03"})
                    cn.execute(QStringLiteral("insert into %1 (sProjID, iYear, F0101, F0102) values (?, 0, ?, ?)").arg(QLatin1String(table)),
                               {tid, 30.0 * k, 15.0 * k});
            }
        }
        t.commit();
    }
    ~Fixture() { destroyApplicationObjects(); }

    // A window on the query kind with the conditions and fields of the run.
    TfrmSearch* open(const QString& kind)
    {
        auto* w = new TfrmSearch;
        for (int i = 0; i < w->tvSearchType->topLevelItem(0)->childCount(); ++i)
            if (w->tvSearchType->topLevelItem(0)->child(i)->data(0, Qt::UserRole).toString() == kind)
                w->tvSearchType->setCurrentItem(w->tvSearchType->topLevelItem(0)->child(i));
        w->tvSearchTypeDblClick();
        for (int i = 0; i < w->tvResultField->topLevelItemCount(); ++i) {
            QTreeWidgetItem* node = w->tvResultField->topLevelItem(i);
            node->setCheckState(0, kFields.contains(node->data(0, Qt::UserRole + 1).toString()) ? Qt::Checked : Qt::Unchecked);
        }
        w->chkSubTopic->setChecked(false);
        w->chkTask->setChecked(false);
        w->Cell1->SetCellString(5, 6, 0, QStringLiteral("前补助"));
        w->Cell1->SetCellString(2, 5, 1, QStringLiteral(">=50"));
        w->Cell1->SetCellString(6, 5, 1, QStringLiteral("<=2000"));
        return w;
    }

    vantrel::ScriptedPrompts prompts;

private:
    QTemporaryDir dir_;
};

Fixture* fixture = nullptr;

void runSearch(benchmark::State& state, const QString& kind)
{
    TfrmSearch* w = fixture->open(kind);
    for (auto _ : state)
        w->btnSearchClick();
    if (!fixture->prompts.recorded.isEmpty())
        state.SkipWithError(qPrintable(fixture->prompts.lastText()));
    state.counters["rows"] = w->lvResult->topLevelItemCount();
    state.counters["columns"] = w->lvResult->columnCount() - 1;
    delete w;
}

void BM_SearchStatistics(benchmark::State& state) { runSearch(state, QStringLiteral("BR_1&6.cll")); }
BENCHMARK(BM_SearchStatistics)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchStatements(benchmark::State& state) { runSearch(state, QStringLiteral("BR_1&5.cll")); }
BENCHMARK(BM_SearchStatements)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    BenchApp bench(argc, argv);
    Fixture f;
    fixture = &f;
    return bench.run();
}
