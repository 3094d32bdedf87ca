#pragma once
// One row of a template's sheet set-up: the library tables tSheetSetupCell (statement templates) and
// tSheetSetupCellPrint (print templates, with their print flag and order). Fields keep the columns'
// names. Every reader of those tables goes through readSheetSetups / readSheetSetup.

#include <QList>
#include <QString>

#include <optional>

struct SheetSetup {
    QString sFileName;
    int iSheetIndex = 0;
    QString sSheetName;       // the sheet's label ("封面", "表1", …)
    QString sActiveTableName; // statement table of the sheet's rows
    QString sFullChineseName;
    QString sDateTypeCode;
    int iTop = 0, iLeft = 0, iBottom = 0, iRight = 0; // print margins in millimetres
    int iTitleStartRow = 0, iTitleEndRow = 0;         // rows repeated on each printed page
    int iStartRow = 0;                                // format row of a growing sheet: entered rows go below it
    int iEndRow = 0;                                  // last row of the growing part in the template
    int iRowCount = 0;                                // rows of the template below the growing part (0: a fixed sheet)
    int iOriental = 0;                                // print orientation
    // tSheetSetupCellPrint only.
    QString sPrintFlag;
    int iPrintIndex = 0;

    // A sheet whose rows grow: rows can be inserted, appended and removed.
    bool growing() const { return iStartRow != 0 || iEndRow != 0; }
};

enum class SheetSetupTable { Input, Print };

// "tSheetSetupCell" or "tSheetSetupCellPrint".
QString sheetSetupTableName(SheetSetupTable table);

// Every set-up row of one template file, in sheet order (read from the library connection).
QList<SheetSetup> readSheetSetups(const QString& sFileName, SheetSetupTable table = SheetSetupTable::Input);
// The set-up row of one sheet; nothing when the template has none for it.
std::optional<SheetSetup> readSheetSetup(const QString& sFileName, int iSheetIndex,
                                         SheetSetupTable table = SheetSetupTable::Input);
