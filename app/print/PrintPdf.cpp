// PDF export: every chosen item printed through the PDF kit, one part file per print job in the
// work folder (01.pdf, 02.pdf … 99.pdf, 100.pdf), the parts merged into part 01, and part 01 copied
// to the destination. The destination is replaced only by a complete file: a failed run leaves an
// existing file as it was. Our PDF writes are synchronous, so no pause waits for a job.
#include "PrintDialog.h"

#include "Common.h"
#include "Database.h"
#include "Datam.h"
#include "ErrorLog.h"
#include "PdfKit.h"
#include "PdfRunFolder.h"
#include "PrintRouter.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "SafeFile.h"
#include "SheetSetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

#include <optional>
#include <stdexcept>

using vantrel::db::DataSet;
using vantrel::MessageKind;

namespace {

// The project's row of the acceptance year with its first and last budget year; none without a row.
struct YearRange {
    QString sProjID;
    QString sProjName;
    int first = 0;
    int last = 0;
};

std::optional<YearRange> yearRangeOf(const QString& id)
{
    DataSet rs(&Datam->cn);
    Common->ExecSQLQuery(rs, QStringLiteral("Select * from vProjInfoWithYear Where sProjID=? And iYearLX=?"), {id, giYearLX});
    if (rs.recordCount() == 0)
        return std::nullopt;
    return YearRange{rs.asString(QStringLiteral("sProjID")), rs.asString(QStringLiteral("sProjName")),
                     rs.asInteger(QStringLiteral("iMinYear")), rs.asInteger(QStringLiteral("iMaxYear"))};
}

// The statement tables with fixed rows that a sheet of the print template reads through the print
// dictionary. Views and the project table take no key row; a name that is not a plain table name is
// passed over.
QStringList keyRowTables(const QString& file, int sheet)
{
    DataSet tables(&Datam->cnLib);
    Common->ExecSQLQuery(tables,
                         QStringLiteral("select distinct sTableName from tDescribeCellPrint where sFileName=? and "
                                        "iSheetIndex=? and iFixedTable<>0"),
                         {file, sheet});
    QStringList names;
    for (tables.first(); !tables.eof(); tables.next()) {
        const QString table = tables.asString(QStringLiteral("sTableName")).trimmed();
        const QString lower = table.toLower();
        if (vantrel::db::isIdentifier(table) && !lower.startsWith(QLatin1Char('v')) && lower != QStringLiteral("tprojinfo"))
            names << table;
    }
    return names;
}

// The row (project, year) of a statement table, unless it is there already.
void writeKeyRow(const QString& table, const QString& id, int year)
{
    const QString& name = vantrel::db::identifier(table);
    Common->ExecSQLCommand(QStringLiteral("insert into ") + name +
                               QStringLiteral(" (sProjID, iYear) select ?, ? where not exists (select 1 from ") + name +
                               QStringLiteral(" where sProjID=? and iYear=?)"),
                           {id, year, id, year});
}

} // namespace

void TfrmPrint::SetPDFPrintFileName()
{
    ++iPDFPrintIndex;
    vantrel::FPC_SetDestFullPath(vantrel::pdfPartFile(sAutoSaveDir, iPDFPrintIndex));
}

bool TfrmPrint::PrintContent()
{
    setButtons(false);
    const bool ok = printLoop(true);
    setButtons(true);
    return ok;
}

// The budget years of a base project at year 0 after its own printout, in ascending order, in the
// same file (audit and income and expenditure dialogs).
bool TfrmPrint::yearPdfRunDue() const
{
    return traits_.yearPdfRun && iBaseFlag == 1 && iYear == 0 && iPDFPringFlag == 1;
}

// The fills of the per-year sheets add the missing key row (project, year) of each statement table
// they read, and the summary views then count that year. Those rows are written here, before the
// year-0 sheets are filled, so that 表2 of this run already lists every year the run prints (as
// every later run and the statement workspace then do).
void TfrmPrint::writeYearKeyRows()
{
    const std::optional<YearRange> years = yearPdfRunDue() ? yearRangeOf(sProjID) : std::nullopt;
    if (!years)
        return;
    for (int y = years->first; y <= years->last && years->first > 0; ++y)
        writeKeyRowsOfYear(years->sProjID, y);
}

// The key rows of one budget year: for each item of that year's template that the run prints and
// that is filled through the print dictionary, the tables the sheet reads.
void TfrmPrint::writeKeyRowsOfYear(const QString& id, int year)
{
    const QString type = Common->GetDataTypeCodeFromProjID(id, year);
    const QString file = gsTaskCode + traits_.moduleCode + type + QStringLiteral(".cll");
    for (const SheetSetup& item : readSheetSetups(file, SheetSetupTable::Print)) {
        if ((!sPrintFlag.isEmpty() && item.sPrintFlag != sPrintFlag) || item.sSheetName == traits_.reportName ||
            summarySheet(item.sSheetName, type))
            continue;
        for (const QString& table : keyRowTables(file, item.iSheetIndex))
            writeKeyRow(table, id, year);
    }
}

