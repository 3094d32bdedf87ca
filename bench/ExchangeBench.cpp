// Data packages and the transfer between modules, on a copy of the generated program folder:
// a programme of 10 projects with 10 base topics each (100 base projects), module N's statements
// filled for year 0 and three years, and a report text of about 20 pages per project. The large
// programme has 101 projects of 100 base topics each (10,100 topics), the same statements and a
// report text of one page per topic.
//
//   bench_exchange --benchmark_min_time=5x
//
// Export: the programme's package of module N. Import: that package picked and merged into a
// second workbook of the same year. Transfer: N -> M of one base topic (type E).
//
// The import of the large programme (10,100 report documents) also measures its limit in the same
// iterations: every entry of the same package read with libzip alone (decrypted and inflated into
// memory). The counters give the limit, the ratio import / limit and the goal for that ratio.

#include "BenchMain.h"
#include "Common.h"
#include "DataTransfer.h"
#include "Datam.h"
#include "PackageExchange.h"
#include "ProgramFolder.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "QuietPrompts.h"
#include "ShellActions.h"
#include "StartUp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zip.h>

#include <memory>

namespace {

const QString kProgramme = QStringLiteral("01010101");
// Topic ids extend the programme id by a three-digit project number and a three-digit topic
// number: project 1, topic 1 gives this id.
const QString kTopic = QStringLiteral("01010101001001");

// A temporary program folder with two workbooks of 2013 that start from the same database, the
// data filled into the first one, and the application objects created on it; the globals it sets
// are shared with every benchmark.
class Programme {
public:
    Programme(int projects, int topics, int pages) : projects_(projects), topics_(topics), pages_(pages)
    {
        // Prompts and waits go to the quiet implementation until the destructor clears them.
        vantrel::setPrompts(&prompts_);
        vantrel::setWaits(&prompts_);
        const QString src = QStringLiteral(VANTREL_GENERATED_PROGRAM_DIR);
        for (const QString& sub : {QStringLiteral("InitData"), QStringLiteral("Image")})
            vantrel::copyFolderTree(src + QLatin1Char('/') + sub, dir_.filePath(sub));
        QFile::copy(src + QStringLiteral("/Setup.ini"), dir_.filePath(QStringLiteral("Setup.ini")));
        // 2013验收 is the exporting workbook and 2013接收 the receiving one for the import.
        for (const QString& wb : {QStringLiteral("2013验收"), QStringLiteral("2013接收")}) {
            QDir().mkpath(dir_.filePath(QStringLiteral("UserData/") + wb));
            QFile::copy(src + QStringLiteral("/UserData/2013验收/VANTRELdb.mdb"),
                        dir_.filePath(QStringLiteral("UserData/") + wb + QStringLiteral("/VANTRELdb.mdb")));
        }
        // Globals are reset before the application objects are created, and year, task code and
        // workbook are set before any data is written.
        resetPublicVars();
        createApplicationObjects(dir_.path() + QLatin1Char('/'));
        giYearLX = 2013;
        gsTaskCode = QStringLiteral("B");
        useWorkbook(QStringLiteral("2013验收"));
        build();
    }
    ~Programme()
    {
        destroyApplicationObjects();
        vantrel::setPrompts(nullptr);
        vantrel::setWaits(nullptr);
    }

