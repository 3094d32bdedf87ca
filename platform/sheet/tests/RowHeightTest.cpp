// A row's best height is what laying its text out gives, for texts on one line or more, in the
// fonts of the templates and in others, at widths on both sides of the one the text needs.
#include "SheetRenderer.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextOption>
#include <gtest/gtest.h>

#include <cmath>

using namespace vantrel::sheet;

namespace {

// The height the text of `cell` needs within `width`, as the cell draws it, + 4 for the margins.
double laidOut(const Cell& cell, double width)
{
    // The font and alignment come from the renderer itself, so the expectation measures the text
    // the way the cell draws it.
    const QFont font = SheetRenderer::cellFont(cell.format);
    // The width is clamped to at least 1, and the height is large enough that the bounding rect
    // returns the full wrapped height.
    const QRectF rect(0, 0, std::max(1.0, width), 1e6);
    const int align = int(SheetRenderer::alignment(cell));
    // Numbers are measured on their displayed text with plain word wrap. Texts go through a
    // painter that may break anywhere, so long words without spaces still wrap.
    if (cell.kind == Cell::Kind::Number)
        return QFontMetricsF(font).boundingRect(rect, align | Qt::TextWordWrap, displayText(cell)).height() + 4;
    // The 1×1 image only gives the painter a device to measure against.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&device);
    p.setFont(font);
    QTextOption option{Qt::Alignment(align)};
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return p.boundingRect(rect, cell.text, option).height() + 4;
}

CellFormat format(const QString& font, double size, bool bold = false, bool italic = false)
{
    CellFormat f;
    f.fontName = font;
    f.fontSize = size;
    f.bold = bold;
    f.italic = italic;
    // Wrapping is on in every format, so narrow widths produce multi-line heights.
    f.wrap = true;
    return f;
}

} // namespace

TEST(RowHeight, EqualsTheTextLaidOut)
{
    // The third format leaves the font name empty and the size zero.
    const CellFormat formats[] = {format(QStringLiteral("宋体"), 10), format(QStringLiteral("黑体"), 16, true),
                                  format(QString(), 0), format(QStringLiteral("DejaVu Serif"), 11, false, true)};
    const QString texts[] = {QStringLiteral("课题2013ZX01001001"),
                             QStringLiteral("   2013ZX01001001"),
                             QStringLiteral("承担单位001001"),
                             QStringLiteral("2011-01 至 2013-12"),
                             QStringLiteral("A"),
                             QStringLiteral("AVAVAVAV To Ty Wa"),
                             QStringLiteral("WWWWWWWWWW"),
                             QStringLiteral("iiiiiiiiiiiiiiii"),
                             QStringLiteral("中文，标点。（括号）“引号”"),
                             QStringLiteral("ÉéÅ ß €100 ±5%"),
                             QStringLiteral("emoji 😀 text"),
                             QStringLiteral("tab\there"),
                             QStringLiteral("汉字 and Latin words mixed"),
                             QStringLiteral("ｱｲｳ ー ・"),
                             QStringLiteral("한국어 텍스트"),
                             QStringLiteral("عربي نص"),
                             QStringLiteral("a\u0301e\u0308"),
                             QStringLiteral("soft\u00ADhyphen zero\u200Bwidth"),
                             QStringLiteral("first line\nsecond"),
                             QStringLiteral("   "),
                             QStringLiteral("长长长长长长长长长长长长长长长长长长长长"),
                             QStringLiteral("averyveryverylongwordwithoutanyspacesatallthatmustbreak")};
    const double numbers[] = {0, -0.004, 999.995, 1234567.891, -98765432.1, 1e14, 7};
    // Offsets from the natural width of the first line: negative ones force wrapping, positive
    // ones leave room.
    const int deltas[] = {-9, -3, -1, 0, 1, 3, 8, 14, 40};

    Workbook book;
    Sheet& sh = book.addSheet(QStringLiteral("s"), 1, 1);
    // A default height of 1 matches the floor of 1 that the expected value applies.
    sh.setDefaultRowHeight(1);
    Cell& cell = *sh.cellAt(1, 1);
    int cases = 0;
    const auto check = [&](const QString& shown) {
        const QFontMetricsF fm(SheetRenderer::cellFont(cell.format));
        // Only the text before the first newline is measured, so "first line\nsecond" is sized by
        // "first line".
        const int natural = int(std::ceil(fm.horizontalAdvance(shown.section(QLatin1Char('\n'), 0, 0))));
        for (int delta : deltas) {
            // For example, a natural width of 5 with delta -9 is clamped to 1 px.
            const int inner = std::max(1, natural + delta);
            // The padding on both sides is added, so the text gets exactly `inner` pixels.
            sh.setColWidth(1, inner + 2 * kCellPadding);
            const int expected = std::max(1, int(std::ceil(laidOut(cell, inner))));
            EXPECT_EQ(bestRowHeight(book, 0, 1), expected) << shown.toStdString() << " in " << inner << " px, "
                                                           << cell.format.fontName.toStdString() << " " << cell.format.fontSize;
            ++cases;
        }
    };
    for (const CellFormat& f : formats) {
        // Assigning `f` again resets the number settings changed for the previous format's
        // numbers.
        cell.format = f;
        cell.kind = Cell::Kind::Text;
        for (const QString& text : texts) {
            cell.text = text;
            check(text);
        }
        cell.kind = Cell::Kind::Number;
        cell.text.clear();
        cell.format.numType = 1;
        cell.format.decimals = 2;
        cell.format.thousands = true;
        cell.format.align = AlignRight | AlignMiddle;
        for (double n : numbers) {
            cell.number = n;
            // The width is measured on the formatted string, with its separators and two decimals,
            // not on the raw number.
            check(displayText(cell));
        }
    }
    // The total is 4 formats × (22 texts + 7 numbers) × 9 deltas = 1044 checks, so this guards
    // against loops silently running short.
    EXPECT_GT(cases, 900);
}
