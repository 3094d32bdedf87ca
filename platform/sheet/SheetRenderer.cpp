#include "SheetRenderer.h"

#include "Barcode.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextOption>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace vantrel::sheet {

namespace {

const QString kCjkFamily = QStringLiteral("Noto Sans CJK SC");
// Latin letters and digits come from a Latin font: the CJK font's Latin glyphs lose their text
// mapping in PDF output when they follow letters ("2015ZX01" would copy as "ZX"). Nimbus Sans
// has the CJK font's digit widths and line height, so cells keep their layout; DejaVu Sans
// stands in where it is missing.
const QStringList kLatinFamilies = {QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")};

// Where each listed line (row or column) starts and how long it is; -1 for lines not listed.
struct LineMap {
    std::vector<double> start;
    std::vector<double> length;
    double total = 0;

    LineMap(const std::vector<int>& lines, int count, const std::function<int(int)>& size)
        : start(std::size_t(count + 2), -1), length(std::size_t(count + 2), 0)
    {
        for (int line : lines) {
            if (line < 1 || line > count)
                continue;
            start[std::size_t(line)] = total;
            length[std::size_t(line)] = size(line);
            total += length[std::size_t(line)];
        }
    }
    bool has(int line) const { return line >= 1 && line < int(start.size()) && start[std::size_t(line)] >= 0; }
    // The span covered by the listed lines among [a, b]; false when none is listed.
    bool span(int a, int b, double* from, double* to) const
    {
        bool any = false;
        for (int l = a; l <= b; ++l) {
            if (!has(l))
                continue;
            const double s = start[std::size_t(l)], e = s + length[std::size_t(l)];
            if (!any) {
                *from = s;
                *to = e;
                any = true;
            } else {
                *from = std::min(*from, s);
                *to = std::max(*to, e);
            }
        }
        return any;
    }
};

void drawBorders(QPainter& p, const QRectF& r, int bits)
{
    if (!bits)
        return;
    if (bits & BorderLeft)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (bits & BorderTop)
        p.drawLine(r.topLeft(), r.topRight());
    if (bits & BorderRight)
        p.drawLine(r.topRight(), r.bottomRight());
    if (bits & BorderBottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// The layout flags of a cell's text: its alignment, and for a wrapped cell how lines break. A text
// breaks between words, and anywhere inside a word that does not fit the line (an e-mail address,
// a code, a long Latin name), so that nothing is cut at the cell's edge; the flags of
// QPainter::drawText cannot say so, and Qt::TextWrapAnywhere stands for it here: drawCellText and
// measureCellText lay such a text out with QTextOption::WrapAtWordBoundaryOrAnywhere, the one
// layout for drawing and measuring. A number breaks only between words, that is never: one too
// wide for its cell shows as "#".
int textFlags(const Cell& cell)
{
    int flags = int(SheetRenderer::alignment(cell));
    if (cell.format.wrap)
        flags |= cell.kind == Cell::Kind::Number ? Qt::TextWordWrap : Qt::TextWrapAnywhere;
    return flags;
}

QTextOption wrapOption(int flags)
{
    QTextOption option(Qt::Alignment(flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

void drawCellText(QPainter& p, const QRectF& rect, int flags, const QString& text)
{
    if (flags & Qt::TextWrapAnywhere)
        p.drawText(rect, text, wrapOption(flags));
    else
        p.drawText(rect, flags, text);
}

// The rectangle that drawCellText fills with `text` in `rect`.
QRectF measureCellText(const QFont& font, const QRectF& rect, int flags, const QString& text)
{
    if (!(flags & Qt::TextWrapAnywhere))
        return QFontMetricsF(font).boundingRect(rect, flags, text);
    // Where every word fits its line, breaking between words lays the text out alike, and the font's
    // metrics measure that faster than a painter.
    const int wordFlags = (flags & ~Qt::TextWrapAnywhere) | Qt::TextWordWrap;
    const QRectF words = QFontMetricsF(font).boundingRect(rect, wordFlags, text);
    if (words.width() <= rect.width())
        return words;
    // Only a painter lays out a text with a text option: one on a small image measures what the
    // screen's and the page's painters draw (the fonts are sized in pixels, whatever the device).
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&device);
    p.setFont(font);
    return p.boundingRect(rect, text, wrapOption(flags));
}

// Marks the digits sample in the flags that key the kept heights (no Qt::TextFlag uses this bit).
constexpr int kDigitsSample = 1 << 30;

// The height one line of text needs in the font of `format`, laid out with `flags` (+ 4 for the
// cell's margins). It depends on the font only, so it is measured once per font and kept; the
// program's base font never changes while it runs. A number shows digits only, which come from
// the Latin font; any other text is measured as Chinese, the taller line.
double oneLineHeight(const CellFormat& format, int flags, bool digits)
{
    if (digits)
        flags |= kDigitsSample;
    using Key = std::tuple<QString, double, bool, bool, bool, int>;
    static std::map<Key, double> heights;
    // The cells of a row mostly share a few fonts and alignments: the last answers are compared
    // field by field before the map (whose key would copy the font name) is searched.
    struct Recent {
        const Key* key = nullptr;     // into `heights`, whose nodes never move
        double height = 0;
    };
    static std::array<Recent, 4> recent;
    static std::size_t next = 0;
    for (const Recent& r : recent)
        if (r.key && std::get<1>(*r.key) == format.fontSize && std::get<2>(*r.key) == format.bold
            && std::get<3>(*r.key) == format.italic && std::get<4>(*r.key) == format.underline
            && std::get<5>(*r.key) == flags && std::get<0>(*r.key) == format.fontName)
            return r.height;
    Key key{format.fontName, format.fontSize, format.bold, format.italic, format.underline, flags};
    auto it = heights.find(key);
    if (it == heights.end()) {
        const QFontMetricsF fm(SheetRenderer::cellFont(format));
        const double height =
            fm.boundingRect(QRectF(0, 0, 1e6, 1e6), flags & ~kDigitsSample, digits ? QStringLiteral("0") : QStringLiteral("汉"))
                .height() +
            4;
        it = heights.emplace(std::move(key), height).first;
    }
    recent[next] = {&it->first, it->second};
    next = (next + 1) % recent.size();
    return it->second;
}

// What a text shown on one line needs, known without laying it out: a sheet of thousands of rows
// (the projects of a programme) would otherwise shape each of its texts once to learn that it fits.
// Per font, each character met is measured once: the widest advance it has (alone, and after a
// Chinese character, whose font then also serves the digits and letters beside it) and the line it
// sets, the Latin font's or the Chinese font's. A text of such characters whose advances sum to
// less than the width, with room to spare for kerning, shows on one line, as tall as the tallest
// font among its characters. Where a character has another line (a third font) or the fonts do not
// nest (a mixed line taller than the Chinese one), the text is laid out as before.
class OneLineTexts {
public:
    // The height of `text` (+ 4 for the cell's margins) when it surely fits one line of `width`.
    std::optional<double> height(const CellFormat& format, int flags, double width, const QString& text)
    {
        // A line break is a character of no line (Line::Other), so a text of several lines is
        // laid out as well.
        if (text.size() > 256)
            return std::nullopt;
        Font& font = fontOf(format);
        if (!font.nests)
            return std::nullopt;
        double advance = font.spare;
        bool chinese = false;
        for (const QChar ch : text) {
            const Char& c = font.charOf(ch);
            if (c.line == Line::Other)
                return std::nullopt;
            advance += c.advance;
            chinese = chinese || c.line == Line::Chinese;
        }
        if (advance > width)
            return std::nullopt;
        return font.sampleHeight(flags, chinese);
    }

    // The same for a number of a fixed number of decimals, without formatting it: its text has no
    // more digits, separators and sign than counted here.
    std::optional<double> numberHeight(const CellFormat& format, int flags, double width, double value)
    {
        if (format.numType != 1 || format.decimals < 0 || format.decimals > 20 || !(std::fabs(value) < 1e15))
            return std::nullopt;
        Font& font = fontOf(format);
        if (!font.nests || font.numberAdvance < 0)
            return std::nullopt;
        // One digit more than the integer part has, for a carry of the rounding.
        const double magnitude = std::fabs(value);
        int digits = 2;
        for (double ten = 10; magnitude >= ten; ten *= 10)
            ++digits;
        const int length =
            1 + digits + (format.thousands ? (digits - 1) / 3 : 0) + (format.decimals > 0 ? format.decimals + 1 : 0);
        if (font.spare + length * font.numberAdvance > width)
            return std::nullopt;
        return font.sampleHeight(flags, false);
    }

private:
    enum class Line : char { Unknown, Latin, Chinese, Other };
    struct Char {
        double advance = 0;
        Line line = Line::Unknown;
    };
    struct Font {
        QFont font;
        QFontMetricsF metrics;
        double spare = 0; // room left for kerning and rounding
        double han = 0;   // the advance of the Chinese sample
        double latinLine = 0, chineseLine = 0;
        bool nests = false;        // a line of both fonts is as tall as a Chinese one
        double numberAdvance = -1; // the widest character of a formatted number; -1: not all Latin
        // The characters met, by their high and low byte.
        std::array<std::unique_ptr<std::array<Char, 256>>, 256> chars;
        std::map<std::pair<int, bool>, double> samples;

        explicit Font(const QFont& f) : font(f), metrics(f)
        {
            spare = 2 + metrics.height() / 2;
            han = metrics.horizontalAdvance(kHan);
            latinLine = lineOf(QStringLiteral("0"));
            chineseLine = lineOf(kHan);
            nests = chineseLine >= latinLine && lineOf(kHan + QStringLiteral("0")) == chineseLine &&
                    lineOf(QStringLiteral("0") + kHan) == chineseLine && lineOf(QStringLiteral("0，0")) == chineseLine;
            double widest = 0;
            for (const QChar ch : QStringLiteral("0123456789,.-")) {
                const Char& c = charOf(ch);
                if (c.line != Line::Latin)
                    return;
                widest = std::max(widest, c.advance);
            }
            numberAdvance = widest;
        }
        double lineOf(const QString& text) const
        {
            return metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, text).height();
        }
        // A character met before is looked up in place; one met first is measured.
        const Char& charOf(QChar ch)
        {
            if (const auto& page = chars[ch.unicode() >> 8]) {
                const Char& c = (*page)[ch.unicode() & 0xff];
                if (c.line != Line::Unknown)
                    return c;
            }
            return measure(ch);
        }
        Q_NEVER_INLINE const Char& measure(QChar ch)
        {
            auto& page = chars[ch.unicode() >> 8];
            if (!page)
                page = std::make_unique<std::array<Char, 256>>();
            Char& c = (*page)[ch.unicode() & 0xff];
            if (c.line != Line::Unknown)
                return c;
            c.line = Line::Other;
            // Controls, surrogates and marks that join their neighbours are laid out with them.
            if (ch.unicode() >= 0x20 && !ch.isSurrogate() && !ch.isMark() && ch.category() != QChar::Other_Format &&
                ch.category() != QChar::Other_Control) {
                const QString alone(ch);
                const double line = lineOf(alone);
                c.line = line == latinLine ? Line::Latin : line == chineseLine ? Line::Chinese : Line::Other;
                c.advance = std::max(metrics.horizontalAdvance(alone), metrics.horizontalAdvance(kHan + alone) - han);
            }
            return c;
        }
        // One line of the Latin or the Chinese sample, measured as the text itself would be.
        double sampleHeight(int flags, bool chinese)
        {
            const std::pair key{flags, chinese};
            auto it = samples.find(key);
            if (it == samples.end()) {
                const QRectF sample = measureCellText(font, QRectF(0, 0, 1e6, 1e6), flags, chinese ? kHan : QStringLiteral("0"));
                it = samples.emplace(key, sample.height() + 4).first;
            }
            return it->second;
        }
    };

    static inline const QString kHan = QStringLiteral("汉");
    using FontKey = std::tuple<QString, double, bool, bool, bool>;
    std::map<FontKey, Font> fonts_;
    Font* last_ = nullptr; // the font asked last, and its format
    CellFormat lastFormat_;

    Font& fontOf(const CellFormat& f)
    {
        if (last_ && f.fontSize == lastFormat_.fontSize && f.bold == lastFormat_.bold && f.italic == lastFormat_.italic &&
            f.underline == lastFormat_.underline && f.fontName == lastFormat_.fontName)
            return *last_;
        FontKey key{f.fontName, f.fontSize, f.bold, f.italic, f.underline};
        auto it = fonts_.find(key);
        if (it == fonts_.end())
            it = fonts_.try_emplace(std::move(key), SheetRenderer::cellFont(f)).first;
        last_ = &it->second;
        lastFormat_ = f;
        return *last_;
    }
};

OneLineTexts& oneLineTexts()
{
    static OneLineTexts texts;
    return texts;
}

// The height `text` needs in the font of `format` within `width`, laid out with `flags` (+ 4 for
// the cell's margins). A text that surely fits one line is not laid out (OneLineTexts). Laying out
// a text costs far more than looking it up, and the same texts are measured again whenever a sheet
// is filled, so the heights of the others are kept (a bounded number of them).
double textHeight(const CellFormat& format, int flags, double width, const QString& text)
{
    if (const auto height = oneLineTexts().height(format, flags, std::max(1.0, width), text))
        return *height;
    struct Measured {
        QString fontName;
        double fontSize;
        bool bold, italic, underline;
        int flags;
        double width;
        QString text;
        bool operator==(const Measured&) const = default;
    };
    struct MeasuredHash {
        size_t operator()(const Measured& m) const noexcept
        {
            return qHashMulti(0, m.fontName, m.fontSize, m.bold, m.italic, m.underline, m.flags, m.width, m.text);
        }
    };
    static std::unordered_map<Measured, double, MeasuredHash> heights;
    constexpr size_t kMaxHeights = 20000;

    Measured key{format.fontName, format.fontSize, format.bold, format.italic, format.underline, flags, width, text};
    const auto it = heights.find(key);
    if (it != heights.end())
        return it->second;
    const double height =
        measureCellText(SheetRenderer::cellFont(format), QRectF(0, 0, std::max(1.0, width), 1e6), flags, text).height() + 4;
    if (heights.size() >= kMaxHeights)
        heights.clear();
    heights.emplace(std::move(key), height);
    return height;
}

// The areas of the cells of one row: the merges crossing it, in the sheet's order (so that each
// cell finds the merge Sheet::areaAt would find), as the sheet keeps them by row.
class RowAreas {
public:
    RowAreas(const Sheet& sh, int row) : sheet_(sh), row_(row), crossing_(sh.mergesCrossing(row)) {}
    // The merge that holds column `c` of the row, else the cell alone.
    CellRange at(int c) const
    {
        for (int i : crossing_) {
            const CellRange& m = sheet_.merges()[std::size_t(i)];
            if (c >= m.col1 && c <= m.col2)
                return m;
        }
        return CellRange{c, row_, c, row_};
    }

private:
    const Sheet& sheet_;
    int row_;
    std::span<const int> crossing_;
};

// The width of the columns of `area`.
double areaWidth(const Sheet& sh, const CellRange& area)
{
    double width = 0;
    for (int k = area.col1; k <= area.col2; ++k)
        width += sh.colWidth(k);
    return width;
}

// What `row` needs of the `height` of a cell's text in `area`: a merged area shares it with its
// other shown rows.
double sharedHeight(const Sheet& sh, const CellRange& area, int row, double height)
{
    for (int r = area.row1; r <= area.row2; ++r)
        if (r != row && !sh.isRowHidden(r))
            height -= sh.rowHeight(r);
    return height;
}

} // namespace

SheetRenderer::SheetRenderer(const Workbook& book, int sheet) : m_book(book), m_sheet(book.sheet(sheet)) {}

QFont SheetRenderer::cellFont(const CellFormat& format)
{
    QFont font;
    QStringList families;
    const QString name = format.fontName.trimmed();
    // Latin family names are tried first; Chinese names (宋体, 黑体 ...) map to the CJK font.
    if (!name.isEmpty() && name.front().unicode() < 0x2E80)
        families << name;
    families << kLatinFamilies << kCjkFamily;
    font.setFamilies(families);
    const double points = format.fontSize > 0 ? format.fontSize : kDefaultFontPoints;
    font.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0))));
    font.setBold(format.bold);
    font.setItalic(format.italic);
    font.setUnderline(format.underline);
    return font;
}

