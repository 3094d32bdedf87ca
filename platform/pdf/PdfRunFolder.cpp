#include "PdfRunFolder.h"

#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

const QString kRunPrefix = QStringLiteral("run-");
// The name of a run's folder as mkdtemp makes it: the prefix and six letters or digits, exactly.
const QRegularExpression kRunName(QStringLiteral("\\Arun-[A-Za-z0-9]{6}\\z"));
// The mark a run writes into its folder when it makes it; only a folder that carries it is a run's.
const char kMarkName[] = ".pdf-run";
const QByteArray kMarkText = "VANTRELClt PDF run\n";

// Writes the mark into the run's folder `dirFd`; the errno of a failure, else 0.
int writeMark(int dirFd)
{
    const int fd = ::openat(dirFd, kMarkName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    int e = 0;
    const ssize_t n = ::write(fd, kMarkText.constData(), size_t(kMarkText.size()));
    if (n != kMarkText.size())
        e = n < 0 ? errno : ENOSPC;
    if (::close(fd) != 0 && e == 0)
        e = errno;
    if (e != 0)
        ::unlinkat(dirFd, kMarkName, 0);
    return e;
}

// Whether the folder `dirFd` carries a run's mark: a plain file with the mark's text.
bool carriesMark(int dirFd)
{
    const int fd = ::openat(dirFd, kMarkName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    char text[64];
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const ssize_t n = plain ? ::read(fd, text, sizeof text) : -1;
    ::close(fd);
    return n == kMarkText.size() && QByteArray(text, int(n)) == kMarkText;
}

// Removes the part files in the run's folder `dirFd` (named `folder`), then its mark and the
// folder, when nothing else is in it.
void removeParts(int dirFd, const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    for (const QString& file : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (isPdfPartFileName(file))
            ::unlinkat(dirFd, QFile::encodeName(file).constData(), 0);
    ::unlinkat(dirFd, kMarkName, 0);
    ::rmdir(name.constData());
}

// The folders of runs that no living run holds (their run was killed): their part files go. Only
// a folder named exactly as a run names it and carrying a run's mark is taken for one; a link
// named like a run folder is never followed.
void removeKilledRuns(const QString& workFolder)
{
    const QStringList folders = QDir(workFolder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& name : folders) {
        if (!kRunName.match(name).hasMatch())
            continue;
        const QString folder = workFolder + QLatin1Char('/') + name;
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && carriesMark(fd))
            removeParts(fd, folder);
        ::close(fd);
    }
}

} // namespace

QString pdfPartFile(const QString& folder, int k)
{
    return folder + QLatin1Char('/') + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')) + QStringLiteral(".pdf");
}

bool isPdfPartFileName(const QString& name)
{
    static const QRegularExpression part(QStringLiteral("^[0-9]{2,}\\.pdf(\\.part)?$"));
    return part.match(name).hasMatch();
}

PdfRunFolder::PdfRunFolder(const QString& workFolder)
{
    if (!QDir().mkpath(workFolder)) {
        error_ = QStringLiteral("不能建立文件夹%1").arg(workFolder);
        return;
    }
    removeKilledRuns(workFolder);
    // The mark is written only once the folder is locked and is still the one made; a folder that
    // is gone by then is made again.
    for (int attempt = 0; attempt < 3 && fd_ < 0; ++attempt) {
        QByteArray name = QFile::encodeName(workFolder + QLatin1Char('/') + kRunPrefix + QStringLiteral("XXXXXX"));
        if (!::mkdtemp(name.data())) {
            error_ = fileWriteErrorText(workFolder, errno);
            return;
        }
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            error_ = fileWriteErrorText(workFolder, errno);
            return;
        }
        struct stat held, named;
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 &&
            held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
            if (const int e = writeMark(fd)) {
                error_ = fileWriteErrorText(QFile::decodeName(name), e);
                ::rmdir(name.constData());
                ::close(fd);
                return;
            }
            fd_ = fd;
            path_ = QFile::decodeName(name);
        } else {
            ::close(fd);
        }
    }
    if (fd_ < 0)
        error_ = QStringLiteral("不能建立文件夹%1").arg(workFolder);
}

PdfRunFolder::~PdfRunFolder()
{
    if (fd_ < 0)
        return;
    removeParts(fd_, path_);
    ::close(fd_);
}

} // namespace vantrel
