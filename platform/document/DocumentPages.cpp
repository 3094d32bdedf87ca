/*
 * Lays out a report document's text on A4 pages and paints each page with its footer and, for
 * unreported reports, a watermark, either for printing or for preview. decorationsFor turns a
 * footer mode into PageDecorations, scaling and adjusting the watermark picture once.
 * DocumentPages lays out a copy of the text once in 96-per-inch units. paintPage then scales that
 * layout to the device's dpi and shifts it by whole page heights to draw a single page.
 * printDocument drives a print-router job page by page, and previewDocument feeds the same pages
 * to a preview dialog.
 */
#include "DocumentPages.h"

#include "PreviewPages.h"
#include "PrintRouter.h"
#include "Prompts.h"
#include "ReportDocument.h"
#include "WordHtml.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <cmath>

namespace vantrel::document {

namespace {

// Unit of the cloned layout: 1/96 inch. paintPage converts to device pixels with dpi / 96.
constexpr double kLayoutDpi = 96.0;
// The footer's base line sits this far above the paper's bottom edge.
constexpr double kFooterFromBottomMm = 17.5;

// One inch is 25.4 mm, so an A4 width of 210 mm becomes about 793.7 layout units.
double mmToLayout(double mm) { return mm / 25.4 * kLayoutDpi; }

// Print and preview share these settings: A4 portrait with the module's margin constants.
PrintJobSetup jobSetup(const QString& title)
{
    PrintJobSetup setup;
    setup.title = title;
    setup.pageSize = QPageSize(QPageSize::A4);
    setup.orientation = QPageLayout::Portrait;
    setup.marginsMm = QMarginsF(kMarginLeftMm, kMarginTopMm, kMarginRightMm, kMarginBottomMm);
    return setup;
}

} // namespace

// The number is 1-based (paintPage passes index + 1). Cleared gives an empty string, which
// paintPage takes as no footer at all.
QString PageDecorations::footerLine(int pageNumber) const
{
    switch (mode) {
    case FooterMode::NotReported:
        return QStringLiteral("非上报报表　　　报告◆ ") + QString::number(pageNumber);
    case FooterMode::Reported:
        return footerText + QStringLiteral("　　　报告◆ ") + QString::number(pageNumber);
    case FooterMode::Cleared:
        break;
    }
    return QString();
}

QString PageDecorations::footerFont() const
{
    return mode == FooterMode::Reported ? QStringLiteral("Times New Roman") : ReportDocument::defaultFontFamily();
}

// 0 and 1 match FooterMode's NotReported and Reported; any other value leaves the default Cleared.
// Only mode 0 reads the picture, and an unreadable file leaves the watermark null.
PageDecorations decorationsFor(int mode, const QString& footerText, const QString& watermarkFile)
{
    PageDecorations d;
    if (mode == 0) {
        d.mode = FooterMode::NotReported;
        QImage picture(watermarkFile);
        if (!picture.isNull()) {
            // Never wider or taller than the text area; scaled once here rather than on every page.
            const QSize area(int(mmToLayout(kPageWidthMm - kMarginLeftMm - kMarginRightMm)),
                             int(mmToLayout(kPageHeightMm - kMarginTopMm - kMarginBottomMm)));
            if (picture.width() > area.width() || picture.height() > area.height())
                picture = picture.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            // With the default brightness and contrast of 0.5, adjustPicture only converts the
            // picture to ARGB32.
            d.watermark = adjustPicture(picture, d.brightness, d.contrast);
        }
    } else if (mode == 1) {
        d.mode = FooterMode::Reported;
        d.footerText = footerText;
    }
    return d;
}

QImage adjustPicture(const QImage& image, double brightness, double contrast)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    if (std::abs(brightness - 0.5) < 1e-9 && std::abs(contrast - 0.5) < 1e-9)
        return out;
    // Clamping below 1 keeps the divisor above zero. Contrast 0.75 gives factor 3 and 0.25 gives
    // 1/3. Brightness 0.6 adds 51 to every channel.
    const double c = std::clamp(contrast, 0.0, 0.999);
    const double factor = c / (1.0 - c);            // 0.5 → 1
    const double offset = (brightness - 0.5) * 2.0 * 255.0;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Stretches each channel about mid-grey 127.5, then offsets, rounds and clamps it.
            // With v = 200, factor 3 and offset 0 the result is 345, which clamps to 255. Alpha is
            // kept as it is.
            auto channel = [&](int v) { return std::clamp(int(std::lround((v - 127.5) * factor + 127.5 + offset)), 0, 255); };
            const QRgb p = line[x];
            line[x] = qRgba(channel(qRed(p)), channel(qGreen(p)), channel(qBlue(p)), qAlpha(p));
        }
    }
    return out;
}

