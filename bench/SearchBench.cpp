// The statistics query over a workbook of 1,000 projects (100 projects of 9 base topics each):
// three conditions (funding mode, approved and spent totals), levels 项目 and 课题, the list
// filled. Once over the statistics tables (BR_1&6.cll), once over the yearly statements of module
// N (BR_1&5.cll); each with ten result fields and with 30 (all that "全部选择" allows). Runs on a
// copy of the generated program folder.
//
// Each run also measures its limit in the same iterations: SQLite's C API reading the same rows
// and columns as stored, one row per listed project joined by the key to its facts and its rows of
// the statistics tables (no totals over subtrees), one prepared statement. The counters give the
// limit, the ratio path / limit and the goal for the path (500 ms for 30 fields).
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
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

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

    // A window on the query kind with the conditions and fields of the run: the fields of kFields,
    // or with `allFields` the first 30 of the tree.
    TfrmSearch* open(const QString& kind, bool allFields)
    {
        auto* w = new TfrmSearch;
        for (int i = 0; i < w->tvSearchType->topLevelItem(0)->childCount(); ++i)
            if (w->tvSearchType->topLevelItem(0)->child(i)->data(0, Qt::UserRole).toString() == kind)
                w->tvSearchType->setCurrentItem(w->tvSearchType->topLevelItem(0)->child(i));
        w->tvSearchTypeDblClick();
        for (int i = 0; i < w->tvResultField->topLevelItemCount(); ++i) {
            QTreeWidgetItem* node = w->tvResultField->topLevelItem(i);
            const bool shown =
                allFields ? i < TfrmSearch::MaxResultFields : kFields.contains(node->data(0, Qt::UserRole + 1).toString());
            node->setCheckState(0, shown ? Qt::Checked : Qt::Unchecked);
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

// The stored tables behind the result fields of the dictionary (the views read them).
QString storedColumn(const QString& fieldName)
{
    static const QMap<QString, QString> columns = {
        {QStringLiteral("vProjInfoWithYear.sProjNameZX"), QStringLiteral("z.sProjName")},
        {QStringLiteral("vProjInfoWithYear.sUnitName"), QStringLiteral("e.C03")},
        {QStringLiteral("vProjInfoWithYear.sManager"), QStringLiteral("e.C18")},
        {QStringLiteral("vProjInfoWithYear.iMinYear"), QStringLiteral("y.iMinYear")},
        {QStringLiteral("vProjInfoWithYear.iMaxYear"), QStringLiteral("y.iMaxYear")}};
    if (columns.contains(fieldName))
        return columns.value(fieldName);
    QString column = fieldName;
    column.replace(QStringLiteral("vProjInfoWithYear."), QStringLiteral("p."));
    column.replace(QStringLiteral("tBRDF01F."), QStringLiteral("f."));
    for (int k = 1; k <= 3; ++k)
        column.replace(QStringLiteral("tBRDF0%1.").arg(k), QStringLiteral("t%1.").arg(k));
    return column;
}

// The limit: the C API reading the listed projects with the same columns from the stored rows,
// one statement prepared once, every value taken out as the list takes it (text or number).
double readWithCApi(const QList<SearchField>& fields, int* rows)
{
    QStringList columns;
    for (const SearchField& f : fields)
        columns << storedColumn(f.fieldName);
    const QByteArray sql =
        (QStringLiteral("select ") + columns.join(QLatin1Char(',')) +
         QStringLiteral(" from tProjInfo p left join tZXInfo z on z.sProjID = p.sProjIDZX"
                        " left join tBNDE01 e on e.sProjID = p.sProjID and e.iYear = 0"
                        " left join (select sProjID, min(iYear) as iMinYear, max(iYear) as iMaxYear from tProjYear"
                        " where iYearLX = 2013 group by sProjID) y on y.sProjID = p.sProjID"
                        " left join tBRDF01F f on f.sProjID = p.sProjID and f.iYear = 0"
                        " left join tBRDF01 t1 on t1.sProjID = p.sProjID and t1.iYear = 0"
                        " left join tBRDF02 t2 on t2.sProjID = p.sProjID and t2.iYear = 0"
                        " left join tBRDF03 t3 on t3.sProjID = p.sProjID and t3.iYear = 0"
                        " where p.iYearLX = 2013 and length(p.sProjID) in (11, 14) order by p.sProjID"))
            .toUtf8();
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(Datam->cn.handle(), sql.constData(), -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    double sum = 0;
    qsizetype textBytes = 0;
    *rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++*rows;
        for (int i = 0; i < n; ++i) {
            if (fields[i].aliasName.startsWith(QLatin1Char('F')))
                sum += sqlite3_column_double(st, i);
            else
                textBytes +=
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i))
                        .size();
        }
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(textBytes);
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

void runSearch(benchmark::State& state, const QString& kind)
{
    const bool allFields = state.range(0) != 0;
    TfrmSearch* w = fixture->open(kind, allFields);
    const QList<SearchField> fields = w->CheckedFields();
    double path = 0, limit = 0;
    int limitRows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        w->btnSearchClick();
        const double one = static_cast<double>(t.nsecsElapsed()) / 1e9;
        path += one;
        state.SetIterationTime(one);
        limit += readWithCApi(fields, &limitRows);
    }
    if (!fixture->prompts.recorded.isEmpty())
        state.SkipWithError(qPrintable(fixture->prompts.lastText()));
    const double n = static_cast<double>(state.iterations());
    state.counters["rows"] = w->lvResult->topLevelItemCount();
    state.counters["columns"] = w->lvResult->columnCount() - 1;
    state.counters["limit_rows"] = limitRows;
    state.counters["path_ms"] = path / n * 1e3;
    state.counters["limit_ms"] = limit / n * 1e3;
    state.counters["ratio"] = limit > 0 ? path / limit : 0;
    state.counters["goal_ms"] = allFields ? 500 : 0;
    delete w;
}

void BM_SearchStatistics(benchmark::State& state) { runSearch(state, QStringLiteral("BR_1&6.cll")); }
BENCHMARK(BM_SearchStatistics)->ArgName("allFields")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_SearchStatements(benchmark::State& state) { runSearch(state, QStringLiteral("BR_1&5.cll")); }
BENCHMARK(BM_SearchStatements)->ArgName("allFields")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    BenchApp bench(argc, argv);
    Fixture f;
    fixture = &f;
    return bench.run();
}
