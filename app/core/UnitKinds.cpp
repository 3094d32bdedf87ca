/*
 * Maps a unit nature to the fixed list of categories offered for it by exact string comparison. An
 * unknown or empty nature gives an empty list.
 */
#include "UnitKinds.h"

QStringList unitSubKinds(const QString& kind)
{
    if (kind == QStringLiteral("事业单位"))
        return {QStringLiteral("科研机构"), QStringLiteral("高等院校"), QStringLiteral("医疗卫生机构"), QStringLiteral("其他事业单位")};
    if (kind == QStringLiteral("企业"))
        return {QStringLiteral("国有企业"), QStringLiteral("股份制企业"), QStringLiteral("合资企业"), QStringLiteral("民营企业"),
                QStringLiteral("外资企业")};
    if (kind == QStringLiteral("其他机构"))
        return {QStringLiteral("社会团体"), QStringLiteral("中介机构"), QStringLiteral("其他")};
    return {};
}
