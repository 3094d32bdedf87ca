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

// Steps shared by both commands: guards, the batch question, a fresh findings grid with one sheet
// per record. False when the command ends here.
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
    for (ds.first(); !ds.eof(); ds.next())
        records << AuditRecord{ds.asString(QStringLiteral("sProjID")), projectInfo ? 0 : ds.asInteger(QStringLiteral("iYear"))};
    if (records.isEmpty()) {
        vantrel::prompts().message(MessageKind::Information, gsSystemTitle, kNothingToAudit);
        return false;
    }
    const auto label = [&](const AuditRecord& r) { return projectInfo ? r.id : VerifySheetLabel(r.id, r.year); };
    Cell2->SetCellString(5, 2, 0, QStringLiteral("编号：") + records[0].id);
    Cell2->SetSheetLabel(0, label(records[0]));
    Cell2->hide();
    for (int k = 1; k < records.size(); ++k) {
        Cell2->InsertSheet(k, 1);
        Cell2->CopySheet(k, 0);
        Cell2->SetCellString(5, 2, k, QStringLiteral("编号：") + records[k].id);
        Cell2->SetSheetLabel(k, label(records[k]));
    }
    Cell2->show();
    pageDown->setCurrentWidget(tsErrorMsg);
    return true;
}

// After a record: sheets without findings go (while another sheet remains); true when the record's
// sheet stays.
bool TfrmInputData::keepAuditSheet(int k, bool error, bool warning)
{
    Cell2->SetCellAlign(2, 1, k, 36);
    if (error || warning)
        return true;
    if (Cell2->GetTotalSheets() > 1)
        Cell2->DeleteSheet(k, 1);
    return false;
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
        int k = 0;
        for (const AuditRecord& r : records) {
            Cell2->SetCurSheet(k);
            iCurrentLine = 2;
            const QString type = services.GetDataTypeCodeFromProjID(r.id, r.year);
            bool bError = false, bWarning = false, bCellError = false, bTextError = false;
            Common->VerifyRelation(r.id, r.year, type, gsModuleCode, Cell1, Cell2, iCurrentLine, bError, bWarning, bCellError,
                                   bTextError);
            runError = runError || bError;
            runWarning = runWarning || bWarning;
            if (keepAuditSheet(k, bError, bWarning))
                ++k;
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
        int k = 0;
        const bool acceptance = traits_.moduleCode == QStringLiteral("P");
        for (const AuditRecord& r : records) {
            Cell2->SetCurSheet(k);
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
            if (keepAuditSheet(k, bError, bWarning))
                ++k;
            vantrel::waits().processEvents();
        }
        batch.commit();
        showAuditPane(runError || runWarning);
        QString message = QStringLiteral("报表对比审核完毕！");
        if (!runError && runWarning)
            message = acceptance ? QStringLiteral("报表对比审核完毕! ") : QStringLiteral("报表对比审核完毕!。");
        vantrel::prompts().message(MessageKind::Information, gsSystemTitle, message);
        Cell2->SetCurSheet(0);
    });
}
