// The summaries, comparisons and transfers of a programme office's workbook at 100 to 5,000 topics
// (ScaleWorkbook.h: 100 topics to a project, every N table filled, three years, module M a copy of
// N). Each benchmark prints its ratio to the limit named for it:
//   BM_Table4OfProgramme   表4 of the programme node (its SQL, and the whole fill of the sheet with
//                          each row's best height) against one grouped query over the same rows giving the same figures,
//                          run in the same iterations; goal ratio <= 3. The iterations follow one fill that
//                          is timed on its own (first_ms: the process's first measuring of the cell fonts and
//                          the first read of the workbook's pages), and are followed by 另存为Excel of the
//                          programme node in the statement window (excel_ms, excel_ratio: every sheet filled
//                          and written);
//   BM_OpenTopic           opening one topic in the statement workspace of N (every sheet, the
//                          summaries 表2, 表3, 表6 among them) against the same at 100 topics;
//                          goal ratio <= 1.3;
//   BM_PdfOfTopic          one topic's PDF as the batch 转PDF writes it, against 100 topics; <= 1.3;
//   BM_TransferProjectToP  获取数据 M→P of one 100-topic project, per topic, against 100 topics;
//   BM_TransferProgrammeToP the same for the whole programme, per topic; goal ratio <= 1.3;
//   BM_CompareRecordM      the audit of module M without the findings grid, per record (20 topics
//                          with their years), against 100 topics; goal ratio <= 1.3.
// Each size is generated once (the benchmarks are ordered by size).
//
//   bench_scale_sql

#include "BenchMain.h"
#include "CllFile.h"
#include "Common.h"
#include "DataTransfer.h"
#include "Datam.h"
#include "InputData.h"
#include "Login.h"
#include "PdfKit.h"
#include "PrintDialog.h"
#include "PrintRouter.h"
#include "ProgramFolder.h"
#include "ProjectLevels.h"
#include "PublicVar.h"
#include "ScaleWorkbook.h"
#include "ScriptedPrompts.h"
#include "SheetRenderer.h"
#include "StatementTraits.h"
#include "SummarySheets.h"
#include "Workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

std::unique_ptr<ScaleWorkbook> current;

// The workbook of `topics` topics, generated when the size changes.
ScaleWorkbook& book(int topics)
{
    if (!current || current->shape().topics != topics) {
        current.reset();
        ScaleShape shape;
        shape.topics = topics;
        shape.moduleM = true;
        current = std::make_unique<ScaleWorkbook>(shape);
        if (frmLogin)
            frmLogin->close();
    }
    return *current;
}

double seconds(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// The time per unit of each benchmark at 100 topics, for the ratios of the larger sizes.
QMap<QString, double>& baseline()
{
    static QMap<QString, double> values;
    return values;
}

void reportAgainstBaseline(benchmark::State& state, const QString& name, double perUnit, double goal)
{
    const int topics = static_cast<int>(state.range(0));
    state.counters["per_unit_ms"] = perUnit * 1e3;
    if (topics == 100)
        baseline()[name] = perUnit;
    if (baseline().contains(name) && baseline()[name] > 0) {
        state.counters["at_100_ms"] = baseline()[name] * 1e3;
        state.counters["ratio"] = perUnit / baseline()[name];
    }
    state.counters["goal_ratio"] = goal;
}

// The figures of 表4 of the programme in one grouped query: the funding of every project and topic
// of the programme, totalled over the base records of its subtree, read as SQLite's C API reads it.
double groupedTable4(int* rows)
{
    const QByteArray sql = QByteArrayLiteral(
        "select substr(f.sProjID, 1, l.n) as id, sum(coalesce(f.F01,0) + coalesce(f.F02,0) + coalesce(f.F03,0) + "
        "coalesce(f.F04,0)), sum(f.F01), sum(f.F02), sum(f.F03), sum(f.F04) "
        "from (select 11 as n union all select 14) l, tProjInfo b join tBNDE10 f on f.sProjID = b.sProjID "
        "where b.iYearLX = 2013 and b.sProjID >= '2013ZX01' and b.sProjID < '2013ZX01' || char(1114111) "
        "and length(b.sProjID) >= l.n group by id order by id");
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(Datam->cn.handle(), sql.constData(), -1, &st, nullptr);
    double sum = 0;
    *rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++*rows;
        for (int i = 1; i < 6; ++i)
            sum += sqlite3_column_double(st, i);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    return seconds(t);
}

// The statement of 表4 of the programme node as the sheet runs it.
double table4Query(int* rows)
{
    QString sql;
    for (const QString& v : projectLevel(ProjLevel::Programme).table4Views) {
        if (!sql.isEmpty())
            sql += QStringLiteral(" Union All ");
        sql += QStringLiteral("Select * from vBN4_") + v + QStringLiteral(" Where iYearLX=2013 And ") +
               inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("'2013ZX01'"));
    }
    sql += QStringLiteral(" Order by sProjID");
    QElapsedTimer t;
    t.start();
    vantrel::db::DataSet ds(&Datam->cn);
    ds.open(sql);
    *rows = ds.recordCount();
    return seconds(t);
}

