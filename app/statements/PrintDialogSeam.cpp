#include "PrintDialogSeam.h"

#include "Common.h"
#include "Prompts.h"
#include "PublicVar.h"

#include <QFile>
#include <QFileInfo>

namespace {

StatementPrintDialogProvider& provider()
{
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
    // A file name takes 255 bytes; ".pdf" and the suffix of the temporary file written beside the
    // target first must fit as well.
    constexpr qsizetype kNameBytes = 255 - 4 - 16;
    const QString head = TCommon::ChangeString(projID + QLatin1Char('_'));
    QString tail = TCommon::ChangeString(projName);
    while (!tail.isEmpty() && QFile::encodeName(head + tail).size() > kNameBytes)
        tail.chop(tail.size() > 1 && tail.back().isLowSurrogate() ? 2 : 1);
    return head + tail;
}

QString askPdfFileName(const QString& proposedName, const QString& filter)
{
    vantrel::FileDialogRequest request;
    request.fileName = proposedName;
    request.filter = filter;
    request.overwritePrompt = false;
    QString name = vantrel::prompts().saveFileName(request);
    if (name.isEmpty())
        return {};
    if (name.trimmed().isEmpty()) {
        vantrel::prompts().message(vantrel::MessageKind::Warning, gsSystemTitle, QStringLiteral("文件名不能为空！"));
        return {};
    }
    if (!name.endsWith(QStringLiteral(".pdf")))
        name += QStringLiteral(".pdf");
    if (QFileInfo::exists(name) &&
        !vantrel::prompts().askYesNo(gsSystemTitle, QStringLiteral("您要导出的文件已经存在，是否覆盖？")))
        return {};
    return name;
}
