#pragma once
// Parts of the spreadsheet control shared by its source files (one class, several files by
// concern): the sheet labels' bar, label sizes, colours and the drop-list text format. Not for use
// outside TCell.

#include "SheetTabs.h"

#include <QColor>
#include <QString>
#include <QStringList>

namespace vantrel::sheet::tcell {

inline constexpr int kTopLabelHeight = 20;
inline constexpr int kSideLabelWidth = 40;
inline constexpr int kTabHeight = 24;
inline const QColor kLabelBack{0xEE, 0xF1, 0xF6};
inline const QColor kLabelLine{0xB8, 0xC2, 0xD0};
inline const QColor kSelectionFill{0x33, 0x77, 0xDD, 40};
inline const QColor kSelectionLine{0x1E, 0x5A, 0xC8};

// The items of a drop-list text: entries separated by "\n\r", a trailing separator allowed.
inline QStringList dropItems(const QString& list)
{
    QStringList items = list.split(QStringLiteral("\n\r"));
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return items;
}

} // namespace vantrel::sheet::tcell