DocumentPages::DocumentPages(const QTextDocument& text) : layout_(text.clone())
{
    layout_->setParent(nullptr);
    const double width = mmToLayout(kPageWidthMm - kMarginLeftMm - kMarginRightMm);
    const double height = mmToLayout(kPageHeightMm - kMarginTopMm - kMarginBottomMm);
    body_ = QRectF(0, 0, width, height);
    // Setting the page size to the text area makes the layout's page breaks fall every body_
    // height. The zero root margin starts the text at the top left of each page.
    layout_->setPageSize(QSizeF(width, height));
    QTextFrameFormat root = layout_->rootFrame()->frameFormat();
    root.setMargin(0);
    layout_->rootFrame()->setFrameFormat(root);
    layout_->documentLayout(); // lays out now, once
}

DocumentPages::~DocumentPages() = default;

// An empty document still yields one page, so it prints with its footer.
int DocumentPages::pageCount() const { return std::max(1, layout_->pageCount()); }

void DocumentPages::paintPage(QPainter& painter, const QRectF& pageRect, double dpi, int index,
                              const PageDecorations& decorations) const
{
    const double scale = dpi / kLayoutDpi;
    painter.save();
    painter.translate(pageRect.topLeft());
    // From here on, all drawing is in layout units relative to the printable area's top left.
    painter.scale(scale, scale);
    if (decorations.mode == FooterMode::NotReported && !decorations.watermark.isNull()) {
        // Behind the text, at the top left of the margin, never wider or taller than the text area.
        QSizeF size = decorations.watermark.size();
        size.scale(size.boundedTo(body_.size()), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(QPointF(0, 0), size), decorations.watermark);
    }
    painter.save();
    painter.setClipRect(body_);
    // Shifting up by index page heights brings page index's text into body_. The clip rectangle
    // and context.clip keep the neighbouring pages out.
    painter.translate(0, -index * body_.height());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, index * body_.height(), body_.width(), body_.height());
    // Text is drawn black whatever the palette gives.
    context.palette.setColor(QPalette::Text, Qt::black);
    layout_->documentLayout()->draw(&painter, context);
    painter.restore();

    const QString footer = decorations.footerLine(index + 1);
    if (!footer.isEmpty()) {
        QFont font(decorations.footerFont());
        // 9 pt is 9 × 96 / 72 = 12 layout pixels.
        font.setPixelSize(12); // 9 pt in layout units; the painter scales to the device
        painter.setFont(font);
        painter.setPen(Qt::black);
        // Measured from the top of the text area, not the paper. The line box reaches 5 mm above
        // the baseline and 1 mm below it, and the text is bottom-aligned in it.
        const double baseline = mmToLayout(kPageHeightMm - kMarginTopMm - kFooterFromBottomMm);
        const QRectF line(0, baseline - mmToLayout(5), body_.width(), mmToLayout(6));
        painter.drawText(line, Qt::AlignRight | Qt::AlignBottom, footer);
    }
    painter.restore();
}

bool printDocument(const QTextDocument& text, const PageDecorations& decorations, const QString& title, bool withDialog)
{
    PrintJobSetup setup = jobSetup(title);
    setup.withDialog = withDialog;
    std::unique_ptr<PrintJob> job = PrintRouter::instance().begin(setup);
    if (!job)
        return false;
    const DocumentPages pages(text);
    // Only the horizontal dpi is used, for both axes.
    const double dpi = job->device().logicalDpiX();
    for (int i = 0; i < pages.pageCount(); ++i) {
        // Every page after the first needs a new page first. If that fails, the job is abandoned
        // and the call returns false.
        if (i > 0 && !job->newPage())
            return false;
        pages.paintPage(job->painter(), job->pageRect(), dpi, i, decorations);
    }
    return job->finish();
}

bool printDocumentFile(const QString& path, const PageDecorations& decorations, const QString& title, QString* error)
{
    ReportDocument document;
    if (!document.load(path, error))
        return false;
    // Prints without a dialog. A failure here replaces error with a generic message naming the
    // file.
    if (printDocument(document.text(), decorations, title))
        return true;
    if (error)
        *error = QStringLiteral("文本“%1”打印失败。").arg(path);
    return false;
}

void previewDocument(const QTextDocument& text, const PageDecorations& decorations, const QString& title)
{
    const PrintJobSetup setup = jobSetup(title);
    prompts().preview(title, [&](QWidget* host) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(title);
        printer.setPageLayout(QPageLayout(setup.pageSize, setup.orientation, setup.marginsMm, QPageLayout::Millimeter));
        QPrintPreviewDialog dialog(&printer, host);
        dialog.setWindowTitle(title);
        // The layout is built once per dialog. Each paintRequested repaints from it.
        const DocumentPages pages(text);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
            paintPreviewPages(*target, pages.pageCount(), [&](QPainter& painter, const QRectF& rect, double dpi, int page) {
                pages.paintPage(painter, rect, dpi, page, decorations);
            });
        });
        dialog.showMaximized();
        dialog.exec();
    });
}

} // namespace vantrel::document
