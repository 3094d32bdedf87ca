#include "Package.h"

#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <zip.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace vantrel::archive {

ArchiveError::ArchiveError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), kind_(kind)
{
}

namespace {

using Kind = ArchiveError::Kind;

struct ZipCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString fileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

// Opens an archive for reading, telling a file that is no zip archive from a damaged one.
ZipPtr openForReading(const QString& zipPath)
{
    if (!QFileInfo(zipPath).isFile())
        throw ArchiveError(Kind::Io, QStringLiteral("找不到数据包文件：") + zipPath);
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (za)
        return ZipPtr(za);
    switch (code) {
    case ZIP_ER_NOZIP:
        throw ArchiveError(Kind::NotAnArchive, QStringLiteral("文件【%1】不是有效的数据包。").arg(fileNameOf(zipPath)));
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_MEMORY:
        throw ArchiveError(Kind::Io, QStringLiteral("无法读取文件【%1】：%2").arg(fileNameOf(zipPath), zipErrorText(code)));
    default:
        throw ArchiveError(Kind::Corrupt,
                           QStringLiteral("数据包【%1】已损坏：%2").arg(fileNameOf(zipPath), zipErrorText(code)));
    }
}

// A name that stays a plain file name at the root of the target folder on any system.
bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

// True when the entry's stored attributes make it anything but a regular file (link, folder, device).
bool isSpecialEntry(zip_t* za, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0)
        return true;
    if (opsys == ZIP_OPSYS_UNIX) {
        const mode_t mode = static_cast<mode_t>(attributes >> 16);
        if ((mode & S_IFMT) != 0 && (mode & S_IFMT) != S_IFREG)
            return true;
    }
    return (attributes & 0x10u) != 0; // MS-DOS folder flag
}

struct CheckedEntry {
    zip_uint64_t index;
    QString name;
    qint64 size;
};

// Every check that needs no password: names, kinds, duplicates, encryption, sizes and ratio.
std::vector<CheckedEntry> checkEntries(zip_t* za, const QString& packageName,
                                       const std::function<bool(const QString&)>& accept, const ExtractLimits& limits)
{
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0)
        throw ArchiveError(Kind::Corrupt, QStringLiteral("数据包【%1】已损坏。").arg(packageName));
    if (count > limits.maxEntries)
        throw ArchiveError(Kind::TooLarge, QStringLiteral("数据包【%1】中的文件过多。").arg(packageName));
    std::vector<CheckedEntry> entries;
    QSet<QString> seen;
    qint64 total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, i, ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw ArchiveError(Kind::Corrupt, QStringLiteral("数据包【%1】已损坏。").arg(packageName));
        const QString name = QString::fromUtf8(st.name);
        const QString refused = QStringLiteral("数据包【%1】含有不允许的文件【%2】。").arg(packageName, name);
        if (!isPlainFileName(name) || isSpecialEntry(za, i) || !accept(name))
            throw ArchiveError(Kind::BadEntry, refused);
        if (seen.contains(name.toUpper()))
            throw ArchiveError(Kind::BadEntry, QStringLiteral("数据包【%1】中的文件【%2】重复。").arg(packageName, name));
        seen.insert(name.toUpper());
        if (!(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE)
            throw ArchiveError(Kind::BadEntry,
                               QStringLiteral("数据包【%1】中的文件【%2】没有密码保护。").arg(packageName, name));
        if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
            throw ArchiveError(Kind::Corrupt, QStringLiteral("数据包【%1】已损坏。").arg(packageName));
        const qint64 size = static_cast<qint64>(st.size);
        const qint64 compressed = static_cast<qint64>(st.comp_size);
        total += size;
        if (size < 0 || size > limits.maxEntrySize || total > limits.maxTotalSize ||
            (size > 0 && (compressed <= 0 || double(size) / double(compressed) > limits.maxRatio)))
            throw ArchiveError(Kind::TooLarge,
                               QStringLiteral("数据包【%1】中的文件【%2】大小异常。").arg(packageName, name));
        entries.push_back({i, name, size});
    }
    return entries;
}

// Copies one entry into `path`, reading no more than its stated size.
void extractEntry(zip_t* za, const CheckedEntry& entry, const QString& path, const QString& password,
                  const QString& packageName)
{
    const QByteArray pw = password.toUtf8();
    ZipFilePtr zf(zip_fopen_index_encrypted(za, entry.index, 0, pw.constData()));
    if (!zf) {
        const int code = zip_error_code_zip(zip_get_error(za));
        if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD)
            throw ArchiveError(Kind::WrongPassword, QStringLiteral("数据包【%1】的密码不正确。").arg(packageName));
        throw ArchiveError(Kind::Corrupt,
                           QStringLiteral("数据包【%1】已损坏：%2").arg(packageName, zipErrorText(code)));
    }
    // Written under a temporary name and renamed when complete: an existing file or link of the
    // same name is replaced, never followed.
    const QString partPath = path + QStringLiteral(".part");
    QFile::remove(partPath);
    QFile out(partPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw ArchiveError(Kind::Io, QStringLiteral("无法写入文件：") + path);
    struct RemovePart {
        QFile& file;
        bool keep = false;
        ~RemovePart()
        {
            if (!keep)
                file.remove();
        }
    } cleanup{out};
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 written = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(zf.get(), buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
        if (n < 0) {
            const int code = zip_error_code_zip(zip_file_get_error(zf.get()));
            // The traditional scheme checks one byte of the password only; a wrong one shows as a bad checksum.
            if (code == ZIP_ER_CRC || code == ZIP_ER_WRONGPASSWD)
                throw ArchiveError(Kind::WrongPassword,
                                   QStringLiteral("数据包【%1】的密码不正确或数据包已损坏。").arg(packageName));
            throw ArchiveError(Kind::Corrupt,
                               QStringLiteral("数据包【%1】已损坏：%2").arg(packageName, zipErrorText(code)));
        }
        if (n == 0)
            break;
        written += n;
        if (written > entry.size)
            throw ArchiveError(Kind::TooLarge,
                               QStringLiteral("数据包【%1】中的文件【%2】大小异常。").arg(packageName, entry.name));
        if (out.write(buffer.constData(), n) != n)
            throw ArchiveError(Kind::Io, QStringLiteral("无法写入文件：") + path);
    }
    if (written != entry.size)
        throw ArchiveError(Kind::Corrupt, QStringLiteral("数据包【%1】已损坏。").arg(packageName));
    out.close();
    if (out.error() != QFileDevice::NoError ||
        std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(path).constData()) != 0)
        throw ArchiveError(Kind::Io, QStringLiteral("无法写入文件：") + path);
    cleanup.keep = true;
}

