// The audit commands of the statement workspace: 审核 (audit the open node, or its whole subtree,
// and record the outcome in the status string), 对比审核 (the module's comparison rules, no status)
// and the three small buttons of the findings grid. The rules and findings are the audit engine's.

#include "InputData.h"
#include "InputDataPrivate.h"

#include "AuditBatch.h"
#include "AuditRecords.h"
#include "Common.h"
#include "Datam.h"
#include "ErrorLog.h"
#include "ProgramFolder.h"
#include "Progress.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "StatementServices.h"

#include <QLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

using vantrel::MessageKind;
using vantrel::db::DataSet;

namespace {

// The findings grid of one run: each record's sheet is made when the record's turn comes, a copy of
// the first sheet as it stood before any finding, and a clean record's sheet goes again unless it
// would be the only sheet left. The grid ends as it did when every record had its sheet made before
// the run, but a run of thousands of records does not wait for them before its progress shows, nor
// keeps the sheets of clean records. The grid stays hidden while the run changes its sheets and is
// shown at the end; a run that stops on an error leaves the records it did not reach their sheets,
// as before.
class AuditSheets {
public:
    AuditSheets(TCell* grid, const QList<AuditRecord>& records) : grid_(grid), records_(records)
    {
        grid_->hide();
        // The copy the sheets are made from stays last while the run lasts.
        if (records_.size() > 1) {
            grid_->InsertSheet(1, 1);
            grid_->CopySheet(1, 0);
        }
    }
    ~AuditSheets() { finish(); }
    AuditSheets(const AuditSheets&) = delete;
    AuditSheets& operator=(const AuditSheets&) = delete;

    // Makes the next record's sheet the current one.
    void next()
    {
        // The first record has sheet 0, labelled before the run.
        if (next_ > 0)
            addSheet(kept_, records_[next_]);
        ++next_;
        grid_->SetCurSheet(kept_);
    }
    // After the record: its sheet stays when it holds findings.
    void done(bool findings)
    {
        grid_->SetCellAlign(2, 1, kept_, 36);
        if (findings || (kept_ == 0 && next_ == records_.size()))
            ++kept_;
        else
            grid_->DeleteSheet(kept_, 1);
    }
    // The end of the run, or of its records so far: the copy goes and the grid shows.
    void finish()
    {
        if (finished_)
            return;
        finished_ = true;
        while (next_ < records_.size())
            addSheet(grid_->GetTotalSheets() - 1, records_[next_++]);
        if (records_.size() > 1)
            grid_->DeleteSheet(grid_->GetTotalSheets() - 1, 1);
        grid_->show();
    }

private:
    void addSheet(int index, const AuditRecord& r)
    {
        grid_->InsertSheet(index, 1);
        grid_->CopySheet(index, grid_->GetTotalSheets() - 1);
        grid_->SetCellString(5, 2, index, QStringLiteral("编号：") + r.id);
        grid_->SetSheetLabel(index, r.label);
    }

    TCell* grid_;
    const QList<AuditRecord>& records_;
    qsizetype next_ = 0; // records whose sheet was made
    int kept_ = 0;       // sheets kept so far: the next record's sheet goes there
    bool finished_ = false;
};

} // namespace

void TfrmInputData::createAuditCommands()
{
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    const auto small = [&](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(tsErrorMsg);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        bar->addWidget(b);
        return b;
    };
    cmdVerifyPreview = small("cmdVerifyPreview", QStringLiteral("预览"), QStringLiteral("预览平衡审核结果"));
    cmdVerifyPrint = small("cmdVerifyPrint", QStringLiteral("打印"), QStringLiteral("打印错误平衡关系"));
    cmdVerifyExit = small("cmdVerifyExit", QStringLiteral("×"), QStringLiteral("隐藏平衡关系审核表格"));
    bar->addStretch(1);
    if (auto* box = qobject_cast<QBoxLayout*>(tsErrorMsg->layout()))
        box->insertLayout(0, bar);

    connect(cmdVerify, &QToolButton::clicked, this, &TfrmInputData::cmdVerifyClick);
    connect(compareVerify, &QToolButton::clicked, this, &TfrmInputData::compareVerifyClick);
    connect(cmdVerifyExit, &QToolButton::clicked, this, &TfrmInputData::cmdVerifyExitClick);
    connect(cmdVerifyPrint, &QToolButton::clicked, this, &TfrmInputData::cmdVerifyPrintClick);
    connect(cmdVerifyPreview, &QToolButton::clicked, this, &TfrmInputData::cmdVerifyPreviewClick);
    connect(cmdReport, &QToolButton::clicked, this, &TfrmInputData::cmdReportClick);
    connect(cmdUnreport, &QToolButton::clicked, this, &TfrmInputData::cmdUnreportClick);
}

