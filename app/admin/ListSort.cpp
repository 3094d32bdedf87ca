/*
 * Compares texts after upper-casing only ASCII letters, and sorts a list's top-level rows by one
 * column with that comparison, keeping the current row current.
 */
#include "ListSort.h"

#include <QTreeWidget>

#include <algorithm>

int compareListText(const QString& a, const QString& b)
{
    const auto fold = [](QChar c) {
        const char16_t u = c.unicode();
        // Only a to z fold: 'b' (0x62) becomes 'B' (0x42), while accented letters keep their own
        // code.
        return (u >= u'a' && u <= u'z') ? static_cast<char16_t>(u - 32) : u;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = fold(a.at(i));
        const char16_t y = fold(b.at(i));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter sorts first, so "AB" comes before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void sortListRows(QTreeWidget* list, int column, int direction)
{
    QTreeWidgetItem* current = list->currentItem();
    QList<QTreeWidgetItem*> rows;
    while (list->topLevelItemCount() > 0)
        rows << list->takeTopLevelItem(0);
    // Stable, so rows with equal texts keep their earlier order; a direction of -1 reverses the
    // comparison.
    std::stable_sort(rows.begin(), rows.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return compareListText(a->text(column), b->text(column)) * direction < 0;
    });
    list->addTopLevelItems(rows);
    if (current)
        list->setCurrentItem(current);
}
