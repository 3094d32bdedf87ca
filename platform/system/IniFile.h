#pragma once
// Windows-style INI files ([Section] / Key=Value), read and written as UTF-8 text.
// Section and key names compare without regard to case, as the Windows profile functions do;
// the file keeps its order and the spelling it was written with.

#include <QString>
#include <QStringList>

namespace vantrel {

class IniFile {
public:
    explicit IniFile(QString path);

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Writes the value at once (the file is created when missing); false with `error` set when the
    // file cannot be written, the file then keeping its old content.
    bool writeString(const QString& section, const QString& key, const QString& value, QString* error = nullptr);
    QStringList sections() const;
    const QString& path() const { return path_; }

private:
    QStringList readLines() const;
    QString path_;
};

} // namespace vantrel
