// PDF export of module N: one reported type E project (a work package with two budget years, every
// sheet and its report text, the years' sheets after it) into one file, and a batch of 20 such
// projects, one file each, as the statement workspace's 转PDF drives the print dialog. Runs on a copy
// of the generated program folder.
//
//   bench_print --benchmark_min_time=3x
//
// BENCH_PRINT_OUT=<folder> keeps the written files there (to look at the pages).

#include "BenchMain.h"
#include "Common.h"
#include "Datam.h"
#include "PdfKit.h"
#include "PrintDialog.h"
#include "PrintRouter.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "ShellActions.h"
#include "StartUp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "QuietPrompts.h"

namespace {

constexpr int kBatch = 20;

QString projectID(int i) { return QStringLiteral("2013ZX01001001001%1").arg(i, 5, 10, QLatin1Char('0')); }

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
        gsWorkBook = QStringLiteral("2013验收");
        auto& cn = Datam->cn;
        // Projects 0 … 19 are reported; project 20 is not (informal pages with the background picture).
        for (int i = 0; i <= kBatch; ++i) {
            const QString id = projectID(i);
            cn.execute(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (?, ?, 2013, 1)"),
                       {id, QStringLiteral("任务%1").arg(i)});
            for (int y : {2012, 2013})
                cn.execute(QStringLiteral("insert into tProjYear (sProjID, iYear, iYearLX) values (?, ?, 2013)"), {id, y});
            cn.execute(QStringLiteral("insert into tBNDE02 (sProjID, iYear, F0101, F0401) values (?, 0, 100.5, 12.35)"), {id});
            if (i < kBatch)
                cn.execute(QStringLiteral("insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode, sDataStatus, fReportDate) "
                                          "values (?, 2013, 'B', 'N', '0000100000', 41500.5)"),
                           {id});
            const QString doc = TCommon::GetTextFileName(id, QString(), gsTaskCode, QStringLiteral("N"));
            QDir().mkpath(QFileInfo(doc).path());
            QFile f(doc);
            f.open(QIODevice::WriteOnly);
            f.write(QStringLiteral("<html><body><h1>财务收支情况报告</h1><p>%1</p></body></html>")
                        .arg(QStringLiteral("本课题经费使用合规。").repeated(400))
                        .toUtf8());
        }
    }
    ~Fixture()
    {
        delete frmPrintN;
        destroyApplicationObjects();
    }

    // One project into one file, as 转PDF does it.
    int exportOne(int i, const QString& target)
    {
        TfrmPrint* d = printDialog(QStringLiteral("N"));
        const QString id = projectID(i);
        d->setProject({id, 0, QStringLiteral("任务%1").arg(i), QStringLiteral("E"), 1, QStringLiteral("BNE.cll")});
        d->setPdfRun(true);
        d->FormShow();
        const int result = d->PrintPDF(gsExePath + QStringLiteral("PDF"), target);
        parts_ = d->iPDFPrintIndex;
        d->setPdfRun(false);
        return result == 1 ? vantrel::pdfPageCount(target) : -1;
    }
    QString out(const QString& name) const
    {
        const QString keep = qEnvironmentVariable("BENCH_PRINT_OUT");
        return keep.isEmpty() ? out_.filePath(name) : QDir(keep).filePath(name);
    }
    int parts() const { return parts_; }

private:
    QTemporaryDir dir_;
    QTemporaryDir out_;
    int parts_ = 0;
    QuietPrompts prompts_{true, vantrel::Answer::No, false};
};

Fixture* fixture = nullptr;

void BM_PdfOfOneProject(benchmark::State& state)
{
    int pages = 0;
    for (auto _ : state)
        pages = fixture->exportOne(0, fixture->out(QStringLiteral("one.pdf")));
    if (pages <= 0)
        state.SkipWithError("the PDF was not written");
    state.counters["pages"] = pages;
    state.counters["parts"] = fixture->parts();
}
BENCHMARK(BM_PdfOfOneProject)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same project unreported: informal pages, the background picture on every page.
void BM_PdfOfOneUnreportedProject(benchmark::State& state)
{
    int pages = 0;
    for (auto _ : state)
        pages = fixture->exportOne(kBatch, fixture->out(QStringLiteral("informal.pdf")));
    if (pages <= 0)
        state.SkipWithError("the PDF was not written");
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PdfOfOneUnreportedProject)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdfBatchOf20(benchmark::State& state)
{
    int pages = 0;
    for (auto _ : state) {
        pages = 0;
        for (int i = 0; i < kBatch; ++i) {
            const int n = fixture->exportOne(i, fixture->out(QStringLiteral("p%1.pdf").arg(i)));
            if (n <= 0) {
                state.SkipWithError("a PDF was not written");
                return;
            }
            pages += n;
        }
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PdfBatchOf20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    BenchApp bench(argc, argv);
    Fixture f;
    fixture = &f;
    return bench.run();
}
