#include "Common.h"

#include "ErrorLog.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "TCell.h"
#include "XlsxExport.h"

// Exports a clean copy of every sheet (no screen colours or locked-cell shading) to an Excel file;
// an empty name asks for one. Errors are logged with an empty caller label and shown.
void TCommon::DumpCellToExcel(vantrel::sheet::TCell* cllOriginal, const QString& sDestFileName, int iCurSheet)
{
    const vantrel::sheet::DumpOutcome outcome =
        vantrel::sheet::dumpWorkbookToExcel(cllOriginal->workbook(), sDestFileName, iCurSheet);
    if (outcome.result == vantrel::sheet::DumpResult::Failed) {
        recordClientError(QString(), QStringLiteral("TCommon.DumpCellToExcel"), outcome.error);
        vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle, QStringLiteral("系统错误，原因：") + outcome.error);
    }
}
