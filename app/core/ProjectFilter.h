#pragma once
// The project filter of the workspaces' 过滤显示 page: projects of an acceptance year whose ID,
// name, unit or manager contain the typed texts. The texts are bound LIKE patterns in which "%",
// "_" and quotes are plain text.

#include <QString>
#include <QVariantList>

struct ProjectFilterQuery {
    QString sql;
    QVariantList params;
};

ProjectFilterQuery projectFilterQuery(int yearLX, const QString& id, const QString& name, const QString& unit,
                                      const QString& manager);
// A LIKE pattern (ESCAPE '\\') that finds `text` anywhere.
QString containsPattern(QString text);
