#pragma once
// Test helpers: lay down a file with the given bytes (tests that start from an existing file) and
// read one back whole.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vantrel {

inline bool writeTestFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The whole content of `path`; empty when it cannot be read.
inline QByteArray readTestFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace vantrel
