// The statement workspace and the report text of its module: 转报告, and what the report-text
// workspace asks of this window (opening the same project, the status labels, 上报 after a text save).
#include "InputData.h"

#include "Common.h"
#include "Prompts.h"
#include "PublicVar.h"

#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {
WorkWindow reportTextKind(const QString& module)
{
    return module == QLatin1String("N") ? WorkWindow::InputTextN
           : module == QLatin1String("M") ? WorkWindow::InputTextM
                                          : WorkWindow::InputTextP;
}
} // namespace

void TfrmInputData::connectReportTextCommands()
{
    connect(cmdText, &QToolButton::clicked, this, &TfrmInputData::cmdTextClick);
}

void TfrmInputData::cmdTextClick()
{
    if (isBusy())
        return;
    if (editing()) {
        vantrel::prompts().message(vantrel::MessageKind::Warning, gsSystemTitle, QStringLiteral("对不起，请先保存当前数据！"));
        return;
    }
    const WorkWindow kind = reportTextKind(traits_.moduleCode);
    QWidget* window = ensureWorkWindow(kind);
    ProjectWorkspace* text = projectWorkspace(kind);
    if (!window || !text)
        return;
    text->openProjectFromSibling(sProjID);
    hide();
    window->show();
    window->raise();
    window->activateWindow();
}

// Year nodes carry their project's ID but come after it: the first match is the project node.
void TfrmInputData::openProjectFromSibling(const QString& projID)
{
    sProjID = projID;
    if (QTreeWidgetItem* node = TCommon::FindProjectNode(UnitTree, projID)) {
        UnitTree->setCurrentItem(node);
        UnitTreeDblClick();
    }
}

void TfrmInputData::showTreePage() { pcUnitView->setCurrentIndex(0); }

// A saved report text waits for its audit again, so 上报 (positions 1 and 2 both "1") is off.
void TfrmInputData::reportTextSaved() { cmdReport->setEnabled(false); }

void TfrmInputData::statusToReportText()
{
    if (ProjectWorkspace* text = projectWorkspace(reportTextKind(traits_.moduleCode)))
        text->SetStatusShow(sProjID);
}
