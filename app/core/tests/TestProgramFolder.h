#pragma once
// A fresh program folder in a temporary directory for one test: a copy of the generated program
// folder (databases, templates, workbooks, settings) when the build has one, and the objects of the
// run (data module, service object, windows) created on it by start().

#include <QString>
#include <QTemporaryDir>

class TestProgramFolder {
public:
    TestProgramFolder();
    ~TestProgramFolder();
    TestProgramFolder(const TestProgramFolder&) = delete;
    TestProgramFolder& operator=(const TestProgramFolder&) = delete;

    QString path() const { return dir_.path() + QLatin1Char('/'); }
    QString file(const QString& relative) const { return path() + relative; }
    // Creates the objects of the run on this folder (the caller installs ScriptedPrompts first).
    void start();
    void stop();
    // Reads the whole error log.
    QString errorLog() const;

private:
    QTemporaryDir dir_;
    bool started_ = false;
};
