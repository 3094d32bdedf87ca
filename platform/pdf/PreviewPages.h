#pragma once
// Painting the pages of a print preview, shared by the sheet and report-text previews.

#include <QRectF>
#include <functional>

class QPainter;
class QPrinter;

namespace vantrel {

// Paints one page: `pageRect` is the printable area in device pixels of a device with `dpi` dots
// per inch; `page` counts from 0.
using PreviewPagePainter = std::function<void(QPainter& painter, const QRectF& pageRect, double dpi, int page)>;

// Paints `pageCount` pages into the printer that a print preview hands to its paint request.
// The preview keeps its pages as pictures, which lay text out again when they are shown; there
// every piece of text is painted as the outlines of the glyphs where the page layout placed them,
// so that the preview shows the page as the printer and the PDF get it. Printing from the preview
// paints the printer directly.
void paintPreviewPages(QPrinter& target, int pageCount, const PreviewPagePainter& paintPage);

} // namespace vantrel
