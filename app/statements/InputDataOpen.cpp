// Statement workspace: opening a node of the project tree, the sheet description of its workbook, the status labels.

#include "InputData.h"
#include "InputDataPrivate.h"

#include "CllFile.h"
#include "Common.h"
#include "Database.h"
#include "ErrorLog.h"
#include "ProgramFolder.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "StatementRules.h"
#include "StatementServices.h"
#include "SummarySheets.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <stdexcept>

using vantrel::MessageKind;
using namespace statement_workspace;

// Opens the current tree node: its statement workbook, caption, commands and status. Modified
// entries of the open node are settled first.
void TfrmInputData::UnitTreeDblClick()
{
    if (isBusy() || UnitTree->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* node = UnitTree->currentItem();
    if (!node)
        return;
    if (!openEditsSettled())
        return;
    disableNodeCommands();
    readNodeFields(node);
    if (sProjID.isEmpty()) {
        showPlaceholder();
        return;
    }
    runHandler(QStringLiteral("UnitTreeDblClick"), [&] {
        Busy busy(this);
        // The grids this open drops (a batch audit's findings can hold thousands of sheets) are
        // freed once it is done, not while it reads and lays out the new node.
        const vantrel::sheet::ReleaseHold holdReleases;
        const QString previousType = sProjType;
        auto& services = statementServices();
        iBaseFlag = services.GetBaseFlag(sProjID);
        sProjType = services.GetDataTypeCodeFromProjID(sProjID, iYear);
        if (sProjType == QStringLiteral("X")) {
            showPlaceholder();
            return;
        }
        sLoadFileName = gsTaskCode + gsModuleCode + sProjType + QStringLiteral(".cll");
        Cell2->closefile();
        Cell2->OpenFile(programPath(QStringLiteral("cell/errors.cll")), QString());
        Cell2->SetCellString(1, 2, 0, gsSystemTitle);
        setWindowTitle(openNodeCaption());

        // The sheet shown before stays shown when the new node has the same workbook.
        const int showSheet = sProjType == previousType ? Cell1->GetCurSheet() : 0;
        openNodeWorkbook();
        showSheetAgain(showSheet);
        Cell1->setCalcManaually(false);
        ClearTrashData(sProjID, sProjType);
    });
}

// Before another node opens, modified entries are saved or dropped as the user answers. False when
// the open node stays (cancelled, or the save failed): it is then selected in the tree again.
bool TfrmInputData::openEditsSettled()
{
    if (!editing() || !Cell1->IsModified())
        return true;
    const auto answer = vantrel::prompts().askYesNoCancel(gsSystemTitle, QStringLiteral("数据已经被修改，是否需要保存？"));
    if (answer == vantrel::Answer::Yes)
        cmdSaveClick();
    // A failed save leaves the entries open rather than dropping them.
    if (answer == vantrel::Answer::Cancel || (answer == vantrel::Answer::Yes && editing())) {
        selectOpenNode();
        return false;
    }
    return true;
}

// Selects the open node (project, or its year node) in the tree.
void TfrmInputData::selectOpenNode()
{
    const auto sameYear = [this](const QTreeWidgetItem* node) {
        return TCommon::NodeStringData2(node).trimmed().toInt() == iYear;
    };
    if (QTreeWidgetItem* node = TCommon::FindProjectNode(UnitTree, sProjID, sameYear))
        UnitTree->setCurrentItem(node);
}

// Every command of a node is off while the next node opens; the status turns them on again.
void TfrmInputData::disableNodeCommands()
{
    for (QToolButton* b : {cmdEdit, cmdSave, cmdPrint, cmdInsertRow, cmdBatchAddRow, cmdRemoveRow, cmdExportExcel, cmdVerify,
                           cmdReport, cmdUnreport, cmdText})
        b->setEnabled(false);
    if (traits_.touchesCompareAndGetData) {
        compareVerify->setEnabled(false);
        btnGetData->setEnabled(false);
    }
}

// The open node's ID, caption, project name and year (0 for a project node; a year node takes its
// project's name from its parent).
void TfrmInputData::readNodeFields(const QTreeWidgetItem* node)
{
    sProjID = TCommon::NodeStringData(node);
    sUserText = node->text(0);
    sProjName = TCommon::GetStrOutBrackets(sUserText);
    const QString yearText = TCommon::NodeStringData2(node);
    if (!yearText.trimmed().isEmpty()) {
        iYear = yearText.toInt();
        if (node->parent())
            sProjName = TCommon::GetStrOutBrackets(node->parent()->text(0));
    } else {
        iYear = 0;
    }
}

// The window caption of the open node: the workspace, the node's level, the node and its year.
QString TfrmInputData::openNodeCaption() const
{
    QString caption = gsSystemTitle + traits_.captionSuffix + traits_.captionOpenedSep + QStringLiteral("当前所选：") +
                      statementServices().GetProjTypeByID(sProjID);
    if (traits_.captionShowsIdAndName)
        caption += QStringLiteral("  [") + sProjID + QStringLiteral("] ") + sProjName;
    else
        caption += QStringLiteral("  ") + sUserText.trimmed();
    if (iYear != 0)
        caption += QStringLiteral(" （") + QString::number(iYear) + QStringLiteral("年支出）");
    return caption;
}

// Loads the workbook sLoadFileName (with the year copies of its last sheet where the module has
// them), reads its sheet set-up and sets the commands and status of the open node. A template that
// cannot be read leaves the placeholder sheet shown and raises the message that names the file.
void TfrmInputData::openNodeWorkbook()
{
    auto& services = statementServices();
    bSetCurSheetSign = false;
    forgetChangedCell();
    QList<int> years;
    {
        const QSignalBlocker block(Cell1);
        Cell1->closefile();
        const QString templateFile = programPath(QStringLiteral("cell/Input/") + sLoadFileName);
        if (Cell1->OpenFile(templateFile, QString()) != 1) {
            const vantrel::sheet::TemplateFileError refused(templateFile, Cell1->openFailure());
            showPlaceholder();
            throw refused;
        }
        if (traits_.yearCopies && sProjType != QStringLiteral("F")) {
            years = services.expenseYears(sProjID, giYearLX);
            if (iBaseFlag == 0 || sProjType == QStringLiteral("E"))
                addYearCopies(Cell1->workbook(), years);
        }
    }
    // The year copies were made on the workbook itself: the sheet tabs follow them here.
    Cell1->RefreshSheetLabels();
    years_ = years;
    Initialize(sLoadFileName);
    vantrel::waits().processEvents();
    Cell1->EnableUndo(true);
    bSetCurSheetSign = true;
    Cell1->SetModified(false);
    services.SetCellReadOnly(5, sProjType, Cell1);

    setLockedCommands();
    Cell1->DiscardUndo();
    SetStatusShow(sProjID);
}

// Shows `sheet` of the freshly opened workbook (filling it as a sheet change does); a sheet the
// workbook does not have falls back to the first sheet.
void TfrmInputData::showSheetAgain(int sheet)
{
    if (sheet >= Cell1->GetTotalSheets())
        sheet = 0;
    if (sheet >= Cell1->GetTotalSheets())
        return;
    shownSheet_ = -1;
    if (Cell1->GetCurSheet() != sheet)
        Cell1->SetCurSheet(sheet);
    if (shownSheet_ != sheet)
        Cell1SheetChanged(Cell1->GetCurSheet(), sheet);
}

// The commands of the open node outside editing, as its status allows them.
void TfrmInputData::setLockedCommands()
{
    for (QToolButton* b : {cmdSave, cmdInsertRow, cmdBatchAddRow, cmdRemoveRow})
        b->setEnabled(false);
    const CommandStates states =
        commandStatesFor(sProjID, statusOrZeros(statementServices().GetDataStatusBatch(sProjID, gsTaskCode, gsModuleCode)));
    cmdUnreport->setEnabled(states.unreport);
    cmdEdit->setEnabled(states.edit);
    cmdReport->setEnabled(states.report);
    cmdPrint->setEnabled(states.print);
    cmdExportExcel->setEnabled(states.exportExcel);
    cmdText->setEnabled(states.text);
    cmdVerify->setEnabled(states.verify);
    if (traits_.touchesCompareAndGetData) {
        compareVerify->setEnabled(states.compareVerify);
        btnGetData->setEnabled(states.getData);
    }
}

void TfrmInputData::Initialize(const QString& sFileName)
{
    runHandler(QStringLiteral("Initialize"), [&] {
        QList<SheetSetup> setups = statementServices().sheetSetups(sFileName);
        // The year copies of the last sheet share its set-up row.
        if (traits_.yearCopies && sProjType != QStringLiteral("F") && !years_.isEmpty()) {
            const SheetSetup last = setups.isEmpty() ? SheetSetup() : setups.last();
            for (qsizetype k = 1; k < years_.size(); ++k)
                setups << last;
        }
        sheetSetups_ = setups;
        MaxPage = static_cast<int>(sheetSetups_.size());
        iLoaded.fill(0, MaxPage);
        iAppended.fill(0, MaxPage);
    });
}

void TfrmInputData::ClearTrashData(const QString& id, const QString& type)
{
    try {
        statementServices().clearTrashData(traits_, id, type);
    } catch (...) {
        const QString text = exceptionText(std::current_exception());
        recordClientError(traits_.className, traits_.className + QStringLiteral(".ClearTrashData") + traits_.moduleCode, text);
        vantrel::prompts().message(MessageKind::Error, gsSystemTitle, userErrorText(std::current_exception()));
    }
}

void TfrmInputData::SetStatusShow(const QString& id)
{
    auto& services = statementServices();
    int r2 = 0, r1 = 0, r5 = 0;
    const QString p2 = services.GetDataStatusValue(id, gsTaskCode, gsModuleCode, 2, r2);
    const QString p1 = services.GetDataStatusValue(id, gsTaskCode, gsModuleCode, 1, r1);
    const QString p5 = services.GetDataStatusValue(id, gsTaskCode, gsModuleCode, 5, r5);
    lbCellStatus->setText(r2 == 1 && p2 == QStringLiteral("1") ? QStringLiteral("已经通过") : QStringLiteral("没有通过"));
    lbTextStatus->setText(r1 == 1 && p1 == QStringLiteral("1") ? QStringLiteral("已经通过") : QStringLiteral("没有通过"));
    lbStatus->setText(r5 == 1 && p5 != QStringLiteral("0") ? QStringLiteral("已经上报") : QStringLiteral("尚未上报"));
}
