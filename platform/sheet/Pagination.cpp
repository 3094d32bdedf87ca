#include "Pagination.h"

#include <algorithm>

namespace vantrel::sheet {

namespace {

constexpr double kPixelsPerMm = 96.0 / 25.4;

// Columns that carry something (the last column with content, a width or a merge): a sheet's
// trailing empty columns are not printed.
int lastPrintedColumn(const Sheet& sheet)
{
    int last = 0;
    for (int r = 1; r <= sheet.rows(); ++r)
        for (int c = sheet.cols(); c > last; --c) {
            const Cell* cell = sheet.cellAt(c, r);
            if (!cell->isEmpty() || cell->format.borders != 0 || cell->format.backColor != kDefaultColor) {
                last = c;
                break;
            }
        }
    for (const CellRange& m : sheet.merges())
        last = std::max(last, m.col2);
    return last > 0 ? last : sheet.cols();
}

// Whether a cell puts anything on paper: text, a border or a fill.
bool cellPrints(const Cell& cell)
{
    if (cell.format.borders != 0 || cell.format.backColor != kDefaultColor)
        return true;
    switch (cell.kind) {
    case Cell::Kind::Empty: return false;
    case Cell::Kind::Text: return !cell.text.isEmpty();
    case Cell::Kind::Number: return !displayText(cell).isEmpty(); // a date cell without a date shows nothing
    }
    return false;
}

// Whether the listed rows print anything within the columns [firstCol, lastCol]: a cell of their own,
// or a part of a merged area (which shows what its first cell holds) that reaches into them.
bool rowsPrint(const Sheet& sheet, const std::vector<int>& rows, int firstCol, int lastCol)
{
    for (int r : rows)
        for (int c = firstCol; c <= lastCol; ++c)
            if (cellPrints(*sheet.cellAt(c, r)))
                return true;
    for (const CellRange& m : sheet.merges()) {
        if (m.col2 < firstCol || m.col1 > lastCol || !cellPrints(*sheet.cellAt(m.col1, m.row1)))
            continue;
        for (int r : rows)
            if (r >= m.row1 && r <= m.row2)
                return true;
    }
    return false;
}

} // namespace

PageGeometry pageGeometry(const PrintSetup& setup)
{
    PageGeometry g;
    const QString paper = setup.paper.toUpper();
    if (paper == QLatin1String("A3")) {
        g.paperWidthMm = 297;
        g.paperHeightMm = 420;
    } else if (paper == QLatin1String("B5")) {
        g.paperWidthMm = 176;
        g.paperHeightMm = 250;
    } else if (paper == QLatin1String("LETTER")) {
        g.paperWidthMm = 215.9;
        g.paperHeightMm = 279.4;
    }
    if (setup.orientation == 1)
        std::swap(g.paperWidthMm, g.paperHeightMm);
    if (!setup.headLeft.isEmpty() || !setup.headCenter.isEmpty() || !setup.headRight.isEmpty())
        g.headerMm = 6;
    if (!setup.footLeft.isEmpty() || !setup.footCenter.isEmpty() || !setup.footRight.isEmpty())
        g.footerMm = 6;
    return g;
}

void printableSize(const PrintSetup& setup, double* width, double* height)
{
    const PageGeometry g = pageGeometry(setup);
    const double w = g.paperWidthMm - (setup.marginLeft + setup.marginRight) / 10.0;
    const double h = g.paperHeightMm - (setup.marginTop + setup.marginBottom) / 10.0 - g.headerMm - g.footerMm;
    *width = std::max(10.0, w) * kPixelsPerMm;
    *height = std::max(10.0, h) * kPixelsPerMm;
}

Pagination paginate(const Sheet& sheet, double width, double height)
{
    Pagination out;
    const PrintSetup& setup = sheet.printSetup();
    const int lastCol = lastPrintedColumn(sheet);
    double totalWidth = 0;
    for (int c = 1; c <= lastCol; ++c)
        totalWidth += sheet.colWidth(c);
    double scale = std::clamp(setup.scale, 10, 400) / 100.0;
    const bool fitted = setup.fitToWidth && totalWidth * scale > width && totalWidth > 0;
    if (fitted)
        scale = width / totalWidth;
    out.scale = scale;
    // A sheet scaled to the width is one band: width / (width / total) may come out a hair
    // below the total, which must not push the last column onto a page of its own.
    const double pageW = fitted ? std::max(width / scale, totalWidth) : width / scale;
    const double pageH = height / scale;

    // Column bands.
    std::vector<std::pair<int, int>> bands;
    int bandStart = 1;
    double used = 0;
    for (int c = 1; c <= lastCol; ++c) {
        const double w = sheet.colWidth(c);
        if (used > 0 && used + w > pageW) {
            bands.emplace_back(bandStart, c - 1);
            bandStart = c;
            used = 0;
        }
        used += w;
    }
    if (lastCol >= 1)
        bands.emplace_back(bandStart, lastCol);

    // Title rows (visible ones) and their height.
    std::vector<int> titles;
    double titleHeight = 0;
    if (setup.titleRowFirst >= 1 && setup.titleRowLast >= setup.titleRowFirst) {
        for (int r = setup.titleRowFirst; r <= std::min(setup.titleRowLast, sheet.rows()); ++r)
            if (!sheet.isRowHidden(r)) {
                titles.push_back(r);
                titleHeight += sheet.rowHeight(r);
            }
    }
    // Titles taller than most of a page are not repeated: the body would not advance.
    if (titleHeight > pageH * 0.8) {
        titles.clear();
        titleHeight = 0;
    }

    // Row pages.
    std::vector<std::vector<int>> rowPages;
    std::vector<int> current;
    double y = 0;
    bool first = true;
    for (int r = 1; r <= sheet.rows(); ++r) {
        if (sheet.isRowHidden(r))
            continue;
        const double h = sheet.rowHeight(r);
        const double room = first ? pageH : pageH - titleHeight;
        if (!current.empty() && y + h > room) {
            rowPages.push_back(std::move(current));
            current.clear();
            y = 0;
            first = false;
        }
        // On pages after the first the title rows are printed above the body, not again in it.
        if (!first && std::find(titles.begin(), titles.end(), r) != titles.end())
            continue;
        current.push_back(r);
        y += h;
    }
    if (!current.empty() || rowPages.empty())
        rowPages.push_back(std::move(current));

    // A page whose rows print nothing in its columns (the empty rows at the end of a sheet that a
    // grown row pushed over the page's end, say) is left out: no page is blank apart from its footer.
    for (const auto& band : bands) {
        for (std::size_t p = 0; p < rowPages.size(); ++p) {
            if (!rowsPrint(sheet, rowPages[p], band.first, band.second))
                continue;
            PageSlice slice;
            if (p > 0)
                slice.titleRows = titles;
            slice.rows = rowPages[p];
            slice.firstCol = band.first;
            slice.lastCol = band.second;
            out.pages.push_back(std::move(slice));
        }
    }
    // A sheet that prints nothing at all still makes its one page.
    if (out.pages.empty()) {
        PageSlice slice;
        slice.rows = rowPages.front();
        if (!bands.empty()) {
            slice.firstCol = bands.front().first;
            slice.lastCol = bands.front().second;
        }
        out.pages.push_back(std::move(slice));
    }
    return out;
}

Pagination paginate(const Sheet& sheet)
{
    double w = 0, h = 0;
    printableSize(sheet.printSetup(), &w, &h);
    return paginate(sheet, w, h);
}

QString expandPageField(const QString& text, int page, int pageCount)
{
    QString out = text;
    out.replace(QLatin1String("&P"), QString::number(page), Qt::CaseInsensitive);
    out.replace(QLatin1String("&N"), QString::number(pageCount), Qt::CaseInsensitive);
    return out;
}

} // namespace vantrel::sheet
