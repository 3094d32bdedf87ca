// Statement workspace: editing, inserting, appending and removing rows, and saving.

#include "InputData.h"
#include "InputDataPrivate.h"

#include "AppendRow.h"
#include "Common.h"
#include "Database.h"
#include "ErrorLog.h"
#include "DropBin.h"
#include "ProjectLevels.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "StatementRules.h"
#include "StatementServices.h"
#include "SummarySheets.h"

#include <QToolButton>
#include <stdexcept>

using vantrel::MessageKind;
using namespace statement_workspace;

// Whether the open project's data of this module are reported (status position 5).
bool TfrmInputData::openProjectReported()
{
    if (sProjID.isEmpty())
        return false;
    int result = 0;
    return statementServices().GetDataStatusValue(sProjID, gsTaskCode, gsModuleCode, TCommon::StatusReported, result) ==
           QStringLiteral("1");
}

// Reported papers are never changed. The status is read when a command would change them, not
// taken from the buttons: the project may have been reported since (in another window or program).
// Then the command is refused, and editing ends with every cell locked, so that neither the rest of
// a paste nor any later entry, row command or save reaches the papers.
bool TfrmInputData::refusedAsReported()
{
    if (!openProjectReported())
        return false;
    if (editing()) {
        statementServices().SetCellReadOnly(5, sProjType, Cell1);
        hideDropBin();
        setLockedCommands();
        SetStatusShow(sProjID);
    }
    vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, kReportedLocked);
    return true;
}

void TfrmInputData::cmdEditClick()
{
    if (isBusy() || !cmdEdit->isEnabledTo(ToolBar1) || sProjID.isEmpty() || MaxPage == 0)
        return;
    if (refusedAsReported())
        return;
    runHandler(QStringLiteral("cmdEditClick"), [&] {
        Busy busy(this);
        Cell1->setEnabled(false);
        iCurSheet = Cell1->GetCurSheet();
        const bool described = iCurSheet < MaxPage;
        if (described && sheetSetups_[iCurSheet].iRowCount != 0) {
            for (QToolButton* b : {cmdInsertRow, cmdBatchAddRow, cmdRemoveRow})
                b->setEnabled(true);
            TipShowHere();
        }
        cmdEdit->setEnabled(false);
        cmdSave->setEnabled(true);
        for (QToolButton* b : {cmdPrint, cmdVerify, cmdUnreport, cmdReport})
            b->setEnabled(false);
        if (traits_.touchesCompareAndGetData) {
            compareVerify->setEnabled(false);
            btnGetData->setEnabled(false);
        }
        statementServices().SetCellReadOnly(0, sProjType, Cell1);
        const QString label = described ? sheetSetups_[iCurSheet].sSheetName : Cell1->GetSheetLabel(iCurSheet);
        if (label == QStringLiteral("表1")) {
            fundingModeLock(iCurSheet, true);
            unitSubKindList(iCurSheet, false);
            cityList(iCurSheet, false);
        }
        if (traits_.table2Rule && label == QStringLiteral("表2") && sProjType == QStringLiteral("E"))
            fundingTotalsOpen(iCurSheet);
        Cell1->setEnabled(true);
        Cell1->DiscardUndo();
    });
    Cell1->setEnabled(true);
}

void TfrmInputData::saveFundingTotals(int sheet)
{
    const auto totals = fundingTotals(Cell1->workbook(), sheet);
    if (!totals)
        throw std::runtime_error("表2缺少“其他资金合计”等资金合计行，资金合计无法保存。");
    statementServices().saveFundingTotals(traits_.fundingTable, sProjID, *totals);
}

void TfrmInputData::cmdSaveClick()
{
    if (isBusy() || sProjID.isEmpty() || MaxPage == 0)
        return;
    if (refusedAsReported())
        return;
    bool saved = false;
    {
        Busy busy(this);
        Cell1->SaveEdit();
        Cell1->setEnabled(false);
        Cell1->CalculateAll();
        const bool modified = Cell1->IsModified();
        runHandler(QStringLiteral("cmdSaveClick"), [&] { saved = saveInOneUnit(modified); });
        if (saved)
            busy.keepToolBar(true);
    }
    Cell1->setEnabled(true);
    if (!saved)
        return; // the error was shown; the grid keeps the edits and stays open for another try
    runHandler(QStringLiteral("cmdSaveClick"), [&] {
        statementServices().SetCellReadOnly(5, sProjType, Cell1);
        SetStatusShow(sProjID);
    });
    hideDropBin();
    Cell1->SetModified(false);
    afterSaveCommands();
    vantrel::prompts().message(MessageKind::Information, gsSystemTitle, QStringLiteral("报表数据保存成功！"));
}

// The whole save is one unit: every sheet, the funding totals, the re-totalled yearly tables and the
// status positions are kept together or not at all. False when a store failed; an error raised
// undoes the save and passes on.
bool TfrmInputData::saveInOneUnit(bool modified)
{
    auto& services = statementServices();
    services.beginSave();
    try {
        if (!storeOpenNode(modified)) {
            services.undoSave();
            return false;
        }
        services.keepSave();
    } catch (...) {
        services.undoSave();
        throw;
    }
    return true;
}

