// Workbook year: each workbook's database stores its acceptance year in the single row of
// tWorkBookYear. Both operations open a connection of their own, so they work on any workbook,
// not only on the one the data module is connected to.
#include "Common.h"

#include "ErrorLog.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "Workbooks.h"

#include <QFileInfo>

namespace {

const QString kCaller = QStringLiteral("TCommon");

void reportYearError(const QString& operation)
{
    const QString text = exceptionText(std::current_exception());
    recordClientError(kCaller, operation, text);
    vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle, userErrorText(std::current_exception()));
}

} // namespace

QString TCommon::GetWorkBookYear(const QString& sWorkBook)
{
    const QString path = workbookDatabase(sWorkBook);
    if (!QFileInfo(path).isFile())
        return {};
    try {
        return readWorkbookYear(path);
    } catch (...) {
        // The workbook lists ask for every workbook's year: the message names the workbook and says
        // why its database cannot be read.
        const std::exception_ptr error = std::current_exception();
        recordClientError(kCaller, QStringLiteral("TCommon.GetWorkBookYear"), exceptionText(error));
        vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle,
                                   QStringLiteral("工作簿[") + sWorkBook + QStringLiteral("]：") +
                                       workbookDatabaseFailure(path, error) + QStringLiteral("。"));
        return {};
    }
}

bool TCommon::SetWorkBookYear(const QString& sWorkBook, int iYearLX)
{
    const QString path = workbookDatabase(sWorkBook);
    if (!QFileInfo(path).isFile())
        return false;
    try {
        writeWorkbookYear(path, iYearLX);
        return true;
    } catch (...) {
        reportYearError(QStringLiteral("TCommon.SetWorkBookYear"));
        return false;
    }
}
