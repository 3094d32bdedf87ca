#include "Package.h"

#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QSet>
#include <QStorageInfo>

#include <zip.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace vantrel::archive {

ArchiveError::ArchiveError(Kind kind, const QString& message, const QString& detail)
    : std::runtime_error(message.toStdString()), kind_(kind), detail_(detail)
{
}

QString zipErrorMessage(int code)
{
    switch (code) {
    case ZIP_ER_MULTIDISK: return QStringLiteral("不支持分卷的压缩文件");
    case ZIP_ER_RENAME: return QStringLiteral("无法重命名临时文件");
    case ZIP_ER_CLOSE: return QStringLiteral("无法关闭文件");
    case ZIP_ER_SEEK: return QStringLiteral("文件定位出错");
    case ZIP_ER_READ: return QStringLiteral("读取文件出错");
    case ZIP_ER_WRITE: return QStringLiteral("写入文件出错");
    case ZIP_ER_CRC: return QStringLiteral("校验和不符");
    case ZIP_ER_NOENT: return QStringLiteral("文件不存在");
    case ZIP_ER_EXISTS: return QStringLiteral("文件已存在");
    case ZIP_ER_OPEN: return QStringLiteral("无法打开文件");
    case ZIP_ER_TMPOPEN: return QStringLiteral("无法创建临时文件");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("压缩数据有误");
    case ZIP_ER_MEMORY: return QStringLiteral("内存不足");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("不支持的压缩方式");
    case ZIP_ER_EOF: return QStringLiteral("文件意外结束");
    case ZIP_ER_NOZIP: return QStringLiteral("不是压缩文件");
    case ZIP_ER_INCONS: return QStringLiteral("压缩文件结构不一致");
    case ZIP_ER_REMOVE: return QStringLiteral("无法删除文件");
    case ZIP_ER_ENCRNOTSUPP: return QStringLiteral("不支持的加密方式");
    case ZIP_ER_RDONLY: return QStringLiteral("文件只读");
    case ZIP_ER_NOPASSWD: return QStringLiteral("需要密码");
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("密码不正确");
    case ZIP_ER_CANCELLED: return QStringLiteral("操作已取消");
    default: return QStringLiteral("压缩文件处理出错（代码%1）").arg(code);
    }
}

namespace {

using Kind = ArchiveError::Kind;

// A size in a message: whole KB below 1 MB, whole MB above; a need is rounded up, a supply down.
QString sizeText(qint64 bytes, bool roundUp)
{
    const qint64 mb = qint64(1) << 20;
    const qint64 unit = bytes < mb ? 1024 : mb;
    const qint64 n = roundUp ? (bytes + unit - 1) / unit : bytes / unit;
    return QString::number(n) + (unit == mb ? QStringLiteral(" MB") : QStringLiteral(" KB"));
}

struct ZipCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

// libzip's own (English) text of an error code, kept for the error log.
QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString fileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

// The first entry name that an archive holds twice, read without the consistency check that refuses
// such an archive when it is opened; empty when none is found.
QString entryNamedTwice(const QString& zipPath)
{
    int code = 0;
    ZipPtr za(zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code));
    if (!za)
        return {};
    QSet<QString> seen;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        const QString name = QString::fromUtf8(raw);
        if (seen.contains(name))
            return name;
        seen.insert(name);
    }
    return {};
}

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
    case ZIP_ER_EXISTS: {
        // Two entries of one name: the package holds a file twice.
        const QString name = entryNamedTwice(zipPath);
        throw ArchiveError(Kind::BadEntry,
                           name.isEmpty()
                               ? QStringLiteral("数据包【%1】中有文件出现了两次。").arg(fileNameOf(zipPath))
                               : QStringLiteral("数据包【%1】中的文件【%2】出现了两次。").arg(fileNameOf(zipPath), name),
                           zipErrorText(code));
    }
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_MEMORY:
        throw ArchiveError(Kind::Io, QStringLiteral("无法读取文件【%1】：%2").arg(fileNameOf(zipPath), zipErrorMessage(code)),
                           zipErrorText(code));
    default:
        throw ArchiveError(Kind::Corrupt,
                           QStringLiteral("数据包【%1】已损坏：%2").arg(fileNameOf(zipPath), zipErrorMessage(code)),
                           zipErrorText(code));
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
    qint64 compressedSize;
    zip_uint16_t encryption;
    bool withoutChecksum; // a WinZip AES entry of version AE-2: its stated CRC is 0
};

