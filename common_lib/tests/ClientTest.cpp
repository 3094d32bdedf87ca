/*
 * Tests the vantrel::ravl client functions, which take and return QString, on three things:
 * deleting folders, building search conditions, and converting to and from GBK.
 */
#include "RavlClient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel::ravl;

TEST(RavlClient, DeleteDirThroughTheLibrary)
{
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("临时/打印"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/子目录")));
    QFile f(folder + QStringLiteral("/子目录/报表.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Removes the folder with its subfolder and file, but leaves the parent 临时 in place.
    EXPECT_TRUE(deleteDir(folder));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral("临时"))));
    // Deleting a folder that no longer exists still counts as success.
    EXPECT_TRUE(deleteDir(folder)); // already gone
}

TEST(RavlClient, SearchConditionsThroughTheLibrary)
{
    // The double space yields an empty keyword and so "like '%%'". The apostrophe is doubled, and
    // the conditions are joined with " And ".
    EXPECT_EQ(getPossibleSearchKeySql(QStringLiteral("vProjInfoWithYear.sProjName"), QStringLiteral("课题  O'Brien")),
              QStringLiteral("vProjInfoWithYear.sProjName like '%课题%' And vProjInfoWithYear.sProjName like '%%' "
                             "And vProjInfoWithYear.sProjName like '%O''Brien%'"));
    EXPECT_EQ(getPossibleSearchKeySql(QStringLiteral("c"), QString()), QString());
}

TEST(RavlClient, GbkConversion)
{
    EXPECT_EQ(toGbk(QStringLiteral("中a")), QByteArray("\xD6\xD0" "a"));
    EXPECT_EQ(fromGbk(QByteArray("\xD6\xD0" "a")), QStringLiteral("中a"));
    // A character outside GBK is written as '?'.
    EXPECT_EQ(toGbk(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y")); // not in GBK
    EXPECT_EQ(fromGbk(QByteArray("\x80")), QStringLiteral("€"));
}
