#pragma once
// The service-object operations a statement workspace calls: project tree and codes, status string
// and the statement binding through the cell dictionary. The workspace reaches them only through
// this interface, so that tests can watch what it asks for.
//
// The default implementation forwards to `Common`.

#include "TCell.h"

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

using vantrel::sheet::TCell;

class StatementServices {
public:
    virtual ~StatementServices() = default;

    virtual void RefreshUnitTree(QTreeWidget* UnitTree, int iShowYear, const QString& sTaskCode, const QString& sModuleCode);
    virtual QString GetDataTypeCodeFromProjID(const QString& sProjID, int iYear);
    virtual int GetBaseFlag(const QString& sProjID);
    virtual QString GetProjTypeByID(const QString& sID);
    // The whole status string; empty when the read failed.
    virtual QString GetDataStatusBatch(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode);
    // One position ("0" when the read failed, with iResult -1).
    virtual QString GetDataStatusValue(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode,
                                       int iIndex, int& iResult);
    virtual void SetDataStatusValue(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode,
                                    int iIndex, const QString& sStatusChar, int& iResult);

    virtual void GetTableValue(const QString& sProjID, int iYear, const QString& sFileName, const QString& sDictTableName,
                               int iRowCount, int iSheetIndex, TCell* Cell1);
    virtual bool SaveTableValue(const QString& sProjID, int iYear, const QString& sFileName, const QString& sDictTableName,
                                int iRowCount, int iSheetIndex, TCell* Cell1);
    virtual void SetCellReadOnly(int ReadOnlySign, const QString& cUserType, TCell* Cell1);
    virtual void AppendRowEx(int iStartRow, int iRowCount, int iFormatRow, int iCurrentRecord, TCell* Cell1);
    virtual void DeleteRows(int iBeginRow, int iCurrentRecords, TCell* Cell1);
    virtual void SetCellDigitalControl(int iSelectCol, int iSelectRow, int iCurSheet, TCell* Cell1);
};

StatementServices& statementServices();
// Tests install their own; nullptr restores the default.
void setStatementServices(StatementServices* services);
