/*
 * Writes a Workbook to an .xlsx package through libxlsxwriter and checks the result before it may
 * take the target's place. exportWorkbookToXlsx opens a libxlsxwriter workbook on a temporary file
 * and names the sheets with excelSheetNames. It hands each sheet to writeSheet, which turns cell
 * formats into shared lxw_format objects through one FormatCache, and then closes the workbook.
 * packageProblem reads the finished zip back before commitFinishedFile is called.
 * dumpWorkbookToExcel is the interactive entry: it builds the cleanExportCopy, asks for a file
 * name when none is given, and reports success with a message box.
 */
#include "XlsxExport.h"

#include "Prompts.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <cerrno>
#include <cmath>
#include <xlsxwriter.h>
#include <zip.h>

namespace vantrel::sheet {

namespace {

// Swaps the low and high bytes and keeps the middle one, so 0x0000FF becomes 0xFF0000 and 0x00FF00
// stays 0x00FF00.
lxw_color_t rgb(ColorRef color)
{
    return lxw_color_t((color & 0xff) << 16 | (color & 0xff00) | ((color >> 16) & 0xff));
}

// Gives the Excel number-format code for a cell. numType 2 gives a date format, and numType 1 with
// decimals of 0 or more gives a fixed-point format. Anything else gives an empty string, and then
// no number format is set. For example, decimals 2 with thousands gives "#,##0.00", and decimals 0
// without thousands gives "0".
QString numberFormat(const CellFormat& f)
{
    if (f.numType == 2)
        return QStringLiteral("yyyy-mm-dd");
    if (f.numType != 1 || f.decimals < 0)
        return QString();
    QString s = f.thousands ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (f.decimals > 0)
        s += u'.' + QString(f.decimals, u'0');
    return s;
}

// One lxw_format per distinct cell format (the workbook owns them).
class FormatCache {
public:
    // m_wb must stay open for as long as the cache is used. The pointers handed out are freed by
    // workbook_close, not by the cache.
    explicit FormatCache(lxw_workbook* wb) : m_wb(wb) {}

