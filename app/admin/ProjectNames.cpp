#include "ProjectNames.h"

#include "Common.h"
#include "RavlClient.h"

QString storedProjName(const QString& typed)
{
    return TCommon::ChangeString(typed.trimmed());
}

QString projNameFault(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("名称不能为空");
    if (name.size() > kMaxProjNameLength)
        return QStringLiteral("名称不能超过%1个字符").arg(kMaxProjNameLength);
    // A control character shows as nothing and would go into proposed file names.
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("名称中不能含有控制字符（U+") +
                   QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')) + QStringLiteral("）");
    // The administration filter looks names up through code page 936: a name it cannot hold could
    // never be found again.
    if (const QString c = vantrel::ravl::firstCharOutsideGbk(name); !c.isEmpty())
        return QStringLiteral("名称中的字符“") + c + QStringLiteral("”（U+") +
               QString::number(c.toUcs4().value(0), 16).toUpper().rightJustified(4, QLatin1Char('0')) +
               QStringLiteral("）不受支持，无法按名称查找，请改用其他字符。");
    return {};
}

bool isStoredProjName(const QString& name)
{
    return storedProjName(name) == name && projNameFault(name).isEmpty();
}