void writeProgress(zip_t*, double position, void* state) { (*static_cast<const ProgressFn*>(state))(position); }

} // namespace

void writePackage(const QString& zipPath, const std::vector<PackageEntry>& entries, const QString& password,
                  const ProgressFn& progress)
{
    if (password.isEmpty())
        throw ArchiveError(Kind::Io, QStringLiteral("没有设置数据包密码，无法写入数据包。"));
    // libzip writes the archive itself: into a temporary file beside the target, which replaces the
    // target only when it is complete and on the disk.
    const QString partPath = partFileOf(zipPath);
    QFile::remove(partPath);
    int code = 0;
    ZipPtr za(zip_open(QFile::encodeName(partPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!za)
        throw ArchiveError(Kind::Io, QStringLiteral("无法创建文件：%1（%2）").arg(zipPath, zipErrorText(code)));
    const QByteArray pw = password.toUtf8();
    auto fail = [&](const QString& what) {
        const QString text = what + QStringLiteral("：") + QString::fromUtf8(zip_strerror(za.get()));
        za.reset();
        QFile::remove(partPath);
        throw ArchiveError(Kind::Io, text);
    };
    for (const PackageEntry& entry : entries) {
        if (!QFileInfo(entry.sourcePath).isFile())
            fail(QStringLiteral("找不到文件 ") + entry.sourcePath);
        zip_source_t* source = zip_source_file(za.get(), QFile::encodeName(entry.sourcePath).constData(), 0, 0);
        if (!source)
            fail(QStringLiteral("无法读取文件 ") + entry.sourcePath);
        const zip_int64_t index = zip_file_add(za.get(), entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            fail(QStringLiteral("无法加入文件 ") + entry.name);
        }
        const auto i = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(za.get(), i, ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_encryption(za.get(), i, ZIP_EM_AES_256, pw.constData()) != 0)
            fail(QStringLiteral("无法加入文件 ") + entry.name);
    }
    if (progress)
        zip_register_progress_callback_with_state(za.get(), 0.01, writeProgress, nullptr,
                                                  const_cast<ProgressFn*>(&progress));
    if (zip_close(za.get()) != 0) {
        // A write of the archive that the system refused (a full disk) names its cause in Chinese.
        zip_error_t* ze = zip_get_error(za.get());
        if (zip_error_system_type(ze) == ZIP_ET_SYS && zip_error_code_system(ze) != 0) {
            const QString text = fileWriteErrorText(zipPath, zip_error_code_system(ze));
            za.reset();
            QFile::remove(partPath);
            throw ArchiveError(Kind::Io, text);
        }
        fail(QStringLiteral("无法写入文件 ") + zipPath);
    }
    za.release(); // zip_close freed it
    QString error;
    if (!commitFinishedFile(partPath, zipPath, &error))
        throw ArchiveError(Kind::Io, error);
}

QStringList listPackage(const QString& zipPath)
{
    ZipPtr za = openForReading(zipPath);
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names << QString::fromUtf8(zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS));
    return names;
}

QStringList extractPackage(const QString& zipPath, const QString& targetFolder, const QString& password,
                           const std::function<bool(const QString&)>& accept, const ExtractLimits& limits,
                           const ProgressFn& progress)
{
    const QString packageName = fileNameOf(zipPath);
    ZipPtr za = openForReading(zipPath);
    const std::vector<CheckedEntry> entries = checkEntries(za.get(), packageName, accept, limits);
    if (!QDir().mkpath(targetFolder))
        throw ArchiveError(Kind::Io, QStringLiteral("无法创建文件夹") + targetFolder);
    const QString folder = QDir(targetFolder).absolutePath() + QLatin1Char('/');
    QStringList written;
    try {
        for (size_t k = 0; k < entries.size(); ++k) {
            const QString path = folder + entries[k].name;
            extractEntry(za.get(), entries[k], path, password, packageName);
            written << entries[k].name;
            if (progress)
                progress(double(k + 1) / double(entries.size()));
        }
    } catch (...) {
        for (const QString& name : written)
            QFile::remove(folder + name);
        throw;
    }
    return written;
}

} // namespace vantrel::archive
