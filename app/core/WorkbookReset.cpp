#include "WorkbookReset.h"

#include "Database.h"
#include "Datam.h"
#include "SafeFile.h"
#include "WorkbookLock.h"
#include "Workbooks.h"

#include <QDir>
#include <QFile>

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

// The files of one reset, all in the workbook's folder.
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

} // namespace

void setResetStepHook(std::function<void(ResetStep)> hook)
{
    stepHook() = std::move(hook);
}

void resetWorkbookDatabase(const QString& workbook, const QString& templateFile, int year)
{
    const ResetFiles files(workbook);
    if (year <= 0)
        fail(QStringLiteral("工作簿[") + workbook + QStringLiteral("]没有验收年度"));
    // A connection kept open on the old database would outlive it unseen.
    vantrel::db::Connection::dropKeptConnection();
    removeAll(files.halfDone() << files.oldKept);

    // 1. The new database, whole: the template's copy with the year, beside the old one.
    QString error;
    if (!vantrel::copyFileSafely(templateFile, files.fresh, &error))
        fail(error);
    stepDone(ResetStep::Copied);
    try {
        QFile::setPermissions(files.fresh, QFile::permissions(files.fresh) | QFileDevice::WriteOwner);
        writeWorkbookYear(files.fresh, year);
    } catch (...) {
        removeAll(files.halfDone());
        throw;
    }
    stepDone(ResetStep::YearWritten);

    // 2. A second name keeps the old database once the new one has taken its place; a file system
    //    without links gets a copy.
    if (::link(QFile::encodeName(files.db).constData(), QFile::encodeName(files.oldKept).constData()) != 0 &&
        !vantrel::copyFileSafely(files.db, files.oldKept, &error)) {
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

    // 4. The old database becomes the ".bak" copy, replacing the previous one. The reset is done
    //    already: a failure here leaves the old database under its second name, which the next
    //    selection of the workbook makes the ".bak" copy.
    vantrel::renameFileDurably(files.oldKept, files.backup);
    stepDone(ResetStep::Done);
}

bool repairInterruptedReset(const QString& workbook)
{
    const ResetFiles files(workbook);
    bool leftovers = exists(files.oldKept) || (!exists(files.db) && exists(files.backup));
    for (const QString& path : files.halfDone())
        leftovers = leftovers || exists(path);
    if (!leftovers)
        return false;
    // Another program may be resetting this workbook right now: only the holder of its lock repairs.
    const QString folder = workbookFolder(workbook);
    const bool ours = Datam && Datam->workbookLock.held() && Datam->workbookLock.folder() == QDir(folder).absolutePath();
    WorkbookLock lock;
    QString error;
    if (!ours && !lock.acquire(folder, workbook, error))
        return false;

    removeAll(files.halfDone());
    bool restored = false;
    if (exists(files.oldKept)) {
        // The old database under its second name: the database itself when the new one never took
        // its place, else the old database of a reset that was done, which becomes the ".bak" copy.
        if (!exists(files.db))
            restored = vantrel::renameFileDurably(files.oldKept, files.db);
        else if (sameFile(files.oldKept, files.db))
            ::unlink(QFile::encodeName(files.oldKept).constData());
        else
            vantrel::renameFileDurably(files.oldKept, files.backup);
    }
    // A workbook without its database keeps the ".bak" copy of an interrupted reset: it is put back.
    if (!exists(files.db) && exists(files.backup))
        restored = vantrel::renameFileDurably(files.backup, files.db);
    return restored;
}
