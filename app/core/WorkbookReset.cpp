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
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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
    QString folder;      // the workbook's folder
    QString db;          // the workbook's database
    QString backup;      // the previous database, kept until the next reset
    QString fresh;       // the new database while it is built
    QString oldKept;     // a second name of the old database while the new one is put in place
    QString texts;       // the report texts of the database in place
    QString textsBackup; // the report texts of the ".bak" copy
    QString textsKept;   // a folder holding the old texts ("DOC") from before the new database takes
                         // the old one's place until they become the ".bak" copy's texts

    explicit ResetFiles(const QString& workbook)
        : folder(workbookFolder(workbook)), db(workbookDatabase(workbook)), backup(db + QStringLiteral(".bak")),
          fresh(db + QStringLiteral(".new")), oldKept(vantrel::partFileOf(backup)), texts(folder + QStringLiteral("/DOC")),
          textsBackup(texts + QStringLiteral(".bak")), textsKept(vantrel::partFileOf(textsBackup))
    {}
    QString keptTexts() const { return textsKept + QStringLiteral("/DOC"); }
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

// Removes the folder `path` with its content; a link of that name is removed, never followed.
void removeTree(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode))
        QDir(path).removeRecursively();
    else
        ::unlink(QFile::encodeName(path).constData());
}

// 2b. The report texts are set aside before the new database takes the old one's place: they belong
//     to the old database, and a project entered again gets the same ID and so the same file name.
void keepTexts(const ResetFiles& files)
{
    if (::mkdir(QFile::encodeName(files.textsKept).constData(), 0777) != 0)
        fail(vantrel::fileWriteErrorText(files.textsKept, errno));
    QString error;
    if (exists(files.texts) && !vantrel::renameFileDurably(files.texts, files.keptTexts(), &error)) {
        QDir().rmdir(files.textsKept);
        fail(error);
    }
}

// The texts set aside go back where they were: the old database stays the workbook's.
void putTextsBack(const ResetFiles& files)
{
    if (!exists(files.textsKept))
        return;
    if (exists(files.keptTexts()))
        vantrel::renameFileDurably(files.keptTexts(), files.texts); // over an empty folder only
    QDir().rmdir(files.textsKept);
}

// 4. Once the new database is in place: an import that waits for the next login belonged to the
//    old database and goes with it (its staged documents are among the texts set aside); the old
//    texts replace the ".bak" copy's, then the old database becomes the ".bak" copy, and the new
//    database gets an empty text folder. Each step can be run again after a kill.
void finishReset(const ResetFiles& files)
{
    if (exists(files.textsKept)) {
        vantrel::renameFileDurably(importJournalPath(files.folder), importJournalPath(files.textsKept));
        discardInterruptedImport(files.textsKept);
        removeTree(files.textsBackup);
        if (exists(files.keptTexts()))
            vantrel::renameFileDurably(files.keptTexts(), files.textsBackup);
        QDir().rmdir(files.textsKept);
    }
    discardInterruptedImport(files.folder);
    stepDone(ResetStep::TextsBackedUp);
    vantrel::renameFileDurably(files.oldKept, files.backup);
    QDir().mkdir(files.texts);
}

// The name a new workbook's folder is built under in UserData: hidden (never listed, and no name a
// user can give a workbook), followed by eight hexadecimal digits.
const QString kUnfinishedWorkbook = QStringLiteral(".VANTRELnew-");

