/*
 * Holds a workbook's sheets, palette and pictures, writes typed values, formulas and pasted blocks
 * into cells, and keeps formula results current. Each value-changing call ends in
 * afterValueChange. Unless manual calculation is on, it bumps m_calcStamp and runs recalcSheet
 * over the changed sheet and the sheets listed by linkedSheets. evaluateCell is reached both from
 * that grid walk and on demand through CalcContext, so a formula's inputs are calculated before
 * it; the stamp marks cells done in this pass and calcBusy catches cycles. Dropped workbooks are
 * freed on one background thread, gated by ReleaseHold counts and waitForReleases.
 */
#include "Workbook.h"

#include "Formula.h"

#include <QDate>
#include <QRegularExpression>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace vantrel::sheet {

namespace {
// Stored as a formula cell's text when parsing or evaluating fails, for example on a cycle, an
// unknown sheet name or a reference to a text cell.
const QString kFormulaError = QStringLiteral("#VALUE!");
}

// Reads the cells formulas refer to, calculating formula cells that this pass has not reached.
class CalcContext : public formula::Context {
public:
    // Keeps the workbook by reference and the index of the sheet being evaluated; a reference with
    // an empty sheet name resolves to that sheet.
    CalcContext(Workbook& book, int sheet) : m_book(book), m_sheet(sheet) {}

    // A nullopt result makes the whole formula fail. For example, a reference to a sheet label
    // that no sheet has gets -1 from indexOfLabel and fails here.
    std::optional<double> value(const QString& sheetName, int col, int row) override
    {
        const int s = sheetName.isEmpty() ? m_sheet : m_book.indexOfLabel(sheetName);
        if (s < 0)
            return std::nullopt;
        Cell* cell = m_book.m_sheets[std::size_t(s)].cellAt(col, row);
        // A position outside the sheet has no cell and reads as 0 rather than failing.
        if (!cell)
            return 0.0;
        if (cell->hasFormula()) {
            // calcBusy is set only while evaluateCell runs on this cell, so meeting it here means
            // the formula reads itself, directly or through other formulas.
            if (cell->calcBusy)
                return std::nullopt;   // a cycle
            // A stamp different from the workbook's means the cell has not been evaluated in this
            // pass. Evaluating it now, recursively, puts its inputs first whatever their grid
            // order.
            if (cell->calcStamp != m_book.m_calcStamp)
                m_book.evaluateCell(s, *cell);
            // A formula that itself ended as the error text passes the failure on.
            if (cell->kind == Cell::Kind::Text)
                return std::nullopt;
        }
        // A plain text cell reads as 0, not as a failure.
        return cell->kind == Cell::Kind::Number ? cell->number : 0.0;
    }

    bool isNumber(const QString& sheetName, int col, int row) override
    {
        const int s = sheetName.isEmpty() ? m_sheet : m_book.indexOfLabel(sheetName);
        if (s < 0)
            return false;
        const Cell* cell = m_book.m_sheets[std::size_t(s)].cellAt(col, row);
        // Nothing is evaluated here: a formula cell counts as a number even if it will end as the
        // error text.
        return cell && (cell->kind == Cell::Kind::Number || cell->hasFormula());
    }

private:
    Workbook& m_book;
    int m_sheet;
};

Workbook::Workbook() : m_palette(defaultPalette()) {}

// Linear search, compared with QString equality; with duplicate labels the lowest index wins.
int Workbook::indexOfLabel(const QString& label) const
{
    for (int i = 0; i < sheetCount(); ++i)
        if (m_sheets[std::size_t(i)].label() == label)
            return i;
    return -1;
}

Sheet& Workbook::addSheet(const QString& label, int cols, int rows)
{
    // A deque's emplace_back leaves references to the other sheets valid, which the returned
    // reference relies on.
    m_sheets.emplace_back(label, cols, rows);
    m_modified = true;
    return m_sheets.back();
}

