/*
 * Keeps one process-wide provider of print dialogs: setStatementPrintDialogProvider stores it and
 * statementPrintDialog asks it, yielding nullptr while none is set. Also builds a project's PDF
 * base name and asks the user for a PDF path, refusing blank or too-long names and confirming any
 * overwrite.
 */
#include "PrintDialogSeam.h"

#include "OutputFileName.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "SafeFile.h"

#include <QFileInfo>

namespace {

StatementPrintDialogProvider& provider()
{
    // A function-local static, created on first call, so registering and asking work in any order.
    static StatementPrintDialogProvider p;
    return p;
}

} // namespace

void setStatementPrintDialogProvider(StatementPrintDialogProvider p)
{
    provider() = std::move(p);
}

StatementPrintDialog* statementPrintDialog(const QString& moduleCode)
{
    return provider() ? provider()(moduleCode) : nullptr;
}

QString pdfFileNameOf(const QString& projID, const QString& projName)
{
    return projectFileName(QString(), projID, projName, QStringLiteral(".pdf"));
}

QString askPdfFileName(const QString& proposedName, const QString& filter)
{
    vantrel::FileDialogRequest request;
    request.fileName = proposedName;
    request.filter = filter;
    request.overwritePrompt = false;
    QString name = vantrel::prompts().saveFileName(request);
    // An empty name means the dialog was cancelled and returns silently; a name of only spaces
    // gets a warning.
    if (name.isEmpty())
        return {};
    if (name.trimmed().isEmpty()) {
        vantrel::prompts().message(vantrel::MessageKind::Warning, gsSystemTitle, QStringLiteral("文件名不能为空！"));
        return {};
    }
    if (!name.endsWith(QStringLiteral(".pdf")))
        name += QStringLiteral(".pdf");
    if (vantrel::fileNameTooLong(name)) {
        vantrel::prompts().message(vantrel::MessageKind::Warning, gsSystemTitle, vantrel::fileNameTooLongText(name));
        return {};
    }
    if (QFileInfo::exists(name) &&
        !vantrel::prompts().askYesNo(gsSystemTitle, QStringLiteral("您要导出的文件已经存在，是否覆盖？")))
        return {};
    return name;
}
