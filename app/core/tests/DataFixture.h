#pragma once
// A started program folder whose databases hold the few tables the data services read, created
// here until the generated template databases ship: tProjInfo, tProjYear, tDataStatus on the user
// database, the cell dictionary, sheet layouts and coded values on the library database.

#include "ScriptedPrompts.h"
#include "TestProgramFolder.h"

#include <QString>
#include <QVariantList>
#include <gtest/gtest.h>

#include <ostream>

class DataFixture : public ::testing::Test {
protected:
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;

    void SetUp() override;

    // Statements on the two connections, for setting up and checking.
    static void user(const QString& sql, const QVariantList& params = {});
    static void lib(const QString& sql, const QVariantList& params = {});
    static QVariant userValue(const QString& sql, const QVariantList& params = {});

    static void addProject(const QString& id, const QString& name, int baseFlag, int yearLX = 2013);
    static void addYears(const QString& id, int from, int to, int yearLX = 2013);
};