    // Switches the global workbook name and reopens the shared connection on that workbook's
    // database.
    void useWorkbook(const QString& name)
    {
        gsWorkBook = name;
        Datam->cn.close();
        Datam->cn.open(dir_.filePath(QStringLiteral("UserData/") + name + QStringLiteral("/VANTRELdb.mdb")));
    }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    // All rows are written in one transaction, committed at the end.
    void build()
    {
        vantrel::db::Connection& cn = Datam->cn;
        vantrel::db::Transaction t(cn);
        // Each project gets its info row and a module N status row; the base flag is 0 for the
        // programme and its projects and 1 for topics.
        auto project = [&](const QString& id, int base) {
            cn.execute(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (?, ?, 2013, ?)"),
                       {id, QStringLiteral("项目") + id, base});
            cn.execute(QStringLiteral("insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode, sDataStatus) "
                                      "values (?, 2013, 'B', 'N', '0000100000')"),
                       {id});
        };
        // The statement tables of N with a year-0 row per base project; the yearly (F) tables get three years.
        vantrel::db::DataSet tables(&Datam->cnLib);
        tables.open(QStringLiteral("select sTableName, sDataTypeCode from tDataTableList where sModuleCode='N' and sContentCode<>'F'"));
        QList<QPair<QString, bool>> list;
        for (; !tables.eof(); tables.next())
            list.append({tables.asString(QStringLiteral("sTableName")), tables.asString(QStringLiteral("sDataTypeCode")) == QLatin1String("F")});
        // About 20 pages of text: 1,000 varied characters per page.
        const QString words = QStringLiteral("经费预算执行情况审计验收报告项目课题单位资金使用管理设备材料测试化验加工燃料动力差旅会议国际合作交流出版文献信息传播知识产权劳务专家咨询间接费用");
        QString text = QStringLiteral("<html><body>");
        // A fixed seed gives the same pseudo-random text on every run.
        quint32 seed = 12345;
        for (int p = 0; p < pages_; ++p) {
            text += QStringLiteral("<h1>第%1页</h1><p>").arg(p + 1);
            for (int c = 0; c < 1000; ++c) {
                seed = seed * 1103515245u + 12345u;
                // The high bits of the linear congruential step pick one of the words' characters.
                text += words.at(int((seed >> 16) % quint32(words.size())));
            }
            text += QStringLiteral("</p>");
        }
        // One HTML text is shared by every topic's report document.
        const QByteArray html = (text + QStringLiteral("</body></html>")).toUtf8();
        project(kProgramme, 0);
        for (int i = 1; i <= projects_; ++i) {
            // arg(i, 3, 10, '0') pads to three digits, so project 7 becomes 01010101007.
            const QString pid = kProgramme + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            project(pid, 0);
            for (int k = 1; k <= topics_; ++k) {
                const QString id = pid + QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
                project(id, 1);
                for (int y = 2011; y <= 2013; ++y)
                    cn.execute(QStringLiteral("insert into tProjYear values (?, ?, 2013)"), {id, y});
                for (const auto& [table, yearly] : list) {
                    const QStringList columns = cn.columnNames(table);
                    // Tables with an iRowID column get row 1.
                    const bool floating = columns.contains(QStringLiteral("iRowID"), Qt::CaseInsensitive);
                    QStringList names{QStringLiteral("sProjID"), QStringLiteral("iYear")};
                    QStringList values{QStringLiteral("?1"), QStringLiteral("?2")};
                    if (floating) {
                        names << QStringLiteral("iRowID");
                        values << QStringLiteral("1");
                    }
                    for (const QString& c : columns)
                        if (c.startsWith(QLatin1Char('F'), Qt::CaseInsensitive)) {
                            names << c;
                            values << QStringLiteral("123.45");
                        }
                    // Every column starting with F gets 123.45, for example insert into T
                    // (sProjID,iYear,iRowID,F0101) values (?1,?2,1,123.45).
                    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(QLatin1Char(',')),
                                                                                               values.join(QLatin1Char(',')));
                    // Yearly tables get rows for 2011, 2012 and 2013; the others get one row for
                    // year 0.
                    for (int y : yearly ? QList<int>{2011, 2012, 2013} : QList<int>{0})
                        cn.execute(sql, {id, y});
                }
                const QString doc = TCommon::GetTextFileName(id, {}, gsTaskCode, QStringLiteral("N"));
                // The report text's folder is created before the file is written.
                QDir().mkpath(QFileInfo(doc).absolutePath());
                QFile f(doc);
                f.open(QIODevice::WriteOnly);
                f.write(html);
            }
        }
        t.commit();
    }

    int projects_;
    int topics_;
    int pages_;
    QuietPrompts prompts_;
    QTemporaryDir dir_;
};

// One programme at a time: the benchmarks of one size run one after the other.
Programme& programme(bool large = false)
{
    // Holds one programme at a time, for the size last asked for.
    static std::unique_ptr<Programme> p;
    static bool built = false;
    if (!p || built != large) {
        // The old programme is destroyed before the new one is built, so its application objects
        // are gone before new ones are created.
        p.reset();
        // Small: 10 projects of 10 topics with 20 pages of text each; large: 101 projects of 100
        // topics with one page each.
        p = large ? std::make_unique<Programme>(101, 100, 1) : std::make_unique<Programme>(10, 10, 20);
        built = large;
    }
    return *p;
}

void exportProgramme(benchmark::State& state, bool large)
{
    Programme& p = programme(large);
    p.useWorkbook(QStringLiteral("2013验收"));
    const QString zov = p.file(QStringLiteral("programme.zov"));
    for (auto _ : state)
        PackageExchange::exportPackage(kProgramme, QStringLiteral("N"), zov);
    state.counters["package_bytes"] = double(QFileInfo(zov).size());
}

