// The summaries, comparisons and transfers of a programme office's workbook at 100 to 5,000 topics
// (ScaleWorkbook.h: 100 topics to a project, every N table filled, three years, module M a copy of
// N). Each benchmark prints its ratio to the limit named for it:
//   BM_Table4OfProgramme   表4 of the programme node (its SQL, and the whole fill of the sheet with
//                          each row's best height) against one grouped query over the same rows giving the same figures,
//                          run in the same iterations, each the median of its iterations; goal ratio <= 3. The iterations follow one fill that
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
//                          with their years), against 100 topics; goal ratio <= 1.3;
//   BM_RenameProject       the change of the last project's ID, per topic, against 100 topics; <= 1.3;
//   BM_CompareRecordP      the comparison audit of module P, per record (20 topics), against 100
//                          topics; goal ratio <= 1.3.
// Each size is generated once (the benchmarks are ordered by size). The open and the PDF report the
// median of their iterations, after one that is not counted, and take their figure at 100 topics
// in the same run, by turns with the larger workbook.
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
#include "ProjInfo.h"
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
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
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

// The median of the times of the iterations (a time the machine's other work stretched does not
// move it, as it moves the mean).
double median(QList<double> times)
{
    if (times.isEmpty())
        return 0;
    std::sort(times.begin(), times.end());
    const qsizetype m = times.size() / 2;
    return times.size() % 2 ? times[m] : (times[m - 1] + times[m]) / 2;
}

void BM_Table4OfProgramme(benchmark::State& state)
{
    book(static_cast<int>(state.range(0)));
    QList<double> paths, queries, limits;
    int rows = 0, limitRows = 0, sheetRows = 0;
    const double first = fillTable4OfProgramme(&sheetRows);
    for (auto _ : state) {
        const double one = fillTable4OfProgramme(&sheetRows);
        paths.append(one);
        state.SetIterationTime(one);
        queries.append(table4Query(&rows));
        limits.append(groupedTable4(&limitRows));
    }
    // The medians of the iterations: an iteration the machine's other work stretched does not move
    // the ratio.
    const double path = median(paths), query = median(queries), limit = median(limits);
    state.counters["rows"] = rows;
    state.counters["limit_rows"] = limitRows;
    state.counters["sheet_rows"] = sheetRows;
    state.counters["path_ms"] = path * 1e3;
    state.counters["query_ms"] = query * 1e3;
    state.counters["limit_ms"] = limit * 1e3;
    state.counters["ratio"] = limit > 0 ? path / limit : 0;
    state.counters["query_ratio"] = limit > 0 ? query / limit : 0;
    state.counters["goal_ratio"] = 3;
    state.counters["first_ms"] = first * 1e3;
    state.counters["first_ratio"] = limit > 0 ? first / limit : 0;
    const double excel = excelOfProgramme();
    if (excel < 0)
        state.SkipWithError("the Excel file was not written");
    state.counters["excel_ms"] = excel * 1e3;
    state.counters["excel_ratio"] = limit > 0 ? excel / limit : 0;
}

