#include "OutputFileName.h"

#include "Common.h"
#include "SafeFile.h"

#include <QFile>

QString projectFileName(const QString& prefix, const QString& projID, const QString& projName, const QString& ending)
{
    const QString head = TCommon::ChangeString(prefix + projID + QLatin1Char('_'));
    const QString name = TCommon::ChangeString(projName);
    qsizetype room = vantrel::kLongestFileName - QFile::encodeName(head + ending).size();
    // The name's characters are taken whole, from the start, while they fit: a surrogate pair
    // counts as one character.
    qsizetype kept = 0;
    while (kept < name.size()) {
        const qsizetype width = name.at(kept).isHighSurrogate() && kept + 1 < name.size() ? 2 : 1;
        const qsizetype bytes = QFile::encodeName(name.mid(kept, width)).size();
        if (bytes > room)
            break;
        room -= bytes;
        kept += width;
    }
    return head + name.left(kept);
}
