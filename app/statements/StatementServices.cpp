/*
 * Serves as the default service object and holds the global choice of which service object is
 * active. The inherited operations forward one to one to `Common`. The workspace's own reads and
 * writes take their SQL text and bound values from the rule functions (yearsQuery,
 * clearTrashStatements, cityQuery, filterQuery) and run them through `Common` on Datam's `cn`
 * connection; only region names are read from `cnLib`. A save is a `WriteScope` held in `save_`
 * from beginSave until keepSave or undoSave ends it.
 */
#include "StatementServices.h"

#include "Common.h"
#include "Database.h"
#include "Datam.h"
#include "StatementRules.h"

using vantrel::db::DataSet;

namespace {
StatementServices defaultServices;
// `current` is never null, because a null install falls back to `defaultServices`. An installed
// object is not owned or deleted here, so it must outlive its installation.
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
    // Only a result of 1 counts as a successful read. Any other result gives an empty string,
    // which statusOrZeros turns into all zeros.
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

void StatementServices::CreateHelp(const QString& sFileName, int iTextFlag, int iSheetIndex, QTextEdit* lsbHelp,
                                   const QString& cUserType, const QString& sModuleCode, const QString& sTaskCode)
{
    Common->CreateHelp(sFileName, iTextFlag, iSheetIndex, lsbHelp, cUserType, sModuleCode, sTaskCode);
}

namespace {
// Reads the `sRegionName` column of each row from the library connection `cnLib`, in the order the
// query returns them; no rows gives an empty list.
QStringList regionNames(const QString& sql, const QVariantList& params = {})
{
    DataSet ds(&Datam->cnLib);
    Common->ExecSQLQuery(ds, sql, params);
    QStringList names;
    for (ds.first(); !ds.eof(); ds.next())
        names << ds.asString(QStringLiteral("sRegionName"));
    return names;
}
} // namespace

QList<int> StatementServices::expenseYears(const QString& sProjID, int iYearLX)
{
    // The years come back in the row order of yearsQuery's statement, with no sorting or removal
    // of duplicates here.
    const BoundSql q = yearsQuery(sProjID, iYearLX);
    DataSet ds(&Datam->cn);
    Common->ExecSQLQuery(ds, q.sql, q.params);
    QList<int> years;
    for (ds.first(); !ds.eof(); ds.next())
        years << ds.asInteger(QStringLiteral("iYear"));
    return years;
}

void StatementServices::clearTrashData(const StatementTraits& traits, const QString& sProjID, const QString& sProjType)
{
    // The statements run one by one in list order; a data type other than D or E gives an empty
    // list, so nothing is deleted.
    for (const BoundSql& s : clearTrashStatements(traits, sProjID, sProjType))
        Common->ExecSQLCommand(s.sql, s.params);
}

int StatementServices::statementRowCount(const QString& sTableName, const QString& sProjID, int iYear)
{
    DataSet ds(&Datam->cn);
    // The table name is joined into the text; only the project and the year are bound. The count
    // is that of every matching row.
    Common->ExecSQLQuery(ds, QStringLiteral("Select * from ") + sTableName + QStringLiteral(" Where sProjID=? And iYear=?"),
                         {sProjID, iYear});
    return ds.recordCount();
}

std::optional<CoverFacts> StatementServices::coverFacts(const QString& sProjID)
{
    DataSet ds(&Datam->cn);
    Common->ExecSQLQuery(ds, QStringLiteral("Select * from tProjInfo Where sProjID=?"), {sProjID});
    // A project without a `tProjInfo` row gives no facts. Otherwise the fields come from the row
    // the data set stands on after the query.
    if (ds.recordCount() == 0)
        return std::nullopt;
    return CoverFacts{ds.asString(QStringLiteral("sClassLevel")), ds.asInteger(QStringLiteral("iClassPeriodFlag")),
                      ds.asInteger(QStringLiteral("iClassPeriodYear")), ds.asInteger(QStringLiteral("iClassPeriodMonth")),
                      ds.asString(QStringLiteral("sOldProjID"))};
}

QStringList StatementServices::provinceNames()
{
    // Provinces are the regions whose `sRegionID` is two characters long, ordered by that ID.
    return regionNames(QStringLiteral("Select * from tRegion Where length(sRegionID)=2 Order by sRegionID"));
}

QStringList StatementServices::cityNames(const StatementTraits& traits, const QString& province, bool atEditStart)
{
    const BoundSql q = cityQuery(traits, province, atEditStart);
    return regionNames(q.sql, q.params);
}

void StatementServices::saveFundingTotals(const QString& sTableName, const QString& sProjID, const std::array<double, 4>& totals)
{
    // Deletes every row of the project whatever its year, then inserts a single row with iYear 0.
    // Each total is rounded as a typed amount, so 7.126 becomes RoundEx(712.6) / 100 = 713 / 100 =
    // 7.13.
    Common->ExecSQLCommand(QStringLiteral("Delete from ") + sTableName + QStringLiteral("  Where sProjID=?"), {sProjID});
    QVariantList params{sProjID};
    for (double v : totals)
        params << roundEntryAmount(v);
    Common->ExecSQLCommand(QStringLiteral("Insert into ") + sTableName +
                               QStringLiteral("(sProjID,iYear,F01,F02,F03,F04) Values(?,0,?,?,?,?)"),
                           params);
}

QList<QStringList> StatementServices::filterProjects(int iYearLX, const QString& id, const QString& name, const QString& unit,
                                                     const QString& manager)
{
    const BoundSql q = filterQuery(iYearLX, id, name, unit, manager);
    DataSet ds(&Datam->cn);
    Common->ExecSQLQuery(ds, q.sql, q.params);
    QList<QStringList> rows;
    for (ds.first(); !ds.eof(); ds.next())
        rows << QStringList{ds.asString(QStringLiteral("sProjID")), ds.asString(QStringLiteral("sProjName"))};
    return rows;
}

QList<SheetSetup> StatementServices::sheetSetups(const QString& sFileName) { return readSheetSetups(sFileName); }

std::optional<SheetSetup> StatementServices::sheetSetup(const QString& sFileName, int iSheetIndex)
{
    return readSheetSetup(sFileName, iSheetIndex);
}

void StatementServices::beginSave()
{
    // The open unit is ended by its destructor before the new one opens on the same connection.
    // Assigning alone would build the new scope first, while the old one was still open.
    save_.reset();
    save_ = std::make_unique<vantrel::db::WriteScope>(Datam->cn, QStringLiteral("statement_save"));
}

void StatementServices::keepSave()
{
    // With no save begun, this does nothing. If commit throws, the reset below is skipped and the
    // scope stays, so undoSave can still roll it back.
    if (save_)
        save_->commit();
    save_.reset();
}

void StatementServices::undoSave()
{
    // The scope is dropped in every case, so the next beginSave starts from nothing.
    if (save_)
        save_->rollback();
    save_.reset();
}