    // The key holds every field that affects the format, so cells with equal formats share one
    // lxw_format; bold, italic and underline are packed into bits 0 to 2 of one number. A failed
    // workbook_add_format returns null and caches nothing, so callers must check the result.
    lxw_format* get(const CellFormat& f)
    {
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11")
                                .arg(f.align).arg(f.textColor).arg(f.backColor).arg(f.fontName)
                                .arg(f.fontSize).arg(int(f.bold) | int(f.italic) << 1 | int(f.underline) << 2)
                                .arg(f.wrap).arg(numberFormat(f)).arg(f.borders).arg(f.numType).arg(f.decimals);
        auto it = m_formats.constFind(key);
        if (it != m_formats.constEnd())
            return *it;
        lxw_format* x = workbook_add_format(m_wb);
        if (!x)
            return nullptr;
        // An empty font name falls back to 宋体, and a size of 0 or less falls back to 9.
        const QByteArray font = (f.fontName.isEmpty() ? QStringLiteral("宋体") : f.fontName).toUtf8();
        format_set_font_name(x, font.constData());
        format_set_font_size(x, f.fontSize > 0 ? f.fontSize : 9);
        if (f.bold)
            format_set_bold(x);
        if (f.italic)
            format_set_italic(x);
        if (f.underline)
            format_set_underline(x, LXW_UNDERLINE_SINGLE);
        // A negative colour means no colour. A solid pattern is set with the fill because the
        // background colour does not show without a pattern.
        if (f.textColor >= 0)
            format_set_font_color(x, rgb(f.textColor));
        if (f.backColor >= 0) {
            format_set_pattern(x, LXW_PATTERN_SOLID);
            format_set_bg_color(x, rgb(f.backColor));
        }
        // Only one horizontal alignment is applied: left wins over right, and right wins over
        // center. With no vertical flag the cell is centred vertically.
        if (f.align & AlignLeft)
            format_set_align(x, LXW_ALIGN_LEFT);
        else if (f.align & AlignRight)
            format_set_align(x, LXW_ALIGN_RIGHT);
        else if (f.align & AlignCenter)
            format_set_align(x, LXW_ALIGN_CENTER);
        if (f.align & AlignTop)
            format_set_align(x, LXW_ALIGN_VERTICAL_TOP);
        else if (f.align & AlignBottom)
            format_set_align(x, LXW_ALIGN_VERTICAL_BOTTOM);
        else
            format_set_align(x, LXW_ALIGN_VERTICAL_CENTER);
        if (f.wrap)
            format_set_text_wrap(x);
        const QByteArray num = numberFormat(f).toUtf8();
        if (!num.isEmpty())
            format_set_num_format(x, num.constData());
        // Each side whose bit is set gets a thin border; sides whose bit is clear get none.
        if (f.borders & BorderLeft)
            format_set_left(x, LXW_BORDER_THIN);
        if (f.borders & BorderTop)
            format_set_top(x, LXW_BORDER_THIN);
        if (f.borders & BorderRight)
            format_set_right(x, LXW_BORDER_THIN);
        if (f.borders & BorderBottom)
            format_set_bottom(x, LXW_BORDER_THIN);
        m_formats.insert(key, x);
        return x;
    }

private:
    lxw_workbook* m_wb;
    QHash<QString, lxw_format*> m_formats;
};

// Builds an Excel header or footer string from the section codes &L, &C and &R, leaving out empty
// parts. Only a centre text "第&P页" gives "&C第&P页". Three empty texts give an empty array, which
// callers take as no header.
QByteArray footerText(const QString& left, const QString& center, const QString& right)
{
    QString s;
    if (!left.isEmpty())
        s += QStringLiteral("&L") + left;
    if (!center.isEmpty())
        s += QStringLiteral("&C") + center;
    if (!right.isEmpty())
        s += QStringLiteral("&R") + right;
    return s.toUtf8();
}

// Writes one sheet in a fixed order: column widths and row heights, then merged ranges, then cell
// values, then page set-up. Sheet rows and columns are 1-based and libxlsxwriter's are 0-based,
// hence the -1 on every index. Returns the first libxlsxwriter error, stopping at it in the
// layout, merge and cell steps.
lxw_error writeSheet(lxw_worksheet* ws, const Sheet& sh, FormatCache& formats)
{
    lxw_error e = LXW_NO_ERROR;
    for (int c = 1; c <= sh.cols() && e == LXW_NO_ERROR; ++c)
        e = worksheet_set_column_pixels(ws, lxw_col_t(c - 1), lxw_col_t(c - 1), uint32_t(sh.colWidth(c)), nullptr);
    for (int r = 1; r <= sh.rows() && e == LXW_NO_ERROR; ++r) {
        // A hidden row always gets its height and the hidden option. A visible row is written only
        // when it differs from 20 px, and the rest keep the library's default height.
        if (sh.isRowHidden(r)) {
            lxw_row_col_options opt{};
            opt.hidden = 1;
            e = worksheet_set_row_pixels_opt(ws, lxw_row_t(r - 1), uint32_t(sh.rowHeight(r)), nullptr, &opt);
        } else if (sh.rowHeight(r) != 20) {
            e = worksheet_set_row_pixels(ws, lxw_row_t(r - 1), uint32_t(sh.rowHeight(r)), nullptr);
        }
    }
    if (e != LXW_NO_ERROR)
        return e;
    // Merges first: merge_range writes its cells, the anchor's value is written after.
    for (const CellRange& m : sh.merges()) {
        // A merged range takes the format of its top-left cell. cellAt is not checked for null
        // here, so every merge must lie inside the grid.
        lxw_format* f = formats.get(sh.cellAt(m.col1, m.row1)->format);
        if (!f)
            return LXW_ERROR_MEMORY_MALLOC_FAILED;
        e = worksheet_merge_range(ws, lxw_row_t(m.row1 - 1), lxw_col_t(m.col1 - 1), lxw_row_t(m.row2 - 1), lxw_col_t(m.col2 - 1),
                                  "", f);
        if (e != LXW_NO_ERROR)
            return e;
    }
    for (int r = 1; r <= sh.rows(); ++r) {
        for (int c = 1; c <= sh.cols(); ++c) {
            const Cell& cell = *sh.cellAt(c, r);
            const CellRange* merge = sh.mergeAt(c, r);
            // Cells covered by a merge, other than its anchor, are skipped because merge_range has
            // already written them.
            if (merge && (merge->col1 != c || merge->row1 != r))
                continue;
            // A cell whose format equals the default CellFormat is written with a null format,
            // which keeps the default cell style.
            const bool plain = cell.format == CellFormat();
            lxw_format* f = plain ? nullptr : formats.get(cell.format);
            if (!plain && !f)
                return LXW_ERROR_MEMORY_MALLOC_FAILED;
            const lxw_row_t row = lxw_row_t(r - 1);
            const lxw_col_t col = lxw_col_t(c - 1);
            // A date cell without a date (0 or less) shows nothing on screen; written as its
            // number under the date format, Excel would show a date that is not there.
            const bool noDate = cell.format.numType == 2 && formatNumber(cell.number, cell.format).isEmpty();
            // Numbers are written as numbers, so Excel can compute with them, and empty texts are
            // not written. A cell with no value gets a blank only when it has a format and is not
            // a merge anchor, since merge_range already formatted the anchor.
            if (cell.kind == Cell::Kind::Number && !noDate) {
                e = worksheet_write_number(ws, row, col, cell.number, f);
            } else if (cell.kind == Cell::Kind::Text && !cell.text.isEmpty()) {
                e = worksheet_write_string(ws, row, col, cell.text.toUtf8().constData(), f);
            } else if (f && !merge) {
                e = worksheet_write_blank(ws, row, col, f);
            }
            if (e != LXW_NO_ERROR)
                return e;
        }
    }
    const PrintSetup& ps = sh.printSetup();
    // Only orientation 1 switches to landscape; any other value leaves the page in portrait.
    if (ps.orientation == 1)
        worksheet_set_landscape(ws);
    // Paper 8 is A3 and 9 is A4 in libxlsxwriter's numbering. Any paper name other than A3, in any
    // letter case, prints on A4.
    worksheet_set_paper(ws, ps.paper.compare(QLatin1String("A3"), Qt::CaseInsensitive) == 0 ? 8 : 9);
    // Margins are kept in tenths of a millimetre, and libxlsxwriter takes inches. 254 units make
    // 25.4 mm, one inch, so 100 gives about 0.39 in.
    worksheet_set_margins(ws, ps.marginLeft / 254.0, ps.marginRight / 254.0, ps.marginTop / 254.0,
                          ps.marginBottom / 254.0);
    // Title rows repeat only when the first one is above 0 and the last one is not before it; for
    // example, rows 1..3 become 0-based rows 0..2.
    if (ps.titleRowFirst > 0 && ps.titleRowLast >= ps.titleRowFirst)
        e = worksheet_repeat_rows(ws, lxw_row_t(ps.titleRowFirst - 1), lxw_row_t(ps.titleRowLast - 1));
    const QByteArray header = footerText(ps.headLeft, ps.headCenter, ps.headRight);
    if (e == LXW_NO_ERROR && !header.isEmpty())
        e = worksheet_set_header(ws, header.constData());
    const QByteArray footer = footerText(ps.footLeft, ps.footCenter, ps.footRight);
    if (e == LXW_NO_ERROR && !footer.isEmpty())
        e = worksheet_set_footer(ws, footer.constData());
    if (!sh.showGridLines())
        worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
    // Zoom 100 is not written. Other values are clamped to 10..400, so 500 is written as 400.
    if (sh.zoom() != 100)
        worksheet_set_zoom(ws, uint16_t(std::clamp(sh.zoom(), 10, 400)));
    return e;
}

// Whether the finished package at `path` is whole: a zip whose every part reads back with a good
// checksum and, for the XML parts, parses to the end. The writer's own temporary files are not
// checked by the library: on a full disk it packs whatever they hold, empty or cut short, and still
// reports success. Empty when whole, else what is wrong.
QString packageProblem(const QString& path)
{
    int code = 0;
    // ZIP_CHECKCONS asks libzip for its stricter consistency checks when opening, so a badly cut
    // archive fails already here.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip)
        return QStringLiteral("生成的文件不是完整的Excel文件");
    QString problem;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    // A package with no entries counts as a problem, and so does a failed count, which comes back
    // negative.
    if (count <= 0)
        problem = QStringLiteral("生成的文件不含任何内容");
    // Stops at the first part found wanting; problem then names that part.
    for (zip_int64_t i = 0; i < count && problem.isEmpty(); ++i) {
        const QString name = QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0));
        QByteArray data;
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        bool read = file != nullptr;
        char buffer[1 << 14];
        // Reads each part in 16 KiB chunks until zip_fread returns 0. A negative return marks the
        // part unreadable.
        for (zip_int64_t n = 0; read && (n = zip_fread(file, buffer, sizeof buffer)) != 0;) {
            if (n < 0)
                read = false;
            else
                data.append(buffer, qsizetype(n));
        }
        if (file)
            zip_fclose(file);
        // A part that reads back empty counts as cut short. XML and .rels parts must also parse to
        // the end without error.
        bool whole = read && !data.isEmpty();
        if (whole && (name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".rels")))) {
            QXmlStreamReader xml(data);
            while (!xml.atEnd())
                xml.readNext();
            whole = !xml.hasError();
        }
        if (!whole)
            problem = QStringLiteral("生成的文件中“%1”不完整").arg(name);
    }
    zip_close(zip);
    return problem;
}

} // namespace

