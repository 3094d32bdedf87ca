/*
 * Turns the filter page's texts into one parameterised query of vProjInfo. The acceptance year is
 * always bound first. Each non-empty text then adds an escaped contains-pattern LIKE condition, in
 * the fixed column order ID, name, unit, manager, and the rows come back in ID order.
 */
#include "ProjectFilter.h"

#include <utility>

QString containsPattern(QString text)
{
    // Backslashes are doubled before the other two escapes are added, or the backslashes those
    // escapes add would be doubled too: 5%_a becomes %5\%\_a%.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QStringLiteral("%") + text + QStringLiteral("%");
}

ProjectFilterQuery projectFilterQuery(int yearLX, const QString& id, const QString& name, const QString& unit,
                                      const QString& manager)
{
    ProjectFilterQuery q;
    q.sql = QStringLiteral("Select sProjID,sProjName,sUnitName,sManager from vProjInfo Where iYearLX=?");
    q.params << yearLX;
    const std::pair<QString, QString> parts[] = {{QStringLiteral("sProjID"), id},
                                                 {QStringLiteral("sProjName"), name},
                                                 {QStringLiteral("sUnitName"), unit},
                                                 {QStringLiteral("sManager"), manager}};
    for (const auto& [column, text] : parts) {
        if (text.isEmpty())
            continue;
        q.sql += QStringLiteral(" And ( ") + column + QStringLiteral(" LIKE ? ESCAPE '\\')");
        q.params << containsPattern(text);
    }
    q.sql += QStringLiteral(" order by sProjID");
    return q;
}
