/*
 * Reads sheet set-up rows from the library connection. query builds "select * from <table><where>"
 * with bound parameters and runs it through Common->ExecSQLQuery on a DataSet over Datam->cnLib.
 * It turns each record into a SheetSetup with rowOf. The two public readers differ only in their
 * where clause, and readSheetSetup keeps the first row of the result. Both need Datam and Common
 * to exist before they are called.
 */
#include "SheetSetup.h"

#include "Common.h"
#include "Database.h"
#include "Datam.h"

using vantrel::db::DataSet;

namespace {

// Copies the columns both tables share. The print flag and print order are read only for Print, so
// for Input they keep their defaults: an empty string and 0.
SheetSetup rowOf(const DataSet& ds, SheetSetupTable table)
{
    SheetSetup s;
    s.sFileName = ds.asString(QStringLiteral("sFileName"));
    s.iSheetIndex = ds.asInteger(QStringLiteral("iSheetIndex"));
    s.sSheetName = ds.asString(QStringLiteral("sSheetName"));
    s.sActiveTableName = ds.asString(QStringLiteral("sActiveTableName"));
    s.sFullChineseName = ds.asString(QStringLiteral("sFullChineseName"));
    s.sDateTypeCode = ds.asString(QStringLiteral("sDateTypeCode"));
    s.iTop = ds.asInteger(QStringLiteral("iTop"));
    s.iLeft = ds.asInteger(QStringLiteral("iLeft"));
    s.iBottom = ds.asInteger(QStringLiteral("iBottom"));
    s.iRight = ds.asInteger(QStringLiteral("iRight"));
    s.iTitleStartRow = ds.asInteger(QStringLiteral("iTitleStartRow"));
    s.iTitleEndRow = ds.asInteger(QStringLiteral("iTitleEndRow"));
    s.iStartRow = ds.asInteger(QStringLiteral("iStartRow"));
    s.iEndRow = ds.asInteger(QStringLiteral("iEndRow"));
    s.iRowCount = ds.asInteger(QStringLiteral("iRowCount"));
    s.iOriental = ds.asInteger(QStringLiteral("iOriental"));
    if (table == SheetSetupTable::Print) {
        s.sPrintFlag = ds.asString(QStringLiteral("sPrintFlag"));
        s.iPrintIndex = ds.asInteger(QStringLiteral("iPrintIndex"));
    }
    return s;
}

QList<SheetSetup> query(SheetSetupTable table, const QString& where, const QVariantList& params)
{
    DataSet ds(&Datam->cnLib);
    // The where text begins with a space and holds only placeholders. The file name and index go
    // in as params and are not spliced into the SQL text.
    Common->ExecSQLQuery(ds, QStringLiteral("select * from ") + sheetSetupTableName(table) + where, params);
    QList<SheetSetup> rows;
    rows.reserve(ds.recordCount());
    // first/eof/next walks the records in result order, so readSheetSetups keeps the iSheetIndex
    // ordering of its query.
    for (ds.first(); !ds.eof(); ds.next())
        rows << rowOf(ds, table);
    return rows;
}

} // namespace

QString sheetSetupTableName(SheetSetupTable table)
{
    return table == SheetSetupTable::Print ? QStringLiteral("tSheetSetupCellPrint") : QStringLiteral("tSheetSetupCell");
}

QList<SheetSetup> readSheetSetups(const QString& sFileName, SheetSetupTable table)
{
    return query(table, QStringLiteral(" where sFileName=? order by iSheetIndex"), {sFileName});
}

std::optional<SheetSetup> readSheetSetup(const QString& sFileName, int iSheetIndex, SheetSetupTable table)
{
    const QList<SheetSetup> rows = query(table, QStringLiteral(" where sFileName=? and iSheetIndex=?"), {sFileName, iSheetIndex});
    // An empty result gives nullopt. If several rows share the file name and index, the first row
    // the query returns is kept.
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}