// The limits of one package applied entry by entry: the same rules decide when a package is written
// (from the files it is made of) and when it is read (from the sizes its archive states).
class EntryRules {
public:
    EntryRules(const QString& packageName, const std::function<bool(const QString&)>& accept, const ExtractLimits& limits)
        : packageName_(packageName), accept_(accept), limits_(limits)
    {
    }
    void count(qint64 entries) const
    {
        if (entries > limits_.maxEntries)
            throw ArchiveError(Kind::TooLarge, QStringLiteral("数据包【%1】中的文件过多（%2个，最多%3个）。")
                                                   .arg(packageName_)
                                                   .arg(entries)
                                                   .arg(limits_.maxEntries));
    }
    // A plain file name at the root, accepted by the caller, unique without regard to case.
    void name(const QString& name)
    {
        if (!isPlainFileName(name) || (accept_ && !accept_(name)))
            throw ArchiveError(Kind::BadEntry, QStringLiteral("数据包【%1】含有不允许的文件【%2】。").arg(packageName_, name));
        if (seen_.contains(name.toUpper()))
            throw ArchiveError(Kind::BadEntry, QStringLiteral("数据包【%1】中的文件【%2】重复。").arg(packageName_, name));
        seen_.insert(name.toUpper());
    }
    // The entry's size and the running total.
    void size(const QString& name, qint64 size)
    {
        total_ += size;
        if (size < 0 || size > limits_.maxEntrySize || total_ > limits_.maxTotalSize)
            throw ArchiveError(Kind::TooLarge, QStringLiteral("数据包【%1】中的文件【%2】大小异常。").arg(packageName_, name));
    }
    // Unpacked bytes per packed byte of one entry.
    void ratio(const QString& name, qint64 size, qint64 compressed) const
    {
        if (size > 0 && (compressed <= 0 || double(size) / double(compressed) > limits_.maxRatio))
            throw ArchiveError(Kind::TooLarge, QStringLiteral("数据包【%1】中的文件【%2】压缩比过高（超过%3倍）。")
                                                   .arg(packageName_, name)
                                                   .arg(limits_.maxRatio));
    }

private:
    QString packageName_;
    const std::function<bool(const QString&)>& accept_;
    const ExtractLimits& limits_;
    QSet<QString> seen_;
    qint64 total_ = 0;
};

// Every check that needs no password: names, kinds, duplicates, encryption, sizes and ratio.
std::vector<CheckedEntry> checkEntries(zip_t* za, const QString& packageName,
                                       const std::function<bool(const QString&)>& accept, const ExtractLimits& limits)
{
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0)
        throw ArchiveError(Kind::Corrupt, QStringLiteral("数据包【%1】已损坏。").arg(packageName));
    EntryRules rules(packageName, accept, limits);
    rules.count(count);
    std::vector<CheckedEntry> entries;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, i, ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw ArchiveError(Kind::Corrupt, QStringLiteral("数据包【%1】已损坏。").arg(packageName));
        const QString name = QString::fromUtf8(st.name);
        if (isSpecialEntry(za, i))
            throw ArchiveError(Kind::BadEntry, QStringLiteral("数据包【%1】含有不允许的文件【%2】。").arg(packageName, name));
        rules.name(name);
        if (!(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE)
            throw ArchiveError(Kind::BadEntry,
                               QStringLiteral("数据包【%1】中的文件【%2】没有密码保护。").arg(packageName, name));
        if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
            throw ArchiveError(Kind::Corrupt, QStringLiteral("数据包【%1】已损坏。").arg(packageName));
        const qint64 size = static_cast<qint64>(st.size);
        const qint64 compressed = static_cast<qint64>(st.comp_size);
        rules.size(name, size);
        rules.ratio(name, size, compressed);
        const bool aes = st.encryption_method == ZIP_EM_AES_128 || st.encryption_method == ZIP_EM_AES_192 ||
                         st.encryption_method == ZIP_EM_AES_256;
        entries.push_back(
            {i, name, size, compressed, st.encryption_method, aes && size > 0 && (st.valid & ZIP_STAT_CRC) && st.crc == 0});
    }
    return entries;
}

