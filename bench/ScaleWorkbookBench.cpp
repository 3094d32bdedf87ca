// Generation of the programme workbooks of the large-workbook benchmarks: 100 to 5,000 topics, every
// statement table of module N filled, three years, a report text per topic (ScaleWorkbook.h).
//
//   bench_scale_workbook

#include "BenchMain.h"
#include "Datam.h"
#include "ScaleWorkbook.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

void BM_GenerateWorkbook(benchmark::State& state)
{
    const int topics = static_cast<int>(state.range(0));
    ScaleShape shape;
    shape.topics = topics;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        ScaleWorkbook book(shape);
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        state.counters["yearly_rows"] = Datam->cn.scalar(QStringLiteral("select count(*) from tBNDF01")).toDouble();
    }
}
BENCHMARK(BM_GenerateWorkbook)
    ->ArgName("topics")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("VANTREL_PROGRAM_DIR", QByteArrayLiteral(VANTREL_GENERATED_PROGRAM_DIR));
    BenchApp bench(argc, argv);
    return bench.run();
}
