/*
 * Builds a fresh workbook database for tests and points the data module at it. The constructor
 * sets the global workbook name and year, recreates the workbook's database file from the schema
 * below, rewrites the library's tDataTableList to name the three statement tables, then reopens
 * Datam->cn on the new file. Every later helper writes or reads through that same Datam->cn
 * connection, so they reach this workbook only while nothing else has reopened that connection.
 * Helpers that take yearLX treat 0 as the workbook's own year.
 */
#include "ProjectFixture.h"

#include "Common.h"
#include "Datam.h"
#include "ProgramFolder.h"
#include "PublicVar.h"
#include "TestProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The same three names appear in kSchema and in the tDataTableList rows the constructor writes.
// addStatementRows walks this list, so a table added here must be added in both of those places
// too.
const QStringList ProjectWorkbook::kStatementTables = {QStringLiteral("tBNDD01"), QStringLiteral("tBNDE01"),
                                                       QStringLiteral("tBNDF01")};

namespace {

// vProjInfo joins tZXInfo on characters 7 and 8 of the project ID (substr is 1-based), so
// "2013ZX01001" finds programme "01". Each tDataStatus join picks one module, N, M or P, and
// yields nulls when no status row exists for it. vProjInfoWithYear adds the first and last
// tProjYear year of the project for its iYearLX, which is null for a project with no year rows.
const char* kSchema = R"(
create table tProjInfo (sOldProjID text, sProjID text, sProjName text, iYearLX integer, sProjIDZX text,
  iBaseFlag integer, sClassLevel varchar(10), iClassPeriodFlag smallint, iClassPeriodYear smallint,
  iClassPeriodMonth smallint);
create table tProjYear (sProjID text, iYear integer, iYearLX integer);
create table tDataStatus (sProjID text, iYearLX integer, sTaskCode text, sModuleCode text collate nocase,
  sDataStatus text default '0000000000', fReportDate real);
create table tZXInfo (sProjID text, sProjName text);
create table tUnitInfo (sProjID text, sUnitName text, sManager text);
create table tBNDD01 (sProjID text, iYear integer, F01 real);
create table tBNDE01 (sProjID text, iYear integer, F01 real);
create table tBNDF01 (sProjID text, iYear integer, F01 real);
create view vProjInfo as
  select p.sProjID, p.sOldProjID, p.sProjName, p.iYearLX, p.sProjIDZX, p.iBaseFlag,
    z.sProjName as sProjNameZX, u.sUnitName, u.sManager,
    n.sDataStatus as sDataStatusN, m.sDataStatus as sDataStatusM, pp.sDataStatus as sDataStatusP,
    n.fReportDate as fReportDateN, m.fReportDate as fReportDateM, pp.fReportDate as fReportDateP
  from tProjInfo p
  left join tZXInfo z on z.sProjID = substr(p.sProjID, 7, 2)
  left join tUnitInfo u on u.sProjID = p.sProjID
  left join tDataStatus n on n.sProjID = p.sProjID and n.iYearLX = p.iYearLX and n.sModuleCode = 'N'
  left join tDataStatus m on m.sProjID = p.sProjID and m.iYearLX = p.iYearLX and m.sModuleCode = 'M'
  left join tDataStatus pp on pp.sProjID = p.sProjID and pp.iYearLX = p.iYearLX and pp.sModuleCode = 'P';
create view vProjInfoWithYear as
  select v.*, (select min(iYear) from tProjYear y where y.sProjID = v.sProjID and y.iYearLX = v.iYearLX) as iMinYear,
    (select max(iYear) from tProjYear y where y.sProjID = v.sProjID and y.iYearLX = v.iYearLX) as iMaxYear
  from vProjInfo v;
)";

} // namespace

