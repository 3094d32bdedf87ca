#pragma once
// The one process-wide print target. Every print job (sheets, report texts) asks the router for
// a job when it starts; the router decides where its pages go: the system printer, a PDF file
// (the virtual PDF printer: each job to the file announced for it), or a recording sink that
// keeps the jobs in memory for tests.

#include <QByteArray>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QWidget;

namespace vantrel {

class PdfBook;

enum class PrintTargetKind {
    SystemPrinter,   // Qt print support, the chosen or the default printer
    PdfFile,         // each job written to the file announced with setNextPdfFile
    Recording,       // jobs kept in memory as PDF data (tests)
};

// How a job wants its pages.
struct PrintJobSetup {
    QString title;                                   // document name of the job
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm;                             // left, top, right, bottom
    bool withDialog = false;                         // let the user choose the printer first
};

// One running job: paint pages through painter(); newPage() between pages; finish() at the end.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    virtual QPainter& painter() = 0;
    virtual QPagedPaintDevice& device() = 0;
    // The printable area (inside the margins) in device pixels, origin at the painter's origin.
    virtual QRectF pageRect() const = 0;
    virtual bool newPage() = 0;
    // Ends the job; false when it could not be written or printed.
    virtual bool finish() = 0;
    virtual QString outputFile() const { return QString(); }
};

// A job the recording sink kept.
struct RecordedJob {
    QString title;
    int pageCount = 0;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QByteArray pdf;                                  // the pages as a PDF document
};

class PrintRouter {
public:
    static PrintRouter& instance();

    PrintTargetKind target() const { return m_kind; }
    void setTarget(PrintTargetKind kind);

    // System printer: an empty name is the system's default printer.
    QString printerName() const { return m_printerName; }
    void setPrinterName(const QString& name) { m_printerName = name; }
    void useDefaultPrinter() { m_printerName.clear(); }

    // PDF file target: the file that the next job writes (used once). A job without an
    // announced file fails.
    void setNextPdfFile(const QString& path) { m_nextPdfFile = path; }
    QString nextPdfFile() const { return m_nextPdfFile; }
    // PDF file target: the jobs from here to closePdfBook are painted into one document and each
    // is cut into its announced file when the book closes (PdfBook.h says why).
    void openPdfBook();
    // Ends the open book and writes its jobs' files; true when no book was open. False with
    // `error` set when a file could not be written.
    bool closePdfBook(QString* error = nullptr);
    // The last closed book when it holds exactly the pages of `files` in this order, else nullptr.
    const PdfBook* closedBookOf(const QStringList& files) const;

    // Starts a job on the current target; nullptr when it cannot start (no printer, the user
    // cancelled the printer dialog, no file announced, file not writable).
    std::unique_ptr<PrintJob> begin(const PrintJobSetup& setup);

    // Recording sink.
    const std::vector<RecordedJob>& recordedJobs() const { return m_recorded; }
    void clearRecordedJobs() { m_recorded.clear(); }
    void record(RecordedJob job) { m_recorded.push_back(std::move(job)); }

    // The printers of the system.
    static QStringList printerNames();
    // Paper needs a printer: true when jobs go to the system printer and the system has none.
    bool printerMissing() const;
    // What the user is told then, before anything is printed.
    static QString printerMissingText();

    ~PrintRouter();

private:
    PrintRouter();

    PrintTargetKind m_kind = PrintTargetKind::SystemPrinter;
    QString m_printerName;
    QString m_nextPdfFile;
    std::vector<RecordedJob> m_recorded;
    std::unique_ptr<PdfBook> m_book;
};

// Appends the pages of `second` to those of `first` and writes the result to `destination`
// (which may be `first`). False with `error` set when a file cannot be read or written.
bool mergePdfFiles(const QString& first, const QString& second, const QString& destination,
                   QString* error = nullptr);
// The pages of every file in order, written to `destination` (which may be one of them) in one pass.
bool mergePdfFileList(const QStringList& files, const QString& destination, QString* error = nullptr);
// The number of pages of a PDF file; -1 when it cannot be read.
int pdfPageCount(const QString& path);
// Copies a PDF file to `destination` with `title` as its document title. The destination is
// replaced only by the complete file. False with `error` set when the file cannot be read or written.
bool copyPdfWithTitle(const QString& source, const QString& destination, const QString& title, QString* error = nullptr);

// The message shown for a failed PDF read, merge or write (`file` the file being made), in
// Chinese; the library's own text is kept as pdfErrorDetail for the error log.
QString pdfErrorText(const std::exception& e, const QString& file);
// The library's own text of the last failed PDF operation.
QString pdfErrorDetail();
void setPdfErrorDetail(const QString& detail);

} // namespace vantrel
