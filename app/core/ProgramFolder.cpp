/*
 * Normalises relative paths part by part. The first part is matched case-insensitively against the
 * top folders, a lone part against the top files, inner parts against the known subfolders, and
 * the last part is lowered inside cell, Image and Help. For example "CELL\input\BNE.cll" becomes
 * "cell/Input/bne.cll".
 */
#include "ProgramFolder.h"

#include "PublicVar.h"

#include <QStringList>

namespace {

const QStringList kTopFolders = {QStringLiteral("InitData"), QStringLiteral("UserData"), QStringLiteral("cell"),
                                 QStringLiteral("Temp"), QStringLiteral("PDF"), QStringLiteral("DataBackup"),
                                 QStringLiteral("Receivedata"), QStringLiteral("Image"), QStringLiteral("Skins"),
                                 QStringLiteral("Help")};
const QStringList kTopFiles = {QStringLiteral("Setup.ini"), QStringLiteral("Login.ini"), QStringLiteral("ConnectTemp")};
const QStringList kSubFolders = {QStringLiteral("Input"), QStringLiteral("Print"), QStringLiteral("Search"),
                                 QStringLiteral("DOC")};

} // namespace

QString canonicalRelativePath(const QString& relative)
{
    QString path = relative;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool folderOnly = path.endsWith(QLatin1Char('/'));
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // An empty path, or one made only of separators, gives an empty string, so programPath returns
    // the bare program folder.
    if (parts.isEmpty())
        return {};
    for (const QString& top : kTopFolders)
        if (parts[0].compare(top, Qt::CaseInsensitive) == 0)
            parts[0] = top;
    // Top file names are only canonicalised when they stand alone; "UserData\setup.ini" keeps its
    // spelling.
    if (parts.size() == 1)
        for (const QString& f : kTopFiles)
            if (parts[0].compare(f, Qt::CaseInsensitive) == 0)
                parts[0] = f;
    const bool lowerFiles = parts[0] == QStringLiteral("cell") || parts[0] == QStringLiteral("Image") ||
                            parts[0] == QStringLiteral("Help");
    for (int i = 1; i < parts.size(); ++i) {
        const bool isLast = i == parts.size() - 1;
        bool isKnownFolder = false;
        for (const QString& sub : kSubFolders)
            if (!isLast && parts[i].compare(sub, Qt::CaseInsensitive) == 0) {
                parts[i] = sub;
                isKnownFolder = true;
            }
        // A trailing separator marks the last part as a folder, so it keeps its case.
        if (isLast && lowerFiles && !isKnownFolder && !folderOnly)
            parts[i] = parts[i].toLower();
    }
    QString& last = parts.last();
    // Runs after the lowering, so "cell\X.DOC" becomes "x.doc" and then "x.DOC"; inside Help the
    // ending is left as it is.
    if (last.endsWith(QStringLiteral(".doc"), Qt::CaseInsensitive) && parts[0] != QStringLiteral("Help"))
        last = last.left(last.size() - 4) + QStringLiteral(".DOC");
    // The trailing "/" dropped by split is put back for folder paths.
    return parts.join(QLatin1Char('/')) + (folderOnly ? QStringLiteral("/") : QString());
}

QString programPath(const QString& relative) { return gsExePath + canonicalRelativePath(relative); }
