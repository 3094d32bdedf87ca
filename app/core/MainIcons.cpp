/*
 * Draws the toolbar pictures in code instead of loading them from files. commandPicture makes a
 * transparent pixmap of twice 40 pixels per side, paints a rounded gradient tile in the caller's
 * colour, then one white symbol chosen by the kind. Every drawing helper works in the same 40×40
 * logical coordinates, and the pixmap's device pixel ratio maps them onto the larger buffer.
 */
#include "MainIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSize = 40;
constexpr qreal kScale = 2.0; // drawn at twice the size so the pictures stay sharp on dense screens

void drawTile(QPainter& p, const QColor& color)
{
    QLinearGradient g(0, 0, 0, kSize);
    g.setColorAt(0, color.lighter(135));
    g.setColorAt(1, color.darker(115));
    p.setPen(QPen(color.darker(140), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(2.5, 2.5, kSize - 5, kSize - 5), 7, 7);
}

void drawGear(QPainter& p)
{
    const QPointF c(20, 20);
    QPainterPath gear;
    // Eight teeth 45° apart. Each tooth spans y from -12.5 to -6.5 around the centre, so it
    // overlaps the body of radius 9 by 2.5 and stands 3.5 beyond it.
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        tooth.addRect(QRectF(-2.6, -12.5, 5.2, 6));
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(i * 45.0 + 90);
        gear.addPath(t.map(tooth));
    }
    gear.addEllipse(c, 9, 9);
    // With winding fill, simplified() merges the overlapping teeth and body into one outline;
    // under odd-even fill the overlaps would turn into holes. The hole is then cut out of that
    // single shape.
    gear.setFillRule(Qt::WindingFill);
    QPainterPath hole;
    hole.addEllipse(c, 3.8, 3.8);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(gear.simplified().subtracted(hole));
}

void drawSheet(QPainter& p)
{
    const QRectF r(9, 10, 22, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    // Three rules at 5, 10 and 15 below the top of the 20-high sheet make four rows; the two
    // verticals at 8 and 15 make three columns.
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(r.left(), r.top() + i * 5), QPointF(r.right(), r.top() + i * 5));
    p.drawLine(QPointF(r.left() + 8, r.top()), QPointF(r.left() + 8, r.bottom()));
    p.drawLine(QPointF(r.left() + 15, r.top()), QPointF(r.left() + 15, r.bottom()));
    // The outline is drawn last, without a brush, so it covers the ends of the grid lines.
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void drawText(QPainter& p)
{
    // A page whose top-right corner is cut off from (24,8) to (30,14); the two lines after it draw
    // the folded corner.
    QPainterPath page;
    page.moveTo(11, 8);
    page.lineTo(24, 8);
    page.lineTo(30, 14);
    page.lineTo(30, 32);
    page.lineTo(11, 32);
    page.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(24, 8), QPointF(24, 14));
    p.drawLine(QPointF(24, 14), QPointF(30, 14));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(14, 18 + i * 3.5), QPointF(27, 18 + i * 3.5));
}

// A shaft 5 high runs from x0 to x1, then a head 13 high ends at tip. For right == false the x
// values are mirrored about the centre, so Exchange gets one arrow pointing right at y 14 and one
// pointing left at y 26.
void drawArrow(QPainter& p, qreal y, bool right)
{
    QPainterPath a;
    const qreal x0 = right ? 9 : 31;
    const qreal x1 = right ? 25 : 15;
    const qreal tip = right ? 31 : 9;
    a.moveTo(x0, y - 2.5);
    a.lineTo(x1, y - 2.5);
    a.lineTo(x1, y - 6.5);
    a.lineTo(tip, y);
    a.lineTo(x1, y + 6.5);
    a.lineTo(x1, y + 2.5);
    a.lineTo(x0, y + 2.5);
    a.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(a);
}

void drawSearch(QPainter& p)
{
    p.setPen(QPen(Qt::white, 3.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(17, 17), 7.5, 7.5);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(23, 23), QPointF(30, 30));
}

void drawGlyph(QPainter& p, const QString& text, int pixels)
{
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(pixels);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, kSize, kSize), Qt::AlignCenter, text);
}

void drawPower(QPainter& p)
{
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: the arc starts at 125° and runs 250° clockwise,
    // leaving an opening for the stem drawn next.
    p.drawArc(QRectF(10, 11, 20, 20), 125 * 16, -250 * 16);
    p.drawLine(QPointF(20, 8), QPointF(20, 19));
}

} // namespace

QPixmap commandPicture(CommandPicture kind, const QColor& color)
{
    // 80×80 device pixels; the ratio of 2 lets all painting use 40×40 logical coordinates.
    QPixmap pm(static_cast<int>(kSize * kScale), static_cast<int>(kSize * kScale));
    pm.setDevicePixelRatio(kScale);
    // Transparent, so the corners outside the rounded tile stay see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawTile(p, color);
    // A kind without a case here gets the tile alone.
    switch (kind) {
    case CommandPicture::Setup: drawGear(p); break;
    case CommandPicture::Sheet: drawSheet(p); break;
    case CommandPicture::Text: drawText(p); break;
    case CommandPicture::Exchange:
        drawArrow(p, 14, true);
        drawArrow(p, 26, false);
        break;
    case CommandPicture::Search: drawSearch(p); break;
    case CommandPicture::Help: drawGlyph(p, QStringLiteral("?"), 26); break;
    case CommandPicture::Exit: drawPower(p); break;
    }
    return pm;
}
