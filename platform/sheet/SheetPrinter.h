#pragma once
// Printing a sheet: pages from the pagination, painted with the page set-up's margins, repeated
// title rows, header, footer ("&P" page number) and background picture, sent through the
// process-wide print router; previews through the prompt service.

#include "Pagination.h"
#include "Workbook.h"

#include <QRectF>
#include <QString>

class QPainter;

namespace vantrel::sheet {

// Paints page `page` (from 0) of `pagination` into `paintRect` (the printable area in device
// pixels) of a device with `dpi` dots per inch.
void paintSheetPage(QPainter& painter, const QRectF& paintRect, double dpi, const Workbook& book, int sheet,
                    const Pagination& pagination, int page);

// Prints the sheet through the print router; false when the job did not start (no printer,
// dialog cancelled, no PDF file announced) or could not be written.
bool printSheet(const Workbook& book, int sheet, bool withDialog, const QString& title);

// Shows the print preview of the sheet; printing from the preview goes to the system printer.
void previewSheet(const Workbook& book, int sheet, const QString& title);

} // namespace vantrel::sheet
