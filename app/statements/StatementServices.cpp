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

void StatementServices::GetTableValue(const QString& sProjID, int iYear, const QString& sFileName, const QString& sDictTableName,
                                      int iRowCount, int iSheetIndex, TCell* Cell1)
{
    Common->GetTableValue(sProjID, iYear, sFileName, sDictTableName, iRowCount, iSheetIndex, Cell1);
}

bool StatementServices::SaveTableValue(const QString& sProjID, int iYear, const QString& sFileName, const QString& sDictTableName,
                                       int iRowCount, int iSheetIndex, TCell* Cell1)
{
    return Common->SaveTableValue(sProjID, iYear, sFileName, sDictTableName, iRowCount, iSheetIndex, Cell1);
}

void StatementServices::SetCellReadOnly(int ReadOnlySign, const QString& cUserType, TCell* Cell1)
{
    Common->SetCellReadOnly(ReadOnlySign, cUserType, Cell1);
}

void StatementServices::AppendRowEx(int iStartRow, int iRowCount, int iFormatRow, int iCurrentRecord, TCell* Cell1)
{
    Common->AppendRowEx(iStartRow, iRowCount, iFormatRow, iCurrentRecord, Cell1);
}

void StatementServices::DeleteRows(int iBeginRow, int iCurrentRecords, TCell* Cell1) { Common->DeleteRows(iBeginRow, iCurrentRecords, Cell1); }

void StatementServices::SetCellDigitalControl(int iSelectCol, int iSelectRow, int iCurSheet, TCell* Cell1)
{
    Common->SetCellDigitalControl(iSelectCol, iSelectRow, iCurSheet, Cell1);
}