QString folderErrorText(const QString& folder, int errnoValue)
{
    return QStringLiteral("无法创建文件夹“%1”：%2").arg(QDir::toNativeSeparators(folder), vantrel::fileErrorCause(errnoValue));
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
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

void createWorkbook(const QString& workbook, const QString& templateFile, int year)
{
    const QString target = workbookFolder(workbook);
    const QString userData = QFileInfo(target).absolutePath();
    // The folder is built under a name of its own and holds the lock of a workbook in use while it
    // is built, so that the next start tells what a killed creation left from one still under way.
    QString building;
    for (;;) {
        building = kUnfinishedWorkbook + QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0');
        if (::mkdir(QFile::encodeName(workbookFolder(building)).constData(), 0777) == 0)
            break;
        if (errno != EEXIST)
            fail(folderErrorText(target, errno));
    }
    const QString folder = workbookFolder(building);
    try {
        WorkbookLock lock;
        QString error;
        if (!lock.acquire(folder, workbook, error))
            fail(error);
        if (::mkdir(QFile::encodeName(folder + QStringLiteral("/DOC")).constData(), 0777) != 0)
            fail(folderErrorText(target + QStringLiteral("/DOC"), errno));
        const ResetFiles files(building);
        buildFreshDatabase(files, templateFile, year);
        if (!vantrel::commitFinishedFile(files.fresh, files.db, &error))
            fail(error);
        // Whole now: one rename puts it in place, never over a folder of that name (where the file
        // system cannot refuse that itself, the name is looked up first).
        const QByteArray from = QFile::encodeName(folder);
        const QByteArray to = QFile::encodeName(target);
        int renamed = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (renamed != 0 && errno == EINVAL) {
            errno = EEXIST;
            renamed = exists(target) ? -1 : ::rename(from.constData(), to.constData());
        }
        if (renamed != 0)
            fail(errno == EEXIST || errno == ENOTEMPTY ? QStringLiteral("工作簿名称已经存在！") : folderErrorText(target, errno));
        syncFolder(userData);
    } catch (const std::exception& e) {
        QDir(folder).removeRecursively();
        // The message names the workbook's folder, not the name it was built under.
        fail(QString::fromUtf8(e.what()).replace(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(target)));
    } catch (...) {
        QDir(folder).removeRecursively();
        throw;
    }
}

void clearUnfinishedWorkbooks(const QString& userDataFolder)
{
    static const QRegularExpression unfinished(
        QStringLiteral("\\A%1[0-9a-f]{8}\\z").arg(QRegularExpression::escape(kUnfinishedWorkbook)));
    const QDir userData(userDataFolder);
    for (const QString& name : userData.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (!unfinished.match(name).hasMatch())
            continue;
        // A folder whose lock is held is still being built by another program.
        WorkbookLock lock;
        QString error;
        if (lock.acquire(userData.filePath(name), name, error))
            QDir(userData.filePath(name)).removeRecursively();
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
    putTextsBack(files);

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
    try {
        keepTexts(files);
    } catch (...) {
        removeAll(files.halfDone() << files.oldKept);
        throw;
    }
    stepDone(ResetStep::TextsKept);

    // 3. One rename puts the new database in place; until it happens the old one is the workbook's.
    if (!vantrel::commitFinishedFile(files.fresh, files.db, &error)) {
        putTextsBack(files);
        removeAll(files.halfDone() << files.oldKept);
        fail(error);
    }
    stepDone(ResetStep::Replaced);

    // 4. The reset is done already: a failure here leaves the old database under its second name
    //    (and its texts set aside), which the next selection of the workbook finishes.
    finishReset(files);
    stepDone(ResetStep::Done);
}

bool repairInterruptedReset(const QString& workbook)
{
    const ResetFiles files(workbook);
    bool leftovers = exists(files.oldKept) || exists(files.textsKept);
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
    // database of a reset that was done, which becomes the ".bak" copy with its texts. The texts
    // set aside go back with an old database that stays the workbook's.
    bool restored = false;
    if (!exists(files.oldKept)) {
        putTextsBack(files);
    } else if (!exists(files.db)) {
        restored = vantrel::renameFileDurably(files.oldKept, files.db);
        putTextsBack(files);
    } else if (exists(files.fresh) || sameFile(files.oldKept, files.db)) {
        ::unlink(QFile::encodeName(files.oldKept).constData());
        putTextsBack(files);
    } else {
        finishReset(files);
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
    // The texts first: a kill in between leaves the backup to be offered again. A text folder that
    // holds anything stays as it is, and the backup's texts then stay beside it.
    if (exists(files.textsBackup))
        vantrel::renameFileDurably(files.textsBackup, files.texts);
    return vantrel::renameFileDurably(files.backup, files.db, &error);
}
