/*
 * Saves and loads workbooks as a JSON document tagged "vantrel-cll" with a version. The root holds
 * a palette, base64 images, one shared style table and the sheets. Writing walks every cell, turns
 * each non-default format into an index in a deduplicated style table, and stores only values that
 * differ from their defaults. Reading checks the format, the version and the declared grid sizes
 * before building anything. Sheets are built into a local workbook that replaces the caller's only
 * on success. loadCllFileCached keeps up to 16 parsed workbooks keyed by absolute path, size and
 * modification time, and saveCllFile drops a file's entry before writing it.
 */
#include "CllFile.h"

#include "SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace vantrel::sheet {

namespace {

const QString kFormatName = QStringLiteral("vantrel-cll");

// Drops a file from the cache of loadCllFileCached (a file being written).
void forgetCached(const QString& path);
// Drop lists are stored as items, each followed by this separator. dropItems splits them into a
// JSON array, and dropList joins them back.
const QString kDropSeparator = QStringLiteral("\n\r");

// ---- Formats as styles ---------------------------------------------------------------------

QJsonObject styleToJson(const CellFormat& f)
{
    // Each key is written only when its field differs from the default. Those defaults (align 0,
    // size 0, decimals -1 and so on) are the fallbacks styleFromJson reads back, so the round trip
    // restores them.
    QJsonObject o;
    if (f.align != 0)
        o.insert(QStringLiteral("align"), f.align);
    if (f.textColor != kDefaultColor)
        o.insert(QStringLiteral("color"), colorName(f.textColor));
    if (f.backColor != kDefaultColor)
        o.insert(QStringLiteral("back"), colorName(f.backColor));
    if (!f.fontName.isEmpty())
        o.insert(QStringLiteral("font"), f.fontName);
    if (f.fontSize > 0)
        o.insert(QStringLiteral("size"), f.fontSize);
    if (f.bold)
        o.insert(QStringLiteral("bold"), true);
    if (f.italic)
        o.insert(QStringLiteral("italic"), true);
    if (f.underline)
        o.insert(QStringLiteral("underline"), true);
    if (f.wrap)
        o.insert(QStringLiteral("wrap"), true);
    if (f.numType != 0)
        o.insert(QStringLiteral("num"), f.numType);
    if (f.decimals >= 0)
        o.insert(QStringLiteral("decimals"), f.decimals);
    if (f.thousands)
        o.insert(QStringLiteral("thousands"), true);
    if (f.borders != 0)
        o.insert(QStringLiteral("borders"), f.borders);
    return o;
}

CellFormat styleFromJson(const QJsonObject& o)
{
    CellFormat f;
    f.align = o.value(QStringLiteral("align")).toInt(0);
    f.textColor = colorFromName(o.value(QStringLiteral("color")).toString());
    f.backColor = colorFromName(o.value(QStringLiteral("back")).toString());
    f.fontName = o.value(QStringLiteral("font")).toString();
    f.fontSize = o.value(QStringLiteral("size")).toDouble(0);
    f.bold = o.value(QStringLiteral("bold")).toBool(false);
    f.italic = o.value(QStringLiteral("italic")).toBool(false);
    f.underline = o.value(QStringLiteral("underline")).toBool(false);
    f.wrap = o.value(QStringLiteral("wrap")).toBool(false);
    f.numType = o.value(QStringLiteral("num")).toInt(0);
    f.decimals = o.value(QStringLiteral("decimals")).toInt(-1);
    f.thousands = o.value(QStringLiteral("thousands")).toBool(false);
    f.borders = o.value(QStringLiteral("borders")).toInt(0);
    return f;
}

struct StyleTable {
    std::vector<CellFormat> formats;
    QHash<QByteArray, int> index;   // compact JSON of a style -> its index

