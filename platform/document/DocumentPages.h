#pragma once
// Pages of a report document: A4 layout of the text with the decorations that printing adds
// (footer text, page number, watermark). Decorations are drawn on the pages only; they never
// enter the document or its file.
//
// Public entry for other print code (the print dialogs):
//     printDocumentFile(path, decorations, title)
// prints a report document file to the current print-router target.

#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QTextDocument;
class QWidget;

namespace vantrel::document {

class ReportDocument;

// Footer modes as the report-document operations give them.
enum class FooterMode {
    Cleared = -1,     // no footer, no watermark
    NotReported = 0,  // watermark + "非上报报表　　　报告◆ " + page number
    Reported = 1,     // footer text + "　　　报告◆ " + page number, in Times New Roman
};

struct PageDecorations {
    FooterMode mode = FooterMode::Cleared;
    QString footerText;   // mode Reported
    QImage watermark;     // mode NotReported; drawn behind the text at its brightness and contrast
    double brightness = 0.5;
    double contrast = 0.5;

    // The footer line of page `pageNumber` (1-based); empty for Cleared.
    QString footerLine(int pageNumber) const;
    // The footer's font family (the reported footer is set in Times New Roman).
    QString footerFont() const;
};

// Builds the decorations of a footer mode; the watermark picture is read from `watermarkFile`
// for NotReported (a missing picture leaves the watermark out).
PageDecorations decorationsFor(int mode, const QString& footerText, const QString& watermarkFile);

// Applies Word's picture brightness and contrast (0..1, 0.5 leaves the picture as it is).
QImage adjustPicture(const QImage& image, double brightness, double contrast);

// A laid-out copy of a document on A4 pages.
class DocumentPages {
public:
    explicit DocumentPages(const QTextDocument& text);
    ~DocumentPages();

    int pageCount() const;
    // Paints page `index` (0-based) into `pageRect`, the printable area (inside the margins) in
    // device pixels of a device of `dpi`; the footer goes into the bottom margin below it.
    void paintPage(QPainter& painter, const QRectF& pageRect, double dpi, int index,
                   const PageDecorations& decorations) const;

private:
    std::unique_ptr<QTextDocument> layout_;
    QRectF body_;   // one page's text area in layout units (1/96 inch)
};

// Prints the document through the print router. False when the job could not start or finish.
bool printDocument(const QTextDocument& text, const PageDecorations& decorations, const QString& title,
                   bool withDialog = false);
// Loads the file and prints it; false (with `error`) when it cannot be read or printed.
bool printDocumentFile(const QString& path, const PageDecorations& decorations, const QString& title,
                       QString* error = nullptr);
// Shows the print preview through the prompt service; printing from it goes to the system printer.
void previewDocument(const QTextDocument& text, const PageDecorations& decorations, const QString& title);

} // namespace vantrel::document
