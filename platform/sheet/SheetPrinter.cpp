/*
 * Turns a sheet's page set-up and pagination into printed or previewed pages. jobSetup derives the
 * job's title, portrait page size, orientation and millimetre margins from the set-up. printSheet
 * opens a job through the print router, paginates once and hands each page to paintSheetPage,
 * asking for a new page before every page after the first. previewSheet builds a printer from the
 * same job set-up and paginates again each time the preview dialog asks to paint. paintSheetPage
 * draws the header and footer bands, then the page's title rows followed by its own rows over its
 * column span, scaled by the pagination's factor.
 */
#include "SheetPrinter.h"

#include "PreviewPages.h"
#include "PrintRouter.h"
#include "Prompts.h"
#include "SheetRenderer.h"

#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace vantrel::sheet {

namespace {

PrintJobSetup jobSetup(const Sheet& sheet, const QString& title)
{
    const PrintSetup& ps = sheet.printSetup();
    const PageGeometry g = pageGeometry(ps);
    PrintJobSetup setup;
    // An empty title falls back to the sheet's label.
    setup.title = title.isEmpty() ? sheet.label() : title;
    // The geometry is already oriented; the page size is given portrait.
    const double w = std::min(g.paperWidthMm, g.paperHeightMm), h = std::max(g.paperWidthMm, g.paperHeightMm);
    // The shorter side is passed as the width, so a geometry of 297 x 210 gives 210 x 297;
    // landscape is carried by the orientation alone.
    setup.pageSize = QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch);
    setup.orientation = ps.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The set-up's margins are divided by ten to give millimetres, so 150 becomes 15 mm.
    setup.marginsMm = QMarginsF(ps.marginLeft / 10.0, ps.marginTop / 10.0, ps.marginRight / 10.0, ps.marginBottom / 10.0);
    return setup;
}

// The background picture of the sheet, decoded once for as long as the same picture is drawn: a
// job paints it on every page, and a run prints sheet after sheet with the same picture. The same
// decoded image also lets a PDF writer embed it once instead of once per page.
const QImage& decodedBackground(const QByteArray& data)
{
    static QByteArray lastData;
    static QImage lastImage;
    // A shared buffer is recognised without comparing bytes. A new picture clears the image before
    // loading, so a picture that fails to load leaves a null image, which the renderer does not
    // draw.
    if (!(data.isSharedWith(lastData) || data == lastData)) {
        lastImage = QImage();
        lastImage.loadFromData(data);
        lastData = data;
    }
    // The reference stays valid until the next call with a different picture.
    return lastImage;
}

void drawBand(QPainter& p, const QRectF& band, const QString& left, const QString& center, const QString& right,
              int page, int count)
{
    // All three texts are laid into the full band and told apart only by alignment; each has its
    // page field expanded with the page number and the count.
    p.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, expandPageField(left, page, count));
    p.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, expandPageField(center, page, count));
    p.drawText(band, Qt::AlignRight | Qt::AlignVCenter, expandPageField(right, page, count));
}

} // namespace

