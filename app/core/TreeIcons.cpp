#include "TreeIcons.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap drawIcon(int index)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case TreeIconBase: // a sheet of paper with lines: the unit's own data
        p.setPen(QColor(40, 90, 40));
        p.setBrush(QColor(220, 245, 220));
        p.drawRect(2, 1, 11, 14);
        p.drawLine(4, 5, 11, 5);
        p.drawLine(4, 8, 11, 8);
        p.drawLine(4, 11, 9, 11);
        break;
    case TreeIconBaseYear: // a calendar leaf: one year of the unit's data
        p.setPen(QColor(30, 60, 140));
        p.setBrush(QColor(210, 225, 250));
        p.drawRect(1, 3, 13, 11);
        p.setBrush(QColor(30, 60, 140));
        p.drawRect(1, 3, 13, 3);
        p.drawPoint(5, 10);
        p.drawPoint(8, 10);
        p.drawPoint(11, 10);
        break;
    case TreeIconSummary: // a folder: data summed from the subordinate units
        p.setPen(QColor(150, 110, 20));
        p.setBrush(QColor(250, 215, 110));
        p.drawRect(1, 4, 14, 10);
        p.drawRect(1, 2, 6, 2);
        break;
    default: // a red tick: reported
        p.setPen(QPen(QColor(200, 20, 20), 2.5));
        p.drawLine(2, 8, 6, 13);
        p.drawLine(6, 13, 14, 3);
        break;
    }
    return pm;
}

} // namespace

QIcon treeIcon(int index) { return QIcon(drawIcon(index)); }
