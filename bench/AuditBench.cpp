// The audit engine on a copy of the generated program folder, with the shipped rules:
//   BM_AuditOneProject   one type-E project of module N, every rule and fixed check, findings on
//                        20 cells (the findings grid is written);
//   BM_AuditProgramme    a programme of 100 base projects with three years each, every record
//                        audited into its own sheet of the findings grid, as the batch audit does;
//   BM_AuditProgrammeNoGrid  the same without a grid: the SQL share of the batch.
//
//   bench_audit

#include "AuditBatch.h"
#include "BenchMain.h"
#include "Common.h"
#include "Datam.h"
#include "ProgramFolder.h"
#include "Progress.h"
#include "PublicVar.h"
#include "ScriptedPrompts.h"
#include "TCell.h"
#include "TestProgramFolder.h"

#include <QApplication>
#include <benchmark/benchmark.h>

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

} // namespace

int main(int argc, char** argv)
{
    // The workbooks are copies of the generated program folder.
    qputenv("VANTREL_PROGRAM_DIR", QByteArrayLiteral(VANTREL_GENERATED_PROGRAM_DIR));
    BenchApp bench(argc, argv);
    return bench.run();
}
