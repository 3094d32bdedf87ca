/*
 * Sets up a started test program folder with acceptance year 2013 and module N, and gives static
 * SQL helpers that run on the Datam connection. The constructor of GeneratedProgramFolder runs
 * before the folder member is built, because it is declared first. setStatus keeps a single status
 * row per project and module so that status can read it as a scalar. replaceView turns a summary
 * view into a plain table whose rows a test chooses.
 */
#include "StatementFixture.h"

#include "Datam.h"
#include "PublicVar.h"

GeneratedProgramFolder::GeneratedProgramFolder()
{
    // Only an empty variable is filled in, so a directory given by the caller's environment is
    // kept.
    if (qEnvironmentVariableIsEmpty("VANTREL_PROGRAM_DIR"))
        qputenv("VANTREL_PROGRAM_DIR", QByteArrayLiteral(VANTREL_GENERATED_PROGRAM_DIR));
}

void StatementFixture::SetUp()
{
    folder.start();
    giYearLX = 2013;
    gsModuleCode = QStringLiteral("N");
}

void StatementFixture::TearDown() { folder.stop(); }

void StatementFixture::user(const QString& sql, const QVariantList& params) { Datam->cn.execute(sql, params); }

QVariant StatementFixture::userValue(const QString& sql, const QVariantList& params) { return Datam->cn.scalar(sql, params); }

void StatementFixture::addProject(const QString& id, const QString& name, int baseFlag)
{
    user(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (?, ?, 2013, ?)"),
         {id, name, baseFlag});
}

void StatementFixture::addYears(const QString& id, const QList<int>& years)
{
    for (int y : years)
        user(QStringLiteral("insert into tProjYear (sProjID, iYear, iYearLX) values (?, ?, 2013)"), {id, y});
}

void StatementFixture::setStatus(const QString& id, const QString& module, const QString& status)
{
    // The delete ignores the year while status reads only year 2013. Without it, repeated calls
    // would leave several rows for the scalar to pick from.
    user(QStringLiteral("delete from tDataStatus where sProjID=? and sModuleCode=?"), {id, module});
    user(QStringLiteral("insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode, sDataStatus) values (?, 2013, 'B', ?, ?)"),
         {id, module, status});
}

QString StatementFixture::status(const QString& id, const QString& module)
{
    return userValue(QStringLiteral("select sDataStatus from tDataStatus where sProjID=? and sModuleCode=? and iYearLX=2013"),
                     {id, module})
        .toString();
}

void StatementFixture::replaceView(const QString& view, const QString& columns, const QList<QVariantList>& rows)
{
    // Both drops run so that create table finds the name free, whatever kind of object held it.
    user(QStringLiteral("drop view if exists ") + view);
    user(QStringLiteral("drop table if exists ") + view);
    user(QStringLiteral("create table ") + view + QStringLiteral(" (") + columns + QStringLiteral(")"));
    for (const QVariantList& r : rows) {
        QStringList marks;
        // One placeholder per value, so a row of three values gives "?,?,?" and every value is
        // bound, not spliced into the SQL.
        for (int i = 0; i < r.size(); ++i)
            marks << QStringLiteral("?");
        user(QStringLiteral("insert into ") + view + QStringLiteral(" values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), r);
    }
}