void TfrmPrint::yearPdfRun()
{
    const std::optional<YearRange> years = yearPdfRunDue() ? yearRangeOf(sProjID) : std::nullopt;
    if (!years)
        return;
    sProjID = years->sProjID;
    sProjName = years->sProjName;
    iBaseFlag = Common->GetBaseFlag(sProjID);
    for (int y = years->first; y <= years->last && years->first > 0; ++y) {
        iYear = y;
        sProjType = Common->GetDataTypeCodeFromProjID(sProjID, y);
        sFileName = gsTaskCode + traits_.moduleCode + sProjType + QStringLiteral(".cll");
        RefreshListView();
        vantrel::waits().processEvents();
        for (int i = 0; i < lvSheet->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = lvSheet->topLevelItem(i);
            if (item->isSelected())
                printRow(item, true);
        }
    }
}

// Copies a finished part file over the destination whole: an existing file stays as it was until
// the copy is on the disk. The copy is titled with the project, which PDF readers show (the parts
// carry the names of their sheets).
bool TfrmPrint::copyFinished(const QString& part, const QString& target)
{
    return vantrel::copyPdfWithTitle(part, target, QLatin1Char('[') + sProjID + QStringLiteral("] ") + sProjName, &pdfError_);
}

int TfrmPrint::PrintPDF(const QString& autoSaveDir, const QString& fileName)
{
    iPDFPrintIndex = 0;
    sAutoSaveDir = autoSaveDir;
    pdfError_.clear();
    vantrel::setPdfErrorDetail(QString());
    if (fileName.trimmed().isEmpty()) {
        pdfError_ = QStringLiteral("文件名不能为空");
        return 0;
    }
    // A copy that a killed run left beside the destination goes with this run, whatever its end.
    QFile::remove(vantrel::partFileOf(fileName));
    // The user may keep files in the work folder: the run's parts go to a private folder of its own
    // inside it, which outlives the kit (its end writes what is still unwritten) and is removed last.
    vantrel::PdfRunFolder runFolder(autoSaveDir);
    // The run's jobs share one document (each font embedded once); the parts are cut from it.
    vantrel::PdfKitSession kit(vantrel::PdfKitSession::OneDocument);
    if (!kit.ok()) {
        pdfError_ = vantrel::pdfKitLastError();
        return 0;
    }
    // The parts are named after the run's folder while the run lasts.
    struct WorkFolder {
        QString& field;
        QString kept;
        ~WorkFolder() { field = kept; }
    } workFolder{sAutoSaveDir, sAutoSaveDir};
    try {
        if (!runFolder.ok())
            throw std::runtime_error(runFolder.error().toStdString());
        sAutoSaveDir = runFolder.path();
        if (!PrintContent()) {
            pdfError_ = QStringLiteral("打印过程中出现错误，PDF文件没有生成");
            return 0;
        }
        if (vantrel::pdfKitWriteParts() != 0)
            throw std::runtime_error(QStringLiteral("不能写入PDF文件：%1").arg(vantrel::pdfKitLastError()).toStdString());
        if (iPDFPrintIndex == 0 || !QFileInfo::exists(vantrel::pdfPartFile(sAutoSaveDir, 1))) {
            pdfError_ = QStringLiteral("没有可以转换的内容");
            return 0;
        }
        // Parts 02 … n appended to part 01 in numeric order, in one pass.
        const QString first = vantrel::pdfPartFile(sAutoSaveDir, 1);
        QStringList parts;
        for (int k = 1; k <= iPDFPrintIndex; ++k)
            parts << vantrel::pdfPartFile(sAutoSaveDir, k);
        if (parts.size() > 1 && vantrel::FPC_MergeDocumentList(parts, first) != 0)
            throw std::runtime_error(QStringLiteral("合并PDF文件失败：%1").arg(vantrel::pdfKitLastError()).toStdString());
        if (!copyFinished(first, fileName))
            return 0;
        return 1;
    } catch (...) {
        // The callers show the failure with this text, once.
        pdfError_ = exceptionText(std::current_exception());
        return 0;
    }
}

void TfrmPrint::btnPDFClick()
{
    if (lvSheet->selectedItems().isEmpty()) {
        vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, QStringLiteral("对不起，请先选择要打印的报表！"));
        return;
    }
    const QString name = askPdfFileName(pdfFileNameOf(sProjID, sProjName), QStringLiteral("PDF文件(*.pdf)|*.pdf"));
    if (name.isEmpty())
        return;
    sAutoSaveDir = gsExePath + QStringLiteral("PDF");
    if (PrintPDF(sAutoSaveDir, name) == 1) {
        vantrel::prompts().message(MessageKind::Information, gsSystemTitle, QStringLiteral("打印完毕！"));
    } else {
        const QString detail = vantrel::pdfErrorDetail();
        recordClientError(QStringLiteral("TfrmPrint"), QStringLiteral("TfrmPrint.btnPDFClick"),
                          detail.isEmpty() ? pdfError_ : pdfError_ + QStringLiteral(" (") + detail + QLatin1Char(')'));
        vantrel::prompts().message(MessageKind::Error, gsSystemTitle,
                                   QStringLiteral("打印PDF文件失败，请检查Foxit PDF Printer虚拟打印机驱动是否安装正确！") +
                                       (pdfError_.isEmpty() ? QString() : QStringLiteral("\n") + pdfError_));
    }
}
