#pragma once
// Reading and writing ".cll" template files: a workbook as versioned, readable JSON.
// The layout is described in FORMAT.md beside this file.

#include "Workbook.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace vantrel::sheet {

constexpr int kCllFormatVersion = 1;

// The most cells (columns x rows, all sheets together) a file may declare. The largest shipped
// template declares 13,372 (the print template of BNE: 14 sheets of at most 22 x 84; the widest
// sheet of any template is 32 x 82). The grid holds every declared cell, 176 bytes each, so a file
// declaring more is damaged or hand-made and is refused before its grid is built; one at the limit
// takes some 176 MB in the grid and as much again in the template cache's copy.
constexpr qint64 kMaxCllCells = 1'000'000;

// The file content of a workbook.
QByteArray writeCll(const Workbook& book);
// Replaces `book` with the workbook in `data` and calculates its formulas; false with `error`
// set (and `book` left unchanged) when the data is no .cll content this version can read.
bool readCll(const QByteArray& data, Workbook& book, QString* error = nullptr);

// Writes the file whole or not at all.
bool saveCllFile(const Workbook& book, const QString& path, QString* error = nullptr);
// False with `error` set to templateFileError(path) when the file is missing, cannot be read, or is
// no sheet file with at least one sheet; `cause` then says why, for the error log (the file missing
// or unreadable, empty or cut short, the size its sheets declare, no sheets, ...).
bool loadCllFile(const QString& path, Workbook& book, QString* error = nullptr, QString* cause = nullptr);

// As loadCllFile, but keeps the last files read (by path, size and modification time) so that
// templates opened again and again (every print job reopens its template) are copied from memory.
bool loadCllFileCached(const QString& path, Workbook& book, QString* error = nullptr, QString* cause = nullptr);

// What the user is told of a template file that cannot be opened (missing, unreadable or damaged).
QString templateFileError(const QString& path);

// A template file that cannot be opened, thrown by the windows that need it. what() is the line for
// the error log, templateFileError(path) followed by the cause; the user is shown userText() alone.
class TemplateFileError : public std::runtime_error {
public:
    TemplateFileError(const QString& path, const QString& cause);
    const QString& userText() const { return userText_; }

private:
    QString userText_;
};

// COLORREF <-> "#RRGGBB" (the file's colour notation).
QString colorName(ColorRef color);
ColorRef colorFromName(const QString& name, ColorRef fallback = kDefaultColor);

} // namespace vantrel::sheet
