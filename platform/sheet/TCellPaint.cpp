// Spreadsheet control: painting of the grid, labels, selection and sheet tabs.

#include "TCell.h"
#include "TCellPrivate.h"

#include "CllFile.h"
#include "Prompts.h"
#include "PrintRouter.h"
#include "SheetPrinter.h"
#include "SheetRenderer.h"
#include "XlsxExport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTabBar>

namespace vantrel::sheet {

using namespace tcell;

// ---- Painting ------------------------------------------------------------------------------

void TCell::resizeEvent(QResizeEvent* event)
{
    // A null event skips the base class and only places the sheet tab bar again.
    if (event)
        QAbstractScrollArea::resizeEvent(event);
    const QRect vp = viewport()->geometry();
    // The tab bar lies just under the viewport, as wide as it and kTabHeight tall.
    m_tabs->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), kTabHeight);
}

void TCell::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), SheetRenderer::toColor(m_wndBkColor, Qt::white));
    const Sheet* sh = sheetPtr(-1);
    if (!sh)
        return;
    const double z = zoomFactor();
    const int top = topLabelHeight();
    const int side = sideLabelWidth();
    // Rows grow to the wrapped text they show (and shrink back when it got shorter), as the printed
    // pages have them; grown rows show fewer.
    std::vector<int> rows = visibleRows();
    // growRowsToText reports whether any row height changed. Taller rows push later rows out of
    // view, so the scroll bars and the shown rows are worked out again before drawing.
    if (growRowsToText(m_book, m_cur, rows)) {
        updateScrollBars();
        rows = visibleRows();
    }
    const std::vector<int> cols = visibleCols();

    SheetRenderer renderer(m_book, m_cur);
    RenderOptions options;
    options.gridLines = sh->showGridLines();
    options.shadeLocked = true;
    QImage background;
    const int image = sh->printSetup().backImage;
    // A negative or out-of-range image index draws no background.
    if (image >= 0 && image < int(m_book.images().size())) {
        background.loadFromData(m_book.images()[std::size_t(image)]);
        options.background = &background;
    }
    p.save();
    // The renderer draws in unzoomed sheet units from (0,0). Translating past the labels and then
    // scaling places it by the zoom, and the clip keeps it off the labels.
    p.setClipRect(QRect(side, top, viewport()->width() - side, viewport()->height() - top));
    p.translate(side, top);
    p.scale(z, z);
    p.setRenderHint(QPainter::TextAntialiasing);
    renderer.draw(p, rows, cols, QPointF(0, 0), options);
    p.restore();

    // Selection.
    int c1, r1, c2, r2;
    GetSelectRange(c1, r1, c2, r2);
    QRect sel;
    // The selection's outline is the union of the screen rectangles of every cell it covers.
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            sel = sel.united(cellRect(c, r));
    if (!sel.isEmpty()) {
        p.save();
        p.setClipRect(QRect(side, top, viewport()->width() - side, viewport()->height() - top));
        // A single-cell selection gets no fill, only the current cell's frame; a wider one is also
        // filled and framed as a whole.
        if (c1 != c2 || r1 != r2)
            p.fillRect(sel, kSelectionFill);
        p.setPen(QPen(kSelectionLine, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cellRect(m_curCol, m_curRow).adjusted(1, 1, -1, -1));
        if (c1 != c2 || r1 != r2)
            p.drawRect(sel.adjusted(0, 0, -1, -1));
        p.restore();
    }

    // Labels: column letters and row numbers.
    QFont labelFont = font();
    labelFont.setPixelSize(12);
    p.setFont(labelFont);
    if (top > 0) {
        p.fillRect(QRect(0, 0, viewport()->width(), top), kLabelBack);
        double x = side;
        for (int c : cols) {
            const double w = sh->colWidth(c) * z;
            const QRectF rect(x, 0, w, top);
            // The letters of the selected columns are shaded, and row numbers likewise below.
            if (c >= c1 && c <= c2)
                p.fillRect(rect, kLabelLine.lighter(115));
            p.setPen(kLabelLine);
            p.drawLine(rect.topRight(), rect.bottomRight());
            p.setPen(Qt::black);
            p.drawText(rect, Qt::AlignCenter, columnName(c));
            x += w;
        }
        p.setPen(kLabelLine);
        p.drawLine(0, top - 1, viewport()->width(), top - 1);
    }
    if (side > 0) {
        p.fillRect(QRect(0, top, side, viewport()->height() - top), kLabelBack);
        double y = top;
        for (int r : rows) {
            const double h = sh->rowHeight(r) * z;
            const QRectF rect(0, y, side, h);
            if (r >= r1 && r <= r2)
                p.fillRect(rect, kLabelLine.lighter(115));
            p.setPen(kLabelLine);
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
            p.setPen(Qt::black);
            p.drawText(rect, Qt::AlignCenter, QString::number(r));
            y += h;
        }
        p.setPen(kLabelLine);
        p.drawLine(side - 1, 0, side - 1, viewport()->height());
    }
    // The corner where both label bars meet is repainted last, over both bars' separating lines.
    if (top > 0 && side > 0)
        p.fillRect(QRect(0, 0, side - 1, top - 1), kLabelBack);
}

} // namespace vantrel::sheet
