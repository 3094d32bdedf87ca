// Statement workspace: a sheet's first show (fill, summaries, cover) and every show, and the grid's events.

#include "InputData.h"
#include "InputDataPrivate.h"

#include "Common.h"
#include "Database.h"
#include "ErrorLog.h"
#include "DropBin.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "StatementRules.h"
#include "StatementServices.h"
#include "SummarySheets.h"

#include <QComboBox>
#include <QTextEdit>
#include <QToolButton>

using vantrel::MessageKind;
using namespace statement_workspace;

// Runs only once a workbook is loaded and bSetCurSheetSign is set. Under Busy it disables the grid
// and the row buttons and turns manual calculation on, then runs firstShow and everyShow.
// firstShow runs only for a described sheet that is not loaded yet. If firstShow throws, everyShow
// is skipped and iLoaded stays 0, so the fill is tried again the next time the sheet is shown.
void TfrmInputData::Cell1SheetChanged(int, int newsheet)
{
    if (sLoadFileName.isEmpty() || !bSetCurSheetSign)
        return;
    Busy busy(this);
    shownSheet_ = newsheet;
    Cell1->setEnabled(false);
    Cell1->setCalcManaually(true);
    for (QToolButton* b : {cmdInsertRow, cmdBatchAddRow, cmdRemoveRow})
        b->setEnabled(false);
    iCurSheet = newsheet;
    // Filling a sheet and applying its rules are no edits of the user.
    const bool wasModified = Cell1->IsModified();
    // Sheets at index MaxPage or above have no entry in sheetSetups_ or iLoaded, so they are never
    // filled, only shown.
    const bool described = newsheet >= 0 && newsheet < MaxPage;
    bool ok = true;
    if (described && iLoaded[newsheet] == 0)
        ok = runGuarded(kCaller, operation(QStringLiteral("Cell1SheetChanged")), [&] { firstShow(newsheet); });
    if (ok)
        runGuarded(kCaller, operation(QStringLiteral("Cell1SheetChanged")), [&] { everyShow(newsheet); });
    // Puts back the modified flag read before the fill, so cells written by the fill, the
    // summaries and the rules do not count as user edits.
    Cell1->SetModified(wasModified);
    Cell1->setEnabled(true);
    Cell1->setCalcManaually(false);
}

void TfrmInputData::firstShow(int n)
{
    const SheetSetup& setup = sheetSetups_[n];
    const QString label = setup.sSheetName;
    Cell1->PrintSetOrient(setup.iOriental);
    // The stored margins are multiplied by ten before they reach the print call: a stored top
    // margin of 2 is passed as 20.
    Cell1->PrintSetMargin(setup.iTop * 10, setup.iLeft * 10, setup.iBottom * 10, setup.iRight * 10);
    Cell1->PrintSetTopTitle(setup.iTitleStartRow, setup.iTitleEndRow);
    // A sheet with iRowCount 0 is a fixed form and is read directly with no rows added. A row
    // sheet first gets m data rows appended after iStartRow, with m taken from the stored row
    // count, and is then read with that m.
    auto values = [&] {
        auto& services = statementServices();
        if (setup.iRowCount == 0) {
            services.GetTableValue(sProjID, iYear, sLoadFileName, QStringLiteral("tDescribeCell"), 0, n, Cell1);
            return;
        }
        // Rows appended by an earlier attempt that failed go first, so they are not appended twice.
        if (iAppended[n] > 0) {
            Cell1->workbook().deleteRows(n, setup.iStartRow + 1, iAppended[n]);
            iAppended[n] = 0;
        }
        const int m = services.statementRowCount(setup.sActiveTableName, sProjID, iYear);
        vantrel::waits().processEvents();
        services.AppendRowEx(setup.iStartRow, m, setup.iStartRow, 0, Cell1);
        iAppended[n] = m;
        services.GetTableValue(sProjID, iYear, sLoadFileName, QStringLiteral("tDescribeCell"), m, n, Cell1);
    };
    // The order decides which writes win. For attachedTable2 modules the stored values are read
    // first and the cover, province list and 附表2 summary (not for type E) are written over them.
    // Otherwise the province list and summaries are built first, the stored values are read over
    // them, and the cover comes last.
    if (traits_.attachedTable2) {
        values();
        if (label == QStringLiteral("封面"))
            coverPage(n);
        if (label == QStringLiteral("表1"))
            provinceList(n);
        if (label == QStringLiteral("附表2") && sProjType != QStringLiteral("E")) {
            SummaryOptions options;
            options.progressOwner = this;
            SummarySheets(traits_, Cell1->workbook(), n, sProjName, options).GetSumAttachedTable2(sProjID);
        }
    } else {
        if (label == QStringLiteral("表1"))
            provinceList(n);
        if (traits_.summarySheets)
            runSummary(n, label);
        values();
        if (label == QStringLiteral("封面"))
            coverPage(n);
    }
    iLoaded[n] = 1;
    iAppended[n] = 0;
}