// The whole fill of 表4 of the programme into a fresh copy of the template, as the statement window
// does it; returns its time and the rows of the sheet.
double fillTable4OfProgramme(int* sheetRows)
{
    vantrel::sheet::Workbook sheets;
    QString error;
    vantrel::sheet::loadCllFile(programPath(QStringLiteral("cell/Input/BNA.cll")), sheets, &error);
    const int s = sheets.indexOfLabel(QStringLiteral("表4"));
    QElapsedTimer t;
    t.start();
    // Each row is given its best height, as the statement window measures it.
    SummaryOptions options;
    options.rowBestHeight = [&](int row) { return vantrel::sheet::bestRowHeight(sheets, s, row); };
    SummarySheets(statementTraits(QStringLiteral("N")), sheets, s, QStringLiteral("专项"), options)
        .GetSumTable4(scaleProgrammeID());
    const double time = seconds(t);
    *sheetRows = sheets.sheet(s).rows();
    return time;
}

// 另存为Excel of the programme node in the statement window of N, the node opened before; -1 when
// no file was written.
double excelOfProgramme()
{
    auto* w = new TfrmInputDataN;
    for (QTreeWidgetItemIterator it(w->UnitTree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == scaleProgrammeID())
            w->UnitTree->setCurrentItem(*it);
    w->UnitTreeDblClick();
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("programme.xlsx"));
    current->prompts().files.push_back(file);
    QElapsedTimer t;
    t.start();
    w->mnuToExcelClick();
    const double time = seconds(t);
    delete w;
    return QFileInfo(file).size() > 0 ? time : -1;
}

