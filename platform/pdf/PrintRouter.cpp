/*
 * Routes every print job to its target and implements the PDF helpers declared beside the router.
 * begin() chooses by the current target kind. A PdfJob paints into a QPdfWriter over an in-memory
 * buffer, and its finish() either adds the bytes to the router's recorded jobs or writes the
 * announced file whole through writeFileSafely. A PrinterJob paints the system printer, and an
 * open PdfBook takes file jobs instead. The merge and copy helpers read every source with qpdf and
 * build the result in memory before touching the destination; failures become Chinese messages
 * through pdfErrorText.
 */
#include "PrintRouter.h"

#include "PdfBook.h"
#include "PdfTextLayer.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "Prompts.h"
#include "SafeFile.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFSystemError.hh>
#include <qpdf/QPDFWriter.hh>

namespace vantrel {

namespace {

QPageLayout layoutFor(const PrintJobSetup& setup)
{
    return QPageLayout(setup.pageSize, setup.orientation, setup.marginsMm, QPageLayout::Millimeter);
}

// A job drawn into a QPdfWriter in memory; a file job writes its file whole when it finishes.
class PdfJob : public PrintJob {
public:
    PdfJob(const PrintJobSetup& setup, const QString& path, bool recording)
        : m_setup(setup), m_path(path), m_recording(recording)
    {
        if (!recording) {
            // A file job cannot start when its folder cannot take the file.
            const QFileInfo folder(QFileInfo(path).absolutePath());
            // When this is false, the && below skips painter.begin, so the painter never starts
            // and begin() drops the job without writing anything.
            m_ok = folder.isDir() && folder.isWritable();
        }
        m_buffer.open(QIODevice::WriteOnly);
        m_writer = std::make_unique<QPdfWriter>(&m_buffer);
        m_writer->setTitle(setup.title);
        m_writer->setCreator(QStringLiteral("VANTRELClt"));
        // 300 dpi sets the pixel scale of pageRect: an A4 page 210 mm wide is about 2480 pixels
        // (210 / 25.4 × 300).
        m_writer->setResolution(300);
        m_writer->setPageLayout(layoutFor(setup));
        m_ok = m_ok && m_painter.begin(m_writer.get());
    }

    bool isOk() const { return m_ok; }
    QPainter& painter() override { return m_painter; }
    QPagedPaintDevice& device() override { return *m_writer; }
    QRectF pageRect() const override
    {
        // The painter's origin is at the top-left of the paint rectangle inside the margins, so
        // the rectangle is moved to (0, 0). With 10 mm margins at 300 dpi, its left edge at about
        // 118 pixels becomes 0.
        return m_writer->pageLayout().paintRectPixels(m_writer->resolution()).translated(
            -m_writer->pageLayout().paintRectPixels(m_writer->resolution()).topLeft());
    }
    bool newPage() override
    {
        // m_pages starts at 1 because the writer opens on its first page, so a job that never
        // calls newPage records one page.
        ++m_pages;
        return m_writer->newPage();
    }
    bool finish() override
    {
        // A second finish() only repeats the first result; it neither records nor writes again.
        if (m_finished)
            return m_ok;
        m_finished = true;
        // The PDF in m_buffer is complete only after the painter ends, so end() must come before
        // either branch reads the buffer.
        m_painter.end();
        if (m_recording) {
            RecordedJob job;
            job.title = m_setup.title;
            job.pageCount = m_pages;
            job.orientation = m_setup.orientation;
            job.pdf = m_buffer.data();
            PrintRouter::instance().record(std::move(job));
            return m_ok;
        }
        // A folder check that already failed skips the write; otherwise the result is whatever
        // writeFileSafely reports.
        m_ok = m_ok && writeFileSafely(m_path, m_buffer.data());
        return m_ok;
    }
    QString outputFile() const override { return m_path; }

