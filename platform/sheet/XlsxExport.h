#pragma once
// Excel export: a workbook written as .xlsx through libxlsxwriter (sheet names, values as numbers
// or text, number formats, merges, column widths, row heights, hidden rows, colours, page set-up),
// and the clean-copy export behind the service object's DumpCellToExcel.

#include "Workbook.h"

#include <QString>

class QWidget;

namespace vantrel::sheet {

// The save dialog's filter and default extension of every Excel export.
inline const QString kExcelFilter = QStringLiteral("Excel文件(*.xlsx)|*.xlsx");
inline const QString kExcelSuffix = QStringLiteral("xlsx");

// Writes `book` to `path` (whole or not at all); `activeSheet` is the sheet Excel opens on.
// False with `error` set on failure.
bool exportWorkbookToXlsx(const Workbook& book, const QString& path, int activeSheet = 0, QString* error = nullptr);

// Sheet names as Excel accepts them: at most 31 characters, none of []:*?/\, unique
// (case-insensitively), never empty.
QStringList excelSheetNames(const Workbook& book);

// The copy that an Excel export writes: every sheet with labels and grid lines shown, the
// read-only colour white, and every cell white with black text.
Workbook cleanExportCopy(const Workbook& original);

enum class DumpResult { Written, Cancelled, Failed };
struct DumpOutcome {
    DumpResult result = DumpResult::Failed;
    QString fileName;   // the file written
    QString error;      // why it failed
};

// Exports a clean in-memory copy of `original` (see cleanExportCopy) with sheet `curSheet`
// active. An empty `destFileName` asks through the prompt service's save dialog (filter
// kExcelFilter, default extension "xlsx", overwrite prompt); a cancelled dialog writes nothing
// and shows nothing, and a chosen name longer than a file name may be is refused there with a
// message that says so (and counts as cancelled). After a successful export the information box "导出Excel成功！" is shown.
// Failures are returned, not shown: the caller logs them and shows "系统错误，原因：" + error.
DumpOutcome dumpWorkbookToExcel(const Workbook& original, const QString& destFileName, int curSheet);

} // namespace vantrel::sheet
