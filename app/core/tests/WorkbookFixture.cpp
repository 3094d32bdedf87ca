/*
 * Test helpers that stand in for the generated template databases. prepareTemplates adds missing
 * tables to the InitData library and template workbook, and registers two fallback statement
 * tables. addWorkbook copies the template workbook into a UserData folder with at most one year
 * row. clearWorkbooks empties UserData, and makeOldProjInfo shrinks tProjInfo to an older column
 * set. prepareTemplates has to run before addWorkbook, because each copy only has the tables the
 * template holds at copy time.
 */
#include "WorkbookFixture.h"

#include "Database.h"
#include "ShellActions.h"
#include "TestProgramFolder.h"

#include <QDir>
#include <QFile>

namespace {

// These are registered with iTableID 9000 and 9001 in this order, so ordering by iTableID puts
// them after any generated rows numbered below 9000.
const QList<StatementTable> kFallbackTables = {{QStringLiteral("tBNTest1"), QStringLiteral("A")},
                                               {QStringLiteral("tBNTest2F"), QStringLiteral("F")}};

} // namespace

QList<StatementTable> prepareTemplates(const TestProgramFolder& folder)
{
    vantrel::db::Connection lib;
    lib.open(folder.file(QStringLiteral("InitData/VANTRELLib.mdb")));
    if (!lib.hasTable(QStringLiteral("tDataTableList")))
        lib.execute(QStringLiteral("CREATE TABLE tDataTableList (sTableName TEXT COLLATE NOCASE PRIMARY KEY, "
                                   "sTaskCode TEXT, sModuleCode TEXT, sContentCode TEXT, sDataTypeCode TEXT, "
                                   "sOtherCode TEXT, iTableID INTEGER)"));
    // Two small statement tables of our own, also beside a generated list, so tests know their columns.
    int id = 9000;
    // INSERT OR IGNORE keeps any existing row of the same name, so a second call adds nothing.
    // sTableName is the primary key only when the table was created just above.
    for (const StatementTable& t : kFallbackTables)
        lib.execute(QStringLiteral("INSERT OR IGNORE INTO tDataTableList (sTableName, sTaskCode, sModuleCode, sContentCode, "
                                   "sDataTypeCode, sOtherCode, iTableID) VALUES (?, 'B', 'N', 'A', ?, '', ?)"),
                    {t.name, t.dataType, id++});
    QList<StatementTable> tables;
    vantrel::db::DataSet rs(&lib);
    // Every listed table is read back, generated or fallback, so the result and the tables created
    // below cover both.
    rs.open(QStringLiteral("select sTableName, sDataTypeCode from tDataTableList order by iTableID"));
    for (; !rs.eof(); rs.next())
        tables.append({rs.asString(QStringLiteral("sTableName")), rs.asString(QStringLiteral("sDataTypeCode"))});

    vantrel::db::Connection db;
    db.open(folder.file(QStringLiteral("InitData/VANTRELdb.mdb")));
    // IF NOT EXISTS leaves any existing table as it is, with whatever columns it already has.
    db.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS tWorkBookYear (iYearLX INTEGER);"
        "CREATE TABLE IF NOT EXISTS tProjInfo (sOldProjID TEXT, sProjID TEXT NOT NULL, sProjName TEXT, "
        "  iYearLX INTEGER NOT NULL, sProjIDZX TEXT, iBaseFlag INTEGER DEFAULT 0, sClassLevel TEXT, "
        "  iClassPeriodFlag INTEGER, iClassPeriodYear INTEGER, iClassPeriodMonth INTEGER, PRIMARY KEY (sProjID, iYearLX));"
        "CREATE TABLE IF NOT EXISTS tDataStatus (sProjID TEXT NOT NULL, iYearLX INTEGER NOT NULL, sTaskCode TEXT, "
        "  sModuleCode TEXT, sDataStatus TEXT DEFAULT '0000000000', fReportDate REAL);"));
    // Each listed statement table missing from the template workbook gets the three columns the
    // tests write. A generated table that is already present keeps its own columns.
    for (const StatementTable& t : tables)
        if (!db.hasTable(t.name))
            db.execute(QStringLiteral("CREATE TABLE ") + t.name + QStringLiteral(" (sProjID TEXT, iYear INTEGER, fValue REAL)"));
    return tables;
}

void clearWorkbooks(const TestProgramFolder& folder)
{
    const QDir userData(folder.file(QStringLiteral("UserData")));
    // Only subfolders are deleted; files lying directly in UserData stay.
    for (const QString& name : userData.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        vantrel::deleteFolderTree(userData.filePath(name));
    // This recreates UserData so the folder exists afterwards even when it was missing before.
    QDir().mkpath(userData.path());
}

QString workbookDb(const TestProgramFolder& folder, const QString& name)
{
    return folder.file(QStringLiteral("UserData/") + name + QStringLiteral("/VANTRELdb.mdb"));
}

void addWorkbook(const TestProgramFolder& folder, const QString& name, int year)
{
    // mkpath also creates the workbook folder itself, so the database's parent exists before the
    // copy.
    QDir().mkpath(folder.file(QStringLiteral("UserData/") + name + QStringLiteral("/DOC")));
    const QString db = workbookDb(folder, name);
    // QFile::copy does not overwrite an existing file, so a database left over from an earlier run
    // is removed first.
    QFile::remove(db);
    QFile::copy(folder.file(QStringLiteral("InitData/VANTRELdb.mdb")), db);
    // The copy can keep a read-only flag from the template. Adding owner write lets the connection
    // below change it.
    QFile(db).setPermissions(QFile(db).permissions() | QFileDevice::WriteOwner);
    vantrel::db::Connection cn;
    cn.open(db);
    // The template may already carry year rows. Clearing them leaves exactly the one inserted
    // below, or none when year is 0 or negative.
    cn.execute(QStringLiteral("delete from tWorkBookYear"));
    if (year > 0)
        cn.execute(QStringLiteral("insert into tWorkBookYear(iYearLX) values (?)"), {year});
}

void makeOldProjInfo(const QString& dbPath)
{
    vantrel::db::Connection cn;
    // The rows survive: they are copied column by column into the six-column table before the old
    // table is dropped and the new one takes its name.
    cn.open(dbPath);
    // Legacy renaming leaves the views that name tProjInfo alone; they see the new table afterwards.
    cn.execute(QStringLiteral(
        "PRAGMA legacy_alter_table=ON;"
        "CREATE TABLE tProjInfoOld (sOldProjID TEXT, sProjID TEXT NOT NULL, sProjName TEXT, iYearLX INTEGER NOT NULL, "
        "  sProjIDZX TEXT, iBaseFlag INTEGER DEFAULT 0);"
        "INSERT INTO tProjInfoOld SELECT sOldProjID, sProjID, sProjName, iYearLX, sProjIDZX, iBaseFlag FROM tProjInfo;"
        "DROP TABLE tProjInfo; ALTER TABLE tProjInfoOld RENAME TO tProjInfo;"));
}
