/*
 * Sets up a temporary program folder for one test. It copies the subfolders and the .ini and .mdb
 * files from the folder named by VANTREL_PROGRAM_DIR, creates empty databases where none were
 * copied, and fills in the image, skin and help folders from the sources. start() resets the
 * globals, points the settings at the folder's registry.ini and builds the application objects.
 * stop() undoes this only after a start. The destructor calls stop() before the temporary
 * directory is removed.
 */
#include "TestProgramFolder.h"

#include "Database.h"
#include "PublicVar.h"
#include "SettingsStore.h"
#include "ShellActions.h"
#include "StartUp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestProgramFolder::TestProgramFolder()
{
    // When the variable is unset or names no directory, nothing is copied and the folder starts
    // empty.
    const QString source = qEnvironmentVariable("VANTREL_PROGRAM_DIR");
    const QDir src(source);
    if (!source.isEmpty() && src.exists()) {
        const auto entries = src.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const QFileInfo& e : entries) {
            // Subfolders are copied whole; of the top-level files, only .ini and .mdb are taken.
            if (e.isDir())
                vantrel::copyFolderTree(e.absoluteFilePath(), dir_.path() + QLatin1Char('/') + e.fileName());
            else if (e.suffix() == QStringLiteral("ini") || e.suffix() == QStringLiteral("mdb"))
                QFile::copy(e.absoluteFilePath(), dir_.path() + QLatin1Char('/') + e.fileName());
        }
    }
    // Without a generated folder the databases are empty, so a test can still create what it needs.
    QDir().mkpath(path() + QStringLiteral("InitData"));
    for (const QString& name : {QStringLiteral("InitData/VANTRELdb.mdb"), QStringLiteral("InitData/VANTRELLib.mdb")}) {
        // An existing database from the copy is kept; only a missing one is created as a new file.
        if (!QFile::exists(file(name))) {
            vantrel::db::Connection cn;
            cn.create(file(name));
        }
    }
    // Pictures, skins and help are copied from the sources when the generated folder lacks them.
    for (const QString& name : {QStringLiteral("Image"), QStringLiteral("Skins"), QStringLiteral("Help")}) {
        const QString from = QStringLiteral(VANTREL_STATIC_DIR "/") + name;
        // Copied only when the folder lacks it and the source folder exists.
        if (!QFileInfo::exists(file(name)) && QFileInfo(from).isDir())
            vantrel::copyFolderTree(from, file(name));
    }
    // Removed so that errorLog() starts empty for this test.
    QFile::remove(file(QStringLiteral("VANTRELCltErr.log")));
}

TestProgramFolder::~TestProgramFolder() { stop(); }

void TestProgramFolder::start()
{
    // Clears globals left by an earlier test before new objects are created on this folder.
    resetPublicVars();
    vantrel::SettingsStore::instance().setFile(file(QStringLiteral("registry.ini")));
    createApplicationObjects(path());
    started_ = true;
}

void TestProgramFolder::stop()
{
    // Makes stop() a no-op without a start or when called twice, e.g. by the destructor after an
    // explicit stop.
    if (!started_)
        return;
    destroyApplicationObjects();
    resetPublicVars();
    started_ = false;
}

QString TestProgramFolder::errorLog() const
{
    QFile f(file(QStringLiteral("VANTRELCltErr.log")));
    // A missing log reads as an empty string.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}