QColor SheetRenderer::toColor(ColorRef color, const QColor& fallback)
{
    if (color < 0)
        return fallback;
    return QColor(color & 0xff, (color >> 8) & 0xff, (color >> 16) & 0xff);
}

Qt::Alignment SheetRenderer::alignment(const Cell& cell)
{
    const int bits = cell.format.align;
    Qt::Alignment a;
    if (bits & AlignLeft)
        a |= Qt::AlignLeft;
    else if (bits & AlignRight)
        a |= Qt::AlignRight;
    else if (bits & AlignCenter)
        a |= Qt::AlignHCenter;
    else
        a |= cell.kind == Cell::Kind::Number ? Qt::AlignRight : Qt::AlignLeft;
    if (bits & AlignTop)
        a |= Qt::AlignTop;
    else if (bits & AlignBottom)
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignVCenter;
    return a;
}

QSizeF SheetRenderer::size(const std::vector<int>& rows, const std::vector<int>& cols) const
{
    double w = 0, h = 0;
    for (int c : cols)
        w += m_sheet.colWidth(c);
    for (int r : rows)
        h += m_sheet.rowHeight(r);
    return {w, h};
}

void SheetRenderer::draw(QPainter& p, const std::vector<int>& rows, const std::vector<int>& cols, QPointF origin,
                         const RenderOptions& options) const
{
    const Sheet& sh = m_sheet;
    const LineMap ys(rows, sh.rows(), [&](int r) { return sh.rowHeight(r); });
    const LineMap xs(cols, sh.cols(), [&](int c) { return sh.colWidth(c); });
    if (ys.total <= 0 || xs.total <= 0)
        return;
    p.save();
    p.translate(origin);
    const QRectF area(0, 0, xs.total, ys.total);
    p.setClipRect(area.adjusted(0, 0, 1, 1), Qt::IntersectClip);

    const QColor lockedColor = toColor(sh.readOnlyColor(), QColor());

    // Every area to draw: merges (clipped to the listed lines) and single cells.
    struct Item {
        QRectF rect;
        const Cell* cell;
    };
    std::vector<Item> items;
    items.reserve(rows.size() * cols.size());
    for (const CellRange& m : sh.merges()) {
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        if (xs.span(m.col1, m.col2, &x0, &x1) && ys.span(m.row1, m.row2, &y0, &y1))
            items.push_back({QRectF(x0, y0, x1 - x0, y1 - y0), sh.cellAt(m.col1, m.row1)});
    }
    for (int r : rows) {
        if (!ys.has(r))
            continue;
        for (int c : cols) {
            if (!xs.has(c) || sh.mergeAt(c, r))
                continue;
            items.push_back({QRectF(xs.start[std::size_t(c)], ys.start[std::size_t(r)], xs.length[std::size_t(c)],
                                    ys.length[std::size_t(r)]),
                             sh.cellAt(c, r)});
        }
    }

    // Backgrounds.
    p.fillRect(area, Qt::white);
    if (options.background && !options.background->isNull()) {
        const QSizeF fitted = QSizeF(options.background->size()).scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.center().x() - fitted.width() / 2, area.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        p.drawImage(target, *options.background);
    }
    for (const Item& it : items) {
        QColor fill = toColor(it.cell->format.backColor, QColor());
        if (!fill.isValid() && options.shadeLocked && it.cell->inputMode == InputLocked && lockedColor.isValid())
            fill = lockedColor;
        if (fill.isValid())
            p.fillRect(it.rect, fill);
    }

    // Grid lines.
    if (options.gridLines) {
        p.setPen(QPen(options.gridColor, 0));
        for (const Item& it : items) {
            p.drawLine(it.rect.topRight(), it.rect.bottomRight());
            p.drawLine(it.rect.bottomLeft(), it.rect.bottomRight());
        }
    }

    // Text and bar codes. A cell's font and its metrics are made once per format of the sheet.
    // A text that fits its cell on one line is drawn without a clip of its own: the clip changes
    // nothing on the page, and saving, clipping and restoring the painter for every cell would
    // fill a PDF page with graphics states to write and compress.
    using FontKey = std::tuple<QString, double, bool, bool, bool>;
    struct CellFont {
        QFont font;
        QFontMetricsF metrics;
    };
    std::map<FontKey, CellFont> fonts;
    const auto fontOf = [&](const CellFormat& f) -> const CellFont& {
        const FontKey key{f.fontName, f.fontSize, f.bold, f.italic, f.underline};
        auto it = fonts.find(key);
        if (it == fonts.end()) {
            const QFont font = cellFont(f);
            it = fonts.emplace(key, CellFont{font, QFontMetricsF(font)}).first;
        }
        return it->second;
    };
    for (const Item& it : items) {
        const Cell& cell = *it.cell;
        const QString text = displayText(cell);
        if (text.isEmpty())
            continue;
        const QColor color = toColor(cell.format.textColor, Qt::black);
        const QRectF inner = it.rect.adjusted(kCellPadding, 1, -kCellPadding, -1);
        const CellFont& font = fontOf(cell.format);
        if (cell.barcode) {
            p.setFont(font.font);
            if (drawCode128(p, inner, text, color))
                continue;
        }
        const QString shown = cell.kind == Cell::Kind::Number ? fittedNumberText(text, font.metrics, inner.width()) : text;
        const bool fits = !shown.contains(QLatin1Char('\n')) && font.metrics.height() <= it.rect.height() &&
                          font.metrics.horizontalAdvance(shown) <= inner.width();
        if (!fits) {
            p.save();
            p.setClipRect(it.rect, Qt::IntersectClip);
        }
        p.setFont(font.font);
        p.setPen(color);
        drawCellText(p, inner, textFlags(cell), shown);
        if (!fits)
            p.restore();
    }

    // Borders.
    p.setPen(QPen(Qt::black, 1));
    for (const Item& it : items)
        drawBorders(p, it.rect, it.cell->format.borders);
    p.restore();
}

