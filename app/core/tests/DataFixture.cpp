/*
 * Gives each data-service test a started program folder whose user and library connections hold
 * tables with the columns those services read. SetUp must call folder.start() before creating any
 * table, because every statement goes through Datam's two connections and the start is what opens
 * them. The create statements use "if not exists", so a table that a template database already has
 * is left as it is. The static helpers use the same global connections, so they only work between
 * SetUp and the end of the folder.
 */
#include "DataFixture.h"

#include "Datam.h"
#include "PublicVar.h"

namespace {

// These tables are created on the user connection. tDataStatus matches task codes and module codes
// without regard to case. A status row inserted without sDataStatus starts from the default string
// of ten zeros.
const char* const kUserTables[] = {
    "create table if not exists tProjInfo (sOldProjID text, sProjID text, sProjName text, iYearLX integer, "
    "sProjIDZX text, iBaseFlag integer, sClassLevel text, iClassPeriodFlag integer, iClassPeriodYear integer, "
    "iClassPeriodMonth integer)",
    "create table if not exists tProjYear (sProjID text, iYear integer, iYearLX integer)",
    "create table if not exists tDataStatus (sProjID text, iYearLX integer, sTaskCode text collate nocase, "
    "sModuleCode text collate nocase, sDataStatus text default '0000000000', fReportDate real)",
};

// These tables are created on the library connection. tDescribeCellPrint copies tDescribeCell's
// columns through a select whose "where 0" matches no row, so it starts empty with the same
// layout.
const char* const kLibraryTables[] = {
    "create table if not exists tDescribeCell (sFileName text collate nocase, iSheetIndex integer, "
    "sSheetName text collate nocase, sTableName text collate nocase, iFixedTable integer, sFieldName text collate nocase, "
    "iRow integer, iCol integer, iTitle integer, sFormat text, sControl text, iSave integer, iChangeStr integer)",
    "create table if not exists tDescribeCellPrint as select * from tDescribeCell where 0",
    "create table if not exists tSheetSetupCell (sFileName text collate nocase, iSheetIndex integer, "
    "sSheetName text collate nocase, sActiveTableName text, sFullChineseName text, sDateTypeCode text, iTop integer, "
    "iLeft integer, iBottom integer, iRight integer, iTitleStartRow integer, iTitleEndRow integer, iStartRow integer, "
    "iEndRow integer, iRowCount integer, iOriental integer)",
    "create table if not exists tTransferCtrl (sFileName text collate nocase, sSheetName text collate nocase, "
    "sFieldName text collate nocase, sValue text, iValue integer)",
};

} // namespace

void DataFixture::SetUp()
{
    folder.start();
    // This is set after start, which leaves giYearLX at 0, so the globals match the default year
    // that addProject and addYears write.
    giYearLX = 2013;
    for (const char* sql : kUserTables)
        user(QString::fromUtf8(sql));
    for (const char* sql : kLibraryTables)
        lib(QString::fromUtf8(sql));
}

void DataFixture::user(const QString& sql, const QVariantList& params) { Datam->cn.execute(sql, params); }

void DataFixture::lib(const QString& sql, const QVariantList& params) { Datam->cnLib.execute(sql, params); }

QVariant DataFixture::userValue(const QString& sql, const QVariantList& params) { return Datam->cn.scalar(sql, params); }

// Only four columns of tProjInfo are filled. sOldProjID, sProjIDZX and the four class columns stay
// null.
void DataFixture::addProject(const QString& id, const QString& name, int baseFlag, int yearLX)
{
    user(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (?, ?, ?, ?)"),
         {id, name, yearLX, baseFlag});
}

// Inserts one row per year, with both ends included: from 2011 to 2013 gives three rows. If from
// is greater than to, nothing is inserted.
void DataFixture::addYears(const QString& id, int from, int to, int yearLX)
{
    for (int y = from; y <= to; ++y)
        user(QStringLiteral("insert into tProjYear (sProjID, iYear, iYearLX) values (?, ?, ?)"), {id, y, yearLX});
}
