#pragma once
// Painting cells of a sheet with QPainter, shared by the widget (screen) and printing (pages).
// Coordinates are sheet pixels (96 dpi, zoom 100 %); callers scale the painter.

#include "Workbook.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <vector>

class QPainter;

namespace vantrel::sheet {

struct RenderOptions {
    bool gridLines = true;                 // light lines between cells
    QColor gridColor = QColor(0xC8, 0xD0, 0xDC);
    bool shadeLocked = true;               // locked cells in the sheet's read-only colour
    const QImage* background = nullptr;    // picture behind the cells, centred and fitted
};

class SheetRenderer {
public:
    SheetRenderer(const Workbook& book, int sheet);

    // Draws the given rows and columns (in this order, each at its own height and width) with
    // their top left corner at `origin`.
    void draw(QPainter& painter, const std::vector<int>& rows, const std::vector<int>& cols,
              QPointF origin, const RenderOptions& options) const;
    QSizeF size(const std::vector<int>& rows, const std::vector<int>& cols) const;

    // The font of a cell format, sized in sheet pixels.
    static QFont cellFont(const CellFormat& format);
    static QColor toColor(ColorRef color, const QColor& fallback);
    // Qt alignment flags of a cell: its own bits, else numbers right and text left, middle.
    static Qt::Alignment alignment(const Cell& cell);

private:
    const Workbook& m_book;
    const Sheet& m_sheet;
};

// The height a row needs so that the wrapped or multi-line text of its cells (merged areas
// included) shows whole; at least the sheet's default row height.
int bestRowHeight(const Workbook& book, int sheet, int row);

// Grows each listed row whose wrapped or multi-line text needs more lines than its cell (or merged
// area) shows, to the height bestRowHeight gives it; rows whose text fits keep their height, and a
// row grown before whose text now needs less goes back towards the height it had. The screen and
// every printed page lay the sheet out from these rows, so a long text shows whole and alike
// everywhere. True when a row changed its height.
bool growRowsToText(Workbook& book, int sheet, const std::vector<int>& rows);

// The text a number shows in a cell of the given inner width: the number itself when it fits,
// else a row of "#", so that a cut-off amount is never read as a smaller one.
QString fittedNumberText(const QString& text, const QFont& font, double width);
QString fittedNumberText(const QString& text, const QFontMetricsF& metrics, double width);

constexpr int kCellPadding = 3;
constexpr double kDefaultFontPoints = 9;

} // namespace vantrel::sheet
