/*
 * Defines the process-wide settings and resetPublicVars, which puts each back to the value given
 * at its definition.
 */
#include "PublicVar.h"

QString gsDBPassword;
QString gsZipPassword;
QString gsTaskCode = QStringLiteral("B");
QString gsModuleCode;
QString gsExePath;
QString gsErrLogFile;
QString gsWorkBook;
int giYearLX = 0;

void resetPublicVars()
{
    gsDBPassword.clear();
    gsZipPassword.clear();
    gsTaskCode = QStringLiteral("B");
    gsModuleCode.clear();
    gsExePath.clear();
    gsErrLogFile.clear();
    gsWorkBook.clear();
    giYearLX = 0;
}