void BM_Table4OfProgramme(benchmark::State& state)
{
    book(static_cast<int>(state.range(0)));
    double path = 0, query = 0, limit = 0;
    int rows = 0, limitRows = 0, sheetRows = 0;
    const double first = fillTable4OfProgramme(&sheetRows);
    for (auto _ : state) {
        const double one = fillTable4OfProgramme(&sheetRows);
        path += one;
        state.SetIterationTime(one);
        query += table4Query(&rows);
        limit += groupedTable4(&limitRows);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rows"] = rows;
    state.counters["limit_rows"] = limitRows;
    state.counters["sheet_rows"] = sheetRows;
    state.counters["path_ms"] = path / n * 1e3;
    state.counters["query_ms"] = query / n * 1e3;
    state.counters["limit_ms"] = limit / n * 1e3;
    state.counters["ratio"] = limit > 0 ? path / limit : 0;
    state.counters["query_ratio"] = limit > 0 ? query / limit : 0;
    state.counters["goal_ratio"] = 3;
    state.counters["first_ms"] = first * 1e3;
    state.counters["first_ratio"] = limit > 0 ? first / (limit / n) : 0;
    const double excel = excelOfProgramme();
    if (excel < 0)
        state.SkipWithError("the Excel file was not written");
    state.counters["excel_ms"] = excel * 1e3;
    state.counters["excel_ratio"] = limit > 0 ? excel / (limit / n) : 0;
}

// Opens topics 1 and 2 of the last project in turn in one workspace (its tree built once).
void BM_OpenTopic(benchmark::State& state)
{
    const int topics = static_cast<int>(state.range(0));
    book(topics);
    auto* w = new TfrmInputDataN;
    QTreeWidgetItem* nodes[2] = {nullptr, nullptr};
    const QString ids[2] = {scaleTopicID(topics - 1), scaleTopicID(topics - 2)};
    for (QTreeWidgetItemIterator it(w->UnitTree); *it; ++it)
        for (int k = 0; k < 2; ++k)
            if ((*it)->data(0, Qt::UserRole).toString() == ids[k])
                nodes[k] = *it;
    if (!nodes[0] || !nodes[1]) {
        state.SkipWithError("the topics are not in the tree");
        delete w;
        return;
    }
    double total = 0;
    int k = 0;
    for (auto _ : state) {
        w->UnitTree->setCurrentItem(nodes[k]);
        QElapsedTimer t;
        t.start();
        w->UnitTreeDblClick();
        const double one = seconds(t);
        total += one;
        state.SetIterationTime(one);
        k = 1 - k;
    }
    state.counters["sheets"] = w->Cell1->GetTotalSheets();
    delete w;
    reportAgainstBaseline(state, QStringLiteral("open"), total / static_cast<double>(state.iterations()), 1.3);
}

void BM_PdfOfTopic(benchmark::State& state)
{
    const int topics = static_cast<int>(state.range(0));
    book(topics);
    QTemporaryDir out;
    TfrmPrint* d = printDialog(QStringLiteral("N"));
    double total = 0;
    int pages = 0, k = 0;
    for (auto _ : state) {
        const QString id = scaleTopicID(topics - 1 - k);
        const QString target = out.filePath(QStringLiteral("%1.pdf").arg(k));
        QElapsedTimer t;
        t.start();
        d->setProject({id, 0, QStringLiteral("课题") + id, QStringLiteral("E"), 1, QStringLiteral("BNE.cll")});
        d->setPdfRun(true);
        d->FormShow();
        const int result = d->PrintPDF(gsExePath + QStringLiteral("PDF"), target);
        d->setPdfRun(false);
        const double one = seconds(t);
        total += one;
        state.SetIterationTime(one);
        if (result != 1) {
            state.SkipWithError("the PDF was not written");
            break;
        }
        pages = vantrel::pdfPageCount(target);
        k = (k + 1) % 10;
    }
    delete frmPrintN;
    frmPrintN = nullptr;
    state.counters["pages"] = pages;
    reportAgainstBaseline(state, QStringLiteral("pdf"), total / static_cast<double>(state.iterations()), 1.3);
}

void transferToP(benchmark::State& state, const QString& node, const QString& type, int nodeTopics, const QString& name)
{
    book(static_cast<int>(state.range(0)));
    gsModuleCode = QStringLiteral("P");
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        DataTransfer::transferToP(node, type, true);
        const double one = seconds(t);
        total += one;
        state.SetIterationTime(one);
    }
    gsModuleCode = QStringLiteral("N");
    state.counters["rows_P"] = Datam->cn.scalar(QStringLiteral("select count(*) from tBPDE01")).toDouble();
    reportAgainstBaseline(state, name, total / static_cast<double>(state.iterations()) / nodeTopics, 1.3);
}

void BM_TransferProjectToP(benchmark::State& state)
{
    transferToP(state, scaleProjectID(0), projectLevel(ProjLevel::Project).typeCode, kScaleTopicsPerProject,
                QStringLiteral("transfer project"));
}

void BM_TransferProgrammeToP(benchmark::State& state)
{
    transferToP(state, scaleProgrammeID(), projectLevel(ProjLevel::Programme).typeCode, static_cast<int>(state.range(0)),
                QStringLiteral("transfer programme"));
}

