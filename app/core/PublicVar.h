#pragma once
// Process-wide settings: one global each, living for the whole run and read by every window and
// service. Constants never change; the variables are set only by the data module (program folder,
// error log), the login (workbook, acceptance year) and the main window's commands (module code).

#include <QString>

inline const QString gsVersion = QStringLiteral("V2.0");
inline const QString gsDBFileName = QStringLiteral("VANTRELdb.mdb");
inline const QString gsLibDBFileName = QStringLiteral("VANTRELLib.mdb");
inline const QString gsSystemTitle = QStringLiteral("Orvane财务验收管理系统 V2.0");
inline const QString gsProgramName = QStringLiteral("VANTRELClt");
inline const QString gsBarCodeDefault = QStringLiteral("BP");
inline const QString gsCompanyKey = QStringLiteral("Morvend软件研究所");
inline constexpr int giSqlTrace = 0;

// The database password and the data-package password are settings of the program folder
// (Setup.ini, section [Security]); the data module reads them at start-up. They are never logged,
// shown or written into a document.
extern QString gsDBPassword;
extern QString gsZipPassword;
// The fixed values the system has always used: taken when Setup.ini is missing, unreadable or
// leaves a password empty, so that packages stay readable and the log keeps masking them.
inline const QString gsDBPasswordDefault = QStringLiteral("Orv#Acc2016db");
inline const QString gsZipPasswordDefault = QStringLiteral("Orv#Pkg2016zov");

extern QString gsTaskCode;   // always "B"
extern QString gsModuleCode; // "N", "M", "P" or empty
extern QString gsExePath;    // program folder, always ending in "/"
extern QString gsErrLogFile; // gsExePath + gsProgramName + "Err.log"
extern QString gsWorkBook;   // folder name of the current workbook under UserData
extern int giYearLX;         // acceptance year of the current workbook; 0 before the first login

// Resets every variable to its value at start (tests build several program folders in one process).
void resetPublicVars();
