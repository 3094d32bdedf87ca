/*
 * Keeps one process-wide KitState and turns the kit calls into changes on the PrintRouter
 * singleton. FPC_Initialize saves the router's target and next PDF file, switches the router to
 * PDF output and marks the run started. FPC_Uninitialize writes any pending part files and puts
 * both saved values back. The merge calls first ask the router to close its book so the part files
 * are on disk, then check that the files exist and merge them. Each failure leaves its reason in
 * lastError, which pdfKitLastError returns.
 */
#include "PdfKit.h"

#include "PrintRouter.h"

#include <QFileInfo>

namespace vantrel {

namespace {

struct KitState {
    bool available = true;
    bool initialised = false;
    PrintTargetKind previousKind = PrintTargetKind::SystemPrinter;
    QString previousNextFile;
    QString lastError;
};

KitState& state()
{
    // Built on first use and shared by every kit call for the life of the process.
    static KitState s;
    return s;
}

} // namespace

int FPC_Initialize()
{
    KitState& s = state();
    if (!s.available) {
        s.lastError = QStringLiteral("本机不能生成PDF文件");
        return -1;
    }
    if (s.initialised) {
        s.lastError = QStringLiteral("另一个PDF转换正在进行");
        return -2;
    }
    PrintRouter& router = PrintRouter::instance();
    s.previousKind = router.target();
    // The next file is saved and then cleared, so a destination set before the run is not taken by
    // the run's first job; FPC_Uninitialize puts it back.
    s.previousNextFile = router.nextPdfFile();
    router.setNextPdfFile(QString());
    router.setTarget(PrintTargetKind::PdfFile);
    s.initialised = true;
    s.lastError.clear();
    return 0;
}

int FPC_SetDestFullPath(const QString& path)
{
    KitState& s = state();
    if (!s.initialised) {
        s.lastError = QStringLiteral("PDF转换尚未开始");
        return -1;
    }
    PrintRouter::instance().setNextPdfFile(path);
    return 0;
}

int pdfKitWriteParts()
{
    QString error;
    // A book that cannot be written turns into -3, which both merge calls pass on unchanged.
    if (!PrintRouter::instance().closePdfBook(&error)) {
        state().lastError = error;
        return -3;
    }
    return 0;
}

int FPC_MergeDocumentA(const QString& first, const QString& second, const QString& destination)
{
    if (const int result = pdfKitWriteParts(); result != 0)
        return result;
    QString error;
    if (!QFileInfo::exists(first) || !QFileInfo::exists(second)) {
        // When both files are missing, the message names `first`.
        state().lastError = QStringLiteral("找不到PDF分页文件“%1”").arg(QFileInfo::exists(first) ? second : first);
        return -1;
    }
    if (!mergePdfFiles(first, second, destination, &error)) {
        state().lastError = error;
        return -2;
    }
    return 0;
}

int FPC_MergeDocumentList(const QStringList& files, const QString& destination)
{
    if (const int result = pdfKitWriteParts(); result != 0)
        return result;
    for (const QString& f : files)
        if (!QFileInfo::exists(f)) {
            state().lastError = QStringLiteral("找不到PDF分页文件“%1”").arg(f);
            return -1;
        }
    QString error;
    if (!mergePdfFileList(files, destination, &error)) {
        state().lastError = error;
        return -2;
    }
    return 0;
}

int FPC_Uninitialize()
{
    KitState& s = state();
    if (!s.initialised)
        return -1;
    PrintRouter& router = PrintRouter::instance();
    // The result is not checked: the target is restored even when the part files could not be
    // written, and lastError keeps the reason.
    pdfKitWriteParts();
    router.setTarget(s.previousKind);
    router.setNextPdfFile(s.previousNextFile);
    s.initialised = false;
    return 0;
}

PdfKitSession::PdfKitSession(Parts parts) : m_result(FPC_Initialize())
{
    // Only a run that really started opens a book; after a failed FPC_Initialize the router is
    // left as it was.
    if (m_result == 0 && parts == OneDocument)
        PrintRouter::instance().openPdfBook();
}

bool pdfKitAvailable()
{
    return state().available;
}

void setPdfKitAvailable(bool available)
{
    state().available = available;
}

QString pdfKitLastError()
{
    return state().lastError;
}

} // namespace vantrel