void TfrmInputData::cmdVerifyExitClick()
{
    splitterRight->setSizes({panelRight->height(), 0});
    cmdDoc->setChecked(false);
}

void TfrmInputData::cmdVerifyPrintClick() { Cell2->PrintSheet(1, Cell2->GetCurSheet()); }

void TfrmInputData::cmdVerifyPreviewClick() { Cell2->PrintPreview(1, Cell2->GetCurSheet()); }

// Steps shared by both commands: guards, the batch question, a fresh findings grid whose first sheet
// is the first record's (AuditSheets makes the others). False when the command ends here.
bool TfrmInputData::prepareAudit(bool comparison, QList<AuditRecord>& records)
{
    if (sProjID.isEmpty()) {
        vantrel::prompts().message(MessageKind::Information, gsSystemTitle,
                                   QStringLiteral("您尚未选择任何项目（课题），请选择左侧节点后，再点击审核按钮！"));
        return false;
    }
    if (editing()) {
        vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, QStringLiteral("对不起，请先保存数据后再进行审核！"));
        return false;
    }
    if (!vantrel::prompts().askYesNo(gsSystemTitle, QStringLiteral("您将审核 ") + sUserText + QStringLiteral(" 的数据，是否要继续？")))
        return false;
    const AuditScope scope = auditScopeOf(sProjType);
    if (scope == AuditScope::None) {
        vantrel::prompts().message(MessageKind::Information, gsSystemTitle, kNothingToAudit);
        return false;
    }
    bool batch = false;
    if (scope == AuditScope::Summary)
        batch = vantrel::prompts().askYesNo(gsSystemTitle,
                                            QStringLiteral("您选择了汇总节点进行审核，是否要包含下属所有项目（课题）数据进行批量审核？ \r"
                                                           "该过程可能将耗用您较长的时间，请耐心等待！"));
    iCurrentLine = 2;
    Cell2->closefile();
    Cell2->OpenFile(programPath(QStringLiteral("cell/errors.cll")), QString());
    Cell2->SetCellString(1, 2, 0, gsSystemTitle);

    const bool projectInfo = comparison && traits_.moduleCode == QStringLiteral("P");
    const BoundSql q = projectInfo ? comparisonProjectQuery(sProjID, sProjType, batch, giYearLX)
                                   : auditRecordQuery(traits_.moduleCode, sProjID, sProjType, iYear, batch, giYearLX);
    sSql = q.sql;
    DataSet ds(&Datam->cn);
    Common->ExecSQLQuery(ds, q.sql, q.params);
    records.clear();
    for (ds.first(); !ds.eof(); ds.next()) {
        AuditRecord r{ds.asString(QStringLiteral("sProjID")), projectInfo ? 0 : ds.asInteger(QStringLiteral("iYear")), {}};
        r.label = projectInfo ? r.id : VerifySheetLabel(r.id, r.year);
        records << r;
    }
    if (records.isEmpty()) {
        vantrel::prompts().message(MessageKind::Information, gsSystemTitle, kNothingToAudit);
        return false;
    }
    Cell2->SetCellString(5, 2, 0, QStringLiteral("编号：") + records[0].id);
    Cell2->SetSheetLabel(0, records[0].label);
    pageDown->setCurrentWidget(tsErrorMsg);
    return true;
}

void TfrmInputData::showAuditPane(bool findings)
{
    if (findings) {
        cmdDoc->setChecked(true);
        const int top = static_cast<int>(0.7 * panelRight->height());
        splitterRight->setSizes({top, panelRight->height() - top});
        pageDown->setCurrentWidget(tsErrorMsg);
    } else {
        splitterRight->setSizes({panelRight->height(), 0});
    }
}