// Builds one name per sheet in sheet order, so names[s] belongs to sheet s. Forbidden characters
// become '_' and apostrophes are stripped from both ends. An empty result becomes "Sheet" plus the
// 1-based index, and the name is cut to 31 characters.
QStringList excelSheetNames(const Workbook& book)
{
    QStringList names;
    QSet<QString> used;
    for (int s = 0; s < book.sheetCount(); ++s) {
        QString name = book.sheet(s).label().trimmed();
        for (QChar& ch : name)
            if (QStringLiteral("[]:*?/\\").contains(ch))
                ch = u'_';
        while (name.startsWith(u'\''))
            name.remove(0, 1);
        while (name.endsWith(u'\''))
            name.chop(1);
        if (name.isEmpty())
            name = QStringLiteral("Sheet%1").arg(s + 1);
        name = name.left(31);
        QString unique = name;
        // On a clash, compared in lower case, the suffixes (2), (3) and so on are tried, and the
        // base is cut so the whole name stays within 31 characters. "Data" then "data" gives
        // "Data" and "data(2)". A 31-character duplicate keeps its first 28 characters before
        // "(2)".
        for (int k = 2; used.contains(unique.toLower()); ++k) {
            const QString suffix = QStringLiteral("(%1)").arg(k);
            unique = name.left(31 - int(suffix.size())) + suffix;
        }
        used.insert(unique.toLower());
        names << unique;
    }
    return names;
}