    int add(const CellFormat& f)
    {
        // A default format gets no entry and returns -1, which means the cell has no style.
        if (f == CellFormat())
            return -1;
        // The key is the compact JSON of the style, so formats with equal serialised fields share
        // one index. For example, cells that are bold, plain and bold get 0, -1 and 0.
        const QByteArray key = QJsonDocument(styleToJson(f)).toJson(QJsonDocument::Compact);
        auto it = index.constFind(key);
        if (it != index.constEnd())
            return *it;
        formats.push_back(f);
        const int i = int(formats.size()) - 1;
        index.insert(key, i);
        return i;
    }
};

QJsonArray dropItems(const QString& list)
{
    QJsonArray items;
    QStringList parts = list.split(kDropSeparator);
    // The trailing separator leaves an empty last piece, which is removed. "a\n\rb\n\r" becomes
    // ["a","b"], while an empty item in the middle is kept.
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    for (const QString& p : parts)
        items.append(p);
    return items;
}

QString dropList(const QJsonArray& items)
{
    QString list;
    for (const QJsonValue& v : items)
        list += v.toString() + kDropSeparator;
    return list;
}

QJsonObject printToJson(const PrintSetup& p)
{
    QJsonObject o;
    // Only the value 1 is written as landscape; any other value is written as portrait.
    o.insert(QStringLiteral("orientation"), p.orientation == 1 ? QStringLiteral("landscape")
                                                               : QStringLiteral("portrait"));
    // The margins are stored in the order top, left, bottom, right, and printFromJson reads them
    // back in the same order.
    o.insert(QStringLiteral("margins"), QJsonArray{p.marginTop, p.marginLeft, p.marginBottom, p.marginRight});
    if (p.titleRowFirst > 0)
        o.insert(QStringLiteral("titleRows"), QJsonArray{p.titleRowFirst, p.titleRowLast});
    if (!p.headLeft.isEmpty() || !p.headCenter.isEmpty() || !p.headRight.isEmpty())
        o.insert(QStringLiteral("header"), QJsonArray{p.headLeft, p.headCenter, p.headRight});
    if (!p.footLeft.isEmpty() || !p.footCenter.isEmpty() || !p.footRight.isEmpty())
        o.insert(QStringLiteral("footer"), QJsonArray{p.footLeft, p.footCenter, p.footRight});
    o.insert(QStringLiteral("paper"), p.paper);
    if (p.scale != 100)
        o.insert(QStringLiteral("scale"), p.scale);
    if (p.fitToWidth)
        o.insert(QStringLiteral("fitToWidth"), true);
    if (p.centerHorizontally)
        o.insert(QStringLiteral("center"), true);
    // A backImage of -1 means no image, and the option is written only together with an image.
    if (p.backImage >= 0) {
        o.insert(QStringLiteral("backImage"), p.backImage);
        o.insert(QStringLiteral("backImageOption"), p.backImageOption);
    }
    return o;
}

PrintSetup printFromJson(const QJsonObject& o)
{
    PrintSetup p;
    p.orientation = o.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape") ? 1 : 0;
    const QJsonArray m = o.value(QStringLiteral("margins")).toArray();
    // An array of any other length is ignored, and the PrintSetup defaults stay in place.
    if (m.size() == 4) {
        p.marginTop = m[0].toInt();
        p.marginLeft = m[1].toInt();
        p.marginBottom = m[2].toInt();
        p.marginRight = m[3].toInt();
    }
    const QJsonArray t = o.value(QStringLiteral("titleRows")).toArray();
    if (t.size() == 2) {
        p.titleRowFirst = t[0].toInt();
        p.titleRowLast = t[1].toInt();
    }
    const QJsonArray h = o.value(QStringLiteral("header")).toArray();
    if (h.size() == 3) {
        p.headLeft = h[0].toString();
        p.headCenter = h[1].toString();
        p.headRight = h[2].toString();
    }
    const QJsonArray f = o.value(QStringLiteral("footer")).toArray();
    if (f.size() == 3) {
        p.footLeft = f[0].toString();
        p.footCenter = f[1].toString();
        p.footRight = f[2].toString();
    }
    // A missing paper reads as A4 and a missing scale as 100, which are the values printToJson
    // leaves out or always writes.
    p.paper = o.value(QStringLiteral("paper")).toString(QStringLiteral("A4"));
    p.scale = o.value(QStringLiteral("scale")).toInt(100);
    p.fitToWidth = o.value(QStringLiteral("fitToWidth")).toBool(false);
    p.centerHorizontally = o.value(QStringLiteral("center")).toBool(false);
    p.backImage = o.value(QStringLiteral("backImage")).toInt(-1);
    p.backImageOption = o.value(QStringLiteral("backImageOption")).toInt(0);
    return p;
}

QJsonObject sheetToJson(const Sheet& sh, StyleTable& styles)
{
    QJsonObject o;
    o.insert(QStringLiteral("label"), sh.label());
    o.insert(QStringLiteral("cols"), sh.cols());
    o.insert(QStringLiteral("rows"), sh.rows());
    if (sh.defaultRowHeight() != Sheet::kDefaultRowHeight)
        o.insert(QStringLiteral("defaultRowHeight"), sh.defaultRowHeight());
    if (sh.defaultColWidth() != Sheet::kDefaultColWidth)
        o.insert(QStringLiteral("defaultColWidth"), sh.defaultColWidth());

    QJsonObject widths;
    // Widths are compared with the sheet's own default width, so only deviating columns are
    // written, keyed by column name.
    for (int c = 1; c <= sh.cols(); ++c)
        if (sh.colWidth(c) != sh.defaultColWidth())
            widths.insert(columnName(c), sh.colWidth(c));
    if (!widths.isEmpty())
        o.insert(QStringLiteral("colWidths"), widths);
    QJsonObject heights;
    QJsonArray hidden;
    for (int r = 1; r <= sh.rows(); ++r) {
        if (sh.rowHeight(r) != sh.defaultRowHeight())
            heights.insert(QString::number(r), sh.rowHeight(r));
        if (sh.isRowHidden(r))
            hidden.append(r);
    }
    if (!heights.isEmpty())
        o.insert(QStringLiteral("rowHeights"), heights);
    if (!hidden.isEmpty())
        o.insert(QStringLiteral("hiddenRows"), hidden);
    QJsonArray merges;
    for (const CellRange& m : sh.merges())
        merges.append(rangeName(m));
    if (!merges.isEmpty())
        o.insert(QStringLiteral("merges"), merges);

    QJsonObject view;
    view.insert(QStringLiteral("zoom"), sh.zoom());
    view.insert(QStringLiteral("grid"), sh.showGridLines());
    view.insert(QStringLiteral("topLabel"), sh.showTopLabel());
    view.insert(QStringLiteral("sideLabel"), sh.showSideLabel());
    view.insert(QStringLiteral("readOnlyColor"), colorName(sh.readOnlyColor()));
    o.insert(QStringLiteral("view"), view);
    o.insert(QStringLiteral("print"), printToJson(sh.printSetup()));

    QJsonArray cells;
    for (int r = 1; r <= sh.rows(); ++r) {
        for (int c = 1; c <= sh.cols(); ++c) {
            const Cell& cell = *sh.cellAt(c, r);
            // The style is taken before the skip test. A skipped cell has style -1, so every style
            // in the table belongs to a written cell.
            const int style = styles.add(cell.format);
            if (cell.isEmpty() && style < 0 && cell.inputMode == InputFree && cell.dropList.isEmpty()
                && !cell.barcode)
                continue;
            QJsonObject co;
            co.insert(QStringLiteral("at"), cellName(c, r));
            // A formula is written instead of the cell's value. The value is computed again after
            // loading.
            if (cell.hasFormula())
                co.insert(QStringLiteral("formula"), cell.formula);
            else if (cell.kind == Cell::Kind::Number)
                co.insert(QStringLiteral("number"), cell.number);
            else if (cell.kind == Cell::Kind::Text)
                co.insert(QStringLiteral("text"), cell.text);
            if (style >= 0)
                co.insert(QStringLiteral("style"), style);
            if (cell.inputMode != InputFree)
                co.insert(QStringLiteral("input"), cell.inputMode);
            if (!cell.dropList.isEmpty()) {
                co.insert(QStringLiteral("drop"), dropItems(cell.dropList));
                if (cell.dropOption != 0)
                    co.insert(QStringLiteral("dropOption"), cell.dropOption);
            }
            if (cell.barcode)
                co.insert(QStringLiteral("barcode"), true);
            cells.append(co);
        }
    }
    o.insert(QStringLiteral("cells"), cells);
    return o;
}

bool sheetFromJson(const QJsonObject& o, const std::vector<CellFormat>& styles, Sheet& sh, QString* error)
{
    // Within range: readCll weighed the declared sizes before.
    const int cols = o.value(QStringLiteral("cols")).toInt(0);
    const int rows = o.value(QStringLiteral("rows")).toInt(0);
    // The placeholder sheet created by addSheet is replaced as a whole with one of the declared
    // size.
    sh = Sheet(o.value(QStringLiteral("label")).toString(), cols, rows);
    sh.setDefaultRowHeight(o.value(QStringLiteral("defaultRowHeight")).toInt(Sheet::kDefaultRowHeight));
    sh.setDefaultColWidth(o.value(QStringLiteral("defaultColWidth")).toInt(Sheet::kDefaultColWidth));
    const QJsonObject widths = o.value(QStringLiteral("colWidths")).toObject();
    for (auto it = widths.begin(); it != widths.end(); ++it)
        sh.setColWidth(columnFromName(it.key()), it.value().toInt());
    const QJsonObject heights = o.value(QStringLiteral("rowHeights")).toObject();
    for (auto it = heights.begin(); it != heights.end(); ++it)
        sh.setRowHeight(it.key().toInt(), it.value().toInt());
    for (const QJsonValue& v : o.value(QStringLiteral("hiddenRows")).toArray())
        sh.setRowHidden(v.toInt(), true);
    for (const QJsonValue& v : o.value(QStringLiteral("merges")).toArray()) {
        CellRange m;
        // A merge that cannot be parsed or that the sheet refuses fails the whole load, and the
        // message names the sheet.
        if (!parseRangeName(v.toString(), &m) || !sh.merge(m)) {
            *error = QStringLiteral("bad merge %1 on sheet %2").arg(v.toString(), sh.label());
            return false;
        }
    }
    const QJsonObject view = o.value(QStringLiteral("view")).toObject();
    sh.setZoom(view.value(QStringLiteral("zoom")).toInt(100));
    sh.setShowGridLines(view.value(QStringLiteral("grid")).toBool(true));
    sh.setShowTopLabel(view.value(QStringLiteral("topLabel")).toBool(true));
    sh.setShowSideLabel(view.value(QStringLiteral("sideLabel")).toBool(true));
    if (view.contains(QStringLiteral("readOnlyColor")))
        sh.setReadOnlyColor(colorFromName(view.value(QStringLiteral("readOnlyColor")).toString()));
    sh.printSetup() = printFromJson(o.value(QStringLiteral("print")).toObject());

    const QJsonArray cells = o.value(QStringLiteral("cells")).toArray();
    for (const QJsonValue& v : cells) {
        const QJsonObject co = v.toObject();
        // One pass over the keys: templates hold thousands of cells.
        Cell* cell = nullptr;
        int style = -1;
        QJsonArray drop;
        bool hasDrop = false;
        // The first pass looks only for "at", so the cell is known before any other key is
        // applied. QJsonObject iterates its keys in sorted order, not file order.
        for (auto it = co.begin(); it != co.end(); ++it) {
            const QString key = it.key();
            if (key == QLatin1String("at")) {
                int c = 0, r = 0;
                if (!parseCellName(it.value().toString(), &c, &r) || !sh.contains(c, r)) {
                    *error = QStringLiteral("cell %1 outside sheet %2").arg(it.value().toString(), sh.label());
                    return false;
                }
                cell = sh.cellAt(c, r);
            }
        }
        if (!cell) {
            *error = QStringLiteral("a cell without position on sheet %1").arg(sh.label());
            return false;
        }
        for (auto it = co.begin(); it != co.end(); ++it) {
            const QString key = it.key();
            const QJsonValue value = it.value();
            if (key == QLatin1String("formula")) {
                cell->formula = value.toString();
            } else if (key == QLatin1String("number")) {
                // Keys come in sorted order, so "formula" is seen before "number" and "text". A
                // cell with a formula therefore ignores any stored value.
                if (cell->formula.isEmpty()) {
                    cell->kind = Cell::Kind::Number;
                    cell->number = value.toDouble();
                }
            } else if (key == QLatin1String("text")) {
                if (cell->formula.isEmpty()) {
                    cell->kind = Cell::Kind::Text;
                    cell->text = value.toString();
                }
            } else if (key == QLatin1String("style")) {
                style = value.toInt(-1);
            } else if (key == QLatin1String("input")) {
                cell->inputMode = value.toInt(InputFree);
            } else if (key == QLatin1String("drop")) {
                drop = value.toArray();
                hasDrop = true;
            } else if (key == QLatin1String("dropOption")) {
                cell->dropOption = value.toInt(0);
            } else if (key == QLatin1String("barcode")) {
                cell->barcode = value.toBool(false);
            }
        }
        // A style index past the table fails the load. A missing or negative index leaves the
        // cell's default format.
        if (style >= int(styles.size())) {
            *error = QStringLiteral("cell %1 names a missing style").arg(co.value(QStringLiteral("at")).toString());
            return false;
        }
        if (style >= 0)
            cell->format = styles[std::size_t(style)];
        if (hasDrop)
            cell->dropList = dropList(drop);
        // A formula cell's stored value is cleared, so only the recalculation sets it.
        if (cell->hasFormula())
            cell->clearValue();
    }
    sh.rescanFormulas();
    return true;
}

} // namespace

