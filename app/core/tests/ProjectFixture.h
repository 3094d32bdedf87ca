#pragma once
// A workbook for tests of the project record and the administration windows: a fresh user database
// with the project tables, the two views the windows read and three statement tables (one each of
// the data types D, E and F), listed in the library's tDataTableList. Call after
// TestProgramFolder::start(); it points the data module's connection at the new workbook.

#include <QString>
#include <QVariantList>

class TestProgramFolder;

class ProjectWorkbook {
public:
    explicit ProjectWorkbook(TestProgramFolder& folder, int yearLX = 2013,
                             const QString& name = QStringLiteral("2013验收"));

    // A tProjInfo row (and, for base data, its years) written directly, without the record's rules.
    void addProject(const QString& id, const QString& name, int baseFlag = 0, int startYear = 0, int endYear = 0,
                    int yearLX = 0);
    void setStatus(const QString& id, const QString& module, const QString& status, double reportDate = 0,
                   int yearLX = 0);
    // A statement row in each of the three statement tables.
    void addStatementRows(const QString& id, int year);
    // Creates an empty report document of the project and module; returns its path.
    QString addDocument(const QString& module, const QString& id);

    int count(const QString& sql, const QVariantList& params = {}) const;
    QString text(const QString& sql, const QVariantList& params = {}) const;
    QString path() const { return path_; }

    static const QStringList kStatementTables;

private:
    QString path_;
    int yearLX_;
};