void paintSheetPage(QPainter& p, const QRectF& paintRect, double dpi, const Workbook& book, int sheetIndex,
                    const Pagination& pagination, int page)
{
    // An unknown sheet or an out-of-range page paints nothing.
    if (!book.hasSheet(sheetIndex) || page < 0 || page >= int(pagination.pages.size()))
        return;
    const Sheet& sh = book.sheet(sheetIndex);
    const PrintSetup& ps = sh.printSetup();
    const PageGeometry g = pageGeometry(ps);
    // At 300 dpi this is about 11.81 device pixels per millimetre, and unit is 3.125.
    const double pxPerMm = dpi / 25.4;
    const double unit = dpi / 96.0;                 // device pixels per sheet pixel at 100 %
    const PageSlice& slice = pagination.pages[std::size_t(page)];
    const int count = int(pagination.pages.size());

    p.save();
    // From here on, coordinates are relative to the printable area.
    p.translate(paintRect.topLeft());
    const double headerH = g.headerMm * pxPerMm;
    const double footerH = g.footerMm * pxPerMm;

    // Header and footer in 9 pt, drawn in sheet pixels like the cells.
    {
        p.save();
        // The band rectangles are divided by unit so that they still cover device pixels after
        // this scale.
        p.scale(unit, unit);
        // Latin text first from a Latin font: the CJK font's Latin glyphs lose their text
        // mapping in PDF output when they follow letters, so page numbers would not be searchable.
        QFont bandFont = SheetRenderer::cellFont(CellFormat());
        bandFont.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
        p.setFont(bandFont);
        p.setPen(Qt::black);
        const double w = paintRect.width() / unit;
        if (headerH > 0)
            drawBand(p, QRectF(0, 0, w, headerH / unit), ps.headLeft, ps.headCenter, ps.headRight, page + 1, count);
        if (footerH > 0)
            drawBand(p, QRectF(0, (paintRect.height() - footerH) / unit, w, footerH / unit), ps.footLeft,
                     ps.footCenter, ps.footRight, page + 1, count);
        p.restore();
    }

    // Title rows come first, so they repeat at the top of every page.
    std::vector<int> rows = slice.titleRows;
    rows.insert(rows.end(), slice.rows.begin(), slice.rows.end());
    std::vector<int> cols;
    for (int c = slice.firstCol; c <= slice.lastCol; ++c)
        cols.push_back(c);
    SheetRenderer renderer(book, sheetIndex);
    // Combines the device unit with the pagination's fit factor: 3.125 × 0.8 gives 2.5.
    const double scale = unit * pagination.scale;
    double x = 0;
    if (ps.centerHorizontally)
        x = std::max(0.0, (paintRect.width() - renderer.size(rows, cols).width() * scale) / 2);
    // Cells start below the header band.
    p.translate(x, headerH);
    p.scale(scale, scale);

    RenderOptions options;
    // Grid lines and locked shading are left off the page.
    options.gridLines = false;
    options.shadeLocked = false;
    // A picture index outside the workbook's images draws no background.
    if (ps.backImage >= 0 && ps.backImage < int(book.images().size()))
        options.background = &decodedBackground(book.images()[std::size_t(ps.backImage)]);
    renderer.draw(p, rows, cols, QPointF(0, 0), options);
    p.restore();
}

bool printSheet(const Workbook& book, int sheetIndex, bool withDialog, const QString& title)
{
    if (!book.hasSheet(sheetIndex))
        return false;
    const Sheet& sh = book.sheet(sheetIndex);
    PrintJobSetup setup = jobSetup(sh, title);
    setup.withDialog = withDialog;
    std::unique_ptr<PrintJob> job = PrintRouter::instance().begin(setup);
    if (!job)
        return false;
    const Pagination pagination = paginate(sh);
    const double dpi = job->device().logicalDpiX();
    for (int i = 0; i < int(pagination.pages.size()); ++i) {
        // A failed new page returns false without calling finish.
        if (i > 0 && !job->newPage())
            return false;
        paintSheetPage(job->painter(), job->pageRect(), dpi, book, sheetIndex, pagination, i);
    }
    return job->finish();
}

void previewSheet(const Workbook& book, int sheetIndex, const QString& title)
{
    if (!book.hasSheet(sheetIndex))
        return;
    const Sheet& sh = book.sheet(sheetIndex);
    const PrintJobSetup setup = jobSetup(sh, title);
    prompts().preview(setup.title, [&](QWidget* host) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(setup.title);
        printer.setPageLayout(QPageLayout(setup.pageSize, setup.orientation, setup.marginsMm, QPageLayout::Millimeter));
        QPrintPreviewDialog dialog(&printer, host);
        dialog.setWindowTitle(setup.title);
        // Every paint request paginates anew and paints each page through paintSheetPage with that
        // pagination.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
            const Pagination pagination = paginate(sh);
            paintPreviewPages(*target, int(pagination.pages.size()),
                              [&](QPainter& painter, const QRectF& rect, double dpi, int page) {
                                  paintSheetPage(painter, rect, dpi, book, sheetIndex, pagination, page);
                              });
        });
        // exec blocks until the dialog closes, so the printer and dialog on the stack outlive
        // every paint request.
        dialog.exec();
    });
}

} // namespace vantrel::sheet
