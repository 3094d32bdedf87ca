/*
 * Keeps named keys of string values in one INI file. One process-wide instance holds the file
 * path, which defaults to vantrel/registry.ini under the user's configuration folder and can be
 * changed with setFile. Each read or write opens the file anew through IniFile.
 */
#include "SettingsStore.h"

#include "IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vantrel {

SettingsStore& SettingsStore::instance()
{
    static SettingsStore store;
    return store;
}

SettingsStore::SettingsStore()
{
    file_ = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/vantrel/registry.ini");
}

void SettingsStore::setFile(const QString& path) { file_ = path; }

bool SettingsStore::writeValue(const QString& key, const QString& name, const QString& value)
{
    // The folder is created first so that the first write on a new machine can create the file.
    // The result of mkpath is ignored, so a failure shows only in writeString's result.
    QDir().mkpath(QFileInfo(file_).absolutePath());
    return IniFile(file_).writeString(key, name, value);
}

QString SettingsStore::readValue(const QString& key, const QString& name, const QString& defaultValue) const
{
    return IniFile(file_).readString(key, name, defaultValue);
}

} // namespace vantrel