void TfrmInputData::runSummary(int n, const QString& label)
{
    SummaryOptions options;
    options.progressOwner = this;
    // The summaries size their rows through the grid's best-height calculation.
    options.rowBestHeight = [this](int row) { return Cell1->GetRowBestHeight(row); };
    SummarySheets sums(traits_, Cell1->workbook(), n, sProjName, options);
    // Chooses the summary by sheet label: 表2, 表3, 表4, or any label starting with 表5 except for
    // project type F. Any other label builds nothing.
    if (label == QStringLiteral("表2"))
        sums.GetSumTable2(sProjID);
    else if (label == QStringLiteral("表3"))
        sums.GetSumTable3(sProjID);
    else if (label == QStringLiteral("表4"))
        sums.GetSumTable4(sProjID);
    else if (label.left(2) == QStringLiteral("表5") && sProjType != QStringLiteral("F"))
        sums.GetSumTable5(sProjID);
}

void TfrmInputData::coverPage(int n)
{
    // Without cover facts, the class and old-ID cells are left as they are. Each cover cell is
    // written only when its text is non-empty, except the base text at (14,2), which is always
    // written.
    const std::optional<CoverFacts> facts = statementServices().coverFacts(sProjID);
    const QString classText =
        facts ? coverClassText(facts->sClassLevel, facts->iClassPeriodFlag, facts->iClassPeriodYear, facts->iClassPeriodMonth)
              : QString();
    if (!classText.isEmpty())
        Cell1->SetCellString(14, 1, n, classText);
    Cell1->SetCellString(14, 2, n, coverBaseText(iBaseFlag));
    const QString level = coverLevelText(sProjID);
    if (!level.isEmpty())
        Cell1->SetCellString(5, 5, n, level);
    const QString oldId = facts ? coverOldIdText(sProjID, facts->sOldProjID) : QString();
    if (!oldId.isEmpty())
        Cell1->SetCellString(3, 8, n, oldId);
}

void TfrmInputData::provinceList(int n)
{
    Cell1->SetDroplistCell(5, 16, n, dropListText(statementServices().provinceNames()), 0);
}

void TfrmInputData::fundingModeLock(int n, bool editStartOrChoice)
{
    // Unless (5,6) holds the advance funding mode, (11,6) is set to 0 and locked. In advance mode
    // it is reopened for integer input only when editStartOrChoice is true; on a plain show it
    // keeps whatever input mode it has.
    if (Cell1->GetCellString(5, 6, n) != kFundingModeAdvance) {
        Cell1->SetCellDouble(11, 6, n, 0);
        Cell1->SetCellInput(11, 6, n, vantrel::sheet::InputLocked);
    } else if (editStartOrChoice) {
        Cell1->SetCellInput(11, 6, n, vantrel::sheet::InputInteger);
    }
}

void TfrmInputData::unitSubKindList(int n, bool onChoice)
{
    // After a new choice in (5,8), the sub-kind at (9,8) is cleared before its list is rebuilt for
    // the new kind, so no sub-kind of the old kind remains.
    if (onChoice)
        Cell1->SetCellString(9, 8, n, QString());
    Cell1->SetDroplistCell(9, 8, n, dropListText(unitSubKinds(Cell1->GetCellString(5, 8, n))), 0);
}

