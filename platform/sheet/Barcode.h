#pragma once
// Code 128 bar codes (libzint), drawn as vector bars into a rectangle.

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace vantrel::sheet {

// Draws `text` as a Code 128 symbol filling the upper part of `rect`, with the text beneath.
// False when the text cannot be encoded (nothing is drawn then).
bool drawCode128(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color = Qt::black);

} // namespace vantrel::sheet
