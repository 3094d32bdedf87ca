/*
 * Exports the workbook behind a sheet control to an Excel file through dumpWorkbookToExcel; when
 * that reports failure, it logs the error and shows it in an error box.
 */
#include "ExcelDump.h"

#include "ErrorLog.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "TCell.h"
#include "XlsxExport.h"

void dumpCellToExcel(vantrel::sheet::TCell* cell, const QString& sDestFileName, int iCurSheet)
{
    const vantrel::sheet::DumpOutcome outcome = vantrel::sheet::dumpWorkbookToExcel(cell->workbook(), sDestFileName, iCurSheet);
    if (outcome.result == vantrel::sheet::DumpResult::Failed) {
        recordClientError(QString(), QStringLiteral("TCommon.DumpCellToExcel"), outcome.error);
        vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle, QStringLiteral("系统错误，原因：") + outcome.error);
    }
}
