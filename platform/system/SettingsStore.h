#pragma once
// Stand-in for the Windows registry: named keys holding string values, kept in one INI file.
// The default file lives in the user's configuration folder; tests point it elsewhere.

#include <QString>

namespace vantrel {

class SettingsStore {
public:
    static SettingsStore& instance();

    void setFile(const QString& path);
    QString file() const { return file_; }
    bool writeValue(const QString& key, const QString& name, const QString& value);
    QString readValue(const QString& key, const QString& name, const QString& defaultValue = {}) const;

private:
    SettingsStore();
    QString file_;
};

} // namespace vantrel
