/*
 * Sends shell actions through a replaceable ShellActions pointer. It defaults to a desktop
 * implementation that opens paths with QDesktopServices and appends registered files to a
 * process-wide list, which registeredComponents returns. setShell swaps in another implementation,
 * and nullptr restores the default. Folder trees are copied by a recursive helper that creates
 * folders, replaces files in the way and skips symbolic links. They are deleted with
 * QDir::removeRecursively, and moved by copying and then deleting.
 */
#include "ShellActions.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace vantrel {
namespace {

QStringList gRegistered;

class DesktopShell final : public ShellActions {
public:
    bool openDocument(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
    bool openFolder(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
    void registerComponent(const QString& file) override { gRegistered << file; }
};

DesktopShell gDesktopShell;
ShellActions* gShell = &gDesktopShell;

bool copyInto(const QString& source, const QString& target)
{
    const QFileInfo info(source);
    // A link in the source is neither copied nor followed, yet counts as success, so the copy has
    // no entry of its name.
    if (info.isSymLink())
        return true; // links are not followed
    if (info.isDir()) {
        if (!QDir().mkpath(target))
            return false;
        const QDir dir(source);
        const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& e : entries)
            if (!copyInto(e.filePath(), target + QLatin1Char('/') + e.fileName()))
                return false;
        return true;
    }
    // The entry at the target is removed first because QFile::copy does not overwrite. The
    // isSymLink check also catches a dangling link, for which exists is false.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        QFile::remove(target);
    return QFile::copy(source, target);
}

} // namespace

ShellActions& shell() { return *gShell; }
void setShell(ShellActions* actions) { gShell = actions ? actions : &gDesktopShell; }
QStringList registeredComponents() { return gRegistered; }

bool deleteFolderTree(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return QFile::remove(path);
    if (!info.exists())
        return false;
    // QDir::removeRecursively removes links without following them.
    return QDir(path).removeRecursively();
}

bool copyFolderTree(const QString& source, const QString& destination)
{
    const QFileInfo src(source);
    if (!src.exists() || !src.isDir())
        return false;
    QString target = QDir::cleanPath(destination);
    // Example: copying /a/src to an existing folder /b targets /b/src, while a missing /c becomes
    // the copy itself.
    if (QFileInfo(target).isDir())
        target += QLatin1Char('/') + QDir(QDir::cleanPath(source)).dirName();
    return copyInto(QDir::cleanPath(source), target);
}

bool moveFolderTree(const QString& source, const QString& destination)
{
    // The source is deleted only after the whole copy succeeded. A failed delete returns false and
    // leaves both trees.
    return copyFolderTree(source, destination) && deleteFolderTree(source);
}

} // namespace vantrel