    ~PdfJob() override
    {
        // A job dropped without finish() only closes the painter: nothing is recorded and no file
        // is written.
        if (!m_finished)
            m_painter.end();
    }

private:
    PrintJobSetup m_setup;
    QString m_path;
    bool m_recording;
    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    int m_pages = 1;
    bool m_ok = true;
    bool m_finished = false;
};

class PrinterJob : public PrintJob {
public:
    explicit PrinterJob(std::unique_ptr<QPrinter> printer) : m_printer(std::move(printer))
    {
        m_ok = m_painter.begin(m_printer.get());
    }
    bool isOk() const { return m_ok; }
    QPainter& painter() override { return m_painter; }
    QPagedPaintDevice& device() override { return *m_printer; }
    QRectF pageRect() const override
    {
        const QRectF r = m_printer->pageRect(QPrinter::DevicePixel);
        return QRectF(QPointF(0, 0), r.size());
    }
    bool newPage() override { return m_printer->newPage(); }
    bool finish() override
    {
        if (!m_finished) {
            m_finished = true;
            m_painter.end();
        }
        // A job counts as printed only if its painter started and the printer did not end in its
        // Error state.
        return m_ok && m_printer->printerState() != QPrinter::Error;
    }
    ~PrinterJob() override
    {
        if (!m_finished) {
            // abort() comes before end(), so a job abandoned without finish() is cancelled rather
            // than sent with the pages painted so far.
            m_printer->abort();
            m_painter.end();
        }
    }

private:
    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    bool m_ok = false;
    bool m_finished = false;
};

} // namespace

PrintRouter::PrintRouter() = default;
PrintRouter::~PrintRouter() = default;

PrintRouter& PrintRouter::instance()
{
    // Function-local static: one router per process, built on first use; the constructor is
    // private.
    static PrintRouter router;
    return router;
}

void PrintRouter::setTarget(PrintTargetKind kind)
{
    m_kind = kind;
}

std::unique_ptr<PrintJob> PrintRouter::begin(const PrintJobSetup& setup)
{
    switch (m_kind) {
    case PrintTargetKind::Recording: {
        auto job = std::make_unique<PdfJob>(setup, QString(), true);
        if (!job->isOk())
            return nullptr;
        return job;
    }
    case PrintTargetKind::PdfFile: {
        // The announced file is taken and cleared before any check, so it serves one begin() only,
        // even when that job fails to start.
        const QString path = m_nextPdfFile;
        m_nextPdfFile.clear();
        if (path.isEmpty())
            return nullptr;
        // While a book is open, file jobs are painted into the book and are cut into their files
        // only when it closes.
        if (m_book && m_book->isOpen())
            return m_book->begin(setup, path);
        auto job = std::make_unique<PdfJob>(setup, path, false);
        if (!job->isOk())
            return nullptr;
        return job;
    }
    case PrintTargetKind::SystemPrinter: {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!m_printerName.isEmpty())
            printer->setPrinterName(m_printerName);
        if (!printer->isValid())
            return nullptr;
        printer->setDocName(setup.title);
        printer->setPageLayout(layoutFor(setup));
        if (setup.withDialog) {
            QPrintDialog dialog(printer.get());
            // A cancelled dialog gives nullptr, the same as any job that cannot start.
            if (prompts().execDialog(dialog) != QDialog::Accepted)
                return nullptr;
        }
        auto job = std::make_unique<PrinterJob>(std::move(printer));
        if (!job->isOk())
            return nullptr;
        return job;
    }
    }
    return nullptr;
}

void PrintRouter::openPdfBook()
{
    // A second open keeps the open book. Otherwise a new book replaces the last closed one, and
    // closedBookOf stops finding that one.
    if (m_book && m_book->isOpen())
        return;
    m_book = std::make_unique<PdfBook>();
}

bool PrintRouter::closePdfBook(QString* error)
{
    // The closed book stays in m_book so that a later merge of exactly its files can use the
    // closedBookOf shortcut.
    return !m_book || m_book->close(error);
}

const PdfBook* PrintRouter::closedBookOf(const QStringList& files) const
{
    return m_book && m_book->holdsExactly(files) ? m_book.get() : nullptr;
}

QStringList PrintRouter::printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

bool PrintRouter::printerMissing() const
{
    return m_kind == PrintTargetKind::SystemPrinter && printerNames().isEmpty();
}

QString PrintRouter::printerMissingText()
{
    return QStringLiteral("对不起，本机没有可用的打印机，请先安装打印机！");
}

namespace {

QString& pdfErrorDetailText()
{
    // One shared string: each pdfErrorText call overwrites it, so it holds only the last failure.
    static QString detail;
    return detail;
}

} // namespace

QString pdfErrorDetail()
{
    return pdfErrorDetailText();
}

