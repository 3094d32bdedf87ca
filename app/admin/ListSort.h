#pragma once
// Sorting the rows of a report list by one column, as the administration and query windows do:
// Delphi's CompareText (ASCII letters without regard to case, everything else by its code) of the
// column's texts, times the direction (+1 or -1); the current row stays current.

#include <QString>

class QTreeWidget;

int compareListText(const QString& a, const QString& b);
void sortListRows(QTreeWidget* list, int column, int direction);
