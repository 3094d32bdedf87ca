#include "Common.h"

#include "ProgramFolder.h"
#include "PublicVar.h"

QString TCommon::GetTextFileDir(const QString&, const QString&, const QString& sModuleCode)
{
    return programPath(QStringLiteral("UserData/") + gsWorkBook + QStringLiteral("/DOC/") + sModuleCode + QLatin1Char('/'));
}

QString TCommon::GetTextFileName(const QString& sProjID, const QString&, const QString& sTaskCode,
                                 const QString& sModuleCode)
{
    return GetTextFileDir(sProjID, sTaskCode, sModuleCode) + sModuleCode + QLatin1Char('_') + sProjID +
           QStringLiteral(".DOC");
}

QString TCommon::GetEmptyTextFileName(const QString& sModuleCode)
{
    return programPath(QStringLiteral("InitData/") + sModuleCode + QStringLiteral("Empty.DOC"));
}