// PBKDF2 with HMAC-SHA1, the key derivation of WinZip AES.
QByteArray pbkdf2Sha1(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    QByteArray derived;
    for (quint32 block = 1; derived.size() < length; ++block) {
        QByteArray counter(4, '\0');
        counter[0] = char(block >> 24);
        counter[1] = char(block >> 16);
        counter[2] = char(block >> 8);
        counter[3] = char(block);
        QByteArray u = QMessageAuthenticationCode::hash(salt + counter, password, QCryptographicHash::Sha1);
        QByteArray t = u;
        for (int k = 1; k < iterations; ++k) {
            u = QMessageAuthenticationCode::hash(u, password, QCryptographicHash::Sha1);
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        derived += t;
    }
    return derived.left(length);
}

// Checks the authentication code of a WinZip AES entry over its stored bytes (salt, password
// check, encrypted data, code). An AE-2 entry has no checksum, so this is what tells damage.
bool aesAuthenticates(zip_t* za, const CheckedEntry& entry, const QByteArray& password)
{
    const int keyLength = entry.encryption == ZIP_EM_AES_128 ? 16 : entry.encryption == ZIP_EM_AES_192 ? 24 : 32;
    const int saltLength = keyLength / 2;
    ZipFilePtr raw(zip_fopen_index(za, entry.index, ZIP_FL_ENCRYPTED));
    if (!raw)
        return false;
    QByteArray stored;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t n = zip_fread(raw.get(), buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
        if (n <= 0)
            break; // a stored entry's raw bytes meet libzip's checksum of 0 at the end: the count decides
        stored.append(buffer.constData(), n);
        if (stored.size() > entry.compressedSize)
            return false;
    }
    if (stored.size() != entry.compressedSize || stored.size() < saltLength + 2 + 10)
        return false;
    const QByteArray salt = stored.left(saltLength);
    const QByteArray keys = pbkdf2Sha1(password, salt, 1000, 2 * keyLength + 2);
    if (stored.mid(saltLength, 2) != keys.mid(2 * keyLength, 2))
        return false;
    const QByteArray data = stored.mid(saltLength + 2, stored.size() - saltLength - 2 - 10);
    const QByteArray code = QMessageAuthenticationCode::hash(data, keys.mid(keyLength, keyLength), QCryptographicHash::Sha1);
    return code.left(10) == stored.right(10);
}

// Copies one entry into `path`, reading no more than its stated size. `copied` (optional) is told
// the bytes of each piece written.
void extractEntry(zip_t* za, const CheckedEntry& entry, const QString& path, const QString& password, const QString& packageName,
                  const std::function<void(qint64)>& copied = {})
{
    const QByteArray pw = password.toUtf8();
    ZipFilePtr zf(zip_fopen_index_encrypted(za, entry.index, 0, pw.constData()));
    if (!zf) {
        const int code = zip_error_code_zip(zip_get_error(za));
        if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD)
            throw ArchiveError(Kind::WrongPassword, QStringLiteral("数据包【%1】的密码不正确。").arg(packageName),
                               zipErrorText(code));
        throw ArchiveError(Kind::Corrupt, QStringLiteral("数据包【%1】已损坏：%2").arg(packageName, zipErrorMessage(code)),
                           zipErrorText(code));
    }
    if (entry.withoutChecksum && !aesAuthenticates(za, entry, pw))
        throw ArchiveError(Kind::Corrupt,
                           QStringLiteral("数据包【%1】中的文件【%2】已损坏：校验码不符。").arg(packageName, entry.name));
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
            // An AE-2 entry states no checksum, so libzip finds a mismatch once every byte is read;
            // its authentication code was checked above instead.
            if (code == ZIP_ER_CRC && entry.withoutChecksum && written == entry.size)
                break;
            if (code == ZIP_ER_WRONGPASSWD)
                throw ArchiveError(Kind::WrongPassword, QStringLiteral("数据包【%1】的密码不正确。").arg(packageName),
                                   zipErrorText(code));
            throw ArchiveError(
                Kind::Corrupt,
                QStringLiteral("数据包【%1】中的文件【%2】已损坏：%3").arg(packageName, entry.name, zipErrorMessage(code)),
                zipErrorText(code));
        }
        if (n == 0)
            break;
        written += n;
        if (written > entry.size)
            throw ArchiveError(Kind::TooLarge,
                               QStringLiteral("数据包【%1】中的文件【%2】大小异常。").arg(packageName, entry.name));
        if (out.write(buffer.constData(), n) != n)
            throw ArchiveError(Kind::Io, QStringLiteral("无法写入文件：") + path);
        if (copied)
            copied(n);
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

// A package that reading with the same limits would refuse is not written: the refusal tells why.
[[noreturn]] void refuseWriting(const ArchiveError& e)
{
    throw ArchiveError(e.kind(), e.message() + QStringLiteral("读取时会拒绝这样的数据包，因此没有写入。"), e.detail());
}

