// The report-text item of the print dialogs: the project's report document is laid out by the
// document model on A4 pages, with the footer (and, informally, the watermark) of the print mode
// drawn at print time only, and printed as one job to the current print target.
#include "PrintDialog.h"

#include "Common.h"
#include "DocumentPages.h"
#include "ProgramFolder.h"
#include "PublicVar.h"

#include <QFileInfo>

namespace {

QString documentOf(const ReportTextPrintRequest& request)
{
    return TCommon::GetTextFileName(request.sProjID, QString(), gsTaskCode, request.sModuleCode);
}

} // namespace

bool reportTextAvailable(const ReportTextPrintRequest& request)
{
    return QFileInfo::exists(documentOf(request));
}

bool printReportText(const ReportTextPrintRequest& request, QString* error)
{
    const QString path = documentOf(request);
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("报告文件%1不存在").arg(QFileInfo(path).fileName());
        return false;
    }
    const int mode = request.iReportFlag == 1 ? 1 : 0;
    const auto decorations =
        vantrel::document::decorationsFor(mode, request.sFooterText, programPath(QStringLiteral("Image/bg.bmp")));
    return vantrel::document::printDocumentFile(path, decorations, QFileInfo(path).fileName(), error);
}
