#pragma once
// The service-object operations a statement workspace calls: project tree and codes, status string,
// the statement binding through the cell dictionary, and the workspace's own reads and writes (years,
// sheet set-up, cover facts, region lists, funding totals, the filter, the save unit). The workspace
// runs no statement of its own: it reaches the databases only through this interface, so that tests
// can watch what it asks for.
//
// The default implementation forwards to `Common` and the data module.

#include "Database.h"
#include "SheetSetup.h"
#include "TCell.h"

#include <QList>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

#include <QString>

class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
struct StatementTraits;

using vantrel::sheet::TCell;

// What the cover page shows of the project's row.
struct CoverFacts {
    QString sClassLevel;
    int iClassPeriodFlag = 0;
    int iClassPeriodYear = 0;
    int iClassPeriodMonth = 0;
    QString sOldProjID;
};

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
    virtual void CreateHelp(const QString& sFileName, int iTextFlag, int iSheetIndex, QTextEdit* lsbHelp,
                            const QString& cUserType, const QString& sModuleCode, const QString& sTaskCode);

    // The workspace's own reads and writes.
    // Expense years of a base project, in order.
    virtual QList<int> expenseYears(const QString& sProjID, int iYearLX);
    // Removes the rows of the other data type (clearTrashStatements).
    virtual void clearTrashData(const StatementTraits& traits, const QString& sProjID, const QString& sProjType);
    // Rows of one statement table for a project and year.
    virtual int statementRowCount(const QString& sTableName, const QString& sProjID, int iYear);
    // The project's cover facts; nothing when the project has no row.
    virtual std::optional<CoverFacts> coverFacts(const QString& sProjID);
    virtual QStringList provinceNames();
    virtual QStringList cityNames(const StatementTraits& traits, const QString& province, bool atEditStart);
    // Replaces the project's row of funding totals (rounded as entered amounts).
    virtual void saveFundingTotals(const QString& sTableName, const QString& sProjID, const std::array<double, 4>& totals);
    // Projects of the acceptance year that match the filter: sProjID and sProjName of each.
    virtual QList<QStringList> filterProjects(int iYearLX, const QString& id, const QString& name, const QString& unit,
                                              const QString& manager);
    virtual QList<SheetSetup> sheetSetups(const QString& sFileName);
    virtual std::optional<SheetSetup> sheetSetup(const QString& sFileName, int iSheetIndex);
    // A save is one unit on the user database: begun for writing at once, then kept or undone
    // whole. Undoing never throws, so the failure that stopped the save is the one reported.
    virtual void beginSave();
    virtual void keepSave();
    virtual void undoSave();

private:
    std::unique_ptr<vantrel::db::WriteScope> save_;
};

StatementServices& statementServices();
// Tests install their own; nullptr restores the default.
void setStatementServices(StatementServices* services);
