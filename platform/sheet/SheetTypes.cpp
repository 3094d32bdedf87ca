/*
 * Converts between column numbers and letters, between cells or ranges and their A1 text, and
 * moves line intervals for inserted or deleted rows or columns.
 */
#include "SheetTypes.h"

namespace vantrel::sheet {

QString columnName(int col)
{
    QString name;
    while (col > 0) {
        // Base 26 with no zero digit: for 28, 27 % 26 gives B and 27 / 26 leaves 1, giving A, so
        // "AB". A column of 0 or less gives an empty name.
        const int rem = (col - 1) % 26;
        name.prepend(QChar(u'A' + rem));
        col = (col - 1) / 26;
    }
    return name;
}

int columnFromName(const QString& letters)
{
    // At most three letters, so the largest column is ZZZ, 18278; lower case counts the same.
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int col = 0;
    for (const QChar c : letters) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return 0;
        col = col * 26 + (u - u'A' + 1);
    }
    return col;
}

QString cellName(int col, int row)
{
    return columnName(col) + QString::number(row);
}

bool parseCellName(const QString& name, int* col, int* row)
{
    int i = 0;
    const int n = int(name.size());
    if (i < n && name[i] == u'$')
        ++i;
    const int lettersBegin = i;
    // Only ASCII letters form the column; what follows the optional "$" must be all ASCII digits,
    // so "B1C" or "1B" fail.
    while (i < n && name[i].isLetter() && name[i].unicode() < 128)
        ++i;
    const int c = columnFromName(name.mid(lettersBegin, i - lettersBegin));
    if (i < n && name[i] == u'$')
        ++i;
    bool ok = false;
    const QString digits = name.mid(i);
    for (const QChar d : digits)
        if (!d.isDigit() || d.unicode() >= 128)
            return false;
    const int r = digits.toInt(&ok);
    // Empty digits fail toInt, and row 0 or a missing column are refused.
    if (!ok || c < 1 || r < 1)
        return false;
    *col = c;
    *row = r;
    return true;
}

QString rangeName(const CellRange& range)
{
    if (range.col1 == range.col2 && range.row1 == range.row2)
        return cellName(range.col1, range.row1);
    return cellName(range.col1, range.row1) + u':' + cellName(range.col2, range.row2);
}

bool parseRangeName(const QString& name, CellRange* range)
{
    const int colon = int(name.indexOf(u':'));
    CellRange r;
    if (colon < 0) {
        if (!parseCellName(name, &r.col1, &r.row1))
            return false;
        r.col2 = r.col1;
        r.row2 = r.row1;
    } else if (!parseCellName(name.left(colon), &r.col1, &r.row1)
               || !parseCellName(name.mid(colon + 1), &r.col2, &r.row2)) {
        return false;
    }
    // Corners are put in order, so "C5:A1" gives A1:C5.
    if (r.col2 < r.col1)
        std::swap(r.col1, r.col2);
    if (r.row2 < r.row1)
        std::swap(r.row1, r.row2);
    *range = r;
    return true;
}

bool shiftInterval(int& first, int& last, int at, int count)
{
    if (count > 0) {
        // A line at `at` itself moves, so inserting at the interval's first line moves all of it.
        if (first >= at)
            first += count;
        if (last >= at)
            last += count;
        return true;
    }
    // The deleted lines run from at to gapLast: deleting 2 at 5 removes 5 and 6. Then [4, 8]
    // becomes [4, 6], [6, 9] becomes [5, 7], and [5, 6] would end as [5, 4], so false is returned.
    const int gapLast = at - count - 1;
    auto move = [&](int v, bool isFirst) {
        if (v > gapLast)
            return v + count;
        if (v >= at)
            return isFirst ? at : at - 1;
        return v;
    };
    const int newFirst = move(first, true), newLast = move(last, false);
    if (newLast < newFirst)
        return false;
    first = newFirst;
    last = newLast;
    return true;
}

} // namespace vantrel::sheet