int Workbook::insertSheet(int index, const QString& label, int cols, int rows)
{
    // Out-of-range indices are clamped: -3 inserts first, anything past the count appends.
    index = std::clamp(index, 0, sheetCount());
    m_sheets.insert(m_sheets.begin() + index, Sheet(label, cols, rows));
    m_modified = true;
    // Entries at or after `index` move up by one so they still name the same sheets.
    shiftLinked(index, 1);
    return index;
}

bool Workbook::removeSheet(int index)
{
    if (!hasSheet(index))
        return false;
    m_sheets.erase(m_sheets.begin() + index);
    m_modified = true;
    // The removed sheet's entry is dropped and later entries move down by one.
    shiftLinked(index, -1);
    return true;
}

int Workbook::copySheet(int source, int index, const QString& label)
{
    if (!hasSheet(source))
        return -1;
    // Copied by value before insertion, because inserting into the deque can move the source
    // sheet.
    Sheet copy = m_sheets[std::size_t(source)];
    copy.setLabel(label);
    index = std::clamp(index, 0, sheetCount());
    m_sheets.insert(m_sheets.begin() + index, std::move(copy));
    m_modified = true;
    shiftLinked(index, 1); // a marked copy moved the count on: the list is built again anyway
    return index;
}

bool Workbook::copySheetOver(int dest, int source)
{
    // Copying a sheet onto itself is refused.
    if (!hasSheet(dest) || !hasSheet(source) || dest == source)
        return false;
    // Saved first because the assignment below overwrites the label along with everything else.
    const QString label = m_sheets[std::size_t(dest)].label();
    m_sheets[std::size_t(dest)] = m_sheets[std::size_t(source)];
    m_sheets[std::size_t(dest)].setLabel(label);
    m_modified = true;
    // A marked source moved the count on; an unmarked one may have taken the mark of `dest`.
    if (!m_sheets[std::size_t(dest)].hasExternalRefs())
        std::erase(m_linked, dest);
    return true;
}

void Workbook::clear()
{
    m_sheets.clear();
    m_texts.clear();
    // Resetting the epoch makes linkedSheets rebuild its list on its next call.
    m_linkedEpoch = 0;
    m_images.clear();
    m_palette = defaultPalette();
    // A cleared workbook counts as unmodified.
    m_modified = false;
}