bool exportWorkbookToXlsx(const Workbook& book, const QString& path, int activeSheet, QString* error)
{
    // Every failure path goes through fail, which fills error only when the caller passed one.
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (path.trimmed().isEmpty())
        return fail(QStringLiteral("文件名不能为空"));
    // libxlsxwriter writes the file itself: into a temporary file beside the target, which then
    // replaces the target only when it is complete and reads back whole. Its own temporary files
    // go beside the target too, on the disk that must hold the result, not in the system's
    // temporary folder (the library would pack them cut short without a word when that fills up).
    const QString target = QFileInfo(path).absoluteFilePath();
    const QString temp = partFileOf(target);
    // Removes a temporary file left over from an earlier run before writing starts.
    QFile::remove(temp);

    lxw_workbook_options options{};
    // options keeps only a pointer into this array, so the array is kept alive until the workbook
    // is closed at the end of the function.
    QByteArray tmpdir = QFile::encodeName(QFileInfo(target).absolutePath());
    options.tmpdir = tmpdir.data();
    const QByteArray tempName = QFile::encodeName(temp);
    // errno is cleared so that a value left by earlier calls is not taken as the cause. When
    // workbook_new_opt fails without setting errno, EIO is reported instead.
    errno = 0;
    lxw_workbook* wb = workbook_new_opt(tempName.constData(), &options);
    if (!wb)
        return fail(fileWriteErrorText(target, errno ? errno : EIO));
    FormatCache formats(wb);
    const QStringList names = excelSheetNames(book);
    lxw_error e = LXW_NO_ERROR;
    // The loop stops at the first error, but the workbook is still closed below, which frees it.
    for (int s = 0; s < book.sheetCount() && e == LXW_NO_ERROR; ++s) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, names[s].toUtf8().constData());
        if (!ws) {
            e = LXW_ERROR_MEMORY_MALLOC_FAILED;
            break;
        }
        e = writeSheet(ws, book.sheet(s), formats);
        // An activeSheet outside the sheet range activates no sheet here, and the library's own
        // default stays in force.
        if (s == activeSheet)
            worksheet_activate(ws);
    }
    if (book.sheetCount() == 0 && !workbook_add_worksheet(wb, nullptr)) // an xlsx needs one sheet
        e = LXW_ERROR_MEMORY_MALLOC_FAILED;
    errno = 0;
    // workbook_close is called even after an error. errno is read straight after it, before any
    // other call can change it.
    const lxw_error closed = workbook_close(wb);
    const int closeErrno = errno;
    // An error from writing the sheets takes priority over the one from closing.
    if (e == LXW_NO_ERROR)
        e = closed;
    if (e != LXW_NO_ERROR) {
        QFile::remove(temp);
        // The writer's own texts are English: a system error behind them names the cause.
        return fail(closeErrno ? fileWriteErrorText(target, closeErrno)
                               : QStringLiteral("无法生成Excel文件“%1”（错误码 %2）").arg(target).arg(int(e)));
    }
    // A successful close does not prove the package is whole, so it is read back before it may
    // replace the target.
    if (const QString problem = packageProblem(temp); !problem.isEmpty()) {
        QFile::remove(temp);
        return fail(QStringLiteral("无法写入文件“%1”：%2，可能是磁盘空间不足，请清理磁盘空间后重试").arg(target, problem));
    }
    return commitFinishedFile(temp, target, error);
}

