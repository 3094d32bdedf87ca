/*
 * Draws a string as a Code 128 symbol using libzint's vector output. zint's rectangles are scaled
 * into the upper 70 % of the target rectangle, and the string is drawn by the painter in the
 * remaining band. Painter state is saved and restored around the drawing. Nothing is drawn, and
 * false is returned, when the text or rectangle is unusable or zint fails to encode.
 */
#include "Barcode.h"

#include <QPainter>
#include <memory>
#include <zint.h>

namespace vantrel::sheet {

bool drawCode128(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color)
{
    if (text.isEmpty() || rect.width() < 4 || rect.height() < 4)
        return false;
    // The deleter frees the zint symbol on every return path.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        return false;
    symbol->symbology = BARCODE_CODE128;
    // zint's own human-readable line is off because the painter draws the text below the bars.
    symbol->show_hrt = 0;
    symbol->input_mode = UNICODE_MODE;
    const QByteArray utf8 = text.toUtf8();
    // Results below ZINT_ERROR, such as warnings, still count as encoded.
    if (ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()),
                                          int(utf8.size()), 0) >= ZINT_ERROR)
        return false;
    const zint_vector* vec = symbol->vector;
    if (!vec || vec->width <= 0 || vec->height <= 0)
        return false;

    // Bars in the upper 70 %, the text in the rest.
    const QRectF barArea(rect.left(), rect.top(), rect.width(), rect.height() * 0.7);
    const QRectF textArea(rect.left(), barArea.bottom(), rect.width(), rect.height() - barArea.height());
    // The scale factors map zint units to the bar area. For example, a symbol 100 units wide in a
    // 200-wide area gives sx = 2.
    const double sx = barArea.width() / vec->width;
    const double sy = barArea.height() / vec->height;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const zint_vector_rect* r = vec->rectangles; r; r = r->next) {
        // Only rectangles whose colour is -1 or 7 are drawn; any other colour is skipped.
        if (r->colour != -1 && r->colour != 7)
            continue;   // only foreground bars
        painter.drawRect(QRectF(barArea.left() + r->x * sx, barArea.top() + r->y * sy, r->width * sx, r->height * sy));
    }
    QFont font = painter.font();
    // Text height is 80 % of the lower band, but never below 6 pixels.
    font.setPixelSize(std::max(6, int(textArea.height() * 0.8)));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignVCenter, text);
    painter.restore();
    return true;
}

} // namespace vantrel::sheet
