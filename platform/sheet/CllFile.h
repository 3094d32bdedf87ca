#pragma once
// Reading and writing ".cll" template files: a workbook as versioned, readable JSON.
// The layout is described in FORMAT.md beside this file.

#include "Workbook.h"

#include <QByteArray>
#include <QString>

namespace vantrel::sheet {

constexpr int kCllFormatVersion = 1;

// The file content of a workbook.
QByteArray writeCll(const Workbook& book);
// Replaces `book` with the workbook in `data` and calculates its formulas; false with `error`
// set (and `book` left unchanged) when the data is no .cll content this version can read.
bool readCll(const QByteArray& data, Workbook& book, QString* error = nullptr);

// Writes the file whole or not at all.
bool saveCllFile(const Workbook& book, const QString& path, QString* error = nullptr);
bool loadCllFile(const QString& path, Workbook& book, QString* error = nullptr);

// As loadCllFile, but keeps the last files read (by path, size and modification time) so that
// templates opened again and again (every print job reopens its template) are copied from memory.
bool loadCllFileCached(const QString& path, Workbook& book, QString* error = nullptr);

// COLORREF <-> "#RRGGBB" (the file's colour notation).
QString colorName(ColorRef color);
ColorRef colorFromName(const QString& name, ColorRef fallback = kDefaultColor);

} // namespace vantrel::sheet
