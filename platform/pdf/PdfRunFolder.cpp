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

// Removes the part files in `folder` and then the folder, when nothing else is in it.
void removeParts(const QString& folder)
{
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (isPdfPartFileName(name))
            dir.remove(name);
    ::rmdir(QFile::encodeName(folder).constData());
}

// The folders of runs that no living run holds (their run was killed): their part files go.
// A link named like a run folder is never followed.
void removeKilledRuns(const QString& workFolder)
{
    const QStringList runs =
        QDir(workFolder).entryList({kRunPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : runs) {
        const QString folder = workFolder + QLatin1Char('/') + name;
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            removeParts(folder);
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
    // Another program's clean-up may take a new folder for a killed run's between its making and
    // its lock: a folder that is gone once it is locked is made again.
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
    removeParts(path_);
    ::close(fd_);
}

} // namespace vantrel
