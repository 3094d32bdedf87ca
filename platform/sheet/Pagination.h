#pragma once
// Splitting a sheet into printed pages: a pure function of the sheet's sizes, hidden rows,
// repeated title rows and the printable area, so that page breaks can be tested headless.

#include "Sheet.h"

#include <QString>
#include <vector>

namespace vantrel::sheet {

struct PageSlice {
    std::vector<int> titleRows;  // repeated title rows printed above the body (pages after the first)
    std::vector<int> rows;       // body rows, in order, hidden rows left out
    int firstCol = 1;
    int lastCol = 0;
};

struct Pagination {
    double scale = 1.0;          // sheet pixels -> page pixels (96 dpi) factor
    std::vector<PageSlice> pages;
};

// The printable area in millimetres for a paper and orientation, margins taken off.
struct PageGeometry {
    double paperWidthMm = 210;
    double paperHeightMm = 297;
    double headerMm = 0;         // room kept for the header line (inside the top margin area)
    double footerMm = 0;         // room kept for the footer line (inside the bottom margin area)
};
PageGeometry pageGeometry(const PrintSetup& setup);
// Printable width and height in sheet pixels at 96 dpi before scaling.
void printableSize(const PrintSetup& setup, double* width, double* height);

// Pages in print order (down, then across when the columns need several bands). A page whose rows
// print nothing in its columns (no text, border or fill) is left out, unless the whole sheet prints
// nothing, which makes one page.
// `width`/`height`: the printable area in 96-dpi pixels.
Pagination paginate(const Sheet& sheet, double width, double height);
Pagination paginate(const Sheet& sheet);   // with the sheet's own page set-up

// A header or footer text with "&P" replaced by the page number and "&N" by the page count.
QString expandPageField(const QString& text, int page, int pageCount);

} // namespace vantrel::sheet
