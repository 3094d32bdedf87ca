// Filling one sheet of the print template: page set-up from tSheetSetupCellPrint, the summary sheets
// through the statement workspace's summary fills (with the print dictionary, without progress,
// the parts of the sheet's label and the year of the list row), every other sheet through the print
// cell dictionary, and the cover from the project record of the acceptance year.
#include "PrintDialog.h"

#include "CllFile.h"
#include "Common.h"
#include "Database.h"
#include "Datam.h"
#include "ErrorLog.h"
#include "Prompts.h"
#include "ProgramFolder.h"
#include "PublicVar.h"
#include "SheetSetup.h"
#include "StatementRules.h"
#include "StatementTraits.h"
#include "SummarySheets.h"

#include <QFileInfo>
#include <stdexcept>

using vantrel::db::DataSet;

namespace {

// The parts a print sheet of a summary family shows: "X" the first third, "X(续1)" the second,
// "X(续2)" the last. Another label of the family fills every part.
std::pair<int, int> partsOfLabel(const QString& label, const QString& family, int perSheet)
{
    if (label == family)
        return {1, perSheet};
    if (label == family + QStringLiteral("(续1)"))
        return {perSheet + 1, 2 * perSheet};
    if (label == family + QStringLiteral("(续2)"))
        return {2 * perSheet + 1, 3 * perSheet};
    return {1, 0};
}

} // namespace

FillWriteBatch::FillWriteBatch()
{
    if (!Datam->cn.isOpen() || Datam->cn.isReadOnly())
        return;
    // A failed begin ends the print run: the caller's command boundary logs and shows it.
    scope_ = std::make_unique<vantrel::db::WriteScope>(Datam->cn, QStringLiteral("print_fill"));
}

FillWriteBatch::~FillWriteBatch()
{
    if (!scope_)
        return;
    try {
        scope_->commit();
    } catch (...) {
        recordClientError(QStringLiteral("TfrmPrint"), QStringLiteral("TfrmPrint.cmdOKClick"), exceptionText(std::current_exception()));
    }
}

QString TfrmPrint::printTemplatePath() const
{
    return programPath(QStringLiteral("cell/Print/") + sFileName.toLower());
}

// Opens the print template into Cell1 and keeps it as read; false, with Cell1 empty, when the file
// cannot be read (missing, damaged, cut short, declaring a sheet beyond the grid).
bool TfrmPrint::openPrintTemplate()
{
    const QString path = printTemplatePath();
    const QDateTime time = QFileInfo(path).lastModified();
    Cell1->closefile();
    template_ = vantrel::sheet::Workbook();
    templateFile_.clear();
    if (Cell1->OpenFile(path, QString()) != 1)
        return false;
    template_ = Cell1->workbook();
    templateFile_ = path;
    templateTime_ = time;
    return true;
}

// The template a print, preview or PDF run reads: one that cannot be read throws the message that
// names the file, so that nothing is printed from an empty workbook.
void TfrmPrint::requirePrintTemplate()
{
    if (!openPrintTemplate())
        throw vantrel::sheet::TemplateFileError(printTemplatePath(), Cell1->openFailure());
}

// Puts sheet `sheet` of the print template back as it was read, so that it is filled afresh (the
// 表5 sheet is printed once per year). The template is read when the dialog shows, when a run of
// sheet rows starts and when its file changed; for each row only its sheet is copied back, with the
// template's pictures (the background added by the row before).
void TfrmPrint::restoreTemplateSheet(int sheet)
{
    const QString path = printTemplatePath();
    const QDateTime time = QFileInfo(path).lastModified();
    vantrel::sheet::Workbook& book = Cell1->workbook();
    if (path != templateFile_ || time != templateTime_ || book.sheetCount() != template_.sheetCount() || !book.hasSheet(sheet)) {
        requirePrintTemplate();
        return;
    }
    book.sheet(sheet) = template_.sheet(sheet);
    book.setImages(template_.images());
}

