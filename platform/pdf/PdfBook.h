#pragma once
// The PDF jobs of one run painted into one document. A PDF writer embeds a subset of every font it
// used when its document ends, and for a CJK font that costs far more than painting a page; a run
// of forty sheets written as forty files pays it forty times. The book pays it once: each job
// paints on new pages of the shared document, and when the run's jobs are done the book cuts each
// job's pages into the job's own file. The whole document stays at hand, because a merge of
// exactly those files in that order is the document itself.

#include "PrintRouter.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

namespace vantrel {

class PdfBook {
public:
    PdfBook();
    ~PdfBook();
    PdfBook(const PdfBook&) = delete;
    PdfBook& operator=(const PdfBook&) = delete;

    bool isOpen() const { return !m_closed; }
    // A job on new pages of the document, its pages meant for `path`; nullptr when the book is
    // closed, another job is still running, or the document cannot be painted.
    std::unique_ptr<PrintJob> begin(const PrintJobSetup& setup, const QString& path);
    // Ends the document and writes the pages of each finished job to its file. False with
    // `error` set when the document or a file could not be written.
    bool close(QString* error);
    // Whether the closed book holds exactly the pages of `files`, in this order (every job of the
    // book finished, none left out).
    bool holdsExactly(const QStringList& files) const;
    // The closed book's whole document.
    const QByteArray& document() const { return m_document; }

private:
    friend class BookJob;
    struct Part {
        QString path;
        QString title;
        int first = 0;
        int count = 0;
    };

    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    std::vector<Part> m_parts;
    int m_pages = 0;
    bool m_jobRunning = false;
    bool m_jobFailed = false;   // a job that did not finish left pages of its own in the document
    bool m_closed = false;
    QByteArray m_document;
};

} // namespace vantrel
