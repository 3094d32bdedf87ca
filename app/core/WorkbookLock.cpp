/*
 * Takes and gives up an exclusive lock on a lock file in a workbook folder. acquire drops any lock
 * already held, opens or creates the file, and tries a non-blocking flock. On success it keeps the
 * descriptor and the folder's absolute path; release unlocks, closes and clears both. A move hands
 * the descriptor over and leaves the source at -1, so the source's destructor releases nothing.
 */
#include "WorkbookLock.h"

#include "PublicVar.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

WorkbookLock::WorkbookLock(WorkbookLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), folder_(std::move(other.folder_))
{
}

WorkbookLock& WorkbookLock::operator=(WorkbookLock&& other) noexcept
{
    // Self-assignment would otherwise release the lock and then take back a descriptor of -1.
    // Releasing first means the lock held here is never leaked.
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        folder_ = std::move(other.folder_);
    }
    return *this;
}

QString WorkbookLock::fileName() { return gsDBFileName + QStringLiteral(".lock"); }

bool WorkbookLock::acquire(const QString& folder, const QString& workbook, QString& error)
{
    // A lock held already is dropped first, so one object never holds two folders at once.
    release();
    const QString path = QDir(folder).filePath(fileName());
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        // EACCES, EPERM and EROFS all mean the folder cannot take a new file, so they share the
        // read-only message. Any other errno is reported with its system text.
        error = errno == EACCES || errno == EPERM || errno == EROFS
                    ? QStringLiteral("工作簿文件只读：工作簿[") + workbook +
                          QStringLiteral("]的文件夹不能写入，请检查它的写入权限。")
                    : QStringLiteral("无法锁定工作簿[") + workbook + QStringLiteral("]：") +
                          QString::fromLocal8Bit(::strerror(errno));
        return false;
    }
    // flock belongs to the open file, not to the process: a second open in this program conflicts
    // as a second program would, and nothing else this program opens or closes can drop it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved before close, which can overwrite it.
        const int code = errno;
        ::close(fd);
        error = code == EWOULDBLOCK
                    ? QStringLiteral("工作簿[") + workbook +
                          QStringLiteral("]正被另一个程序使用，请先在另一个程序中退出该工作簿。")
                    : QStringLiteral("无法锁定工作簿[") + workbook + QStringLiteral("]：") +
                          QString::fromLocal8Bit(::strerror(code));
        return false;
    }
    fd_ = fd;
    // Stored absolute so that callers can compare it with QDir(folder).absolutePath() of another
    // spelling of the same folder.
    folder_ = QDir(folder).absolutePath();
    return true;
}

void WorkbookLock::release()
{
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
    folder_.clear();
}