QString fittedNumberText(const QString& text, const QFont& font, double width)
{
    return fittedNumberText(text, QFontMetricsF(font), width);
}

QString fittedNumberText(const QString& text, const QFontMetricsF& fm, double width)
{
    if (fm.horizontalAdvance(text) <= width)
        return text;
    const double hash = fm.horizontalAdvance(QLatin1Char('#'));
    const int n = hash > 0 ? std::max(1, int(width / hash)) : 1;
    return QString(n, QLatin1Char('#'));
}

int bestRowHeight(const Workbook& book, int sheetIndex, int row)
{
    if (!book.hasSheet(sheetIndex))
        return 0;
    const Sheet& sh = book.sheet(sheetIndex);
    if (row < 1 || row > sh.rows())
        return sh.defaultRowHeight();
    const RowAreas areas(sh, row);
    double best = sh.defaultRowHeight();
    const Cell* cells = sh.rowCells(row);
    for (int c = 1; c <= sh.cols(); ++c) {
        const CellRange area = areas.at(c);
        if (area.col1 != c)
            continue;                     // covered by a merge anchored further left
        const Cell& cell = area.row1 == row ? cells[c - 1] : *sh.cellAt(area.col1, area.row1);
        if (cell.kind == Cell::Kind::Empty)
            continue;
        // An unwrapped number shows on one line (a date cell without a date shows nothing), so its
        // text need not be formatted to know its height.
        const bool number = cell.kind == Cell::Kind::Number && !cell.format.wrap;
        if (number && cell.format.numType == 2 && cell.number <= 0)
            continue;
        // A wrapped number that surely fits its area takes one line, without formatting it.
        if (!number && cell.kind == Cell::Kind::Number)
            if (const auto height = oneLineTexts().numberHeight(
                    cell.format, textFlags(cell), std::max(1.0, areaWidth(sh, area) - 2 * kCellPadding), cell.number)) {
                best = std::max(best, sharedHeight(sh, area, row, *height));
                continue;
            }
        // A text cell shows its own text: it is read in place, not copied.
        QString formatted;
        if (!number && cell.kind != Cell::Kind::Text)
            formatted = displayText(cell);
        const QString& text = cell.kind == Cell::Kind::Text ? cell.text : formatted;
        if (!number && text.isEmpty())
            continue;
        double height = 0;
        if (number || (!cell.format.wrap && !text.contains(u'\n'))) {
            // One line: its height depends on the font only, so a short sample stands for the text.
            height = oneLineHeight(cell.format, textFlags(cell), number);
        } else {
            height = textHeight(cell.format, textFlags(cell), areaWidth(sh, area) - 2 * kCellPadding, text);
        }
        best = std::max(best, sharedHeight(sh, area, row, height));
    }
    return int(std::ceil(best));
}