void TfrmInputData::cityList(int n, bool onChoice)
{
    const QString province = Cell1->GetCellString(5, 16, n);
    if (onChoice)
        Cell1->SetCellString(7, 16, n, QString());
    // The city query is built for edit start when this is not a choice (atEditStart is !onChoice).
    // For a municipality the city cell then gets "——" and is locked; otherwise it is reopened for
    // free input.
    Cell1->SetDroplistCell(7, 16, n, dropListText(statementServices().cityNames(traits_, province, !onChoice)), 0);
    if (isMunicipality(province)) {
        Cell1->SetCellString(7, 16, n, QStringLiteral("——"));
        Cell1->SetCellInput(7, 16, n, vantrel::sheet::InputLocked);
    } else {
        Cell1->SetCellInput(7, 16, n, vantrel::sheet::InputFree);
    }
}

void TfrmInputData::municipalityLock(int n)
{
    // Only locks and never reopens; on a show, a city cell of a non-municipality keeps its input
    // mode.
    if (isMunicipality(Cell1->GetCellString(5, 16, n))) {
        Cell1->SetCellString(7, 16, n, QStringLiteral("——"));
        Cell1->SetCellInput(7, 16, n, vantrel::sheet::InputLocked);
    }
}

void TfrmInputData::fundingTotalsOpen(int n)
{
    // Every row from 9 on whose column-1 label ends in 资金合计 gets numeric input in column 3.
    for (int r = 9; r < Cell1->GetRows(n); ++r)
        if (isFundingTotalLabel(Cell1->GetCellString(1, r, n)))
            Cell1->SetCellInput(3, r, n, vantrel::sheet::InputNumeric);
}

void TfrmInputData::everyShow(int n)
{
    const QString label = n < MaxPage ? sheetSetups_[n].sSheetName : Cell1->GetSheetLabel(n);
    // Undo history is dropped on every show, so the fill and the rules just applied cannot be
    // undone.
    Cell1->DiscardUndo();
    // 表5 sheets, except for type F, get one fixed help line saying their data are summarised;
    // every other sheet gets its help from CreateHelp.
    if (label.left(2) == QStringLiteral("表5") && sProjType != QStringLiteral("F")) {
        lsbHelp->clear();
        lsbHelp->append(QStringLiteral("1.") + label + QStringLiteral("中的数据是汇总生成，无需填写。"));
    } else {
        statementServices().CreateHelp(sLoadFileName, iHelpTextFlag, n, lsbHelp, sProjType, gsModuleCode, gsTaskCode);
    }
    comboZoom->setCurrentText(QString::number(Cell1->GetZoom(n)) + QLatin1Char('%'));
    hideDropBin();
    if (editing()) {
        // The row buttons turn on only for row sheets that have a setup; fixed forms keep them
        // off, as Cell1SheetChanged left them.
        if (n < MaxPage && sheetSetups_[n].iRowCount != 0) {
            for (QToolButton* b : {cmdInsertRow, cmdBatchAddRow, cmdRemoveRow})
                b->setEnabled(true);
            TipShowHere();
        }
        if (traits_.table2Rule && label == QStringLiteral("表2") && sProjType == QStringLiteral("E"))
            fundingTotalsOpen(n);
    }
    if (label == QStringLiteral("表1")) {
        fundingModeLock(n, false);
        municipalityLock(n);
    }
    // Copies (6,17) of sheet 0 into (4,5) of 表6. It requires sheet 0 to be loaded, so an unfilled
    // sheet 0 is never copied.
    if (traits_.table6Copy && label == QStringLiteral("表6") && sProjType != QStringLiteral("A") && sheetLoaded(0))
        Cell1->SetCellDouble(4, 5, n, Cell1->GetCellDouble(6, 17, 0));
    Cell1->setEnabled(true);
    Cell1->CalculateSheet(n);
    Cell1->setCalcManaually(false);
    // 表6 is stored on showing only to carry changed yearly data into it (status position 9): with
    // nothing changed nothing is written, so merely looking at a sheet never writes the workbook.
    int changedResult = 0;
    // Reported papers are never written, not even to carry changed yearly data into 表6.
    if (traits_.table6Store && !editing() && label == QStringLiteral("表6") &&
        statementServices().GetDataStatusValue(sProjID, gsTaskCode, gsModuleCode, 9, changedResult) == QStringLiteral("1") &&
        !openProjectReported()) {
        // Only type E writes the sheet, after a half-second pause; for other types the flag is
        // only cleared.
        if (sProjType == QStringLiteral("E")) {
            vantrel::waits().pause(500);
            statementServices().SaveTableValue(sProjID, iYear, sLoadFileName, QStringLiteral("tDescribeCell"), 0, n, Cell1);
        }
        // Clearing position 9 keeps the next show of 表6 from writing again.
        setStatusChar(9, QStringLiteral("0"));
    }
}

