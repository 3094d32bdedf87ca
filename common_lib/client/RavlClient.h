#pragma once
// The main program's imports of the common functions library RAVLLib32, with QString in and out.
// Each call converts its UTF-16 texts to GBK counted strings, calls the library through its binary
// interface and converts a text result back. The library is bound at load time.

#include <QByteArray>
#include <QString>

namespace vantrel::ravl {

// Deletes a folder with all its contents; true when it no longer exists (also when it never did).
bool deleteDir(const QString& folder);

// SQL LIKE conditions on `column` for each blank-separated search key, joined by " And ";
// empty for empty keys. Quotes typed in the keys are doubled.
QString getPossibleSearchKeySql(const QString& column, const QString& searchKeys);

// The conversions the wrapper uses (code page 936; characters GBK lacks become "?").
QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& text);
// The first character of `text` that code page 936 cannot hold (it would reach the library as
// "?"); empty when every character can be held.
QString firstCharOutsideGbk(const QString& text);

} // namespace vantrel::ravl
