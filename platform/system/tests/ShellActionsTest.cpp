/*
 * Tests the folder operations on real temporary folders. The cases are: a copy nested into an
 * existing destination with its files replaced, a missing destination becoming the copy, a delete
 * that removes a symbolic link without touching what it points at, and a move that leaves only the
 * destination.
 */
#include "ShellActions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {
// Parent folders are created first so that nested paths such as src/sub/b.txt can be written in
// one call. A failed ASSERT here ends only this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}
} // namespace

TEST(FolderTree, CopyIntoExistingDestinationNestsTheSourceAndReplacesFiles)
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src"));
    writeFile(src + QStringLiteral("/a.txt"), "new");
    writeFile(src + QStringLiteral("/sub/b.txt"), "b");
    const QString dst = tmp.filePath(QStringLiteral("dst"));
    // The prefilled dst/src/a.txt holding "old" checks replacement, since dst exists and the copy
    // therefore lands in dst/src.
    writeFile(dst + QStringLiteral("/src/a.txt"), "old");
    ASSERT_TRUE(copyFolderTree(src, dst));
    QFile a(dst + QStringLiteral("/src/a.txt"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), QByteArray("new"));
    EXPECT_TRUE(QFile::exists(dst + QStringLiteral("/src/sub/b.txt")));
    // A destination that does not exist becomes the copy itself.
    ASSERT_TRUE(copyFolderTree(src, tmp.filePath(QStringLiteral("fresh"))));
    EXPECT_TRUE(QFile::exists(tmp.filePath(QStringLiteral("fresh/sub/b.txt"))));
}

TEST(FolderTree, DeleteRemovesLinksWithoutFollowingThem)
{
    QTemporaryDir tmp;
    const QString keep = tmp.filePath(QStringLiteral("keep"));
    writeFile(keep + QStringLiteral("/precious.txt"), "x");
    const QString doomed = tmp.filePath(QStringLiteral("doomed"));
    writeFile(doomed + QStringLiteral("/f.txt"), "y");
    // The link inside doomed points at keep, so precious.txt surviving shows that the delete did
    // not follow the link.
    ASSERT_TRUE(QFile::link(keep, doomed + QStringLiteral("/link")));
    ASSERT_TRUE(deleteFolderTree(doomed));
    EXPECT_FALSE(QFileInfo::exists(doomed));
    EXPECT_TRUE(QFile::exists(keep + QStringLiteral("/precious.txt")));
    // Deleting a path that no longer exists returns false.
    EXPECT_FALSE(deleteFolderTree(doomed));
}

TEST(FolderTree, MoveCopiesThenDeletesTheSource)
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("wb"));
    writeFile(src + QStringLiteral("/DOC/N/x.DOC"), "d");
    ASSERT_TRUE(moveFolderTree(src, tmp.filePath(QStringLiteral("moved"))));
    EXPECT_FALSE(QFileInfo::exists(src));
    EXPECT_TRUE(QFile::exists(tmp.filePath(QStringLiteral("moved/DOC/N/x.DOC"))));
}