// The save's statements: the loaded sheets, then 表5 re-totalled when a base project's year entries
// changed, then the status positions. False when a store failed (the error was shown).
bool TfrmInputData::storeOpenNode(bool modified)
{
    bool stored = storeLoadedSheets();
    if (stored && traits_.totalTable5 && modified && iBaseFlag == 1 && iYear != 0)
        stored = storeRetotalledTable5();
    if (!stored)
        return false;
    setStatusChar(2, QStringLiteral("0"));
    if (traits_.setsYearDetailStatus && sProjType == QStringLiteral("F"))
        setStatusChar(9, QStringLiteral("1"));
    return true;
}

// Stores every loaded sheet (with the funding totals of 表2 of a base project); stops at the first
// sheet that fails.
bool TfrmInputData::storeLoadedSheets()
{
    auto& services = statementServices();
    for (int s = 0; s < MaxPage && s < Cell1->GetTotalSheets(); ++s) {
        if (iLoaded[s] != 1)
            continue;
        const int rowCount = sheetSetups_[s].iRowCount;
        const int rows = rowCount != 0 ? Cell1->GetRows(s) - 1 - rowCount : 0;
        if (!services.SaveTableValue(sProjID, iYear, sLoadFileName, QStringLiteral("tDescribeCell"), rows, s, Cell1))
            return false;
        if (!traits_.fundingTable.isEmpty() && sheetSetups_[s].sSheetName == QStringLiteral("表2") &&
            sProjType == QStringLiteral("E"))
            saveFundingTotals(s);
    }
    return true;
}

// Re-totals the yearly tables from the year's detail and stores 表5 again. 表5's totals are formulas
// over what the detail sheets and TotalTable5 just stored: they are recalculated on the reloaded
// sheet before it is stored, so the stored totals equal their detail whichever sheet was shown.
bool TfrmInputData::storeRetotalledTable5()
{
    if (!TotalTable5(traits_, sProjID, iYear, this))
        return false;
    auto& services = statementServices();
    services.GetTableValue(sProjID, iYear, sLoadFileName, QStringLiteral("tDescribeCell"), 0, 0, Cell1);
    Cell1->CalculateSheet(0);
    return services.SaveTableValue(sProjID, iYear, sLoadFileName, QStringLiteral("tDescribeCell"), 0, 0, Cell1);
}

void TfrmInputData::afterSaveCommands()
{
    for (QToolButton* b : {cmdEdit, cmdPrint, cmdVerify})
        b->setEnabled(true);
    for (QToolButton* b : {cmdSave, cmdUnreport, cmdReport, cmdInsertRow, cmdBatchAddRow, cmdRemoveRow})
        b->setEnabled(false);
    if (traits_.touchesCompareAndGetData) {
        compareVerify->setEnabled(true);
        btnGetData->setEnabled(isProgrammeOrBelow(sProjID));
    }
    Cell1->setEnabled(true);
    ToolBar1->setEnabled(true);
}

// Whether a row command may run: not while the window is busy, only in edit mode (outside it the
// user is told to press 编辑 first), and never on reported papers.
bool TfrmInputData::rowCommandAllowed()
{
    if (isBusy())
        return false;
    if (!editing()) {
        vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, kEditFirst);
        return false;
    }
    return !refusedAsReported();
}

void TfrmInputData::cmdInsertRowClick()
{
    if (!rowCommandAllowed())
        return;
    Cell1->SaveEdit();
    runHandler(QStringLiteral("cmdInsertRowClick"), [&] {
        const int sheet = Cell1->GetCurSheet();
        const std::optional<SheetSetup> setup = statementServices().sheetSetup(sLoadFileName, sheet);
        if (!setup || !setup->growing())
            return;
        const int fmt = setup->iStartRow;
        const int n = Cell1->GetRows(sheet) - 1 - setup->iRowCount;
        const int start = insertRowStart(fmt, n, setup->iEndRow, Cell1->GetCurrentRow());
        if (start >= 0)
            statementServices().AppendRowEx(start, 1, fmt, n, Cell1);
        Cell1->ReDraw();
    });
}

void TfrmInputData::cmdBatchAddRowClick()
{
    if (MaxPage == 0 || !rowCommandAllowed())
        return;
    const int sheet = Cell1->GetCurSheet();
    if (sheet >= MaxPage)
        return;
    if (!frmAppendRow)
        frmAppendRow = new TfrmAppendRow(this);
    frmAppendRow->Cell1 = Cell1;
    frmAppendRow->cUserType = sProjType.trimmed();
    frmAppendRow->iBeginRow = sheetSetups_[sheet].iStartRow;
    frmAppendRow->iRowCount = sheetSetups_[sheet].iRowCount;
    frmAppendRow->Show();
}

void TfrmInputData::cmdRemoveRowClick()
{
    if (!rowCommandAllowed())
        return;
    runHandler(QStringLiteral("cmdRemoveRowClick"), [&] {
        const int sheet = Cell1->GetCurSheet();
        const std::optional<SheetSetup> setup = statementServices().sheetSetup(sLoadFileName, sheet);
        if (!setup || !setup->growing()) {
            vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, QStringLiteral("对不起，固定表不能删除表行！"));
            return;
        }
        const int b = setup->iStartRow;
        const int n = Cell1->GetRows(sheet) - 1 - setup->iRowCount;
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        Cell1->GetSelectRange(c1, r1, c2, r2);
        if (r2 >= b + 1 && r1 <= b + n)
            statementServices().DeleteRows(b, n, Cell1);
    });
}
