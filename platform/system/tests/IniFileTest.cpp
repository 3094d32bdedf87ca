#include "IniFile.h"
#include "FileSizeLimit.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vantrel::IniFile;

TEST(IniFile, ReadsSectionsAndKeysWithoutRegardToCase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Login.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF[Skin]\r\nSkinName=Blue\r\n; note\r\n[Wookbook]\r\nDir=2013\xE9\xAA\x8C\xE6\x94\xB6\r\n");
    f.close();
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("skin"), QStringLiteral("SKINNAME")), QStringLiteral("Blue"));
    EXPECT_EQ(ini.readString(QStringLiteral("Wookbook"), QStringLiteral("Dir")), QStringLiteral("2013验收"));
    EXPECT_EQ(ini.readString(QStringLiteral("Workbook"), QStringLiteral("Dir"), QStringLiteral("x")), QStringLiteral("x"));
}

TEST(IniFile, WritesInPlaceAndAppendsMissingSections)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Setup.ini")));
    EXPECT_EQ(ini.readString(QStringLiteral("bTipShow"), QStringLiteral("IFShow"), QStringLiteral("1")), QStringLiteral("1"));
    ASSERT_TRUE(ini.writeString(QStringLiteral("bTipShow"), QStringLiteral("IFShow"), QStringLiteral("0")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("ModuleShow"), QStringLiteral("Module"), QStringLiteral("N")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("bTipShow"), QStringLiteral("IFShow1"), QStringLiteral("0")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("btipshow"), QStringLiteral("ifshow"), QStringLiteral("1")));
    EXPECT_EQ(ini.readString(QStringLiteral("bTipShow"), QStringLiteral("IFShow")), QStringLiteral("1"));
    EXPECT_EQ(ini.readString(QStringLiteral("bTipShow"), QStringLiteral("IFShow1")), QStringLiteral("0"));
    EXPECT_EQ(ini.sections(), (QStringList{QStringLiteral("bTipShow"), QStringLiteral("ModuleShow")}));
}

// A write that fails part way (as on a full disk) reports it and leaves the file as it was.
TEST(IniFile, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Setup.ini"));
    IniFile ini(path);
    ASSERT_TRUE(ini.writeString(QStringLiteral("bOutputCloseAuto"), QStringLiteral("IFClose"), QStringLiteral("0")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("bTipShow"), QStringLiteral("IFShow"), QStringLiteral("1")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray old = f.readAll();
    f.close();
    QString error;
    bool written = true;
    {
        vantrel::FileSizeLimit full(8);
        written = ini.writeString(QStringLiteral("bOutputCloseAuto"), QStringLiteral("IFClose"), QStringLiteral("1"), &error);
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
}