bool TfrmPrint::fillSummary(int iSheet, const QString& label, int year)
{
    const StatementTraits& st = statementTraits(traits_.moduleCode);
    SummaryOptions options;
    options.dictTable = QStringLiteral("tDescribeCellPrint");
    options.useProgress = false;
    options.table5Year = year;
    options.table5DictPrefix = QStringLiteral("TBNDF");
    options.table4DateJoin = QStringLiteral("至");
    options.operationClass = traits_.attachedTable2 ? QStringLiteral("TfrmInputDataP") : QStringLiteral("TfrmInputDataN");
    options.rowBestHeight = [this](int row) { return Cell1->GetRowBestHeight(row); };
    SummarySheets sums(st, Cell1->workbook(), iSheet, sProjName, options);
    const auto withParts = [&](const QString& family, int perSheet) {
        const auto [first, last] = partsOfLabel(label, family, perSheet);
        options.firstPart = first;
        options.lastPart = last;
        options.fixedPart = label == family;
        return SummarySheets(st, Cell1->workbook(), iSheet, sProjName, options);
    };
    if (traits_.attachedTable2) {
        if (label.left(3) != QStringLiteral("附表2"))
            return true;
        SummarySheets parts = withParts(QStringLiteral("附表2"), 6);
        parts.GetSumAttachedTable2(sProjID);
        return !parts.failed();
    }
    const QString family = label.left(2);
    if (family == QStringLiteral("表2")) {
        sums.GetSumTable2(sProjID);
        return !sums.failed();
    }
    if (family == QStringLiteral("表4")) {
        sums.GetSumTable4(sProjID);
        return !sums.failed();
    }
    if (family == QStringLiteral("表3")) {
        SummarySheets parts = withParts(family, 4);
        parts.GetSumTable3(sProjID);
        return !parts.failed();
    }
    SummarySheets parts = withParts(family, 4);
    parts.GetSumTable5(sProjID);
    return !parts.failed();
}

void TfrmPrint::fillCover(int iSheet)
{
    DataSet ds(&Datam->cn);
    // The project's row of the current acceptance year: a project kept over several acceptance years
    // has one row per year.
    Common->ExecSQLQuery(ds, QStringLiteral("Select * from tProjInfo Where sProjID=? And iYearLX=?"), {sProjID, giYearLX});
    const bool row = ds.recordCount() > 0;
    if (row) {
        const QString classText = coverClassText(ds.asString(QStringLiteral("sClassLevel")), ds.asInteger(QStringLiteral("iClassPeriodFlag")),
                                                 ds.asInteger(QStringLiteral("iClassPeriodYear")),
                                                 ds.asInteger(QStringLiteral("iClassPeriodMonth")));
        if (!classText.isEmpty())
            Cell1->SetCellString(14, 1, iSheet, classText);
    }
    Cell1->SetCellString(14, 2, iSheet, coverBaseText(iBaseFlag));
    const QString level = coverLevelText(sProjID);
    if (!level.isEmpty())
        Cell1->SetCellString(5, 5, iSheet, level);
    if (row) {
        const QString oldId = coverOldIdText(sProjID, ds.asString(QStringLiteral("sOldProjID")));
        if (!oldId.isEmpty())
            Cell1->SetCellString(3, 8, iSheet, oldId);
    }
}

bool TfrmPrint::summarySheet(const QString& label, const QString& dataType) const
{
    const QString family = label.left(2);
    return !traits_.attachedTable2 &&
           (family == QStringLiteral("表2") || family == QStringLiteral("表3") || family == QStringLiteral("表4") ||
            (family == QStringLiteral("表5") && dataType != QStringLiteral("F")));
}

bool TfrmPrint::GetTableValue(int iSheet, int iYearArg)
{
    bool filled = true;
    const bool ran = runGuarded(QStringLiteral("TfrmPrint"), QStringLiteral("TfrmPrint.GetTableValue"), [&] {
        Cell1->SetCurSheet(iSheet);
        const std::optional<SheetSetup> setup = readSheetSetup(sFileName, iSheet, SheetSetupTable::Print);
        if (!setup)
            return;
        Cell1->PrintSetOrient(setup->iOriental);
        Cell1->PrintSetMargin(setup->iTop * 10, setup->iLeft * 10, setup->iBottom * 10, setup->iRight * 10);
        Cell1->PrintSetTopTitle(setup->iTitleStartRow, setup->iTitleEndRow);

        const QString label = Cell1->GetSheetLabel(Cell1->GetCurSheet());
        if (summarySheet(label, sProjType)) {
            filled = fillSummary(iSheet, label, iYearArg);
        } else {
            const int rowCount = setup->iRowCount;
            int n = 0;
            if (rowCount != 0) {
                const QString table = setup->sActiveTableName.trimmed();
                // A table name from the library: a plain identifier or nothing.
                if (!vantrel::db::isIdentifier(table))
                    throw std::runtime_error(QStringLiteral("表名无效：%1").arg(table).toStdString());
                DataSet rows(&Datam->cn);
                Common->ExecSQLQuery(rows, QStringLiteral("Select * from ") + table +
                                               QStringLiteral(" Where sProjID=? And iYear=?"),
                                     {sProjID, iYear});
                n = rows.recordCount();
                vantrel::waits().processEvents();
                Common->AppendRowEx(setup->iStartRow, n, setup->iStartRow, 0, Cell1);
            }
            Common->GetTableValue(sProjID, iYear, sFileName, QStringLiteral("tDescribeCellPrint"), n, iSheet, Cell1);
            if (label == QStringLiteral("封面"))
                fillCover(iSheet);
            if (traits_.attachedTable2)
                filled = fillSummary(iSheet, label, iYearArg);
        }
        Cell1->CalculateSheet(iSheet);
    });
    return ran && filled;
}
