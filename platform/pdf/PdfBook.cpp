#include "PdfBook.h"

#include "PdfTextLayer.h"
#include "SafeFile.h"

#include <QFile>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace vantrel {

namespace {

QByteArray writtenToMemory(QPDF& pdf)
{
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setDecodeLevel(qpdf_dl_none);
    writer.write();
    const std::shared_ptr<Buffer> data = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(data->getBuffer()), qsizetype(data->getSize()));
}

} // namespace

// A job of the book: its pages follow those of the jobs before it in the shared document. The
// painter is shared too, so the job saves its state on starting and gives it back at the end: the
// next job starts from a clean painter as it would on a writer of its own.
class BookJob : public PrintJob {
public:
    BookJob(PdfBook& book, const PrintJobSetup& setup, const QString& path) : m_book(book)
    {
        m_part.path = path;
        m_part.title = setup.title;
        m_part.first = book.m_pages;
        m_part.count = 1;
        ++book.m_pages;
        book.m_jobRunning = true;
        book.m_painter.save();
    }
    ~BookJob() override
    {
        if (!m_finished) {
            m_book.m_painter.restore();
            m_book.m_jobRunning = false;
            m_book.m_jobFailed = true;
        }
    }
    QPainter& painter() override { return m_book.m_painter; }
    QPagedPaintDevice& device() override { return *m_book.m_writer; }
    QRectF pageRect() const override
    {
        const QRectF r = m_book.m_writer->pageLayout().paintRectPixels(m_book.m_writer->resolution());
        return r.translated(-r.topLeft());
    }
    bool newPage() override
    {
        if (!m_book.m_writer->newPage())
            return false;
        ++m_part.count;
        ++m_book.m_pages;
        return true;
    }
    bool finish() override
    {
        if (m_finished)
            return true;
        m_finished = true;
        m_book.m_painter.restore();
        m_book.m_jobRunning = false;
        m_book.m_parts.push_back(m_part);
        return true;
    }
    QString outputFile() const override { return m_part.path; }

private:
    PdfBook& m_book;
    PdfBook::Part m_part;
    bool m_finished = false;
};

PdfBook::PdfBook() = default;

PdfBook::~PdfBook()
{
    if (m_painter.isActive())
        m_painter.end();
}

std::unique_ptr<PrintJob> PdfBook::begin(const PrintJobSetup& setup, const QString& path)
{
    if (m_closed || m_jobRunning)
        return nullptr;
    const QPageLayout layout(setup.pageSize, setup.orientation, setup.marginsMm, QPageLayout::Millimeter);
    if (!m_writer) {
        m_buffer.open(QIODevice::WriteOnly);
        m_writer = std::make_unique<QPdfWriter>(&m_buffer);
        m_writer->setTitle(setup.title);
        m_writer->setCreator(QStringLiteral("VANTRELClt"));
        m_writer->setResolution(300);
        m_writer->setPageLayout(layout);
        if (!m_painter.begin(m_writer.get()))
            return nullptr;
    } else {
        // The layout of a page is taken when the page starts: set it first, then start the page.
        m_writer->setPageLayout(layout);
        if (!m_writer->newPage())
            return nullptr;
    }
    return std::make_unique<BookJob>(*this, setup, path);
}

bool PdfBook::close(QString* error)
{
    if (m_closed)
        return true;
    m_closed = true;
    if (!m_writer)
        return true;
    m_painter.end();
    m_document = m_buffer.data();
    m_buffer.close();
    if (m_parts.empty())
        return true;
    try {
        QPDF book;
        book.processMemoryFile("book", m_document.constData(), std::size_t(m_document.size()));
        // The text layer says what the pages show; the whole document is kept so for the merge.
        if (normaliseToUnicodeMaps(book) > 0)
            m_document = writtenToMemory(book);
        const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(book).getAllPages();
        for (const Part& part : m_parts) {
            QPDF out;
            out.emptyPDF();
            QPDFPageDocumentHelper target(out);
            for (int i = part.first; i < part.first + part.count && i < int(pages.size()); ++i)
                target.addPage(pages[std::size_t(i)], false);
            QPDFObjectHandle info = out.makeIndirectObject(QPDFObjectHandle::newDictionary());
            info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(part.title.toStdString()));
            info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString("VANTRELClt"));
            out.getTrailer().replaceKey("/Info", info);
            QPDFWriter writer(out);
            writer.setOutputMemory();
            // The streams are copied as they are: already compressed, nothing to decode.
            writer.setDecodeLevel(qpdf_dl_none);
            writer.write();
            const std::shared_ptr<Buffer> bytes = writer.getBufferSharedPointer();
            QString failure;
            if (!writeFileSafely(
                    part.path,
                    QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->getBuffer()), qsizetype(bytes->getSize())),
                    &failure)) {
                m_jobFailed = true;
                if (error)
                    *error = failure;
                return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        m_jobFailed = true;
        if (error)
            *error = pdfErrorText(e, m_parts.front().path);
        return false;
    }
}

bool PdfBook::holdsExactly(const QStringList& files) const
{
    if (!m_closed || m_jobFailed || m_document.isEmpty() || files.size() != int(m_parts.size()))
        return false;
    for (int i = 0; i < files.size(); ++i)
        if (files[i] != m_parts[std::size_t(i)].path)
            return false;
    return true;
}

} // namespace vantrel
