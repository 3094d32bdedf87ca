#include "StatementServices.h"

#include "Common.h"

namespace {
StatementServices defaultServices;
StatementServices* current = &defaultServices;
} // namespace

StatementServices& statementServices() { return *current; }
void setStatementServices(StatementServices* services) { current = services ? services : &defaultServices; }

void StatementServices::RefreshUnitTree(QTreeWidget* UnitTree, int iShowYear, const QString& sTaskCode, const QString& sModuleCode)
{
    Common->RefreshUnitTree(UnitTree, iShowYear, sTaskCode, sModuleCode);
}

QString StatementServices::GetDataTypeCodeFromProjID(const QString& sProjID, int iYear)
{
    return Common->GetDataTypeCodeFromProjID(sProjID, iYear);
}

int StatementServices::GetBaseFlag(const QString& sProjID) { return Common->GetBaseFlag(sProjID); }

QString StatementServices::GetProjTypeByID(const QString& sID) { return TCommon::GetProjTypeByID(sID); }

QString StatementServices::GetDataStatusBatch(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode)
{
    QString status;
    int result = 0;
    Common->GetDataStatusBatch(sProjID, sTaskCode, sModuleCode, status, result);
    return result == 1 ? status : QString();
}

QString StatementServices::GetDataStatusValue(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode,
                                              int iIndex, int& iResult)
{
    QString c;
    Common->GetDataStatusValue(sProjID, sTaskCode, sModuleCode, iIndex, c, iResult);
    return c;
}

void StatementServices::SetDataStatusValue(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode,
                                           int iIndex, const QString& sStatusChar, int& iResult)
{
    Common->SetDataStatusValue(sProjID, sTaskCode, sModuleCode, iIndex, sStatusChar, iResult);
}

// ---- SEAM: provisional binding until TCommon's binding operations land --------------------------

void StatementServices::GetTableValue(const QString&, int, const QString&, const QString&, int, int, TCell*) {}

bool StatementServices::SaveTableValue(const QString&, int, const QString&, const QString&, int, int, TCell*) { return true; }

void StatementServices::SetCellReadOnly(int ReadOnlySign, const QString&, TCell* Cell1)
{
    if (ReadOnlySign != 5)
        return;
    for (int s = 0; s < Cell1->GetTotalSheets(); ++s)
        for (int r = 1; r < Cell1->GetRows(s); ++r)
            for (int c = 1; c < Cell1->GetCols(s); ++c)
                Cell1->SetCellInput(c, r, s, vantrel::sheet::InputLocked);
}

void StatementServices::AppendRowEx(int iStartRow, int iRowCount, int iFormatRow, int iCurrentRecord, TCell* Cell1)
{
    if (iRowCount == 0)
        return;
    const int c = Cell1->GetCurSheet();
    const int W = Cell1->GetCols(c) - 1;
    Cell1->CopyRange(1, iFormatRow, W, iFormatRow, c);
    Cell1->InsertRow(iStartRow + 1, iRowCount, c);
    for (int i = 1; i <= iRowCount; ++i) {
        Cell1->Paste(1, iStartRow + i, 0, 1, 0);
        for (int col = 1; col <= W; ++col)
            Cell1->SetCellInput(col, iStartRow + i, c, vantrel::sheet::InputFree);
        Cell1->SetRowHeight(1, 28, iStartRow + i, c);
    }
    Cell1->SetRowUnhidden(iStartRow + 1, iStartRow + iRowCount);
    for (int r = iFormatRow + 1, k = 1; r <= iFormatRow + iRowCount + iCurrentRecord; ++r, ++k)
        Cell1->SetCellDouble(1, r, c, k);
}

void StatementServices::DeleteRows(int iBeginRow, int iCurrentRecords, TCell* Cell1)
{
    int c1 = 0, s = 0, c2 = 0, e = 0;
    Cell1->GetSelectRange(c1, s, c2, e);
    if (iBeginRow >= e || iBeginRow + iCurrentRecords < s)
        return;
    s = std::max(s, iBeginRow + 1);
    e = std::min(e, iBeginRow + iCurrentRecords);
    const int cur = Cell1->GetCurSheet();
    Cell1->DeleteRow(s, e - s + 1, cur);
    for (int r = iBeginRow + 1, k = 1; r <= iBeginRow + iCurrentRecords - (e - s + 1); ++r, ++k)
        Cell1->SetCellDouble(1, r, cur, k);
}

void StatementServices::SetCellDigitalControl(int, int, int, TCell*) {}