void TfrmInputData::cmdVerifyClick()
{
    if (isBusy())
        return;
    runHandler(QStringLiteral("cmdVerifyClick"), [&] {
        QList<AuditRecord> records;
        if (!prepareAudit(false, records))
            return;
        Busy busy(this);
        AuditBatch batch(Datam->cn);
        const ProgressHold progress; // the progress window stays up from one record to the next
        auto& services = statementServices();
        bool runError = false, runWarning = false;
        AuditSheets sheets(Cell2, records);
        for (const AuditRecord& r : records) {
            sheets.next();
            iCurrentLine = 2;
            const QString type = services.GetDataTypeCodeFromProjID(r.id, r.year);
            bool bError = false, bWarning = false, bCellError = false, bTextError = false;
            Common->VerifyRelation(r.id, r.year, type, gsModuleCode, Cell1, Cell2, iCurrentLine, bError, bWarning, bCellError,
                                   bTextError);
            runError = runError || bError;
            runWarning = runWarning || bWarning;
            sheets.done(bError || bWarning);
            int result = 0;
            if (services.GetDataStatusValue(r.id, gsTaskCode, gsModuleCode, TCommon::StatusReported, result) ==
                QStringLiteral("1")) {
                // Reported papers keep the outcome they were reported with: the findings are shown,
                // the status is not changed.
            } else if (type != QStringLiteral("F")) {
                services.SetDataStatusValue(r.id, gsTaskCode, gsModuleCode, TCommon::StatusCellAudited,
                                            bCellError ? QStringLiteral("0") : QStringLiteral("1"), result);
                services.SetDataStatusValue(r.id, gsTaskCode, gsModuleCode, TCommon::StatusTextAudited,
                                            bTextError ? QStringLiteral("0") : QStringLiteral("1"), result);
            } else if (bCellError) {
                // A year's failure marks its project's statements as failed; a clean year leaves the
                // project's own outcome alone.
                services.SetDataStatusValue(r.id, gsTaskCode, gsModuleCode, TCommon::StatusCellAudited, QStringLiteral("0"), result);
            }
            vantrel::waits().processEvents();
        }
        sheets.finish();
        // The outcome is stored before it is told: a store that fails fails the audit, with its reason.
        batch.commit();
        int result = 0;
        const QString reported = services.GetDataStatusValue(sProjID, gsTaskCode, gsModuleCode, TCommon::StatusReported, result);
        if (iYear == 0) {
            const bool isReported = reported == QStringLiteral("1");
            cmdReport->setEnabled(!isReported && !runError);
            cmdUnreport->setEnabled(isReported);
        }
        showAuditPane(runError || runWarning);
        if (runError)
            vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, QStringLiteral("对不起，报表审核未通过！"));
        else if (runWarning)
            vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, QStringLiteral("恭喜您的报表已经通过审核，但还有问题请核实清楚。"));
        else
            vantrel::prompts().message(MessageKind::Information, gsSystemTitle, QStringLiteral("恭喜您，报表审核已通过！"));
        Cell2->SetCurSheet(0);
        SetStatusShow(sProjID);
    });
}

void TfrmInputData::compareVerifyClick()
{
    if (isBusy() || traits_.moduleCode == QStringLiteral("N"))
        return;
    runHandler(QStringLiteral("compareVerifyClick"), [&] {
        QList<AuditRecord> records;
        if (!prepareAudit(true, records))
            return;
        Busy busy(this);
        AuditBatch batch(Datam->cn);
        const ProgressHold progress; // the progress window stays up from one record to the next
        bool runError = false, runWarning = false;
        const bool acceptance = traits_.moduleCode == QStringLiteral("P");
        AuditSheets sheets(Cell2, records);
        for (const AuditRecord& r : records) {
            sheets.next();
            iCurrentLine = 2;
            QString type = statementServices().GetDataTypeCodeFromProjID(r.id, r.year);
            QString module = QStringLiteral("XM");
            if (acceptance) {
                type = TCommon::GetLevelLetter(r.id);
                module = QStringLiteral("XP") + type;
            }
            bool bError = false, bWarning = false;
            Common->VerifyFunction(r.id, r.year, type, module, 1, Cell1, Cell2, iCurrentLine, bError, bWarning);
            runError = runError || bError;
            runWarning = runWarning || bWarning;
            sheets.done(bError || bWarning);
            vantrel::waits().processEvents();
        }
        sheets.finish();
        batch.commit();
        showAuditPane(runError || runWarning);
        QString message = QStringLiteral("报表对比审核完毕！");
        if (!runError && runWarning)
            message = acceptance ? QStringLiteral("报表对比审核完毕! ") : QStringLiteral("报表对比审核完毕!。");
        vantrel::prompts().message(MessageKind::Information, gsSystemTitle, message);
        Cell2->SetCurSheet(0);
    });
}
