/*
 * Tests restoring one project's document and database rows from the local backup package of the
 * shipped workbook. The fixture starts the folder, sets the workbook, year and task globals, and
 * reopens the user connection on that workbook's database, so the Common methods under test read
 * and write there. Each test builds a package with writePackage under gsZipPassword, at the path
 * GetLocalBackFileName gives. It then passes the package's CRC32 as the code. A code that does not
 * match leaves the files alone and sets result to 0; the matching code restores them and sets
 * result to 1.
 */
#include "Common.h"
#include "Datam.h"
#include "Package.h"
#include "ProgramFolder.h"
#include "ReceiveFolder.h"
#include "PublicVar.h"
#include "ScriptedPrompts.h"
#include "TestProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The project id is used both in the file names and as sProjID in the database rows.
const QString kID = QStringLiteral("01010101001");

// The shipped workbook "2013验收" with the local backup packages of one project.
class LocalPackagesTest : public ::testing::Test {
protected:
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;

    void SetUp() override
    {
        folder.start();
        gsWorkBook = QStringLiteral("2013验收");
        giYearLX = 2013;
        gsTaskCode = QStringLiteral("B");
        // The connection is closed first, because start left it open on the template database in
        // InitData.
        Datam->cn.close();
        Datam->cn.open(folder.file(QStringLiteral("UserData/2013验收/VANTRELdb.mdb")));
    }
    void TearDown() override { folder.stop(); }

    // Creates the parent folders first, because the package and text file paths lie in folders
    // that may not exist yet. Returns the path so the call can be used inline.
    QString write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // A missing file reads as empty bytes, so the byte comparison that follows fails instead
        // of the open.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // This is the backup package of kID for module M. Each test writes to this one path and
    // restores from it.
    QString package() const { return TCommon::GetLocalBackFileName(kID, gsTaskCode, QStringLiteral("M")); }
};

TEST_F(LocalPackagesTest, TextFileReplacesOnlyTheProjectsDocumentAndChecksTheCode)
{
    const QString mine = TCommon::GetTextFileName(kID, {}, gsTaskCode, QStringLiteral("M"));
    const QString other = TCommon::GetTextFileName(QStringLiteral("01010101002"), {}, gsTaskCode, QStringLiteral("M"));
    write(mine, "old");
    write(other, "other");
    const QString doc = write(folder.file(QStringLiteral("src/M_") + kID + QStringLiteral(".DOC")), "restored");
    const QString inner = folder.file(QStringLiteral("src/inner.ZOV"));
    // The package is nested: an inner .ZOV holds the .DOC, and the outer package stores that inner
    // file under the name M_<id>.ZOV.
    vantrel::archive::writePackage(inner, {{QFileInfo(doc).fileName(), doc}}, gsZipPassword);
    QDir().mkpath(QFileInfo(package()).absolutePath());
    vantrel::archive::writePackage(package(), {{QStringLiteral("M_") + kID + QStringLiteral(".ZOV"), inner}}, gsZipPassword);

    // Starts at 9, so it shows whether the call wrote 0 or 1.
    int result = 9;
    Common->GetLocalTextFile(kID, QStringLiteral("00000000"), gsTaskCode, QStringLiteral("M"), {}, {}, result);
    // A code that does not match the package leaves the project's text file as it was.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(read(mine), QByteArray("old"));

    // The matching code is the CRC32 of the package. Only with that code is this project's text
    // file replaced; the other project's file keeps its bytes.
    const QString code = TCommon::GetCRC32File(package());
    EXPECT_TRUE(TCommon::CheckLocalZipCode(code, package()));
    Common->GetLocalTextFile(kID, code, gsTaskCode, QStringLiteral("M"), {}, {}, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(read(mine), QByteArray("restored"));
    EXPECT_EQ(read(other), QByteArray("other"));
}

TEST_F(LocalPackagesTest, DatabaseRestoresTheProjectsRowsOfTheListedTables)
{
    const QString db = folder.file(QStringLiteral("src/backup.mdb"));
    QDir().mkpath(folder.file(QStringLiteral("src")));
    QFile::copy(folder.file(QStringLiteral("InitData/VANTRELdb.mdb")), db);
    {
        vantrel::db::Connection cn;
        cn.open(db);
        cn.execute(QStringLiteral("insert into tBMDE02 (sProjID, iYear, F0101) values (?, 0, 42)"), {kID});
    }
    QDir().mkpath(QFileInfo(package()).absolutePath());
    vantrel::archive::writePackage(package(), {{QStringLiteral("VANTRELdb.mdb"), db}}, gsZipPassword);
    // The live database gets a different value for kID and a row for another project, so the
    // restore has to replace kID's row only.
    Datam->cn.execute(QStringLiteral("insert into tBMDE02 (sProjID, iYear, F0101) values (?, 0, 1), ('01010101002', 0, 2)"), {kID});

    int result = 9;
    // With these table and module arguments, kID's F0101 afterwards holds the packaged 42 and the
    // other project's row is kept, so the table still has two rows.
    Common->GetDBfromLocal(kID, TCommon::GetCRC32File(package()), gsTaskCode, QStringLiteral("M"), QStringLiteral("*"),
                           QStringLiteral("E"), QStringLiteral("*"), result);
    EXPECT_EQ(result, 1);
    EXPECT_DOUBLE_EQ(Datam->cn.scalar(QStringLiteral("select F0101 from tBMDE02 where sProjID=?"), {kID}).toDouble(), 42);
    EXPECT_EQ(Datam->cn.scalar(QStringLiteral("select count(*) from tBMDE02")).toInt(), 2);
    // Unpacked into this program's own receive folder, which is emptied afterwards; beside it only
    // the lock files of running programs.
    EXPECT_TRUE(QDir(ownReceiveFolder()).entryList(QDir::Files).isEmpty());
    // No unpacked database is left in the shared Receivedata folder either.
    EXPECT_TRUE(QDir(programPath(QStringLiteral("Receivedata"))).entryList({QStringLiteral("*.mdb")}, QDir::Files).isEmpty());
}

} // namespace