ProjectWorkbook::ProjectWorkbook(TestProgramFolder& folder, int yearLX, const QString& name) : yearLX_(yearLX)
{
    // These are set before any database work, so code that reads the globals sees this workbook
    // and year.
    gsWorkBook = name;
    giYearLX = yearLX;
    QDir().mkpath(folder.file(QStringLiteral("UserData/") + name));
    path_ = folder.file(QStringLiteral("UserData/") + name + QLatin1Char('/') + gsDBFileName);
    // A file left at the same path by an earlier run is removed, so the tables start empty.
    QFile::remove(path_);
    {
        // The block ends this connection's life before Datam opens the same file below.
        vantrel::db::Connection cn;
        cn.create(path_);
        cn.execute(QString::fromUtf8(kSchema));
        // These two programme rows give vProjInfo a name for IDs whose characters 7 and 8 are 01
        // or 02. Any other programme shows a null sProjNameZX.
        cn.execute(QStringLiteral("insert into tZXInfo values ('01','重大专项一'), ('02','重大专项二')"));
    }
    {
        vantrel::db::Connection lib;
        lib.open(folder.file(QStringLiteral("InitData/") + gsLibDBFileName));
        // Dropping and recreating the list leaves only the three statement tables in the library,
        // with data types D, E and F and table IDs 1 to 3. sDataTypeCode compares without regard
        // to case.
        lib.execute(QStringLiteral("drop table if exists tDataTableList"));
        lib.execute(QStringLiteral("create table tDataTableList (sTableName text, sTaskCode text, sModuleCode text, "
                                   "sContentCode text, sDataTypeCode text collate nocase, sOtherCode text, iTableID integer)"));
        lib.execute(QStringLiteral("insert into tDataTableList values ('tBNDD01','B','N','D','D','',1),"
                                   "('tBNDE01','B','N','D','E','',2),('tBNDF01','B','N','D','F','',3)"));
    }
    // Closing first lets the data module drop whatever database it held before it opens the new
    // file.
    Datam->cn.close();
    Datam->cn.open(path_);
}

void ProjectWorkbook::addProject(const QString& id, const QString& name, int baseFlag, int startYear, int endYear, int yearLX)
{
    // 0 selects the fixture's year. The same year goes into the tProjInfo row and into each
    // tProjYear row.
    const int year = yearLX ? yearLX : yearLX_;
    // sProjIDZX takes characters 7 and 8 of the ID through the 0-based mid(6, 2), matching the
    // view's substr(p.sProjID, 7, 2).
    Datam->cn.execute(QStringLiteral("insert into tProjInfo values ('',?,?,?,?,?,'',0,0,0)"),
                      {id, name, year, id.mid(6, 2), baseFlag});
    // Year rows are written only when baseFlag is exactly 1. For example, addProject(id, name, 1,
    // 2013, 2015) writes 2013, 2014 and 2015, while baseFlag 0, or a start year after the end
    // year, writes none.
    for (int y = startYear; baseFlag == 1 && y <= endYear; ++y)
        Datam->cn.execute(QStringLiteral("insert into tProjYear values (?,?,?)"), {id, y, year});
}

void ProjectWorkbook::setStatus(const QString& id, const QString& module, const QString& status, double reportDate, int yearLX)
{
    const int year = yearLX ? yearLX : yearLX_;
    // Removing any earlier row keeps at most one status per project, year and module, so each of
    // the view's joins yields one row. The nocase collation on sModuleCode makes "n" replace "N"
    // as well.
    Datam->cn.execute(QStringLiteral("delete from tDataStatus where sProjID=? and iYearLX=? and sModuleCode=?"), {id, year, module});
    // The task code is always 'B'.
    Datam->cn.execute(QStringLiteral("insert into tDataStatus values (?,?,'B',?,?,?)"), {id, year, module, status, reportDate});
}

void ProjectWorkbook::addStatementRows(const QString& id, int year)
{
    // Each table gets F01 = 1 for the project and year.
    for (const QString& table : kStatementTables)
        Datam->cn.execute(QStringLiteral("insert into ") + table + QStringLiteral(" values (?,?,1)"), {id, year});
}

QString ProjectWorkbook::addDocument(const QString& module, const QString& id)
{
    // The path comes from TCommon::GetTextFileName with an empty second argument and the global
    // task code, so it matches the path that same function gives other callers for this project
    // and module.
    const QString file = TCommon::GetTextFileName(id, {}, gsTaskCode, module);
    // Parent folders are created first, because QFile does not create missing directories.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    // The body holds the project ID, so a test can tell one document from another by its contents.
    f.write("<html><body>" + id.toUtf8() + "</body></html>");
    return file;
}

int ProjectWorkbook::count(const QString& sql, const QVariantList& params) const
{
    // The query runs on Datam->cn, so it sees the rows the helpers above wrote. The first value of
    // the result is returned as an integer.
    return Datam->cn.scalar(sql, params).toInt();
}

QString ProjectWorkbook::text(const QString& sql, const QVariantList& params) const
{
    return Datam->cn.scalar(sql, params).toString();
}