// The records of the last 20 topics (the whole period and each year), audited in module M as the
// batch audit runs them, without the findings grid.
void BM_CompareRecordM(benchmark::State& state)
{
    const int topics = static_cast<int>(state.range(0));
    book(topics);
    gsModuleCode = QStringLiteral("M");
    QList<QPair<QString, int>> records;
    for (int t = topics - 20; t < topics; ++t) {
        records << qMakePair(scaleTopicID(t), 0);
        for (int y : scaleYears(current->shape()))
            records << qMakePair(scaleTopicID(t), y);
    }
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (const auto& [id, year] : records) {
            int line = 2;
            bool e = false, w = false, c = false, tt = false;
            const QString type = Common->GetDataTypeCodeFromProjID(id, year);
            Common->VerifyRelation(id, year, type, QStringLiteral("M"), nullptr, nullptr, line, e, w, c, tt);
        }
        const double one = seconds(t);
        total += one;
        state.SetIterationTime(one);
    }
    gsModuleCode = QStringLiteral("N");
    reportAgainstBaseline(state, QStringLiteral("compare"),
                          total / static_cast<double>(state.iterations()) / static_cast<double>(records.size()), 1.3);
}

void sizes(benchmark::internal::Benchmark* b, std::initializer_list<int> topics, int iterations)
{
    b->ArgName("topics")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(iterations);
    for (int t : topics)
        b->Arg(t);
}

// Ordered by size, so that each workbook is generated once.
BENCHMARK(BM_OpenTopic)->Apply([](auto* b) { sizes(b, {100}, 20); });
BENCHMARK(BM_PdfOfTopic)->Apply([](auto* b) { sizes(b, {100}, 4); });
BENCHMARK(BM_CompareRecordM)->Apply([](auto* b) { sizes(b, {100}, 3); });
BENCHMARK(BM_TransferProjectToP)->Apply([](auto* b) { sizes(b, {100}, 3); });
BENCHMARK(BM_TransferProgrammeToP)->Apply([](auto* b) { sizes(b, {100}, 3); });
BENCHMARK(BM_Table4OfProgramme)->Apply([](auto* b) { sizes(b, {1000}, 3); });
BENCHMARK(BM_OpenTopic)->Apply([](auto* b) { sizes(b, {1000}, 20); });
BENCHMARK(BM_PdfOfTopic)->Apply([](auto* b) { sizes(b, {1000}, 4); });
BENCHMARK(BM_CompareRecordM)->Apply([](auto* b) { sizes(b, {1000}, 3); });
BENCHMARK(BM_TransferProjectToP)->Apply([](auto* b) { sizes(b, {1000}, 3); });
BENCHMARK(BM_TransferProgrammeToP)->Apply([](auto* b) { sizes(b, {1000}, 3); });
BENCHMARK(BM_CompareRecordM)->Apply([](auto* b) { sizes(b, {3000}, 3); });
BENCHMARK(BM_TransferProjectToP)->Apply([](auto* b) { sizes(b, {3000}, 3); });
BENCHMARK(BM_TransferProgrammeToP)->Apply([](auto* b) { sizes(b, {3000}, 2); });
BENCHMARK(BM_Table4OfProgramme)->Apply([](auto* b) { sizes(b, {5000}, 2); });
BENCHMARK(BM_OpenTopic)->Apply([](auto* b) { sizes(b, {5000}, 20); });
BENCHMARK(BM_PdfOfTopic)->Apply([](auto* b) { sizes(b, {5000}, 4); });
BENCHMARK(BM_CompareRecordM)->Apply([](auto* b) { sizes(b, {5000}, 3); });
BENCHMARK(BM_TransferProjectToP)->Apply([](auto* b) { sizes(b, {5000}, 3); });
BENCHMARK(BM_TransferProgrammeToP)->Apply([](auto* b) { sizes(b, {5000}, 2); });

} // namespace

int main(int argc, char** argv)
{
    qputenv("VANTREL_PROGRAM_DIR", QByteArrayLiteral(VANTREL_GENERATED_PROGRAM_DIR));
    BenchApp bench(argc, argv);
    const int rc = bench.run();
    current.reset();
    return rc;
}