Workbook cleanExportCopy(const Workbook& original)
{
    Workbook copy = original;
    for (int s = 0; s < copy.sheetCount(); ++s) {
        Sheet& sh = copy.sheet(s);
        sh.setShowTopLabel(true);
        sh.setShowSideLabel(true);
        sh.setShowGridLines(true);
        sh.setReadOnlyColor(kWhite);
        // Every cell of the grid is recoloured, including cells covered by merges.
        for (int r = 1; r <= sh.rows(); ++r)
            for (int c = 1; c <= sh.cols(); ++c) {
                CellFormat& f = sh.cellAt(c, r)->format;
                f.backColor = kWhite;
                f.textColor = kBlack;
            }
    }
    return copy;
}

DumpOutcome dumpWorkbookToExcel(const Workbook& original, const QString& destFileName, int curSheet)
{
    DumpOutcome outcome;
    // The copy is made before any dialog, and all later steps work on it.
    const Workbook copy = cleanExportCopy(original);
    // A name passed in is used as it stands: no suffix is added and its length is not checked.
    // Both happen only for a name picked in the dialog.
    QString name = destFileName;
    if (name.trimmed().isEmpty()) {
        FileDialogRequest request;
        request.filter = kExcelFilter;
        request.defaultSuffix = kExcelSuffix;
        request.overwritePrompt = true;
        name = prompts().saveFileName(request);
        if (name.isEmpty()) {
            outcome.result = DumpResult::Cancelled;
            return outcome;
        }
        // A name such as "report", picked in the dialog, becomes "report.xlsx". A name that
        // already has any suffix keeps it.
        if (QFileInfo(name).suffix().isEmpty())
            name += u'.' + kExcelSuffix;
        if (fileNameTooLong(name)) {
            prompts().message(MessageKind::Warning, QString(), fileNameTooLongText(name));
            outcome.result = DumpResult::Cancelled;
            return outcome;
        }
    }
    // A curSheet that the copy does not have falls back to the first sheet.
    const int active = copy.hasSheet(curSheet) ? curSheet : 0;
    if (!exportWorkbookToXlsx(copy, name, active, &outcome.error)) {
        outcome.result = DumpResult::Failed;
        return outcome;
    }
    outcome.result = DumpResult::Written;
    outcome.fileName = name;
    prompts().message(MessageKind::Information, QString(), QStringLiteral("导出Excel成功！"));
    return outcome;
}

} // namespace vantrel::sheet
