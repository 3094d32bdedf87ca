#pragma once
// Test helpers: pages as images, to compare what a preview shows with what a PDF holds. The PDF
// pages are rendered by pdftoppm; the preview page is taken from the open preview window.

#include "PrintRouter.h"
#include "ScriptedPrompts.h"

#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace vantrel {

// The first page of a PDF as an image of `dpi`.
inline QImage pdfFirstPage(const QByteArray& pdf, int dpi)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.pdf"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    f.close();
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                                   QStringLiteral("-singlefile"), path, dir.filePath(QStringLiteral("page"))});
    return QImage(dir.filePath(QStringLiteral("page.png")));
}

// The first page the print preview window shows, as an image of `size`.
inline QImage previewFirstPage(QWidget& window, const QSize& size)
{
    auto* dialog = qobject_cast<QPrintPreviewDialog*>(&window);
    auto* view = window.findChild<QGraphicsView*>();
    if (!dialog || !view || !view->scene())
        return QImage();
    const QPrinter& printer = *dialog->printer();
    const QSizeF paper = printer.pageLayout().fullRectPixels(printer.resolution()).size();
    QGraphicsItem* first = nullptr;
    for (QGraphicsItem* item : view->scene()->items())
        if (!first || item->pos().y() < first->pos().y())
            first = item;
    if (!first)
        return QImage();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    view->scene()->render(&painter, QRectF(image.rect()), QRectF(first->pos(), paper));
    return image;
}

// The first page of the first print job the recording sink holds, as an image of `dpi`.
inline QImage recordedFirstPage(int dpi)
{
    const std::vector<RecordedJob>& jobs = PrintRouter::instance().recordedJobs();
    return jobs.empty() ? QImage() : pdfFirstPage(jobs.front().pdf, dpi);
}

// The first page the print preview that `openPreview` opens shows, as an image of `size`; the
// preview is scripted for the call.
inline QImage previewedFirstPage(const std::function<void()>& openPreview, const QSize& size)
{
    ScriptedPrompts prompts;
    QImage previewed;
    prompts.previewHandler = [&](QWidget& window) { previewed = previewFirstPage(window, size); };
    openPreview();
    return previewed;
}

inline bool isInk(const QImage& image, int x, int y)
{
    return image.valid(x, y) && qGray(image.pixel(x, y)) < 128;
}

// The share of the ink of `a` inside `area` that has no ink of `b` within one pixel (of `b`
// shifted by `shift`).
inline double inkMissing(const QImage& a, const QImage& b, const QRect& area, QPoint shift = QPoint())
{
    int total = 0;
    int missing = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!isInk(a, x, y))
                continue;
            ++total;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = isInk(b, x + dx + shift.x(), y + dy + shift.y());
            missing += near ? 0 : 1;
        }
    return total == 0 ? 1.0 : double(missing) / total;
}

// The least share of ink missing (inkMissing) over the shifts of `b` by up to `reach` pixels
// either way: two renderings of one page may sit a pixel or two apart as a whole, while a glyph
// out of its place in one of them stays missing under every shift.
inline double inkMissingAligned(const QImage& a, const QImage& b, const QRect& area, int reach = 3)
{
    double least = 1.0;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            least = std::min(least, inkMissing(a, b, area, QPoint(dx, dy)));
    return least;
}

} // namespace vantrel