// The entries checked against the limits before anything is written: their number, names and sizes.
void checkBeforeWriting(const QString& zipPath, const std::vector<PackageEntry>& entries, const ExtractLimits& limits,
                        const std::function<bool(const QString&)>& accept)
{
    try {
        EntryRules rules(fileNameOf(zipPath), accept, limits);
        rules.count(static_cast<qint64>(entries.size()));
        for (const PackageEntry& entry : entries) {
            rules.name(entry.name);
            rules.size(entry.name, QFileInfo(entry.sourcePath).size());
        }
    } catch (const ArchiveError& e) {
        refuseWriting(e);
    }
}

// The written archive read back as a reader would check it, which only now knows how well each
// entry compressed.
void checkAfterWriting(const QString& partPath, const QString& zipPath, const ExtractLimits& limits,
                       const std::function<bool(const QString&)>& accept)
{
    try {
        const ZipPtr written = openForReading(partPath);
        checkEntries(written.get(), fileNameOf(zipPath), accept, limits);
    } catch (const ArchiveError& e) {
        QFile::remove(partPath);
        refuseWriting(e);
    }
}

} // namespace

void removeLeftoverParts(const QString& zipPath)
{
    const QFileInfo part(partFileOf(zipPath));
    QFile::remove(part.filePath());
    const QString prefix = part.fileName() + QLatin1Char('.');
    for (const QString& name : part.dir().entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.size() == prefix.size() + 6 && name.startsWith(prefix))
            QFile::remove(part.dir().filePath(name));
}

void writePackage(const QString& zipPath, const std::vector<PackageEntry>& entries, const QString& password,
                  const ExtractLimits& limits, const std::function<bool(const QString&)>& accept, const ProgressFn& progress)
{
    if (password.isEmpty())
        throw ArchiveError(Kind::Io, QStringLiteral("没有设置数据包密码，无法写入数据包。"));
    checkBeforeWriting(zipPath, entries, limits, accept);
    // libzip writes the archive itself: into a temporary file beside the target, which replaces the
    // target only when it is complete and on the disk.
    const QString partPath = partFileOf(zipPath);
    removeLeftoverParts(zipPath);
    int code = 0;
    ZipPtr za(zip_open(QFile::encodeName(partPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!za)
        throw ArchiveError(Kind::Io, QStringLiteral("无法创建文件：%1（%2）").arg(zipPath, zipErrorMessage(code)),
                           zipErrorText(code));
    const QByteArray pw = password.toUtf8();
    auto fail = [&](const QString& what) {
        const QString text = what + QStringLiteral("：") + zipErrorMessage(zip_error_code_zip(zip_get_error(za.get())));
        const QString detail = QString::fromUtf8(zip_strerror(za.get()));
        za.reset();
        QFile::remove(partPath);
        throw ArchiveError(Kind::Io, text, detail);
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
    checkAfterWriting(partPath, zipPath, limits, accept);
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
    qint64 total = 0;
    for (const CheckedEntry& entry : entries)
        total += entry.size;
    const qint64 available =
        limits.availableSpace ? limits.availableSpace(targetFolder) : QStorageInfo(targetFolder).bytesAvailable();
    if (available >= 0 && total > available)
        throw ArchiveError(Kind::DiskFull, QStringLiteral("磁盘空间不足：解压数据包【%1】需要 %2，而磁盘上只有 %3 可用。")
                                               .arg(packageName, sizeText(total, true), sizeText(available, false)));
    const QString folder = QDir(targetFolder).absolutePath() + QLatin1Char('/');
    // The progress counts the bytes written and, for what opening an entry costs (its key is derived
    // anew), a fixed amount per entry: a large database and many small documents both move it.
    constexpr qint64 kEntryCost = 64 * 1024;
    const double work = double(total) + double(kEntryCost) * double(entries.size());
    qint64 done = 0;
    const std::function<void(qint64)> copied = [&](qint64 bytes) {
        done += bytes;
        if (progress)
            progress(double(done) / work);
    };
    QStringList written;
    try {
        for (size_t k = 0; k < entries.size(); ++k) {
            const QString path = folder + entries[k].name;
            extractEntry(za.get(), entries[k], path, password, packageName, copied);
            written << entries[k].name;
            copied(kEntryCost);
        }
    } catch (...) {
        for (const QString& name : written)
            QFile::remove(folder + name);
        throw;
    }
    return written;
}

} // namespace vantrel::archive
