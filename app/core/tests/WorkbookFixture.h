#pragma once
// Builds the workbook tables that the login, the workbook settings and the database reset use,
// for as long as the generated template databases are not there: the template workbook gets
// tWorkBookYear, tProjInfo, tDataStatus and two statement tables (one of them yearly), and the
// library gets tDataTableList naming them. Existing tables are kept as they are.

#include <QString>
#include <QStringList>

class TestProgramFolder;

struct StatementTable {
    QString name;
    QString dataType; // "F" marks a yearly table
};

// Prepares the template databases in InitData; returns the statement tables of tDataTableList.
// The list always holds the test tables tBNTest1 (plain) and tBNTest2F (yearly), each with the
// columns sProjID, iYear and fValue.
QList<StatementTable> prepareTemplates(const TestProgramFolder& folder);
// Removes every workbook folder under UserData.
void clearWorkbooks(const TestProgramFolder& folder);
// A workbook made as the settings dialog makes it: a copy of the template holding `year`
// (no year row for year 0), with its DOC folder.
void addWorkbook(const TestProgramFolder& folder, const QString& name, int year);
QString workbookDb(const TestProgramFolder& folder, const QString& name);
// Rebuilds tProjInfo of a workbook with only the six columns of older versions (rows kept).
void makeOldProjInfo(const QString& dbPath);
