#pragma once
// Replacing a file the user owns, whole or not at all. The new content is written to a temporary
// file beside the target (target + ".part"), every write is checked, the file is flushed to the
// disk, and only then is it renamed over the target. The target is never removed first: whatever
// fails (a full disk, a read-only folder, a kill), the old file stays as it was, byte for byte.
// A ".part" file left by a killed run is removed by the next replacement of the same target.
//
// Libraries that write a file only to a path (libzip, qpdf, libxlsxwriter) write it to
// partFileOf(target) and hand the finished file to commitFinishedFile.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vantrel {

// The temporary file beside `target` that its replacement is written to.
QString partFileOf(const QString& target);

// Writes `bytes` as the whole new content of `target`. False with `error` set (in Chinese, naming
// the cause) when the content is not on the disk; the old file is then untouched.
bool writeFileSafely(const QString& target, const QByteArray& bytes, QString* error = nullptr);

// The same with the content of the file `source`; a source that cannot be read is named in
// `error` with the cause (fileReadErrorText).
bool copyFileSafely(const QString& source, const QString& target, QString* error = nullptr);

// Replaces `target` by the finished file `temp` (in the same folder, normally partFileOf(target)):
// flushes `temp` to the disk and renames it over the target. On failure `temp` is removed and
// the target is untouched.
bool commitFinishedFile(const QString& temp, const QString& target, QString* error = nullptr);

// Renames `from` to `to` in the same folder, replacing `to`, and makes the rename durable. On
// failure (`error` set) both files are as they were.
bool renameFileDurably(const QString& from, const QString& to, QString* error = nullptr);

// A batch of new files made durable together before one commit (the report documents an import
// stages): each is written without a flush of its own, and syncBatch then flushes them all with
// their folders at once. One flush for the batch instead of one per file, which on a journalling
// file system costs a journal commit each.
//
// Copies `source` to the new file `target` (a file or link of that name is removed first, never
// followed), not flushed. On failure `error` names the cause and no `target` is left.
bool copyFileUnsynced(const QString& source, const QString& target, QString* error = nullptr);
// Flushes the files of a batch and the folders that hold them to the disk: each file system once,
// each folder once. `error` names the first file whose data did not reach the disk.
bool syncBatch(const QStringList& files, QString* error = nullptr);
// Renames `from` to `to` in the same folder, replacing `to`, without flushing the folder: a batch of
// renames is made durable by syncFolders afterwards. On failure both files are as they were.
bool renameFileUnsynced(const QString& from, const QString& to, QString* error = nullptr);
// Flushes each of the folders once (a folder that cannot be opened is left as it is).
void syncFolders(const QStringList& folders);

// The longest file name, in bytes of the file system's encoding (QFile::encodeName), that the
// program writes: a name takes at most 255 bytes, and the longest temporary name written beside a
// chosen file is a package's, 12 bytes longer: ".part", then the dot and six characters that libzip
// adds for its own temporary file. 4 bytes more are kept in reserve.
inline constexpr qsizetype kLongestFileName = 255 - 16;

// True when the last component of `path` is longer than kLongestFileName.
bool fileNameTooLong(const QString& path);

// The message shown for a chosen file name that is too long: the name and what fits.
QString fileNameTooLongText(const QString& path);

// The cause of a failed file operation for an errno value, in words the user can act on
// ("磁盘空间不足…", "文件只读…").
QString fileErrorCause(int errnoValue);

// The message shown for a file that could not be written: the file and the cause.
QString fileWriteErrorText(const QString& target, int errnoValue);

// The message shown for a file that could not be read: the file and the cause.
QString fileReadErrorText(const QString& source, int errnoValue);

// Tests: makes the next write, flush or rename of the helpers above (of the file `target` only,
// when one is named) fail with `errnoValue`, as a full disk or a read-only folder would (a failing
// write stores part of its data first). The fault is used once; errnoValue 0 clears it.
enum class SafeFileStep { Write, Sync, Rename };
void injectSafeFileFault(SafeFileStep step, int errnoValue, const QString& target = QString());

} // namespace vantrel
