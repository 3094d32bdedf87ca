// Writes the template sheets through the sheet model, the one writer of the ".cll" format.
#include "Build.h"

#ifdef VANTREL_HAVE_SHEET_MODEL
#include "CllFile.h"
#include <QStringList>
#include "Workbook.h"
#endif

#include <filesystem>

namespace resgen {

#ifdef VANTREL_HAVE_SHEET_MODEL
namespace {

using namespace vantrel::sheet;

QString q(const std::string& s) { return QString::fromStdString(s); }

// The look of each cell style of the sources.
CellFormat formatFor(const CellSpec& c) {
    CellFormat f;
    // Every style starts from these defaults, 10-point wrapped text, and the branches below
    // override only what differs.
    f.fontName = QStringLiteral("宋体");
    f.fontSize = 10;
    f.wrap = true;
    if (c.style == "title") {
        f.fontName = QStringLiteral("黑体");
        f.fontSize = 16;
        f.align = AlignCenter | AlignMiddle;
        f.wrap = false;
    } else if (c.style == "head") {
        f.bold = true;
        f.align = AlignCenter | AlignMiddle;
        f.borders = BorderAll;
        f.backColor = 0xF2F2F2;  // light grey (COLORREF)
    } else if (c.style == "group") {
        f.bold = true;
        f.borders = BorderAll;
        f.align = AlignLeft | AlignMiddle;
    } else if (c.style == "note") {
        f.fontSize = 9;
        f.align = AlignLeft | AlignMiddle;
    } else if (c.style == "plain") {
        f.align = AlignLeft | AlignMiddle;
    } else {
        f.borders = BorderAll;
        f.align = AlignMiddle | (c.numeric ? AlignRight : AlignLeft);
        if (c.style == "total") f.bold = true;
    }
    // An explicit alignment replaces whatever the style chose, always centred vertically.
    if (c.align == "center") f.align = AlignCenter | AlignMiddle;
    else if (c.align == "right") f.align = AlignRight | AlignMiddle;
    else if (c.align == "left") f.align = AlignLeft | AlignMiddle;
    if (c.date) {
        f.numType = 2;   // typed as a date, stored as a day number
    } else if (c.numeric) {
        f.numType = 1;
        // A negative decimals value means the default of two places.
        f.decimals = c.decimals < 0 ? 2 : c.decimals;
        // Thousands separators only where decimals show: decimals 0 gives none, decimals -1
        // becomes 2 and gets them.
        f.thousands = !c.date && f.decimals > 0;
    }
    return f;
}

// Cells that take no input are locked; texts and dates take anything; numbers with decimals > 0
// take decimals, the rest integers.
int inputModeFor(const CellSpec& c) {
    if (!c.input) return InputLocked;
    if (!c.numeric || c.date) return InputFree;
    return c.decimals > 0 ? InputNumeric : InputInteger;
}

Workbook buildWorkbook(const TemplateSpec& tpl) {
    Workbook book;
    for (const auto& s : tpl.sheets) {
        Sheet& sheet = book.addSheet(q(s.label), s.cols, s.rows);
        // Position of the sheet just added, which the book's setCellFormula and setCellText calls
        // below need.
        int index = book.sheetCount() - 1;
        // Source widths are scaled, e.g. a width of 10 becomes 10 * 8 + 6 = 86.
        for (const auto& [col, w] : s.widths) sheet.setColWidth(col, static_cast<int>(w * 8 + 6));
        for (const auto& [row, h] : s.heights) sheet.setRowHeight(row, static_cast<int>(h));
        for (int r : s.hiddenRows) sheet.setRowHidden(r, true);
        // The area ends inclusively: col 2 with cols 3 spans columns 2 to 4.
        for (const auto& m : s.merges) sheet.merge({m.col, m.row, m.col + m.cols - 1, m.row + m.rows - 1});
        // Everything but the input cells is locked in the template as well.
        for (int r = 1; r <= s.rows; ++r)
            for (int cc = 1; cc <= s.cols; ++cc)
                if (Cell* cell = sheet.cellAt(cc, r)) cell->inputMode = InputLocked;
        // Runs after the locking pass, so only the listed cells get their own format and input
        // mode.
        for (const auto& [pos, c] : s.cells) {
            Cell* cell = sheet.cellAt(c.col, c.row);
            if (!cell) continue;
            cell->format = formatFor(c);
            cell->inputMode = inputModeFor(c);
            cell->barcode = c.barcode;
            if (!c.dropList.empty()) {
                QString list;
                // Each item split at '|' is followed by "\n\r", so "a|b" becomes "a\n\rb\n\r".
                for (const auto& item : q(c.dropList).split(QLatin1Char('|'))) list += item + QStringLiteral("\n\r");
                cell->dropList = list;
                cell->dropOption = 1;
            }
            // A formula takes precedence, and the text is then ignored.
            if (!c.formula.empty()) book.setCellFormula(index, c.col, c.row, q(c.formula));
            else if (!c.text.empty()) book.setCellText(index, c.col, c.row, q(c.text));
        }
        // Borders of merged areas: paint every cell of the area like its top left cell.
        for (const auto& m : s.merges) {
            // Only empty cells other than the top left one take its borders, so cells with content
            // keep their own.
            const Cell* top = sheet.cellAt(m.col, m.row);
            if (!top) continue;
            for (int r = m.row; r < m.row + m.rows; ++r)
                for (int cc = m.col; cc < m.col + m.cols; ++cc)
                    if (Cell* other = sheet.cellAt(cc, r); other && other != top && other->isEmpty())
                        other->format.borders = top->format.borders;
        }
        auto& p = sheet.printSetup();
        // Orientation 2 in the source maps to 1; every other value maps to 0.
        p.orientation = s.orient == 2 ? 1 : 0;
        // Source margins are multiplied by ten.
        p.marginTop = s.top * 10;
        p.marginLeft = s.left * 10;
        p.marginBottom = s.bottom * 10;
        p.marginRight = s.right * 10;
        p.titleRowFirst = s.titleStart;
        p.titleRowLast = s.titleEnd;
        p.footCenter = QStringLiteral("第&P页，共&N页");
        p.fitToWidth = true;
        p.centerHorizontally = true;
        sheet.setShowGridLines(false);
    }
    // Runs once every formula and text of every sheet is set, so formulas read their final inputs.
    book.calculateAll();
    return book;
}

}  // namespace

void writeTemplates(const Model& model, const std::filesystem::path& programDir) {
    // Pointers keep the order: all templates first, then the print forms.
    std::vector<const TemplateSpec*> all;
    for (const auto& tpl : model.templates) all.push_back(&tpl);
    for (const auto& tpl : model.printTemplates) all.push_back(&tpl);
    for (const TemplateSpec* each : all) {
        const TemplateSpec& tpl = *each;
        auto path = programDir / tpl.path;
        // Parent folders are made first, since saving does not create them.
        std::filesystem::create_directories(path.parent_path());
        QString error;
        // A failed save throws at once; files written before it stay on disk.
        if (!saveCllFile(buildWorkbook(tpl), QString::fromStdString(path.string()), &error))
            throw SourceError{"cannot write " + path.string() + ": " + error.toStdString()};
    }
}
#else
// Without the sheet model no templates are written, and the call does nothing.
void writeTemplates(const Model&, const std::filesystem::path&) {}
#endif

}  // namespace resgen