// A workbook database of 100 topics beside the current workbook, made once for it.
QString referenceDatabase()
{
    static const ScaleWorkbook* madeFor = nullptr;
    static QString path;
    if (madeFor == current.get())
        return path;
    const QString folder = current->folderPath() + QStringLiteral("/reference");
    QDir().mkpath(folder);
    path = folder + QLatin1Char('/') + gsDBFileName;
    QFile::remove(path);
    ScaleShape shape = current->shape();
    shape.topics = 100;
    shape.docFolder.clear();
    const QString pristine = QStringLiteral(VANTREL_GENERATED_PROGRAM_DIR) + QStringLiteral("/UserData/") +
                             QStringLiteral("%1验收/").arg(shape.yearLX) + gsDBFileName;
    sqlite3* db = nullptr;
    if (!QFile::copy(pristine, path) ||
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        qFatal("the reference workbook cannot be made at %s", qPrintable(path));
    fillScaleWorkbook(db, shape);
    sqlite3_close(db);
    madeFor = current.get();
    return path;
}

// Points the workbook connection at `path`, its schema read.
void useDatabase(const QString& path)
{
    auto& cn = Datam->cn;
    cn.close();
    cn.open(path);
    cn.setDatabaseFile(path);
    cn.scalar(QStringLiteral("select count(*) from sqlite_master"));
}

enum class Side { Here, Reference };

struct Medians {
    double here = 0;
    double reference = 0;
};

// Measures run(Side::Here) on the current workbook in the benchmark's iterations and, above 100
// topics, run(Side::Reference) as often on the reference workbook of 100 topics, by turns of
// `turn` runs, so that both sizes run under the same load of the machine: a figure taken at 100
// topics minutes before drifts with the load of a shared machine by more than the goal allows.
// The first run and, after each change of workbook, `warmUps` runs warm the connection and are not
// counted. run returns the seconds to count.
Medians measureInTurns(benchmark::State& state, int turn, int warmUps, const std::function<double(Side)>& run)
{
    const bool withReference = current->shape().topics > 100;
    const auto warmUp = [&](Side side, int runs) {
        for (int k = 0; k < runs; ++k)
            run(side);
    };
    QList<double> here, reference;
    warmUp(Side::Here, std::max(warmUps, 1));
    for (auto _ : state) {
        if (withReference && here.size() % turn == 0) {
            useDatabase(referenceDatabase());
            warmUp(Side::Reference, warmUps);
            for (int k = 0; k < turn; ++k)
                reference << run(Side::Reference);
            useDatabase(current->databasePath());
            warmUp(Side::Here, warmUps);
        }
        const double one = run(Side::Here);
        here << one;
        state.SetIterationTime(one);
    }
    return {median(here), withReference ? median(reference) : median(here)};
}

void reportAgainstReference(benchmark::State& state, const Medians& m, double goal)
{
    state.counters["per_unit_ms"] = m.here * 1e3;
    state.counters["at_100_ms"] = m.reference * 1e3;
    state.counters["ratio"] = m.reference > 0 ? m.here / m.reference : 0;
    state.counters["goal_ratio"] = goal;
}

// A workspace of module N on the workbook now connected, and two topics of its last project.
struct TopicWorkspace {
    explicit TopicWorkspace(int topics) : w(new TfrmInputDataN)
    {
        // The topic's own node, not one of its year nodes (which carry the same ID).
        for (int k = 0; k < 2; ++k)
            nodes[k] = TCommon::FindProjectNode(w->UnitTree, scaleTopicID(topics - 1 - k), [](const QTreeWidgetItem* n) {
                return TCommon::NodeStringData2(n).trimmed().isEmpty();
            });
    }
    ~TopicWorkspace() { delete w; }
    TopicWorkspace(const TopicWorkspace&) = delete;
    TopicWorkspace& operator=(const TopicWorkspace&) = delete;
    bool found() const { return nodes[0] && nodes[1]; }

    // Opens the next of the two topics and shows each of its sheets once (each filled on its first
    // show: the summaries 表2, 表3 and 表6 among them), as a user reads a topic. Returns the time of
    // the whole; openOnly receives that of the open alone.
    double openEverySheet(double* openOnly)
    {
        w->UnitTree->setCurrentItem(nodes[next]);
        next = 1 - next;
        QElapsedTimer t;
        t.start();
        w->UnitTreeDblClick();
        *openOnly = seconds(t);
        const int shown = w->Cell1->GetCurSheet();
        for (int s = 0; s < w->Cell1->GetTotalSheets(); ++s)
            if (s != shown)
                w->Cell1->SetCurSheet(s);
        return seconds(t);
    }

    TfrmInputDataN* w;
    QTreeWidgetItem* nodes[2] = {nullptr, nullptr};
    int next = 0;
};

// Opens topics 1 and 2 of the last project in turn in one workspace (its tree built once), every
// sheet shown; above 100 topics by turns with the same on a workbook of 100 topics.
void BM_OpenTopic(benchmark::State& state)
{
    const int topics = static_cast<int>(state.range(0));
    book(topics);
    TopicWorkspace here(topics);
    if (!here.found()) {
        state.SkipWithError("the topics are not in the tree");
        return;
    }
    std::unique_ptr<TopicWorkspace> reference;
    QList<double> opens;
    const Medians m = measureInTurns(state, 4, 2, [&](Side side) {
        double open = 0;
        if (side == Side::Here) {
            const double one = here.openEverySheet(&open);
            opens << open;
            return one;
        }
        if (!reference)
            reference = std::make_unique<TopicWorkspace>(100);
        return reference->openEverySheet(&open);
    });
    state.counters["sheets"] = here.w->Cell1->GetTotalSheets();
    state.counters["open_only_ms"] = median(opens) * 1e3;
    reportAgainstReference(state, m, 1.3);
}

// One topic's PDF as the batch writes it, the last ten topics taken in turn; above 100 topics by
// turns with the same on a workbook of 100 topics.
void BM_PdfOfTopic(benchmark::State& state)
{
    const int topics = static_cast<int>(state.range(0));
    book(topics);
    QTemporaryDir out;
    TfrmPrint* d = printDialog(QStringLiteral("N"));
    int pages = 0, k = 0;
    bool written = true;
    const Medians m = measureInTurns(state, 2, 1, [&](Side side) {
        const QString id = scaleTopicID((side == Side::Here ? topics : 100) - 1 - k);
        const QString target = out.filePath(QStringLiteral("%1.pdf").arg(k));
        k = (k + 1) % 10;
        QElapsedTimer t;
        t.start();
        d->setProject({id, 0, QStringLiteral("课题") + id, QStringLiteral("E"), 1, QStringLiteral("BNE.cll")});
        d->setPdfRun(true);
        d->FormShow();
        written = d->PrintPDF(gsExePath + QStringLiteral("PDF"), target) == 1 && written;
        d->setPdfRun(false);
        const double one = seconds(t);
        if (side == Side::Here)
            pages = vantrel::pdfPageCount(target);
        return one;
    });
    delete frmPrintN;
    frmPrintN = nullptr;
    if (!written)
        state.SkipWithError("a PDF was not written");
    state.counters["pages"] = pages;
    reportAgainstReference(state, m, 1.3);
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

// The project editor's change of the last project's ID (its checks, and the rows of its 100 topics
// renamed in every table), there and back.
void BM_RenameProject(benchmark::State& state)
{
    const int topics = static_cast<int>(state.range(0));
    book(topics);
    const int last = (topics - 1) / kScaleTopicsPerProject;
    const QString ids[2] = {scaleProjectID(last), scaleProjectID(last + 100)};
    double total = 0;
    int k = 0, answer = 0;
    for (auto _ : state) {
        TProjInfo record(QString(), ids[1 - k], QStringLiteral("项目") + ids[1 - k], giYearLX,
                         TProjInfo::GetProjTypeByID(ids[1 - k]), levelCodeOf(ids[1 - k], ProjLevel::Programme), 0, 0, 0,
                         QString(), 0, 0, 0);
        record.SetOriginalProjID(ids[k]);
        record.SetOriginalBaseFlag(0);
        QElapsedTimer t;
        t.start();
        answer = record.ModifyProjComplete();
        const double one = seconds(t);
        total += one;
        state.SetIterationTime(one);
        if (answer != 1) {
            state.SkipWithError("the change was refused");
            return;
        }
        k = 1 - k;
    }
    state.counters["rows"] = Datam->cn
                                 .scalar(QStringLiteral("select count(*) from tProjInfo where ") +
                                             inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1")),
                                         {ids[k]})
                                 .toDouble();
    reportAgainstBaseline(state, QStringLiteral("rename"),
                          total / static_cast<double>(state.iterations()) / kScaleTopicsPerProject, 1.3);
}

// The comparison audit of module P for the last 20 topics (the acceptance rules, which sum the
// audited years of each record's subtree), after 获取数据 M→P of their project.
void BM_CompareRecordP(benchmark::State& state)
{
    const int topics = static_cast<int>(state.range(0));
    book(topics);
    const QString project = scaleProjectOfTopic(topics - 1);
    gsModuleCode = QStringLiteral("P");
    DataTransfer::transferToP(project, projectLevel(ProjLevel::Project).typeCode, true);
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (int i = topics - 20; i < topics; ++i) {
            const QString id = scaleTopicID(i);
            const QString letter = TCommon::GetLevelLetter(id);
            int line = 2;
            bool error = false, warning = false;
            Common->VerifyFunction(id, 0, letter, QStringLiteral("XP") + letter, 1, nullptr, nullptr, line, error, warning);
        }
        const double one = seconds(t);
        total += one;
        state.SetIterationTime(one);
    }
    gsModuleCode = QStringLiteral("N");
    reportAgainstBaseline(state, QStringLiteral("compare P"), total / static_cast<double>(state.iterations()) / 20, 1.3);
}

void sizes(benchmark::internal::Benchmark* b, std::initializer_list<int> topics, int iterations)
{
    b->ArgName("topics")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(iterations);
    for (int t : topics)
        b->Arg(t);
}

// Ordered by size, so that each workbook is generated once.
BENCHMARK(BM_OpenTopic)->Apply([](auto* b) { sizes(b, {100}, 40); });
BENCHMARK(BM_PdfOfTopic)->Apply([](auto* b) { sizes(b, {100}, 8); });
BENCHMARK(BM_CompareRecordM)->Apply([](auto* b) { sizes(b, {100}, 3); });
BENCHMARK(BM_TransferProjectToP)->Apply([](auto* b) { sizes(b, {100}, 3); });
BENCHMARK(BM_TransferProgrammeToP)->Apply([](auto* b) { sizes(b, {100}, 3); });
BENCHMARK(BM_RenameProject)->Apply([](auto* b) { sizes(b, {100}, 4); });
BENCHMARK(BM_CompareRecordP)->Apply([](auto* b) { sizes(b, {100}, 3); });
BENCHMARK(BM_Table4OfProgramme)->Apply([](auto* b) { sizes(b, {1000}, 31); });
BENCHMARK(BM_OpenTopic)->Apply([](auto* b) { sizes(b, {1000}, 40); });
BENCHMARK(BM_PdfOfTopic)->Apply([](auto* b) { sizes(b, {1000}, 8); });
BENCHMARK(BM_CompareRecordM)->Apply([](auto* b) { sizes(b, {1000}, 3); });
BENCHMARK(BM_TransferProjectToP)->Apply([](auto* b) { sizes(b, {1000}, 3); });
BENCHMARK(BM_TransferProgrammeToP)->Apply([](auto* b) { sizes(b, {1000}, 3); });
BENCHMARK(BM_RenameProject)->Apply([](auto* b) { sizes(b, {1000}, 4); });
BENCHMARK(BM_CompareRecordP)->Apply([](auto* b) { sizes(b, {1000}, 3); });
BENCHMARK(BM_CompareRecordM)->Apply([](auto* b) { sizes(b, {3000}, 3); });
BENCHMARK(BM_TransferProjectToP)->Apply([](auto* b) { sizes(b, {3000}, 3); });
BENCHMARK(BM_TransferProgrammeToP)->Apply([](auto* b) { sizes(b, {3000}, 2); });
BENCHMARK(BM_Table4OfProgramme)->Apply([](auto* b) { sizes(b, {5000}, 11); });
BENCHMARK(BM_OpenTopic)->Apply([](auto* b) { sizes(b, {5000}, 40); });
BENCHMARK(BM_PdfOfTopic)->Apply([](auto* b) { sizes(b, {5000}, 8); });
BENCHMARK(BM_CompareRecordM)->Apply([](auto* b) { sizes(b, {5000}, 3); });
BENCHMARK(BM_TransferProjectToP)->Apply([](auto* b) { sizes(b, {5000}, 3); });
BENCHMARK(BM_TransferProgrammeToP)->Apply([](auto* b) { sizes(b, {5000}, 2); });
BENCHMARK(BM_RenameProject)->Apply([](auto* b) { sizes(b, {5000}, 4); });
BENCHMARK(BM_CompareRecordP)->Apply([](auto* b) { sizes(b, {5000}, 3); });

} // namespace

int main(int argc, char** argv)
{
    qputenv("VANTREL_PROGRAM_DIR", QByteArrayLiteral(VANTREL_GENERATED_PROGRAM_DIR));
    BenchApp bench(argc, argv);
    const int rc = bench.run();
    current.reset();
    return rc;
}