namespace {

// Whether a text cell of `area` lays its text out in more lines than one and needs more height for
// them than the area's shown rows have. A line is taller than its glyphs by the font's leading: an
// area short of no more than that still shows every glyph whole, and keeps its height.
bool textOverflows(const Sheet& sh, const CellRange& area, const Cell& cell)
{
    if (cell.kind != Cell::Kind::Text || cell.text.isEmpty() || cell.barcode)
        return false;
    const bool lines = cell.text.contains(u'\n');
    if (!cell.format.wrap && !lines)
        return false;
    const double width = areaWidth(sh, area) - 2 * kCellPadding;
    // No glyph is wider than 1.2 em: a shorter text shows on one line, without laying it out.
    const double em = (cell.format.fontSize > 0 ? cell.format.fontSize : kDefaultFontPoints) * 96.0 / 72.0;
    if (!lines && cell.text.size() * em * 1.2 <= width)
        return false;
    double height = 0;
    for (int r = area.row1; r <= area.row2; ++r)
        if (!sh.isRowHidden(r))
            height += sh.rowHeight(r);
    const int flags = textFlags(cell);
    const double needed = textHeight(cell.format, flags, width, cell.text);
    const double oneLine = oneLineHeight(cell.format, flags, false);
    return needed > oneLine + 0.5 && needed - 4 > height + (oneLine - 4 - em);
}

} // namespace

bool growRowsToText(Workbook& book, int sheetIndex, const std::vector<int>& rows)
{
    if (!book.hasSheet(sheetIndex))
        return false;
    Sheet& sh = book.sheet(sheetIndex);
    bool changed = false;
    for (int row : rows) {
        if (row < 1 || row > sh.rows() || sh.isRowHidden(row))
            continue;
        // A grown row is measured from the height it had before, so that it shrinks back when its
        // text has become shorter.
        const int before = sh.rowHeight(row);
        sh.ungrowRow(row);
        const RowAreas areas(sh, row);
        bool overflows = false;
        for (int c = 1; c <= sh.cols() && !overflows; ++c) {
            const CellRange area = areas.at(c);
            if (area.col1 == c)
                overflows = textOverflows(sh, area, *sh.cellAt(area.col1, area.row1));
        }
        if (overflows) {
            const int best = bestRowHeight(book, sheetIndex, row);
            if (best > sh.rowHeight(row))
                sh.growRow(row, best);
        }
        changed = changed || sh.rowHeight(row) != before;
    }
    return changed;
}

} // namespace vantrel::sheet
