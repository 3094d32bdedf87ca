// 获取数据 of the audit and acceptance workspaces: asks, copies the figures of the modules before
// through DataTransfer, and reopens the node so that the new figures show.
#include "InputData.h"

#include "Common.h"
#include "DataTransfer.h"
#include "Progress.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "StatementServices.h"

#include <QTreeWidget>

void TfrmInputData::btnGetDataClick()
{
    const QString module = traits_.moduleCode;
    if (module != QLatin1String("M") && module != QLatin1String("P"))
        return;
    if (isBusy())
        return;
    if (sProjID.isEmpty() || sProjType == QLatin1String("title")) {
        vantrel::prompts().message(vantrel::MessageKind::Information, gsSystemTitle,
                                   QStringLiteral("您尚未选择任何项目（课题），请选择左侧节点后，再点击获取数据按钮！"));
        return;
    }
    const QString target = module == QLatin1String("M") ? QStringLiteral("财务审计") : QStringLiteral("财务验收");
    if (!vantrel::prompts().askYesNo(gsSystemTitle, QStringLiteral("获取数据操作将覆盖系统中") + target +
                                                        QStringLiteral("已存在项目（课题）数据，是否继续导入？")))
        return;
    const bool summaryNode = sProjType == QLatin1String("A") || sProjType == QLatin1String("D");
    bool batch = false;
    if (summaryNode)
        batch = vantrel::prompts().askYesNo(gsSystemTitle,
                                            QStringLiteral("您选择了汇总节点进行获取，是否要包含下属所有项目（课题）数据进行批量获取？ \r"
                                                           "该过程可能将耗用您较长的时间，请耐心等待！"));
    // The scope the transfer writes: in module M every type but A and D without batch takes the
    // subtree; in P a batch and a base node (E) do.
    const bool subtree =
        module == QLatin1String("M") ? (!summaryNode || batch) : ((summaryNode && batch) || sProjType == QLatin1String("E"));
    const QString refused = DataTransfer::refusal(module, sProjID, subtree);
    if (!refused.isEmpty()) {
        vantrel::prompts().message(vantrel::MessageKind::Warning, gsSystemTitle, refused);
        return;
    }
    const QString openID = sProjID;
    const QString openText = sUserText.trimmed();
    bool done = false;
    {
        ProgressRun progress(QStringLiteral("正在获取数据,请稍候..."), module == QLatin1String("M") ? 60 : 18, this);
        runHandler(QStringLiteral("btnGetDataClick"), [&] {
            if (module == QLatin1String("M"))
                DataTransfer::transferToM(openID, iYear, subtree, [&](int total) {
                    progress.setMaximum(total);
                    progress.step();
                });
            else
                DataTransfer::transferToP(openID, sProjType, batch, [&] { progress.step(); });
            done = true;
        });
    }
    if (done)
        vantrel::prompts().message(vantrel::MessageKind::Information, gsSystemTitle, QStringLiteral("获取数据完成！"));
    // The tree is rebuilt and the node opened again, as a double click does.
    statementServices().RefreshUnitTree(UnitTree, traits_.showYearNodes, gsTaskCode, gsModuleCode);
    // The caption must match too: a year node carries its project's ID, and the node that was open
    // (project or year) is the one opened again.
    const auto sameCaption = [&](const QTreeWidgetItem* node) { return node->text(0).trimmed() == openText; };
    if (QTreeWidgetItem* node = TCommon::FindProjectNode(UnitTree, openID, sameCaption)) {
        UnitTree->setCurrentItem(node);
        UnitTreeDblClick();
    }
}
