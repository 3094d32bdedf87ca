#pragma once
// Workbooks: the subfolders of the program folder's UserData, each with its own user database.
// Workbook names are folder names chosen by the user, so they are joined to paths as they are and
// never pass through the canonical spelling of programPath().

#include <QString>
#include <QStringList>
#include <exception>

// The five year workbooks that ship with the program: listed first, never renamed or deleted.
const QStringList& yearWorkbooks();
bool isYearWorkbook(const QString& name);

// gsExePath + "UserData/" + name, and the workbook's database file in it.
QString workbookFolder(const QString& name);
QString workbookDatabase(const QString& name);

// The workbook names under `userDataFolder`: the existing year workbooks first, then every other
// subfolder; each group in name order without regard to case.
QStringList listWorkbooks(const QString& userDataFolder);

// False for names that cannot be a workbook folder of their own: "." and "..", names beginning with
// a dot (hidden, so never listed again) and names holding a path separator.
bool isValidWorkbookName(const QString& name);

// The acceptance year stored in the database file `databaseFile` (the single row of tWorkBookYear),
// as decimal text; empty when the table holds no year. Throws when the file cannot be read.
QString readWorkbookYear(const QString& databaseFile);
// Why the database file of a workbook could not be read, in the user's words: the file and the cause
// of `error` ("无法读取数据库文件“…”（数据库文件已损坏）").
QString workbookDatabaseFailure(const QString& databaseFile, std::exception_ptr error);
// Replaces the stored year of the database file `databaseFile` in one transaction; throws on failure.
void writeWorkbookYear(const QString& databaseFile, int year);
