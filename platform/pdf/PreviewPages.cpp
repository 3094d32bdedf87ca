#include "PreviewPages.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>

namespace vantrel {

namespace {

// Paints on another painter, with every piece of text as the outlines of the glyphs the layout
// placed. A print preview records its pages as pictures, and a picture keeps text as a string that
// it lays out again when it is shown: a line that mixes the Chinese font with the font of its Latin
// letters and digits then loses its common baseline. Outlines are where the printed page has its
// glyphs, so the preview shows the page as it will be printed.
class OutlineEngine final : public QPaintEngine {
public:
    explicit OutlineEngine(QPainter& target) : QPaintEngine(QPaintEngine::AllFeatures), target_(target) {}

    bool begin(QPaintDevice*) override
    {
        base_ = target_.transform();
        target_.save();
        return true;
    }
    bool end() override
    {
        target_.restore();
        return true;
    }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyPen)
            target_.setPen(state.pen());
        if (dirty & DirtyBrush)
            target_.setBrush(state.brush());
        if (dirty & DirtyBrushOrigin)
            target_.setBrushOrigin(state.brushOrigin());
        if (dirty & DirtyFont)
            target_.setFont(state.font());
        if (dirty & DirtyBackground)
            target_.setBackground(state.backgroundBrush());
        if (dirty & DirtyBackgroundMode)
            target_.setBackgroundMode(state.backgroundMode());
        if (dirty & DirtyTransform)
            target_.setTransform(state.transform() * base_);
        if (dirty & DirtyClipEnabled)
            target_.setClipping(state.isClipEnabled());
        if (dirty & DirtyClipRegion)
            target_.setClipRegion(state.clipRegion(), state.clipOperation());
        if (dirty & DirtyClipPath)
            target_.setClipPath(state.clipPath(), state.clipOperation());
        if (dirty & DirtyHints)
            target_.setRenderHints(state.renderHints());
        if (dirty & DirtyCompositionMode)
            target_.setCompositionMode(state.compositionMode());
        if (dirty & DirtyOpacity)
            target_.setOpacity(state.opacity());
    }

    // Text: QPaintEngine's own drawTextItem fills the glyph outlines through drawPath below.
    void drawPath(const QPainterPath& path) override { target_.drawPath(path); }
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& sr) override { target_.drawPixmap(r, pixmap, sr); }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags flags) override
    {
        target_.drawImage(r, image, sr, flags);
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap& pixmap, const QPointF& offset) override
    {
        target_.drawTiledPixmap(r, pixmap, offset);
    }
    void drawRects(const QRectF* rects, int count) override { target_.drawRects(rects, count); }
    void drawLines(const QLineF* lines, int count) override { target_.drawLines(lines, count); }
    void drawEllipse(const QRectF& r) override { target_.drawEllipse(r); }
    void drawPoints(const QPointF* points, int count) override { target_.drawPoints(points, count); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (mode == PolylineMode)
            target_.drawPolyline(points, count);
        else
            target_.drawPolygon(points, count, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    }

private:
    QPainter& target_;
    QTransform base_;
};

// The device of OutlineEngine: the target painter's device as far as sizes and resolution go.
class OutlineDevice final : public QPaintDevice {
public:
    explicit OutlineDevice(QPainter& target) : engine_(target), device_(*target.device()) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return device_.width();
        case PdmHeight: return device_.height();
        case PdmWidthMM: return device_.widthMM();
        case PdmHeightMM: return device_.heightMM();
        case PdmNumColors: return device_.colorCount();
        case PdmDepth: return device_.depth();
        case PdmDpiX: return device_.logicalDpiX();
        case PdmDpiY: return device_.logicalDpiY();
        case PdmPhysicalDpiX: return device_.physicalDpiX();
        case PdmPhysicalDpiY: return device_.physicalDpiY();
        case PdmDevicePixelRatio: return int(device_.devicePixelRatio());
        case PdmDevicePixelRatioScaled: return int(device_.devicePixelRatio() * devicePixelRatioFScale());
        }
        return 0;
    }

private:
    mutable OutlineEngine engine_;
    const QPaintDevice& device_;
};

} // namespace

void paintPreviewPages(QPrinter& target, int pageCount, const PreviewPagePainter& paintPage)
{
    QPainter painter(&target);
    OutlineDevice outlines(painter);
    QPainter outlined;
    QPainter* page = &painter;
    if (painter.paintEngine()->type() == QPaintEngine::Picture && outlined.begin(&outlines))
        page = &outlined;
    const QRectF rect(QPointF(0, 0), target.pageRect(QPrinter::DevicePixel).size());
    for (int i = 0; i < pageCount; ++i) {
        if (i > 0)
            target.newPage();
        paintPage(*page, rect, target.logicalDpiX(), i);
    }
}

} // namespace vantrel