double seconds(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// The limit of an import: every entry of the package read with libzip alone. The bytes read.
qint64 readWithLibzip(const QString& zov)
{
    int code = 0;
    // Returns -1 when the package cannot be opened.
    zip_t* za = zip_open(QFile::encodeName(zov).constData(), ZIP_RDONLY, &code);
    if (!za)
        return -1;
    const QByteArray password = gsZipPassword.toUtf8();
    // Entries are read through one 64 KiB buffer and not kept.
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_file_t* zf = zip_fopen_index_encrypted(za, static_cast<zip_uint64_t>(i), 0, password.constData());
        // An entry that cannot be opened with the password makes the whole result -1.
        if (!zf) {
            total = -1;
            break;
        }
        // zip_fread returns 0 at the end of an entry and a negative value on error; both end the
        // loop for that entry.
        for (zip_int64_t n; (n = zip_fread(zf, buffer.data(), static_cast<zip_uint64_t>(buffer.size()))) > 0;)
            total += n;
        zip_fclose(zf);
    }
    // The archive was only read, so it is closed without writing anything back.
    zip_discard(za);
    return total;
}

void importProgramme(benchmark::State& state, bool large)
{
    Programme& p = programme(large);
    p.useWorkbook(QStringLiteral("2013验收"));
    const QString zov = p.file(QStringLiteral("programme.zov"));
    // When the export benchmark has not run, the package is first exported from the exporting
    // workbook.
    if (!QFileInfo::exists(zov))
        PackageExchange::exportPackage(kProgramme, QStringLiteral("N"), zov);
    p.useWorkbook(QStringLiteral("2013接收"));
    double import = 0, limit = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QString root = programPath(QStringLiteral("Receivedata"));
        // Each iteration starts from an empty receiving folder.
        QDir(root).removeRecursively();
        QDir().mkpath(root);
        PackageExchange::PackageRow row;
        if (!PackageExchange::readPackage(zov, root, QStringLiteral("N"), false, row))
            state.SkipWithError("package refused");
        const QString outcome = PackageExchange::importPackage(row, QStringLiteral("N"));
        // Anything other than 完成 is reported as the skip message.
        if (outcome != QStringLiteral("完成"))
            state.SkipWithError(qPrintable(outcome));
        import += seconds(t);
        if (!large)
            continue;
        // The libzip pass is left out of the benchmark's time but summed into the limit.
        state.PauseTiming();
        t.restart();
        if (readWithLibzip(zov) <= 0)
            state.SkipWithError("libzip could not read the package");
        limit += seconds(t);
        state.ResumeTiming();
    }
    if (large) {
        // Per-iteration averages; for example 6 s of import against a 2 s limit gives a ratio of
        // 3, the goal.
        const double n = static_cast<double>(state.iterations());
        state.counters["import_ms"] = import / n * 1e3;
        state.counters["limit_ms"] = limit / n * 1e3;
        state.counters["ratio"] = limit > 0 ? import / limit : 0;
        state.counters["goal"] = 3;
    }
    // Later benchmarks expect the exporting workbook.
    p.useWorkbook(QStringLiteral("2013验收"));
}

void BM_ExportProgramme(benchmark::State& state) { exportProgramme(state, false); }
BENCHMARK(BM_ExportProgramme)->Unit(benchmark::kMillisecond);
void BM_ImportProgramme(benchmark::State& state) { importProgramme(state, false); }
BENCHMARK(BM_ImportProgramme)->Unit(benchmark::kMillisecond);

void BM_TransferTopicToM(benchmark::State& state)
{
    // The small programme, built or kept by the benchmarks before it.
    Programme& p = programme();
    p.useWorkbook(QStringLiteral("2013验收"));
    for (auto _ : state)
        DataTransfer::transferToM(kTopic, 0, true);
}
BENCHMARK(BM_TransferTopicToM)->Unit(benchmark::kMillisecond);

void BM_ExportLargeProgramme(benchmark::State& state) { exportProgramme(state, true); }
// The large programme takes long to build and run, so each large benchmark runs once.
BENCHMARK(BM_ExportLargeProgramme)->Unit(benchmark::kMillisecond)->Iterations(1);
void BM_ImportLargeProgramme(benchmark::State& state) { importProgramme(state, true); }
BENCHMARK(BM_ImportLargeProgramme)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    BenchApp bench(argc, argv);
    return bench.run();
}
