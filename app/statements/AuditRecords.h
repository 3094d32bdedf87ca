#pragma once
// What the audit, comparison, report and withdraw commands of the statement workspace ask of the
// workbook: the records to audit, the labels of the findings sheets and the hierarchy conditions.

#include "StatementRules.h"

#include <QString>

struct AuditRecord {
    QString id;
    int year = 0;
    QString label; // of its sheet in the findings grid
};

// Which records a node's audit can cover: a summary node (A, D: the batch question), a base node
// (E), a year (F), or nothing (any other data type letter).
enum class AuditScope { None, Summary, Base, Year };
AuditScope auditScopeOf(const QString& dataType);

inline const QString kNothingToAudit = QStringLiteral("没有找到需要审核的数据！");

// The ID + "(" + year + "年支出)" for a year, else the ID alone.
QString VerifySheetLabel(const QString& projID, int year);

// The records of an audit (and of module M's comparison) from vProjYear, in audit order. Module N
// audits a base node alone and a summary node without batch at its year 0 only.
BoundSql auditRecordQuery(const QString& module, const QString& projID, const QString& dataType, int year, bool batch,
                          int yearLX);
// The projects of module P's comparison, from tProjInfo.
BoundSql comparisonProjectQuery(const QString& projID, const QString& dataType, bool batch, int yearLX);

// Subordinate projects of the module not yet reported (a row holds reporting back).
BoundSql unreportedSubordinatesQuery(const QString& projID, int yearLX, const QString& task, const QString& module);
// Reported ancestors of the module (a row holds withdrawal back).
BoundSql reportedAncestorsQuery(const QString& projID, int yearLX, const QString& task, const QString& module);