bool Workbook::parseDate(const QString& text, double* dayNumber)
{
    // A four-digit year, then a separator, a month and an optional day. "2013/1/5" captures 2013,
    // 1 and 5; "2013-01" leaves the day group empty.
    static const QRegularExpression separated(
        QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*(?:[-/.月]\\s*(\\d{1,2})\\s*日?|月)?$"));
    // Exactly eight digits, for example "20130105" gives 2013, 01 and 05.
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = separated.match(t);
    if (!m.hasMatch())
        m = compact.match(t);
    if (!m.hasMatch())
        return false;
    // A missing day means the first of the month.
    const int day = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
    // QDate rejects impossible dates such as month 13 or 30 February, so those texts do not read
    // as dates.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), day);
    if (!date.isValid())
        return false;
    *dayNumber = double(QDate(1899, 12, 30).daysTo(date));
    return true;
}

bool Workbook::parseNumber(const QString& text, double* value)
{
    // Full-width digits, signs, point, comma and exponent letter (typed with a Chinese input
    // method) read as their ASCII forms; the ideographic space counts as a blank.
    QString t;
    t.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // U+FF01 to U+FF5E map onto ASCII 0x21 to 0x7E by subtracting 0xFEE0; full-width '1'
        // (U+FF11) becomes 0x31.
        if (u >= 0xFF01 && u <= 0xFF5E)
            t += QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            t += QLatin1Char(' ');
        else
            t += c;
    }
    t = t.trimmed();
    if (t.isEmpty())
        return false;
    if (t.contains(u',')) {
        // Commas are accepted only as thousands groups: "1,234.5" becomes "1234.5", while "12,34"
        // and "1,2345" are rejected.
        static const QRegularExpression grouped(QStringLiteral("^[-+]?\\d{1,3}(,\\d{3})*(\\.\\d*)?$"));
        if (!grouped.match(t).hasMatch())
            return false;
        t.remove(u',');
    }
    bool ok = false;
    const double v = t.toDouble(&ok);   // C locale: a point is the decimal separator
    // Texts such as "inf" or "nan" are rejected, so only finite numbers are stored.
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool Workbook::setCellText(int sheet, int col, int row, const QString& text)
{
    // `true`: the text is pooled in m_texts.
    return writeText(sheet, col, row, text, true);
}

bool Workbook::setCellOwnText(int sheet, int col, int row, const QString& text)
{
    // `false`: the text is stored as given, outside m_texts.
    return writeText(sheet, col, row, text, false);
}

bool Workbook::writeText(int sheet, int col, int row, const QString& text, bool shared)
{
    if (!hasSheet(sheet))
        return false;
    Cell* cell = m_sheets[std::size_t(sheet)].cellAt(col, row);
    if (!cell)
        return false;
    // Any value written here replaces the cell's formula.
    cell->formula.clear();
    cell->compiled.reset();
    const bool numeric = cell->format.numType == 1 || cell->inputMode == InputNumeric
                         || cell->inputMode == InputInteger;
    double v = 0;
    if (text.isEmpty()) {
        cell->clearValue();
    } else if (cell->format.numType == 2 && parseDate(text, &v)) {
        cell->kind = Cell::Kind::Number;
        cell->number = v;
        cell->text.clear();
    } else if (numeric && parseNumber(text, &v)) {
        cell->kind = Cell::Kind::Number;
        cell->number = v;
        cell->text.clear();
    } else {
        cell->kind = Cell::Kind::Text;
        // One hashing: an insert of a text the set holds keeps, and returns, the held copy.
        cell->text = shared ? *m_texts.insert(text) : text;
        cell->number = 0;
    }
    afterValueChange(sheet);
    return true;
}

bool Workbook::setCellNumber(int sheet, int col, int row, double value)
{
    if (!hasSheet(sheet))
        return false;
    Cell* cell = m_sheets[std::size_t(sheet)].cellAt(col, row);
    if (!cell)
        return false;
    cell->formula.clear();
    cell->compiled.reset();
    cell->kind = Cell::Kind::Number;
    // Infinity and NaN are stored as 0.
    cell->number = std::isfinite(value) ? value : 0;
    cell->text.clear();
    afterValueChange(sheet);
    return true;
}

bool Workbook::setCellFormula(int sheet, int col, int row, const QString& text)
{
    if (!hasSheet(sheet))
        return false;
    Sheet& sh = m_sheets[std::size_t(sheet)];
    Cell* cell = sh.cellAt(col, row);
    if (!cell)
        return false;
    // The leading '=' is optional: "=A1+1" and "A1+1" store the same formula.
    QString f = text.trimmed();
    if (f.startsWith(u'='))
        f.remove(0, 1);
    formula::ExprPtr compiled = formula::parse(f);
    // A formula that does not parse leaves the cell as it was.
    if (!compiled)
        return false;
    cell->formula = f;
    cell->compiled = compiled;
    // Marks the cell stale so the next pass evaluates it.
    cell->calcStamp = 0;
    sh.noteFormula(f);
    // In manual mode the cell keeps its old value until calculateSheet or calculateAll.
    if (m_manualCalc) {
        m_modified = true;
    } else {
        afterValueChange(sheet);
    }
    return true;
}

bool Workbook::clearCell(int sheet, int col, int row)
{
    // Writing empty text clears the value and drops any formula.
    return setCellText(sheet, col, row, QString());
}

QString Workbook::cellText(int sheet, int col, int row) const
{
    if (!hasSheet(sheet))
        return QString();
    const Cell* cell = m_sheets[std::size_t(sheet)].cellAt(col, row);
    return cell ? displayText(*cell) : QString();
}

double Workbook::cellNumber(int sheet, int col, int row) const
{
    if (!hasSheet(sheet))
        return 0;
    const Cell* cell = m_sheets[std::size_t(sheet)].cellAt(col, row);
    return cell && cell->kind == Cell::Kind::Number ? cell->number : 0;
}

QString Workbook::cellFormula(int sheet, int col, int row) const
{
    if (!hasSheet(sheet))
        return QString();
    const Cell* cell = m_sheets[std::size_t(sheet)].cellAt(col, row);
    return cell ? cell->formula : QString();
}

void Workbook::afterValueChange(int sheet)
{
    m_modified = true;
    if (m_manualCalc)
        return;
    // A new stamp makes every formula stale at once, without touching each cell.
    ++m_calcStamp;
    // The changed sheet and every sheet that reads other sheets, in the order of the sheets.
    bool changedDone = false;
    // The changed sheet is slotted into the ascending list, so sheets are recalculated in index
    // order. With linked sheets {0, 3} and sheet 2 changed, the order is 0, 2, 3.
    for (int s : linkedSheets()) {
        if (!changedDone && s >= sheet) {
            recalcSheet(sheet);
            changedDone = true;
        }
        // The changed sheet was handled above; each linked sheet's mark is checked again before
        // recalculating it.
        if (s != sheet && m_sheets[std::size_t(s)].hasExternalRefs())
            recalcSheet(s);
    }
    // Reached when the list is empty or every linked sheet comes before the changed one.
    if (!changedDone)
        recalcSheet(sheet);
}

void Workbook::shiftLinked(int index, int by)
{
    // Erased before shifting, so the removed sheet's entry is not renumbered onto its successor.
    if (by < 0)
        std::erase(m_linked, index);
    for (int& s : m_linked)
        if (s >= index)
            s += by;
}

const std::vector<int>& Workbook::linkedSheets()
{
    // The list is rebuilt whenever LinkMark's epoch differs from the one it was built at.
    if (m_linkedEpoch != LinkMark::epoch()) {
        m_linkedEpoch = LinkMark::epoch();
        m_linked.clear();
        for (int s = 0; s < sheetCount(); ++s)
            if (m_sheets[std::size_t(s)].hasExternalRefs())
                m_linked.push_back(s);
    }
    return m_linked;
}

// Calculates the formulas of one sheet that this pass has not reached.
void Workbook::recalcSheet(int sheet)
{
    if (!hasSheet(sheet))
        return;
    Sheet& sh = m_sheets[std::size_t(sheet)];
    // Cells are 1-based and walked row by row. Cells already evaluated on demand earlier in this
    // pass are skipped.
    for (int r = 1; r <= sh.rows(); ++r)
        for (int c = 1; c <= sh.cols(); ++c) {
            Cell* cell = sh.cellAt(c, r);
            if (cell->hasFormula() && cell->calcStamp != m_calcStamp)
                evaluateCell(sheet, *cell);
        }
}

void Workbook::evaluateCell(int sheet, Cell& cell)
{
    // Set before evaluation so that CalcContext detects a reference back to this cell.
    cell.calcBusy = true;
    // Pasted cells carry only formula text; it is compiled here on first use.
    if (!cell.compiled)
        cell.compiled = formula::parse(cell.formula);
    std::optional<double> v;
    if (cell.compiled) {
        CalcContext ctx(*this, sheet);
        v = formula::evaluate(*cell.compiled, ctx);
    }
    if (v) {
        cell.kind = Cell::Kind::Number;
        cell.number = *v;
        cell.text.clear();
    } else {
        cell.kind = Cell::Kind::Text;
        cell.number = 0;
        cell.text = kFormulaError;
    }
    // Marks the cell done for this pass, whether it succeeded or failed.
    cell.calcStamp = m_calcStamp;
    cell.calcBusy = false;
}

void Workbook::calculateSheet(int sheet)
{
    if (!hasSheet(sheet))
        return;
    // A new stamp forces every formula on the sheet to be evaluated again.
    ++m_calcStamp;
    recalcSheet(sheet);
}

void Workbook::calculateAll()
{
    // Sheets are walked in index order; reads across sheets evaluate their targets on demand.
    ++m_calcStamp;
    for (int s = 0; s < sheetCount(); ++s)
        recalcSheet(s);
}

CellBlock Workbook::copyRange(int sheet, const CellRange& range) const
{
    CellBlock block;
    if (!hasSheet(sheet) || !range.isValid())
        return block;
    const Sheet& sh = m_sheets[std::size_t(sheet)];
    // The range is clipped to the sheet. Columns 3 to 50 on a 20-column sheet copy columns 3 to
    // 20, so block.cols is 18.
    const int col2 = std::min(range.col2, sh.cols());
    const int row2 = std::min(range.row2, sh.rows());
    // A range lying wholly beyond the grid gives an empty block.
    if (col2 < range.col1 || row2 < range.row1)
        return block;
    block.sourceCol = range.col1;
    block.sourceRow = range.row1;
    block.cols = col2 - range.col1 + 1;
    block.rows = row2 - range.row1 + 1;
    block.cells.reserve(std::size_t(block.cols * block.rows));
    for (int r = range.row1; r <= row2; ++r)
        for (int c = range.col1; c <= col2; ++c)
            block.cells.push_back(*sh.cellAt(c, r));
    const CellRange copied{range.col1, range.row1, col2, row2};
    // Only merges with both corners inside the copied area are kept, renumbered from the block's
    // top left. A merge (5,2)-(6,3) in a range starting at (4,2) becomes (2,1)-(3,2).
    for (const CellRange& m : sh.merges())
        if (copied.contains(m.col1, m.row1) && copied.contains(m.col2, m.row2))
            block.merges.push_back({m.col1 - range.col1 + 1, m.row1 - range.row1 + 1,
                                    m.col2 - range.col1 + 1, m.row2 - range.row1 + 1});
    return block;
}

void Workbook::paste(int sheet, int col, int row, const CellBlock& block, int type, bool sameSize,
                     bool skipBlanks)
{
    // The block is always pasted at its own size.
    Q_UNUSED(sameSize);
    pasteDown(sheet, col, row, 1, block, type, skipBlanks);
}

void Workbook::pasteDown(int sheet, int col, int row, int times, const CellBlock& block, int type, bool skipBlanks)
{
    if (!hasSheet(sheet) || block.isEmpty() || times <= 0)
        return;
    Sheet& sh = m_sheets[std::size_t(sheet)];
    // Offsets applied to moved formulas. A block copied from row 5 with 3 rows, pasted twice at
    // row 10, lands at rows 10 and 13, with drow 5 and then 8.
    const int dcol = col - block.sourceCol;
    const bool values = type == PasteAll || type == PasteValues || type == PasteFormulas;
    const bool formulas = type == PasteAll || type == PasteFormulas;
    const bool formats = type == PasteAll || type == PasteFormats;
    for (int k = 0; k < times; ++k) {
        const int top = row + k * block.rows;
        const int drow = top - block.sourceRow;
        for (int r = 1; r <= block.rows; ++r) {
            // Rows beyond the grid give no cells and are skipped.
            Cell* cells = sh.rowCells(top + r - 1);
            if (!cells)
                continue;
            for (int c = 1; c <= block.cols; ++c) {
                // Target columns outside the grid are dropped.
                if (col + c - 1 < 1 || col + c - 1 > sh.cols())
                    continue;
                // rowCells points at column 1, so block column c lands at offset col + c - 2.
                Cell* target = cells + (col + c - 2);
                const Cell& source = block.at(c, r);
                if (skipBlanks && source.isEmpty())
                    continue;
                // PasteValues copies a formula cell's last computed value and drops its formula.
                if (values) {
                    target->kind = source.kind;
                    target->number = source.number;
                    target->text = source.text;
                    target->formula.clear();
                    target->compiled.reset();
                    // Only the moved formula text is stored; evaluateCell compiles it later. Stamp
                    // 0 marks it stale.
                    if (formulas && source.hasFormula()) {
                        target->formula = formula::offset(source.formula, dcol, drow);
                        target->calcStamp = 0;
                        sh.noteFormula(target->formula);
                    }
                }
                if (formats) {
                    target->format = source.format;
                    target->inputMode = source.inputMode;
                    target->dropList = source.dropList;
                    target->dropOption = source.dropOption;
                    target->barcode = source.barcode;
                }
            }
        }
    }
    // Merges travel only with formats.
    if (formats)
        sh.pasteMerges({col, row, col + block.cols - 1, row + block.rows - 1}, times, block.merges);
    // One recalculation covers every copy.
    afterValueChange(sheet);
}

void Workbook::insertRows(int sheet, int at, int count)
{
    if (!hasSheet(sheet))
        return;
    m_sheets[std::size_t(sheet)].insertRows(at, count);
    afterValueChange(sheet);
}

void Workbook::insertPasted(int sheet, int col, int at, int times, const CellBlock& block)
{
    if (!hasSheet(sheet) || block.isEmpty() || times <= 0)
        return;
    Sheet& sh = m_sheets[std::size_t(sheet)];
    // `at` may be one past the last row, which appends the new rows.
    if (at < 1 || at > sh.rows() + 1 || sh.cols() < 1)
        return;
    // The block's rows as whole rows of the sheet, as a paste leaves blank rows: the block's cells
    // in its columns, without their formulas (each copy gets its own, moved), blank cells beside.
    std::vector<Cell> pattern(std::size_t(block.rows) * std::size_t(sh.cols()));
    bool formulas = false;
    for (int r = 1; r <= block.rows; ++r)
        for (int c = 1; c <= block.cols; ++c) {
            const int target = col + c - 1;
            if (target < 1 || target > sh.cols())
                continue;
            // The pattern is row-major and as wide as the sheet, indexed by block row and target
            // column.
            Cell& cell = pattern[std::size_t(r - 1) * std::size_t(sh.cols()) + std::size_t(target - 1)];
            cell = block.at(c, r);
            // Checked before the formula is cleared from the pattern cell, which decides whether
            // the pasteDown below is needed.
            formulas = formulas || cell.hasFormula();
            cell.formula.clear();
            cell.compiled.reset();
            cell.calcStamp = 0;
            cell.calcBusy = false;
        }
    sh.insertRows(at, times * block.rows, pattern);
    // Formulas, rare in such rows, are placed as a paste places them, moved for each copy.
    if (formulas)
        pasteDown(sheet, col, at, times, block, PasteFormulas, false);
    // Merges are placed here because a PasteFormulas paste does not carry them.
    sh.pasteMerges({col, at, col + block.cols - 1, at + block.rows - 1}, times, block.merges);
    afterValueChange(sheet);
}

void Workbook::deleteRows(int sheet, int at, int count)
{
    if (!hasSheet(sheet))
        return;
    m_sheets[std::size_t(sheet)].deleteRows(at, count);
    afterValueChange(sheet);
}

void Workbook::insertCols(int sheet, int at, int count)
{
    if (!hasSheet(sheet))
        return;
    m_sheets[std::size_t(sheet)].insertCols(at, count);
    afterValueChange(sheet);
}

void Workbook::deleteCols(int sheet, int at, int count)
{
    if (!hasSheet(sheet))
        return;
    m_sheets[std::size_t(sheet)].deleteCols(at, count);
    afterValueChange(sheet);
}

int Workbook::addImage(const QByteArray& data)
{
    m_images.push_back(data);
    m_modified = true;
    // The returned index is the picture's position in m_images.
    return int(m_images.size()) - 1;
}

std::vector<ColorRef> Workbook::defaultPalette()
{
    // The 16 basic colours (as COLORREF), then the control's shades.
    return {0,        8388608,  32768,    8421376,  128,      8388736,  32896,    12632256,
            8421504,  16711680, 65280,    16776960, 255,      16711935, 65535,    16777215,
            15853019, 16510175};
}

int Workbook::findColorIndex(ColorRef color, bool addWhenMissing)
{
    // Linear search; the first matching entry wins.
    for (std::size_t i = 0; i < m_palette.size(); ++i)
        if (m_palette[i] == color)
            return int(i);
    if (!addWhenMissing)
        return -1;
    m_palette.push_back(color);
    return int(m_palette.size()) - 1;
}

ColorRef Workbook::paletteColor(int index) const
{
    // Negative or out-of-range indices give kDefaultColor rather than throwing.
    if (index < 0 || index >= int(m_palette.size()))
        return kDefaultColor;
    return m_palette[std::size_t(index)];
}

namespace {

// One thread frees the dropped workbooks, one after the other; the pool waits for it at exit.
QThreadPool& releasePool()
{
    static QThreadPool pool;
    // The comma expression sets the thread limit once, during the static's one-time
    // initialisation.
    static const bool oneThread = (pool.setMaxThreadCount(1), true);
    Q_UNUSED(oneThread);
    return pool;
}

// The holds alive, and the waits for every release (which a hold does not delay).
struct ReleaseGate {
    std::mutex mutex;
    std::condition_variable changed;
    // The number of ReleaseHold objects alive.
    int holds = 0;
    // The number of waitForReleases calls in progress; while above zero, releases go ahead despite
    // holds.
    int draining = 0;
};

ReleaseGate& releaseGate()
{
    static ReleaseGate gate;
    return gate;
}

} // namespace

void releaseInBackground(Workbook&& book)
{
    // An empty workbook is left untouched and nothing is queued.
    if (book.sheetCount() == 0)
        return;
    // The task holds the only owner, so freeing happens inside the task.
    auto doomed = std::make_shared<Workbook>(std::move(book));
    // The caller's object is left as a fresh, empty workbook.
    book = Workbook();
    releasePool().start([doomed]() mutable {
        ReleaseGate& gate = releaseGate();
        {
            std::unique_lock lock(gate.mutex);
            // While waiting, the task occupies the pool's only thread, so later releases queue
            // behind it.
            gate.changed.wait(lock, [&] { return gate.holds == 0 || gate.draining > 0; });
        }
        // Freed outside the lock, so a long free does not block ReleaseHold constructors or
        // waitForReleases.
        doomed.reset();
    });
}

void waitForReleases()
{
    ReleaseGate& gate = releaseGate();
    {
        const std::lock_guard lock(gate.mutex);
        // Raised before notifying, so waiting tasks see it and stop waiting for holds.
        ++gate.draining;
    }
    gate.changed.notify_all();
    // Returns once the queue is empty and every task has finished.
    releasePool().waitForDone();
    const std::lock_guard lock(gate.mutex);
    // Lowered afterwards, so holds delay later releases again.
    --gate.draining;
}

ReleaseHold::ReleaseHold()
{
    const std::lock_guard lock(releaseGate().mutex);
    ++releaseGate().holds;
}

ReleaseHold::~ReleaseHold()
{
    ReleaseGate& gate = releaseGate();
    {
        const std::lock_guard lock(gate.mutex);
        --gate.holds;
    }
    // Notified after unlocking. Once the last hold is gone, waiting release tasks go on.
    gate.changed.notify_all();
}

} // namespace vantrel::sheet
