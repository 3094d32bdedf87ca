#include "SafeFile.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

using vantrel::SafeFileStep;

namespace {

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

const QByteArray kOld = QByteArray("old content that must survive\n").repeated(40);
const QByteArray kNew = QByteArray("new content\n").repeated(200);

} // namespace

// Whatever step fails, the old file stays byte for byte, nothing is left beside it, and the
// message names the cause in Chinese.
TEST(SafeFile, FailedReplacementLeavesTheOldFileWhole)
{
    struct Case {
        const char* how;
        SafeFileStep step;
        int errnoValue;
        const char* cause;
    };
    const Case cases[] = {
        {"bytes, full disk on write", SafeFileStep::Write, ENOSPC, "磁盘空间不足"},
        {"bytes, full disk on flush", SafeFileStep::Sync, ENOSPC, "磁盘空间不足"},
        {"bytes, read-only folder on rename", SafeFileStep::Rename, EACCES, "文件只读"},
        {"copy, full disk on write", SafeFileStep::Write, ENOSPC, "磁盘空间不足"},
        {"finished file, full disk on flush", SafeFileStep::Sync, ENOSPC, "磁盘空间不足"},
        {"finished file, read-only on rename", SafeFileStep::Rename, EROFS, "文件只读"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("N_11.DOC"));
        const QString source = dir.filePath(QStringLiteral("source"));
        put(target, kOld);
        put(source, kNew);
        const QString how = QString::fromUtf8(c.how);
        vantrel::injectSafeFileFault(c.step, c.errnoValue);
        QString error;
        bool ok = true;
        if (how.startsWith(QStringLiteral("bytes")))
            ok = vantrel::writeFileSafely(target, kNew, &error);
        else if (how.startsWith(QStringLiteral("copy")))
            ok = vantrel::copyFileSafely(source, target, &error);
        else
            ok = vantrel::commitFinishedFile(source, target, &error);
        vantrel::injectSafeFileFault(c.step, 0);
        EXPECT_FALSE(ok);
        EXPECT_EQ(contentOf(target), kOld);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.cause))) << error.toStdString();
        EXPECT_TRUE(error.contains(target)) << error.toStdString();
        EXPECT_FALSE(QFile::exists(vantrel::partFileOf(target)));
        if (how.startsWith(QStringLiteral("finished"))) {
            EXPECT_FALSE(QFile::exists(source)) << "a failed commit removes the finished temporary file";
        }
    }
}

// A real short write (the file size limit stands in for the full disk).
TEST(SafeFile, RealWriteFailureIsCaught)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Setup.ini"));
    put(target, kOld);
    QString error;
    bool ok = true;
    {
        vantrel::FileSizeLimit limit(100);
        ok = vantrel::writeFileSafely(target, kNew, &error);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(contentOf(target), kOld);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Setup.ini")});
}

// A part file left by a killed run is replaced, the target keeps its permissions, and a new
// target is created.
TEST(SafeFile, ReplacesOverLeftoversAndKeepsPermissions)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("01.pdf"));
    put(target, kOld);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    put(vantrel::partFileOf(target), "stale part of a killed run");
    ASSERT_TRUE(vantrel::writeFileSafely(target, kNew));
    EXPECT_EQ(contentOf(target), kNew);
    const QFile::Permissions kept = QFile::permissions(target);
    EXPECT_TRUE(kept.testFlag(QFile::WriteOwner));
    EXPECT_FALSE(kept & (QFile::ReadGroup | QFile::ReadOther));
    EXPECT_FALSE(QFile::exists(vantrel::partFileOf(target)));

    const QString fresh = dir.filePath(QStringLiteral("fresh.xlsx"));
    ASSERT_TRUE(vantrel::copyFileSafely(target, fresh));
    EXPECT_EQ(contentOf(fresh), kNew);
}

// A copy whose source cannot be read names the source and why it cannot be read; the target stays
// as it was. (A file without read permission stops only a user who is not root.)
TEST(SafeFile, UnreadableSourceIsNamed)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("N_11.DOC"));
    put(target, kOld);
    const QString folder = dir.filePath(QStringLiteral("文件夹"));
    QDir().mkdir(folder);
    const QString locked = dir.filePath(QStringLiteral("locked.pdf"));
    put(locked, kNew);
    QFile::setPermissions(locked, QFileDevice::Permissions());
    struct Case {
        QString source;
        const char* cause;
        bool asRoot;
    };
    const Case cases[] = {
        {folder, "文件夹", true},
        {dir.filePath(QStringLiteral("missing.pdf")), "不存在", true},
        {locked, "没有读取", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        if (!c.asRoot && ::geteuid() == 0)
            continue;
        QString error;
        EXPECT_FALSE(vantrel::copyFileSafely(c.source, target, &error));
        EXPECT_TRUE(error.contains(c.source)) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.cause))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("写入"))) << error.toStdString();
        EXPECT_EQ(contentOf(target), kOld);
        EXPECT_FALSE(QFile::exists(vantrel::partFileOf(target)));
    }
}

// A batch of staged copies: each replaces a file or link of its name without following the link,
// a copy that fails leaves no file of its name, and a flush of the batch that fails names a file
// of it and its cause.
TEST(SafeFile, StagedBatchCopiesReplaceLinksAndReportFailures)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    const QString staged = dir.filePath(QStringLiteral("N_11.DOC.new"));
    const QString second = dir.filePath(QStringLiteral("N_12.DOC.new"));
    put(source, kNew);
    put(outside, kOld);
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(staged).constData()), 0);
    QString error;
    EXPECT_TRUE(vantrel::copyFileUnsynced(source, staged, &error)) << error.toStdString();
    EXPECT_TRUE(vantrel::copyFileUnsynced(source, second, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo(staged).isSymLink());
    EXPECT_EQ(contentOf(staged), kNew);
    EXPECT_EQ(contentOf(outside), kOld);
    EXPECT_TRUE(vantrel::syncBatch({staged, second}, &error)) << error.toStdString();

    vantrel::injectSafeFileFault(SafeFileStep::Sync, EIO, second);
    EXPECT_FALSE(vantrel::syncBatch({staged, second}, &error));
    EXPECT_EQ(error, vantrel::fileWriteErrorText(second, EIO));

    vantrel::injectSafeFileFault(SafeFileStep::Write, ENOSPC);
    EXPECT_FALSE(vantrel::copyFileUnsynced(source, second, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("磁盘空间不足"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(second));

    const QString folder = dir.filePath(QStringLiteral("N_13.DOC.new"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(vantrel::copyFileUnsynced(source, folder, &error));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}
