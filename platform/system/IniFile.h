#pragma once
// Windows-style INI files ([Section] / Key=Value), read as UTF-8 text, or in the Chinese code page
// when the file is not UTF-8 (as Windows editors save it). Section and key names compare without
// regard to case, as the Windows profile functions do. A write changes only the line of its key
// (or adds it) and only when the value differs; every other line keeps its bytes, and a file that
// is a symbolic link is written through to its target.

#include <QString>
#include <QStringList>

namespace vantrel {

class IniFile {
public:
    explicit IniFile(QString path);

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Writes the value at once (the file is created when missing); an equal value leaves the file
    // untouched. False with `error` set when the file cannot be written, the file then keeping its
    // old content.
    bool writeString(const QString& section, const QString& key, const QString& value, QString* error = nullptr);
    QStringList sections() const;
    const QString& path() const { return path_; }

private:
    QStringList readLines() const;
    QString path_;
};

} // namespace vantrel
