#include "IniFile.h"
#include "FileSizeLimit.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// A file in the Chinese code page (as Windows editors save it) is read in that code page; writing
// an unchanged value leaves every byte, a changed one rewrites only its own line in the same code
// page, and lines the class does not understand keep their bytes.
TEST(IniFile, KeepsWhatItDoesNotUnderstandByteForByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Login.ini"));
    // "; 登录设置" and "Dir=2013验收" in code page 936, CR LF line ends.
    const QByteArray gbk(
        "; \xB5\xC7\xC2\xBC\xC9\xE8\xD6\xC3\r\n[Wookbook]\r\nDir=2013\xD1\xE9\xCA\xD5\r\n[Skin]\r\nSkinName=Blue\r\n");
    ASSERT_TRUE(vantrel::writeTestFile(path, gbk));
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("Wookbook"), QStringLiteral("Dir")), QStringLiteral("2013验收"));
    ASSERT_TRUE(ini.writeString(QStringLiteral("Skin"), QStringLiteral("SkinName"), QStringLiteral("Blue")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("Wookbook"), QStringLiteral("Dir"), QStringLiteral("2013验收")));
    EXPECT_EQ(vantrel::readTestFile(path), gbk);
    ASSERT_TRUE(ini.writeString(QStringLiteral("Wookbook"), QStringLiteral("Dir"), QStringLiteral("2014验收")));
    QByteArray changed = gbk;
    changed.replace("Dir=2013", "Dir=2014");
    EXPECT_EQ(vantrel::readTestFile(path), changed);
    EXPECT_EQ(ini.readString(QStringLiteral("Wookbook"), QStringLiteral("Dir")), QStringLiteral("2014验收"));

    // Bytes that are no text at all: a new key is added after them, they stay as they were.
    QByteArray noise;
    for (int i = 0; i < 400; ++i)
        noise += char((i * 7919 + 13) % 256);
    ASSERT_TRUE(vantrel::writeTestFile(path, noise));
    ASSERT_TRUE(ini.writeString(QStringLiteral("bOutputCloseAuto"), QStringLiteral("IFClose"), QStringLiteral("1")));
    const QByteArray written = vantrel::readTestFile(path);
    EXPECT_TRUE(written.startsWith(noise));
    EXPECT_LE(written.size(), noise.size() + 40);
    EXPECT_EQ(ini.readString(QStringLiteral("bOutputCloseAuto"), QStringLiteral("IFClose")), QStringLiteral("1"));
    ASSERT_TRUE(ini.writeString(QStringLiteral("bOutputCloseAuto"), QStringLiteral("IFClose"), QStringLiteral("1")));
    EXPECT_EQ(vantrel::readTestFile(path), written);
}

// A settings file that is a symbolic link stays one: the value goes to the file it points at.
TEST(IniFile, WritesThroughASymbolicLink)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("shared"));
    const QString target = dir.filePath(QStringLiteral("shared/Setup.ini"));
    const QString link = dir.filePath(QStringLiteral("Setup.ini"));
    ASSERT_TRUE(vantrel::writeTestFile(target, "[bTipShow]\nIFShow=1\n"));
    ASSERT_TRUE(QFile::link(QStringLiteral("shared/Setup.ini"), link));
    IniFile ini(link);
    ASSERT_TRUE(ini.writeString(QStringLiteral("bTipShow"), QStringLiteral("IFShow"), QStringLiteral("0")));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(vantrel::readTestFile(target), QByteArray("[bTipShow]\nIFShow=0\n"));
    EXPECT_EQ(ini.readString(QStringLiteral("bTipShow"), QStringLiteral("IFShow")), QStringLiteral("0"));
}
