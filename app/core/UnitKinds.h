#pragma once
// The kinds of unit of a statement's or a query's basic sheet: the categories (单位类别) offered for
// each unit nature (单位性质).

#include <QStringList>

// The categories of a unit nature ("事业单位", "企业", "其他机构"); empty for anything else.
QStringList unitSubKinds(const QString& kind);
