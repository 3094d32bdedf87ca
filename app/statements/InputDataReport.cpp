// Reporting (上报) and withdrawal (撤报) of the open node's data of the window's module. Reporting
// flows upwards: a node is reported only when all its subordinate projects are, and withdrawn only
// while no ancestor is reported. Each runs in one transaction: status position 5 and the report
// date change together or not at all.

#include "InputData.h"

#include "AuditRecords.h"
#include "Common.h"
#include "DayNumber.h"
#include "Datam.h"
#include "ErrorLog.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "StatementServices.h"

#include <QDateTime>
#include <QToolButton>
#include <QTreeWidget>

#include <stdexcept>

using vantrel::MessageKind;
using vantrel::db::DataSet;

namespace {

bool anyRow(const BoundSql& q)
{
    DataSet ds(&Datam->cn);
    Common->ExecSQLQuery(ds, q.sql, q.params);
    return !ds.eof();
}
} // namespace

// Position 5 and, when reporting, the report date, in one transaction; then the buttons, the tree's
// picture of the node and the status labels follow.
void TfrmInputData::setReported(bool reported)
{
    {
        vantrel::db::Transaction transaction(Datam->cn);
        int result = 0;
        statementServices().SetDataStatusValue(sProjID, gsTaskCode, gsModuleCode, TCommon::StatusReported,
                                               reported ? QStringLiteral("1") : QStringLiteral("0"), result);
        if (result != 1)
            throw std::runtime_error(reported ? "上报状态写入失败" : "撤报状态写入失败");
        if (reported)
            Common->ExecSQLCommand(QStringLiteral("update tDataStatus set fReportDate=? where sProjID=? and iYearLX=? and "
                                                  "sTaskCode=? and sModuleCode=?"),
                                   {vantrel::db::toDayNumber(QDateTime::currentDateTime()), sProjID, giYearLX, gsTaskCode,
                                    gsModuleCode});
        transaction.commit();
    }
    cmdReport->setEnabled(!reported);
    cmdUnreport->setEnabled(reported);
    cmdEdit->setEnabled(!reported);
    statementServices().RefreshUnitTree(UnitTree, traits_.showYearNodes, gsTaskCode, gsModuleCode);
    if (QTreeWidgetItem* node = TCommon::TreeNodeAt(UnitTree, Common->FindTreeNode(UnitTree, sProjID)))
        UnitTree->setCurrentItem(node);
    SetStatusShow(sProjID);
}

// The common start of both commands: an open node whose edits are saved.
bool TfrmInputData::reportCommandAllowed(const QString& saveFirst)
{
    if (isBusy() || sProjID.isEmpty())
        return false;
    if (editing()) {
        vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, saveFirst);
        return false;
    }
    return true;
}

void TfrmInputData::cmdReportClick()
{
    if (!reportCommandAllowed(QStringLiteral("对不起，请先保存数据后再进行上报！")))
        return;
    runHandler(QStringLiteral("cmdReportClick"), [&] {
        if (anyRow(unreportedSubordinatesQuery(sProjID, giYearLX, gsTaskCode, gsModuleCode))) {
            vantrel::prompts().message(MessageKind::Information, gsSystemTitle,
                                       QStringLiteral("当前节点的下属节点数据尚未完全上报，不允许上报！"));
            return;
        }
        setReported(true);
        vantrel::prompts().message(MessageKind::Information, gsSystemTitle,
                                   QStringLiteral("当前节点的数据上报成功，您可以打印正式上报纸件！"));
    });
}

void TfrmInputData::cmdUnreportClick()
{
    if (!reportCommandAllowed(QStringLiteral("对不起，请先保存数据后再进行撤报！")))
        return;
    runHandler(QStringLiteral("cmdUnreportClick"), [&] {
        if (anyRow(reportedAncestorsQuery(sProjID, giYearLX, gsTaskCode, gsModuleCode))) {
            vantrel::prompts().message(MessageKind::Information, gsSystemTitle,
                                       QStringLiteral("当前节点的上级节点处于上报状态，不允许撤报！"));
            return;
        }
        if (!vantrel::prompts().askYesNo(gsSystemTitle, QStringLiteral("该节点项目（课题）必须重新打印最新上报的报表和说明，是否继续？")))
            return;
        setReported(false);
        vantrel::prompts().message(MessageKind::Information, gsSystemTitle,
                                   QStringLiteral("当前节点的数据撤报成功，您可以继续对数据进行编辑保存！"));
    });
}
