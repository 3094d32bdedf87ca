#include "SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

struct Fault {
    SafeFileStep step = SafeFileStep::Write;
    int errnoValue = 0;
    QString target;
};
Fault& fault()
{
    static Fault f;
    return f;
}

// The injected errno of `step` on `target`, used once; 0 when none is due.
int takeFault(SafeFileStep step, const QString& target)
{
    Fault& f = fault();
    if (f.errnoValue == 0 || f.step != step || (!f.target.isEmpty() && f.target != target))
        return 0;
    const int e = f.errnoValue;
    f.errnoValue = 0;
    return e;
}

QByteArray nativeName(const QString& path)
{
    return QFile::encodeName(path);
}

// Sets `error` for `target` and errno `e`; always false.
bool failed(QString* error, const QString& target, int e)
{
    if (error)
        *error = fileWriteErrorText(target, e);
    return false;
}

// An existing target that the user may not write is not replaced (as a save in place would not).
int targetRefusal(const QString& target)
{
    const QByteArray name = nativeName(target);
    if (::access(name.constData(), F_OK) == 0 && ::access(name.constData(), W_OK) != 0)
        return errno == ENOENT ? 0 : errno;
    return 0;
}

// Writes all of `data`, retrying interrupted and short writes; the errno of the failure, else 0.
int writeAll(int fd, const char* data, qint64 size, const QString& target)
{
    const int injected = takeFault(SafeFileStep::Write, target);
    if (injected) {
        // A disk that fills up takes part of the data first.
        const qint64 part = size / 2;
        if (part > 0 && ::write(fd, data, static_cast<size_t>(part)) < 0)
            return errno;
        return injected;
    }
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        size -= n;
    }
    return 0;
}

int syncFile(int fd, const QString& target)
{
    if (const int injected = takeFault(SafeFileStep::Sync, target))
        return injected;
    return ::fsync(fd) == 0 ? 0 : errno;
}