void TfrmInputData::TipShowHere()
{
    TipShow(cmdExit);
}

// ---------------------------------------------------------------------------------------------
// Grid events

void TfrmInputData::Cell1DropCellSelected(int col, int row)
{
    // Every drop choice recalculates the current sheet. The dependent rules run only on 表1, keyed
    // by the chosen cell: (5,6) is the funding mode, (5,8) the unit kind and (5,16) the province.
    if (isBusy())
        return;
    const int n = Cell1->GetCurSheet();
    Cell1->CalculateSheet(n);
    if (Cell1->GetSheetLabel(n) != QStringLiteral("表1"))
        return;
    runHandler(QStringLiteral("Cell1DropCellSelected"), [&] {
        if (col == 5 && row == 6)
            fundingModeLock(n, true);
        else if (col == 5 && row == 8)
            unitSubKindList(n, true);
        else if (col == 5 && row == 16)
            cityList(n, true);
    });
}

// Rounds the last changed cell to its decimals, on the sheet where it was changed.
void TfrmInputData::Cell1SelChanged(int, int, int, int)
{
    // Rounds the cell recorded by Cell1ChangeCell when the selection moves. Zero coordinates mean
    // nothing is recorded, and a sheet index that is no longer in the workbook, such as -1 from
    // forgetChangedCell, is skipped.
    if (iSelCol > 0 && iSelRow > 0 && selSheet_ >= 0 && selSheet_ < Cell1->GetTotalSheets())
        statementServices().SetCellDigitalControl(iSelCol, iSelRow, selSheet_, Cell1);
}

void TfrmInputData::Cell1ChangeCell(int col, int row)
{
    iSelCol = col;
    iSelRow = row;
    // The sheet is kept with the cell, so the rounding still hits the right sheet after a sheet
    // switch.
    selSheet_ = Cell1->GetCurSheet();
}

// A new workbook has no last changed cell.
void TfrmInputData::forgetChangedCell()
{
    iSelCol = 0;
    iSelRow = 0;
    selSheet_ = -1;
}

// The entry of (col, row): the cell typed into, or each cell a paste fills. An entry that cannot be
// checked is logged and the sheet recalculated; the user is told nothing.
void TfrmInputData::Cell1EditFinish(int col, int row, QString& text, int& approve)
{
    const int sheet = Cell1->GetCurSheet();
    // runQuietly returns false when the check threw; the sheet is then recalculated anyway.
    const bool checked = runQuietly(kCaller, operation(QStringLiteral("Cell1EditFinish")), [&] {
        const bool numeric = Cell1->GetCellNumType(col, row, sheet) == 1;
        const EntryCheck check = checkEntry(text, numeric);
        // An amount over the limit triggers an error message and is replaced with "0", because
        // checkEntry sets replace along with tooLarge.
        if (check.tooLarge)
            vantrel::prompts().message(MessageKind::Error, gsSystemTitle, QStringLiteral("输入的数目过大，请重新输入！"));
        // approve is set to 1 only when the typed text is replaced with the checked text.
        if (check.replace) {
            text = check.text;
            approve = 1;
        }
        if (check.recalc)
            Cell1->CalculateSheet(sheet);
    });
    if (!checked)
        Cell1->CalculateSheet(sheet);
}