QString colorName(ColorRef color)
{
    if (color < 0)
        return QString();
    // ColorRef holds red in the low byte and blue in the high byte. For example, 0x0000FF gives
    // "#FF0000", and a negative value gives an empty name.
    const int r = color & 0xff, g = (color >> 8) & 0xff, b = (color >> 16) & 0xff;
    return QStringLiteral("#%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'))
        .toUpper();
}

ColorRef colorFromName(const QString& name, ColorRef fallback)
{
    // Only "#" followed by six hex digits is accepted. "#FF0000" parses to 0xFF0000, and the
    // function returns red in the low byte, 0xFF.
    if (name.size() != 7 || !name.startsWith(u'#'))
        return fallback;
    bool ok = false;
    const int rgb = name.mid(1).toInt(&ok, 16);
    if (!ok)
        return fallback;
    const int r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    return r | (g << 8) | (b << 16);
}

QByteArray writeCll(const Workbook& book)
{
    // The sheets are serialised before the style array, because the table is filled while their
    // cells are walked.
    StyleTable styles;
    QJsonArray sheets;
    for (int s = 0; s < book.sheetCount(); ++s)
        sheets.append(sheetToJson(book.sheet(s), styles));
    QJsonArray styleArray;
    for (const CellFormat& f : styles.formats)
        styleArray.append(styleToJson(f));
    QJsonArray palette;
    for (ColorRef c : book.palette())
        palette.append(colorName(c));
    QJsonArray images;
    for (const QByteArray& image : book.images())
        images.append(QString::fromLatin1(image.toBase64()));

    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormatName);
    root.insert(QStringLiteral("version"), kCllFormatVersion);
    root.insert(QStringLiteral("palette"), palette);
    if (!images.isEmpty())
        root.insert(QStringLiteral("images"), images);
    root.insert(QStringLiteral("styles"), styleArray);
    root.insert(QStringLiteral("sheets"), sheets);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool readCll(const QByteArray& data, Workbook& book, QString* error)
{
    QString dummy;
    // err refers either to the caller's string or to a local one, so the code below can write it
    // unconditionally.
    QString& err = error ? *error : dummy;
    QJsonParseError parseError;
    if (data.isEmpty()) {
        err = QStringLiteral("the file is empty");
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (doc.isNull() || !doc.isObject()) {
        // Content that stops where the file does is a file cut short (a copy or download broken off).
        if (parseError.error != QJsonParseError::NoError && parseError.offset >= data.size() - 1)
            err = QStringLiteral("the file ends after %1 bytes, before its content does (cut short): %2")
                      .arg(data.size())
                      .arg(parseError.errorString());
        else
            err = QStringLiteral("not a sheet file: %1 at byte %2").arg(parseError.errorString()).arg(parseError.offset);
        return false;
    }
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != kFormatName) {
        err = QStringLiteral("not a sheet file");
        return false;
    }
    const int version = root.value(QStringLiteral("version")).toInt(0);
    // A missing version reads as 0 and is refused, just like a version newer than
    // kCllFormatVersion.
    if (version < 1 || version > kCllFormatVersion) {
        err = QStringLiteral("sheet file version %1 is not supported").arg(version);
        return false;
    }
    // The declared grids are weighed before any is built: the grid takes memory for every cell.
    const QJsonArray sheets = root.value(QStringLiteral("sheets")).toArray();
    if (sheets.isEmpty()) {
        err = QStringLiteral("a sheet file without sheets");
        return false;
    }
    qint64 declaredCells = 0;
    int sheetIndex = 0;
    for (const QJsonValue& v : sheets) {
        const QJsonObject o = v.toObject();
        const qint64 cols = o.value(QStringLiteral("cols")).toInteger(0), rows = o.value(QStringLiteral("rows")).toInteger(0);
        // The counts are qint64 and capped at 16384 columns and 1048576 rows, so a sheet's product
        // cannot overflow the running sum.
        if (cols < 0 || rows < 0 || cols > 16384 || rows > 1048576) {
            err = QStringLiteral("sheet %1 declares %2 x %3 cells, out of range").arg(sheetIndex).arg(cols).arg(rows);
            return false;
        }
        // The sum covers all sheets, checked after each one. For example, two sheets of 100 x 1000
        // declare 200000 cells.
        declaredCells += cols * rows;
        if (declaredCells > kMaxCllCells) {
            err = QStringLiteral("the sheets declare more than %1 cells (sheet %2 of %3 cols x %4 rows reaches %5)")
                      .arg(kMaxCllCells)
                      .arg(sheetIndex)
                      .arg(cols)
                      .arg(rows)
                      .arg(declaredCells);
            return false;
        }
        ++sheetIndex;
    }
    std::vector<CellFormat> styles;
    for (const QJsonValue& v : root.value(QStringLiteral("styles")).toArray())
        styles.push_back(styleFromJson(v.toObject()));

    Workbook loaded;
    std::vector<ColorRef> palette;
    for (const QJsonValue& v : root.value(QStringLiteral("palette")).toArray())
        palette.push_back(colorFromName(v.toString(), 0));
    if (!palette.empty())
        loaded.setPalette(std::move(palette));
    std::vector<QByteArray> images;
    for (const QJsonValue& v : root.value(QStringLiteral("images")).toArray())
        images.push_back(QByteArray::fromBase64(v.toString().toLatin1()));
    loaded.setImages(std::move(images));
    for (const QJsonValue& v : sheets) {
        // If any sheet fails, return leaves `loaded` behind, and the caller's book is untouched.
        Sheet& sh = loaded.addSheet(QString(), 0, 0);
        if (!sheetFromJson(v.toObject(), styles, sh, &err))
            return false;
    }
    // Formulas are calculated only once every sheet is in place. The fresh book is then marked
    // unmodified.
    loaded.calculateAll();
    loaded.setModified(false);
    book = std::move(loaded);
    return true;
}

bool saveCllFile(const Workbook& book, const QString& path, QString* error)
{
    // The file's cache entry is dropped before writing, so the next cached load reads the file
    // from disk.
    forgetCached(path);
    return writeFileSafely(path, writeCll(book), error);
}

QString templateFileError(const QString& path)
{
    return QStringLiteral("无法打开模板文件：%1").arg(QDir::toNativeSeparators(path));
}

// The exception text adds the cause in full-width parentheses, while userText_ keeps only the
// message without the cause.
TemplateFileError::TemplateFileError(const QString& path, const QString& cause)
    : std::runtime_error((cause.isEmpty() ? templateFileError(path)
                                          : templateFileError(path) + QStringLiteral("（") + cause + QStringLiteral("）"))
                             .toStdString()),
      userText_(templateFileError(path))
{}

bool loadCllFile(const QString& path, Workbook& book, QString* error, QString* cause)
{
    QFile file(path);
    QString why;
    // why collects the detail from either the open or the parse. The caller receives the general
    // message and the detail separately.
    if (!file.open(QIODevice::ReadOnly))
        why = QStringLiteral("cannot open the file: %1").arg(file.errorString());
    else if (readCll(file.readAll(), book, &why))
        return true;
    if (error)
        *error = templateFileError(path);
    if (cause)
        *cause = why;
    return false;
}

namespace {

struct CacheEntry {
    QString path;
    qint64 size = 0;
    QDateTime modified;
    Workbook book;
};

std::vector<CacheEntry>& templateCache()
{
    // The most recently used entry sits at the front, and the last entry is the first to be
    // evicted.
    static std::vector<CacheEntry> cache;   // most recent first
    return cache;
}

void forgetCached(const QString& path)
{
    // The key is the absolute path, the same one loadCllFileCached stores.
    const QString key = QFileInfo(path).absoluteFilePath();
    std::erase_if(templateCache(), [&](const CacheEntry& e) { return e.path == key; });
}

} // namespace

bool loadCllFileCached(const QString& path, Workbook& book, QString* error, QString* cause)
{
    std::vector<CacheEntry>& cache = templateCache();
    constexpr std::size_t kEntries = 16;

    const QFileInfo info(path);
    // A missing file is never cached; loadCllFile reports the open error.
    if (!info.exists())
        return loadCllFile(path, book, error, cause);
    const QString key = info.absoluteFilePath();
    for (std::size_t i = 0; i < cache.size(); ++i) {
        // A hit needs the same absolute path, size and modification time. A changed file misses
        // and is loaded again.
        if (cache[i].path == key && cache[i].size == info.size() && cache[i].modified == info.lastModified()) {
            // The hit is rotated to the front, and the entries before it move back one place. For
            // example, a hit at index 3 gives the order 3, 0, 1, 2, 4, and so on.
            std::rotate(cache.begin(), cache.begin() + std::ptrdiff_t(i), cache.begin() + std::ptrdiff_t(i) + 1);
            // The caller gets a copy, and the cache keeps its own workbook.
            book = cache.front().book;
            return true;
        }
    }
    Workbook loaded;
    if (!loadCllFile(path, loaded, error, cause))
        return false;
    // Any older entry for this path, with a different size or time, is removed before the fresh
    // one goes in front.
    std::erase_if(cache, [&](const CacheEntry& e) { return e.path == key; });
    cache.insert(cache.begin(), CacheEntry{key, info.size(), info.lastModified(), loaded});
    // A seventeenth entry pushes out the least recently used one.
    if (cache.size() > kEntries)
        cache.pop_back();
    book = std::move(loaded);
    return true;
}

} // namespace vantrel::sheet
