#pragma once
// A started program folder built from the generated resources (workbook and library databases,
// templates), with the acceptance year 2013 and module N, plus helpers to add projects.

#include "ScriptedPrompts.h"
#include "StatementServices.h"
#include "TestProgramFolder.h"

#include <QMap>
#include <functional>
#include <stdexcept>
#include <QString>
#include <QVariantList>
#include <gtest/gtest.h>

// Points the test program folder at the generated one when the environment does not.
struct GeneratedProgramFolder {
    GeneratedProgramFolder();
};

class StatementFixture : public ::testing::Test {
protected:
    GeneratedProgramFolder generated;
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;

    void SetUp() override;
    void TearDown() override;

    static void user(const QString& sql, const QVariantList& params = {});
    static QVariant userValue(const QString& sql, const QVariantList& params = {});
    static void addProject(const QString& id, const QString& name, int baseFlag);
    static void addYears(const QString& id, const QList<int>& years);
    static void setStatus(const QString& id, const QString& module, const QString& status);
    static QString status(const QString& id, const QString& module);
    // Replaces a summary view by a table of the same name holding the given rows.
    static void replaceView(const QString& view, const QString& columns, const QList<QVariantList>& rows);
};

// Records what a workspace asks of the binding and can make one sheet's store fail.
class RecordingServices : public StatementServices {
public:
    RecordingServices() { setStatementServices(this); }
    ~RecordingServices() override { setStatementServices(nullptr); }
    QList<int> loads;        // sheet index of every GetTableValue
    QList<int> stores;       // sheet index of every SaveTableValue
    int failStoreOf = -1;    // SaveTableValue of this sheet answers false
    int failLoadOf = -1;     // GetTableValue of this sheet throws once
    std::function<void()> duringStore; // runs inside every SaveTableValue
    std::function<void(int sheet, TCell* cell)> beforeLoad; // runs before every GetTableValue
    void GetTableValue(const QString& id, int year, const QString& file, const QString& dict, int rows, int sheet,
                       TCell* cell) override
    {
        loads << sheet;
        if (beforeLoad)
            beforeLoad(sheet, cell);
        if (sheet == failLoadOf) {
            failLoadOf = -1;
            throw std::runtime_error("load failed");
        }
        StatementServices::GetTableValue(id, year, file, dict, rows, sheet, cell);
    }
    bool SaveTableValue(const QString& id, int year, const QString& file, const QString& dict, int rows, int sheet,
                        TCell* cell) override
    {
        stores << sheet;
        if (duringStore)
            duringStore();
        if (sheet == failStoreOf)
            return false;
        return StatementServices::SaveTableValue(id, year, file, dict, rows, sheet, cell);
    }
};
