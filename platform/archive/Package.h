#pragma once
// Password-protected zip packages. A package is written with Deflate at level 9 and AES-256; it is
// read with AES or the traditional zip password scheme. Reading is defensive: every entry must be
// a plain file at the root of the archive whose name the caller accepts, names are unique without
// regard to case, sizes and the compression ratio are bounded, and nothing is written outside the
// target folder. A refused package leaves no extracted file behind.

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

namespace vantrel::archive {

// Every refusal or failure of reading or writing a package; the message names the cause in Chinese
// for the user, `detail` keeps the archive library's own text (if any) for the error log.
class ArchiveError : public std::runtime_error {
public:
    enum class Kind { Io, NotAnArchive, Corrupt, WrongPassword, BadEntry, TooLarge, DiskFull };
    ArchiveError(Kind kind, const QString& message, const QString& detail = {});
    Kind kind() const { return kind_; }
    QString message() const { return QString::fromUtf8(what()); }
    QString detail() const { return detail_; }

private:
    Kind kind_;
    QString detail_;
};

// The Chinese words for a libzip error code (ZIP_ER_*), naming the cause.
QString zipErrorMessage(int code);

struct PackageEntry {
    QString name;       // the name inside the archive (no folders)
    QString sourcePath; // the file whose bytes are stored
};

// Position of a running write or read, from 0.0 to 1.0.
using ProgressFn = std::function<void(double)>;

// Removes what a killed write of `zipPath` left beside it: its part file, and the temporary files
// that libzip writes the part file through (part file name + "." + six characters).
void removeLeftoverParts(const QString& zipPath);

// What a package may hold. Reading refuses a package beyond these limits, and writing refuses to
// write one: a package written with the limits of its reader can always be read.
struct ExtractLimits {
    qint64 maxEntrySize = qint64(1) << 31; // 2 GiB per entry
    qint64 maxTotalSize = qint64(4) << 30; // 4 GiB in all
    double maxRatio = 1000.0;              // uncompressed / compressed size of one entry (Deflate tops out near 1032)
    int maxEntries = 10000;
    // Bytes free on the disk of a folder; the stated total must fit before anything is extracted.
    std::function<qint64(const QString& folder)> availableSpace = {};
};

// Writes the entries in the given order into a new archive at `zipPath`, replacing an existing
// file only once the new archive is complete. The entries' number, names (`accept`, when given)
// and sizes are checked against `limits` before anything is written, and the written archive as a
// reader checks it (the compression ratio) before it replaces the target: a package beyond the
// limits is refused with the reason and leaves no file behind. Leftovers of an earlier write go
// first.
void writePackage(const QString& zipPath, const std::vector<PackageEntry>& entries, const QString& password,
                  const ExtractLimits& limits = {}, const std::function<bool(const QString&)>& accept = {},
                  const ProgressFn& progress = {});

// The names of the entries (no extraction). Wrong password is not detected here.
QStringList listPackage(const QString& zipPath);

// Checks every entry (names, kinds, the sizes stated in the archive against the limits and the free
// space of the target's disk), then extracts them all into `targetFolder` (created when missing).
// `accept` decides which names may occur. WinZip AES entries are read in both versions (AE-2
// entries carry no checksum: their authentication code is checked instead). Returns the extracted
// names in archive order.
QStringList extractPackage(const QString& zipPath, const QString& targetFolder, const QString& password,
                           const std::function<bool(const QString&)>& accept, const ExtractLimits& limits = {},
                           const ProgressFn& progress = {});

} // namespace vantrel::archive
