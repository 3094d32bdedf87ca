/*
 * Tests what starting and stopping a program folder does to the global program state: the program
 * paths, the two template connections, the passwords and the server address step. Each test
 * creates its own prompt recorder and TestProgramFolder. It prepares files before folder.start(),
 * then checks globals, prompt counts or the library database. The helpers open their own
 * connection on the folder's library file, so they read what the program left there.
 * prepareServerTables and the marker have to come before start, because the server step runs
 * during the start.
 */
#include "Datam.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "PublicVar.h"
#include "ScriptedPrompts.h"
#include "TestProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Replaces both server tables, so each case starts from a single 'old' row in tServerSetup and one
// tServerItems row per address. With no addresses, tServerItems stays empty.
void prepareServerTables(const TestProgramFolder& folder, const QStringList& addresses)
{
    vantrel::db::Connection lib;
    lib.open(folder.file(QStringLiteral("InitData/VANTRELLib.mdb")));
    lib.execute(QStringLiteral("DROP TABLE IF EXISTS tServerItems; DROP TABLE IF EXISTS tServerSetup;"
                               "CREATE TABLE tServerItems (sServerAddr TEXT); CREATE TABLE tServerSetup (sServerAddr TEXT);"
                               "INSERT INTO tServerSetup VALUES ('old');"));
    for (const QString& a : addresses)
        lib.execute(QStringLiteral("INSERT INTO tServerItems VALUES (?)"), {a});
}

// Reads the single stored address. A null value reads as an empty string, which is the only value
// the case without addresses allows.
QString storedAddress(const TestProgramFolder& folder)
{
    vantrel::db::Connection lib;
    lib.open(folder.file(QStringLiteral("InitData/VANTRELLib.mdb")));
    return lib.scalar(QStringLiteral("select sServerAddr from tServerSetup")).toString();
}

// Creates the file, or empties it if it exists, because WriteOnly truncates. The tests only need
// the marker file to exist.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(DataModule, SetsProgramPathsAndOpensTheTemplateDatabases)
{
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;
    folder.start();
    // The folder becomes the program path, and the error log sits directly inside it.
    EXPECT_EQ(gsExePath, folder.path());
    EXPECT_EQ(gsErrLogFile, folder.path() + QStringLiteral("VANTRELCltErr.log"));
    EXPECT_TRUE(Datam->cn.connected());
    EXPECT_TRUE(Datam->cnLib.connected());
    EXPECT_EQ(Datam->cn.path(), folder.file(QStringLiteral("InitData/VANTRELdb.mdb")));
    EXPECT_TRUE(gsWorkBook.isEmpty());
    // Start alone leaves the workbook empty and the year at 0. Both are only set when a workbook
    // is chosen at login.
    EXPECT_EQ(giYearLX, 0);
    EXPECT_EQ(prompts.count(QStringLiteral("message")), 0);
}

TEST(DataModule, ServerAddressMarkerStoresOneOfTheAddressesAndIsDeleted)
{
    // The address containing an apostrophe checks that quoting keeps the stored address intact.
    // The empty case allows only an empty stored address, because there is nothing to choose from.
    struct Case { QStringList addresses; QStringList allowed; };
    const Case cases[] = {
        {{QStringLiteral("a.example"), QStringLiteral("b.example"), QStringLiteral("c'example")},
         {QStringLiteral("a.example"), QStringLiteral("b.example"), QStringLiteral("c'example")}},
        {{}, {QString()}},
    };
    for (const auto& c : cases) {
        vantrel::ScriptedPrompts prompts;
        TestProgramFolder folder;
        prepareServerTables(folder, c.addresses);
        touch(folder.file(QStringLiteral("ConnectTemp")));
        folder.start();
        folder.stop();
        // A successful server step removes the marker, so the next start does not repeat the step.
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("ConnectTemp"))));
        EXPECT_TRUE(c.allowed.contains(storedAddress(folder))) << storedAddress(folder).toStdString();
    }
}

TEST(DataModule, WithoutTheMarkerTheLibraryIsOnlyRead)
{
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;
    prepareServerTables(folder, {QStringLiteral("a.example")});
    folder.start();
    folder.stop();
    // Without the ConnectTemp marker the step is skipped, so the prepared 'old' row stays.
    EXPECT_EQ(storedAddress(folder), QStringLiteral("old"));
}

TEST(DataModule, FailedServerStepKeepsTheMarker)
{
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;
    {
        vantrel::db::Connection lib;
        lib.open(folder.file(QStringLiteral("InitData/VANTRELLib.mdb")));
        // Without either server table the step fails, which shows exactly one message and keeps
        // the marker for a later start.
        lib.execute(QStringLiteral("DROP TABLE IF EXISTS tServerItems; DROP TABLE IF EXISTS tServerSetup"));
    }
    touch(folder.file(QStringLiteral("ConnectTemp")));
    folder.start();
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("ConnectTemp"))));
    EXPECT_EQ(prompts.count(QStringLiteral("message")), 1);
}

TEST(DataModule, MissingUserDatabaseLeavesBothConnectionsClosed)
{
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;
    QFile::remove(folder.file(QStringLiteral("InitData/VANTRELdb.mdb")));
    // Without the user database neither connection opens, not even the library one. The single
    // message names the missing file, and the start does not recreate it.
    folder.start();
    EXPECT_FALSE(Datam->cn.connected());
    EXPECT_FALSE(Datam->cnLib.connected());
    ASSERT_EQ(prompts.count(QStringLiteral("message")), 1);
    EXPECT_TRUE(prompts.lastText().contains(QStringLiteral("VANTRELdb.mdb")));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("InitData/VANTRELdb.mdb"))));
}

TEST(DataModule, RandomServerNumberStaysWithinBounds)
{
    TDatam datam;
    // With one address every one of 200 draws must be 1. With seven addresses, each of 2000 draws
    // must fall between 1 and 7, both included.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(datam.GetRadomSvrAdrr(1), 1);
    for (int i = 0; i < 2000; ++i) {
        const int k = datam.GetRadomSvrAdrr(7);
        EXPECT_GE(k, 1);
        EXPECT_LE(k, 7);
    }
}

TEST(DataModule, PasswordsComeFromTheSettings)
{
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;
    // Only DBPassword is written under Security, so the zip password has no key and falls back to
    // gsZipPasswordDefault.
    vantrel::IniFile(folder.file(QStringLiteral("Setup.ini"))).writeString(QStringLiteral("Security"), QStringLiteral("DBPassword"), QStringLiteral("s3cret-db"));
    folder.start();
    EXPECT_EQ(gsDBPassword, QStringLiteral("s3cret-db"));
    EXPECT_EQ(gsZipPassword, gsZipPasswordDefault); // the key is missing
}

// Without a readable Setup.ini both passwords keep their fixed values, and the log still masks them.
TEST(DataModule, MissingSetupKeepsTheFixedPasswords)
{
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;
    QFile::remove(folder.file(QStringLiteral("Setup.ini")));
    folder.start();
    EXPECT_EQ(gsDBPassword, QStringLiteral("Orv#Acc2016db"));
    EXPECT_EQ(gsZipPassword, QStringLiteral("Orv#Pkg2016zov"));
    // maskSecrets replaces each password value inside a longer text with six asterisks and leaves
    // the words around it unchanged.
    EXPECT_EQ(maskSecrets(QStringLiteral("zip Orv#Pkg2016zov db Orv#Acc2016db")), QStringLiteral("zip ****** db ******"));
}