void setPdfErrorDetail(const QString& detail)
{
    pdfErrorDetailText() = detail;
}

QString pdfErrorText(const std::exception& e, const QString& file)
{
    setPdfErrorDetail(QString::fromLocal8Bit(e.what()));
    // Our PDF files are written through writeFileSafely; a system error of qpdf is a read.
    if (const auto* system = dynamic_cast<const QPDFSystemError*>(&e))
        return QStringLiteral("无法读取PDF文件：%1").arg(fileErrorCause(system->getErrno()));
    // A QPDFExc names the file that qpdf found damaged, which may be a source rather than `file`.
    if (const auto* damaged = dynamic_cast<const QPDFExc*>(&e))
        return QStringLiteral("PDF文件“%1”已损坏，无法读取").arg(QFile::decodeName(damaged->getFilename().c_str()));
    return QStringLiteral("无法生成PDF文件“%1”").arg(file);
}

bool mergePdfFiles(const QString& first, const QString& second, const QString& destination, QString* error)
{
    return mergePdfFileList({first, second}, destination, error);
}

bool mergePdfFileList(const QStringList& files, const QString& destination, QString* error)
{
    if (files.isEmpty()) {
        if (error)
            *error = QStringLiteral("没有要合并的PDF文件");
        return false;
    }
    // The files were cut from one book, in this order: the merge is the book's document.
    if (const PdfBook* book = PrintRouter::instance().closedBookOf(files))
        return writeFileSafely(destination, book->document(), error);
    try {
        // qpdf keeps the file name pointers and copies foreign pages lazily: the names and the
        // source documents live until the result is written. The result is made in memory (the
        // destination may be one of the sources) and then replaces the destination whole.
        std::vector<QByteArray> names;
        std::vector<std::unique_ptr<QPDF>> docs;
        for (const QString& f : files) {
            names.push_back(QFile::encodeName(QFileInfo(f).absoluteFilePath()));
            docs.push_back(std::make_unique<QPDF>());
            docs.back()->processFile(names.back().constData());
        }
        QPDFPageDocumentHelper target(*docs.front());
        // addPage with false appends each page of the later files after the pages already there.
        // With one file the loop does nothing, and that file is just rewritten.
        for (std::size_t i = 1; i < docs.size(); ++i)
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*docs[i]).getAllPages())
                target.addPage(page, false);
        // Folds the ToUnicode maps of the merged document, so its text layer matches its pages.
        normaliseToUnicodeMaps(*docs.front());
        QPDFWriter writer(*docs.front());
        writer.setOutputMemory();
        writer.write();
        const std::shared_ptr<Buffer> merged = writer.getBufferSharedPointer();
        // fromRawData does not copy, so `merged` keeps the bytes alive until writeFileSafely
        // returns. Any failed read above throws before this point, and the destination is left
        // untouched.
        return writeFileSafely(
            destination,
            QByteArray::fromRawData(reinterpret_cast<const char*>(merged->getBuffer()), qsizetype(merged->getSize())), error);
    } catch (const std::exception& e) {
        if (error)
            *error = pdfErrorText(e, destination);
        return false;
    }
}

bool copyPdfWithTitle(const QString& source, const QString& destination, const QString& title, QString* error)
{
    try {
        const QByteArray name = QFile::encodeName(source);
        QPDF pdf;
        pdf.processFile(name.constData());
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        if (!info.isDictionary()) {
            // A file without an Info dictionary gets a new indirect one in its trailer, so the
            // title has a place.
            info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title.toStdString()));
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        // The page streams are copied as they are: already compressed, nothing to decode.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.write();
        const std::shared_ptr<Buffer> bytes = writer.getBufferSharedPointer();
        return writeFileSafely(
            destination, QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->getBuffer()), qsizetype(bytes->getSize())),
            error);
    } catch (const std::exception& e) {
        if (error)
            *error = pdfErrorText(e, destination);
        return false;
    }
}

int pdfPageCount(const QString& path)
{
    try {
        const QByteArray name = QFile::encodeName(path);
        QPDF pdf;
        pdf.processFile(name.constData());
        // Any qpdf failure, such as a missing file or one that is not a PDF, gives -1 instead of a
        // count.
        return int(QPDFPageDocumentHelper(pdf).getAllPages().size());
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace vantrel
