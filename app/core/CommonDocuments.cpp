#include "Common.h"

#include "ProgramFolder.h"
#include "PublicVar.h"
#include "Workbooks.h"

QString TCommon::GetTextFileDir(const QString&, const QString&, const QString& sModuleCode)
{
    // The workbook's name is the user's folder name, used as stored.
    return workbookFolder(gsWorkBook) + QStringLiteral("/DOC/") + sModuleCode + QLatin1Char('/');
}

QString TCommon::GetTextFileName(const QString& sProjID, const QString&, const QString& sTaskCode,
                                 const QString& sModuleCode)
{
    return GetTextFileDir(sProjID, sTaskCode, sModuleCode) + sModuleCode + QLatin1Char('_') + sProjID +
           QStringLiteral(".DOC");
}
