// PDF export of module N: one reported type E project (a work package with two budget years, every
// sheet and its report text, the years' sheets after it) into one file, and a batch of 20 such
// projects, one file each, as the statement workspace's 转PDF drives the print dialog. Runs on a copy
// of the generated program folder.
//
//   bench_print --benchmark_min_time=3x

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

namespace {

constexpr int kBatch = 20;

QString projectID(int i) { return QStringLiteral("2013ZX01001001001%1").arg(i, 5, 10, QLatin1Char('0')); }

class QuietPrompts final : public vantrel::PromptService, public vantrel::WaitService {
public:
    void message(vantrel::MessageKind kind, const QString&, const QString& text) override
    {
        if (kind == vantrel::MessageKind::Error)
            qFatal("%s", qPrintable(text));
    }
    bool askYesNo(const QString&, const QString&, vantrel::MessageKind) override { return true; }
    vantrel::Answer askYesNoCancel(const QString&, const QString&) override { return vantrel::Answer::No; }
    bool askOkCancel(const QString&, const QString&, vantrel::MessageKind) override { return true; }
    QString saveFileName(const vantrel::FileDialogRequest&) override { return {}; }
    QString openFileName(const vantrel::FileDialogRequest&) override { return {}; }
    QStringList openFileNames(const vantrel::FileDialogRequest&) override { return {}; }
    QString folderName(const QString&, const QString&) override { return {}; }
    int execDialog(QDialog&) override { return 0; }
    void preview(const QString&, const std::function<void(QWidget*)>&) override {}
    void pause(int) override {}
    void processEvents() override {}
};

class Fixture {
public:
    Fixture()
    {
        vantrel::setPrompts(&prompts_);
        vantrel::setWaits(&prompts_);
        const QDir src(QStringLiteral(VANTREL_GENERATED_PROGRAM_DIR));
        for (const QFileInfo& e : src.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (e.isDir())
                vantrel::copyFolderTree(e.absoluteFilePath(), dir_.filePath(e.fileName()));
            else if (e.suffix() == QStringLiteral("ini") || e.suffix() == QStringLiteral("mdb"))
                QFile::copy(e.absoluteFilePath(), dir_.filePath(e.fileName()));
        }
        createApplicationObjects(dir_.path() + QLatin1Char('/'));
        giYearLX = 2013;
        gsModuleCode = QStringLiteral("N");
        gsWorkBook = QStringLiteral("2013验收");
        auto& cn = Datam->cn;
        for (int i = 0; i < kBatch; ++i) {
            const QString id = projectID(i);
            cn.execute(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (?, ?, 2013, 1)"),
                       {id, QStringLiteral("任务%1").arg(i)});
            for (int y : {2012, 2013})
                cn.execute(QStringLiteral("insert into tProjYear (sProjID, iYear, iYearLX) values (?, ?, 2013)"), {id, y});
            cn.execute(QStringLiteral("insert into tBNDE02 (sProjID, iYear, F0101, F0401) values (?, 0, 100.5, 12.35)"), {id});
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
        d->setPdfRun(false);
        return result == 1 ? vantrel::pdfPageCount(target) : -1;
    }
    QString out(const QString& name) const { return out_.filePath(name); }

private:
    QTemporaryDir dir_;
    QTemporaryDir out_;
    QuietPrompts prompts_;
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
    state.counters["parts"] = frmPrintN ? frmPrintN->iPDFPrintIndex : 0;
}
BENCHMARK(BM_PdfOfOneProject)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Fixture f;
    fixture = &f;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