// Makes a rename in `folder` durable; a folder that cannot be synced leaves the rename as it is.
void syncFolder(const QString& folder)
{
    const int fd = ::open(nativeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Renames the finished `temp` over `target` and syncs their folder; the errno of a failure, else 0.
int renameOver(const QString& temp, const QString& target)
{
    if (const int injected = takeFault(SafeFileStep::Rename, target))
        return injected;
    if (::rename(nativeName(temp).constData(), nativeName(target).constData()) != 0)
        return errno;
    syncFolder(QFileInfo(target).absolutePath());
    return 0;
}

// Opens a fresh temporary file beside `target` (a left-over one is removed first, and a link of
// that name is never followed), with the permissions of the target when it exists.
int openPart(const QString& target, const QString& part, int* e)
{
    const QByteArray partName = nativeName(part);
    ::unlink(partName.constData());
    const int fd = ::open(partName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        *e = errno;
        return -1;
    }
    struct stat st;
    if (::stat(nativeName(target).constData(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    *e = 0;
    return fd;
}

// Writes the part file through `fill` (which returns an errno or 0), syncs it and renames it over
// the target. Any failure removes the part file and leaves the target as it was.
template <typename Fill>
bool replaceWith(const QString& target, QString* error, Fill fill)
{
    if (const int refused = targetRefusal(target))
        return failed(error, target, refused);
    const QString part = partFileOf(target);
    int e = 0;
    const int fd = openPart(target, part, &e);
    if (fd < 0)
        return failed(error, target, e);
    e = fill(fd);
    if (e == 0)
        e = syncFile(fd, target);
    if (::close(fd) != 0 && e == 0)
        e = errno;
    if (e == 0)
        e = renameOver(part, target);
    if (e != 0) {
        ::unlink(nativeName(part).constData());
        return failed(error, target, e);
    }
    return true;
}

// Opens `source` for a copy; -1 with `error` set when it cannot be read (or is a folder).
int openSource(const QString& source, QString* error)
{
    const int in = ::open(nativeName(source).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    const int readError = in < 0 ? errno : ::fstat(in, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (readError == 0)
        return in;
    if (in >= 0)
        ::close(in);
    if (error)
        *error = fileReadErrorText(source, readError);
    return -1;
}

// Copies what is left of `in` into `out`; the errno of a failure, else 0. A failed read also sets
// `readError`.
int copyAll(int in, int out, const QString& target, int& readError)
{
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            readError = errno;
            return readError;
        }
        if (n == 0)
            return 0;
        if (const int e = writeAll(out, buffer.constData(), n, target))
            return e;
    }
}

} // namespace

QString partFileOf(const QString& target)
{
    return target + QStringLiteral(".part");
}

bool writeFileSafely(const QString& target, const QByteArray& bytes, QString* error)
{
    return replaceWith(target, error, [&](int fd) { return writeAll(fd, bytes.constData(), bytes.size(), target); });
}

bool copyFileSafely(const QString& source, const QString& target, QString* error)
{
    const int in = openSource(source, error);
    if (in < 0)
        return false;
    int readError = 0;
    const bool ok = replaceWith(target, error, [&](int fd) { return copyAll(in, fd, target, readError); });
    ::close(in);
    if (readError != 0 && error)
        *error = fileReadErrorText(source, readError);
    return ok;
}

bool copyFileUnsynced(const QString& source, const QString& target, QString* error)
{
    const int in = openSource(source, error);
    if (in < 0)
        return false;
    const QByteArray name = nativeName(target);
    int e = ::unlink(name.constData()) == 0 || errno == ENOENT ? 0 : errno;
    const int out = e != 0 ? -1 : ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (e == 0 && out < 0)
        e = errno;
    int readError = 0;
    if (out >= 0) {
        e = copyAll(in, out, target, readError);
        if (::close(out) != 0 && e == 0)
            e = errno;
        if (e != 0)
            ::unlink(name.constData());
    }
    ::close(in);
    if (e == 0)
        return true;
    if (error)
        *error = readError != 0 ? fileReadErrorText(source, readError) : fileWriteErrorText(target, e);
    return false;
}

bool syncBatch(const QStringList& files, QString* error)
{
    for (const QString& file : files)
        if (const int injected = takeFault(SafeFileStep::Sync, file))
            return failed(error, file, injected);
    // syncfs writes every file of the file system with its folder entries in one journal commit,
    // where a flush of each file would commit the journal once per file.
    QStringList folders;
    QStringList firstFiles;
    for (const QString& file : files) {
        const QString folder = QFileInfo(file).absolutePath();
        if (!folders.contains(folder)) {
            folders << folder;
            firstFiles << file;
        }
    }
    QSet<dev_t> synced;
    for (qsizetype k = 0; k < folders.size(); ++k) {
        const int fd = ::open(nativeName(folders[k]).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return failed(error, firstFiles[k], errno);
        struct stat st;
        int e = ::fstat(fd, &st) != 0 ? errno : 0;
        if (e == 0 && !synced.contains(st.st_dev)) {
            e = ::syncfs(fd) == 0 ? 0 : errno;
            synced.insert(st.st_dev);
        }
        if (e == 0 && ::fsync(fd) != 0)
            e = errno;
        ::close(fd);
        if (e != 0)
            return failed(error, firstFiles[k], e);
    }
    return true;
}

bool renameFileUnsynced(const QString& from, const QString& to, QString* error)
{
    int e = takeFault(SafeFileStep::Rename, to);
    if (e == 0 && ::rename(nativeName(from).constData(), nativeName(to).constData()) != 0)
        e = errno;
    return e == 0 || failed(error, to, e);
}

void syncFolders(const QStringList& folders)
{
    QStringList done;
    for (const QString& folder : folders) {
        if (done.contains(folder))
            continue;
        done << folder;
        syncFolder(folder);
    }
}

bool commitFinishedFile(const QString& temp, const QString& target, QString* error)
{
    const QByteArray tempName = nativeName(temp);
    int e = targetRefusal(target);
    if (e == 0) {
        const int fd = ::open(tempName.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            e = errno;
        } else {
            e = syncFile(fd, target);
            ::close(fd);
        }
    }
    if (e == 0)
        e = renameOver(temp, target);
    if (e != 0) {
        ::unlink(tempName.constData());
        return failed(error, target, e);
    }
    return true;
}

bool renameFileDurably(const QString& from, const QString& to, QString* error)
{
    if (const int e = renameOver(from, to))
        return failed(error, to, e);
    return true;
}

bool fileNameTooLong(const QString& path)
{
    return nativeName(QFileInfo(path).fileName()).size() > kLongestFileName;
}

QString fileNameTooLongText(const QString& path)
{
    return QStringLiteral("文件名太长：“%1”。文件名最多%2个字节（约%3个汉字），请改用较短的文件名。")
        .arg(QFileInfo(path).fileName())
        .arg(kLongestFileName)
        .arg(kLongestFileName / 3);
}

QString fileErrorCause(int errnoValue)
{
    switch (errnoValue) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("磁盘空间不足，请清理磁盘空间后重试");
    case EROFS:
    case EACCES:
    case EPERM: return QStringLiteral("文件只读或没有写入权限，请检查文件及其所在文件夹的权限");
    case EFBIG: return QStringLiteral("文件超过了系统允许的大小");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("文件或文件夹不存在");
    case EISDIR: return QStringLiteral("已有同名的文件夹");
    case ENAMETOOLONG: return QStringLiteral("文件名太长");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("文件正被其他程序使用，请稍后重试");
    case EIO: return QStringLiteral("磁盘读写错误");
    case EMFILE:
    case ENFILE:
    case ENOMEM: return QStringLiteral("系统资源不足");
    default: return QStringLiteral("系统错误（错误码 %1）").arg(errnoValue);
    }
}

QString fileWriteErrorText(const QString& target, int errnoValue)
{
    return QStringLiteral("无法写入文件“%1”：%2").arg(target, fileErrorCause(errnoValue));
}

QString fileReadErrorText(const QString& source, int errnoValue)
{
    QString cause;
    switch (errnoValue) {
    case EACCES:
    case EPERM: cause = QStringLiteral("没有读取该文件的权限，请检查文件及其所在文件夹的权限"); break;
    case EISDIR: cause = QStringLiteral("这是一个文件夹，不是文件"); break;
    default: cause = fileErrorCause(errnoValue);
    }
    return QStringLiteral("无法读取文件“%1”：%2").arg(source, cause);
}

void injectSafeFileFault(SafeFileStep step, int errnoValue, const QString& target)
{
    fault() = {step, errnoValue, target};
}

} // namespace vantrel
