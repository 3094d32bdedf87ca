#pragma once
// Seam: Excel export of a sheet control for the administration windows. The service object's
// DumpCellToExcel (CommonExport.cpp) comes with the export change; until it is merged a sheet is
// exported through the clean-copy dump with the same handling: errors are logged under
// "TCommon.DumpCellToExcel" and shown as "系统错误，原因：" + the error text.
// SWITCH-OVER: replace the calls by Common->DumpCellToExcel(cell, sDestFileName, iCurSheet).

#include <QString>

namespace vantrel::sheet {
class TCell;
}

void dumpCellToExcel(vantrel::sheet::TCell* cell, const QString& sDestFileName, int iCurSheet);
