#include "WorkbookReset.h"

#include "Database.h"
#include "Datam.h"
#include "ImportJournal.h"
#include "SafeFile.h"
#include "WorkbookLock.h"
#include "Workbooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<void(ResetStep)>& stepHook()
{
    static std::function<void(ResetStep)> hook;
    return hook;
}

void stepDone(ResetStep step)
{
    if (stepHook())
        stepHook()(step);
}

bool& hardLinksRefused()
{
    static bool refused = false;
    return refused;
}

// The files of one reset, or of a new workbook's database, all in the workbook's folder.
struct ResetFiles {
    QString db;      // the workbook's database
    QString backup;  // the previous database, kept until the next reset
    QString fresh;   // the new database while it is built
    QString oldKept; // a second name of the old database while the new one is put in place

    explicit ResetFiles(const QString& workbook)
        : db(workbookDatabase(workbook)), backup(db + QStringLiteral(".bak")), fresh(db + QStringLiteral(".new")),
          oldKept(vantrel::partFileOf(backup))
    {}
    // What a half-built new database or a half-made copy of the old one can leave behind.
    QStringList halfDone() const
    {
        return {fresh, vantrel::partFileOf(fresh), fresh + QStringLiteral("-journal"), vantrel::partFileOf(oldKept)};
    }
};

bool exists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void removeAll(const QStringList& paths)
{
    for (const QString& path : paths)
        ::unlink(QFile::encodeName(path).constData());
}

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// The errno that stands for a database write that failed for `cause`, for the file messages.
int errnoOf(vantrel::db::DbError::Cause cause)
{
    using Cause = vantrel::db::DbError::Cause;
    switch (cause) {
    case Cause::DiskFull: return ENOSPC;
    case Cause::ReadOnly: return EACCES;
    case Cause::Busy: return EBUSY;
    default: return EIO;
    }
}

// 1. The new database, whole: the template's copy with the year, at `files.fresh`. A failure names
//    the template when the copy is no database, else the file and the cause; nothing is left then.
void buildFreshDatabase(const ResetFiles& files, const QString& templateFile, int year)
{
    removeAll(files.halfDone());
    QString error;
    if (!vantrel::copyFileSafely(templateFile, files.fresh, &error))
        fail(error);
    stepDone(ResetStep::Copied);
    try {
        QFile::setPermissions(files.fresh, QFile::permissions(files.fresh) | QFileDevice::WriteOwner);
        writeWorkbookYear(files.fresh, year);
    } catch (const vantrel::db::DbError& e) {
        removeAll(files.halfDone());
        if (e.cause() == vantrel::db::DbError::Cause::Other)
            fail(QStringLiteral("文件不是有效的数据库：%1").arg(QDir::toNativeSeparators(templateFile)));
        fail(vantrel::fileWriteErrorText(files.fresh, errnoOf(e.cause())));
    } catch (...) {
        removeAll(files.halfDone());
        throw;
    }
    stepDone(ResetStep::YearWritten);
}

// Only the holder of the workbook's lock changes its files: another program may be resetting it.
bool holdWorkbook(const QString& workbook, WorkbookLock& lock, QString& error)
{
    const QString folder = workbookFolder(workbook);
    if (Datam && Datam->workbookLock.held() && Datam->workbookLock.folder() == QDir(folder).absolutePath())
        return true;
    return lock.acquire(folder, workbook, error);
}

} // namespace

void setResetStepHook(std::function<void(ResetStep)> hook)
{
    stepHook() = std::move(hook);
}

void setHardLinksRefused(bool refused)
{
    hardLinksRefused() = refused;
}

void createWorkbookDatabase(const QString& workbook, const QString& templateFile, int year)
{
    const ResetFiles files(workbook);
    buildFreshDatabase(files, templateFile, year);
    QString error;
    if (!vantrel::commitFinishedFile(files.fresh, files.db, &error)) {
        removeAll(files.halfDone());
        fail(error);
    }
}

void resetWorkbookDatabase(const QString& workbook, const QString& templateFile, int year)
{
    const ResetFiles files(workbook);
    if (year <= 0)
        fail(QStringLiteral("工作簿[") + workbook + QStringLiteral("]没有验收年度"));
    // A connection kept open on the old database would outlive it unseen.
    vantrel::db::Connection::dropKeptConnection();
    removeAll({files.oldKept});

    buildFreshDatabase(files, templateFile, year);

    // 2. A second name keeps the old database once the new one has taken its place; a file system
    //    without links gets a copy.
    QString error;
    const bool linked =
        !hardLinksRefused() && ::link(QFile::encodeName(files.db).constData(), QFile::encodeName(files.oldKept).constData()) == 0;
    if (!linked && !vantrel::copyFileSafely(files.db, files.oldKept, &error)) {
        removeAll(files.halfDone());
        fail(error);
    }
    stepDone(ResetStep::OldKept);

    // 3. One rename puts the new database in place; until it happens the old one is the workbook's.
    if (!vantrel::commitFinishedFile(files.fresh, files.db, &error)) {
        removeAll(files.halfDone() << files.oldKept);
        fail(error);
    }
    stepDone(ResetStep::Replaced);

    // 4. An import that waits for the next login belonged to the old database and goes with it.
    //    Then the old database becomes the ".bak" copy, replacing the previous one. The reset is
    //    done already: a failure here leaves the old database under its second name, which the
    //    next selection of the workbook makes the ".bak" copy.
    discardInterruptedImport(workbookFolder(workbook));
    vantrel::renameFileDurably(files.oldKept, files.backup);
    stepDone(ResetStep::Done);
}

bool repairInterruptedReset(const QString& workbook)
{
    const ResetFiles files(workbook);
    bool leftovers = exists(files.oldKept);
    for (const QString& path : files.halfDone())
        leftovers = leftovers || exists(path);
    if (!leftovers)
        return false;
    WorkbookLock lock;
    QString error;
    if (!holdWorkbook(workbook, lock, error))
        return false;

    // What the old database under its second name is, told before anything is removed: the
    // workbook's only database when it has none; a spare while the new database is still beside
    // it (it never took the old one's place) or while both names are one file; else the old
    // database of a reset that was done, which becomes the ".bak" copy.
    bool restored = false;
    if (exists(files.oldKept)) {
        if (!exists(files.db)) {
            restored = vantrel::renameFileDurably(files.oldKept, files.db);
        } else if (exists(files.fresh) || sameFile(files.oldKept, files.db)) {
            ::unlink(QFile::encodeName(files.oldKept).constData());
        } else {
            discardInterruptedImport(workbookFolder(workbook));
            vantrel::renameFileDurably(files.oldKept, files.backup);
        }
    }
    removeAll(files.halfDone());
    return restored;
}

QDateTime backupOfLostDatabase(const QString& workbook)
{
    const ResetFiles files(workbook);
    const QFileInfo backup(files.backup);
    if (exists(files.db) || !backup.isFile())
        return {};
    return backup.lastModified();
}

bool restoreResetBackup(const QString& workbook, QString& error)
{
    const ResetFiles files(workbook);
    WorkbookLock lock;
    if (!holdWorkbook(workbook, lock, error))
        return false;
    if (exists(files.db)) {
        error = QStringLiteral("工作簿[") + workbook + QStringLiteral("]已有数据库文件，备份未恢复。");
        return false;
    }
    return vantrel::renameFileDurably(files.backup, files.db, &error);
}
