#pragma once
// Reading and writing ".cll" template files: a workbook as versioned, readable JSON.
// The layout is described in FORMAT.md beside this file.

#include "Workbook.h"

#include <QByteArray>
#include <QString>

namespace vantrel::sheet {

constexpr int kCllFormatVersion = 1;

// The most cells (columns x rows, all sheets together) a file may declare. The largest shipped
// template declares about 13,400 (14 sheets of at most 32 x 84); the grid holds every declared cell
// (some 180 bytes each), so a file declaring more is damaged or hand-made and is refused before its
// grid is built, at some 180 MB at most.
constexpr qint64 kMaxCllCells = 1'000'000;

// The file content of a workbook.
QByteArray writeCll(const Workbook& book);
// Replaces `book` with the workbook in `data` and calculates its formulas; false with `error`
// set (and `book` left unchanged) when the data is no .cll content this version can read.
bool readCll(const QByteArray& data, Workbook& book, QString* error = nullptr);

// Writes the file whole or not at all.
bool saveCllFile(const Workbook& book, const QString& path, QString* error = nullptr);
// False with `error` set to templateFileError(path) when the file is missing, cannot be read, or is
// no sheet file with at least one sheet.
bool loadCllFile(const QString& path, Workbook& book, QString* error = nullptr);

// As loadCllFile, but keeps the last files read (by path, size and modification time) so that
// templates opened again and again (every print job reopens its template) are copied from memory.
bool loadCllFileCached(const QString& path, Workbook& book, QString* error = nullptr);

// What the user is told of a template file that cannot be opened (missing, unreadable or damaged).
QString templateFileError(const QString& path);

// COLORREF <-> "#RRGGBB" (the file's colour notation).
QString colorName(ColorRef color);
ColorRef colorFromName(const QString& name, ColorRef fallback = kDefaultColor);

} // namespace vantrel::sheet
