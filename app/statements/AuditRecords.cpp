/*
 * Maps data type letters to audit scopes and builds parameterised queries (SQL text plus bound
 * values) for audit records, comparison projects and the checks that hold back reporting or
 * withdrawal. Subtree conditions come from inSubtreeSql and ancestor lists from ancestorIDsOf.
 */
#include "AuditRecords.h"

#include "ProjectLevels.h"

AuditScope auditScopeOf(const QString& dataType)
{
    // Any letter other than A, D, E or F, the empty string included, gives None.
    if (dataType == QStringLiteral("A") || dataType == QStringLiteral("D"))
        return AuditScope::Summary;
    if (dataType == QStringLiteral("E"))
        return AuditScope::Base;
    if (dataType == QStringLiteral("F"))
        return AuditScope::Year;
    return AuditScope::None;
}

QString VerifySheetLabel(const QString& projID, int year)
{
    // A year of 0 gives the ID alone, so VerifySheetLabel("P01", 0) returns "P01".
    return year != 0 ? projID + QLatin1Char('(') + QString::number(year) + QStringLiteral("年支出)") : projID;
}

BoundSql auditRecordQuery(const QString& module, const QString& projID, const QString& dataType, int year, bool batch,
                          int yearLX)
{
    const QString base = QStringLiteral("select * from vProjYear where iYearLX=? and ");
    // The bare ? in base binds as parameter 1 (yearLX), so ?2 here binds projID.
    const QString subtree =
        base + inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?2")) + QStringLiteral(" order by sProjID,iYear");
    const AuditScope scope = auditScopeOf(dataType);
    const bool n = module == QStringLiteral("N");
    if (scope == AuditScope::Year)
        return {base + QStringLiteral("sProjID=? and iYear=?"), {yearLX, projID, year}};
    if (scope == AuditScope::Base)
        return n ? BoundSql{base + QStringLiteral("sProjID=? order by iYear"), {yearLX, projID}}
                 : BoundSql{subtree, {yearLX, projID}};
    // A Summary or None scope with batch takes the whole subtree, ordered by project and then
    // year.
    if (batch)
        return {subtree, {yearLX, projID}};
    // Without batch, module N takes the node's year-0 row only, while other modules take all of
    // its years.
    return n ? BoundSql{base + QStringLiteral("sProjID=? and iYear=0"), {yearLX, projID}}
             : BoundSql{base + QStringLiteral("sProjID=?"), {yearLX, projID}};
}

BoundSql comparisonProjectQuery(const QString& projID, const QString& dataType, bool batch, int yearLX)
{
    const AuditScope scope = auditScopeOf(dataType);
    // A base node always takes its subtree, but a summary node takes it only in batch.
    if (scope == AuditScope::Base || (scope == AuditScope::Summary && batch))
        return {QStringLiteral("select * from tProjInfo where iYearLX=?1 and ") +
                    inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?2")) + QStringLiteral(" order by sProjID"),
                {yearLX, projID}};
    return {QStringLiteral("select * from tProjInfo where iYearLX=? and sProjID=?"), {yearLX, projID}};
}

BoundSql unreportedSubordinatesQuery(const QString& projID, int yearLX, const QString& task, const QString& module)
{
    // A fifth status character of '0' marks not reported, and sProjID<>?1 leaves out the node
    // itself.
    return {QStringLiteral("select sProjID from tDataStatus where ") +
                inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1")) +
                QStringLiteral(" and iYearLX=?2 and substr(sDataStatus,5,1)='0' and sProjID<>?1 and sTaskCode=?3 and "
                               "sModuleCode=?4"),
            {projID, yearLX, task, module}};
}

BoundSql reportedAncestorsQuery(const QString& projID, int yearLX, const QString& task, const QString& module)
{
    QStringList marks;
    QVariantList params;
    // Each ancestor gets one ? mark. The trailing year, task and module values follow in the order
    // of the later ? marks.
    for (const QString& id : ancestorIDsOf(projID)) {
        marks << QStringLiteral("?");
        params << id;
    }
    params << yearLX << task << module;
    return {QStringLiteral("select sProjID from tDataStatus where sProjID in (") + marks.join(QLatin1Char(',')) +
                QStringLiteral(") and substr(sDataStatus,5,1)='1' and iYearLX=? and sTaskCode=? and sModuleCode=?"),
            params};
}
