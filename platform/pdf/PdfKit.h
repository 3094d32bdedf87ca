#pragma once
// The PDF kit: the four calls of the virtual PDF printer, as a thin layer over the print router.
// FPC_Initialize makes PDF files the print target (each job is written to the file announced with
// FPC_SetDestFullPath); FPC_Uninitialize gives the router back the target it had before. Our PDF
// writes are synchronous: when a print call returns, its part file is complete. A run opened with
// one document (PdfKitSession's OneDocument) paints its jobs into one shared document instead and
// writes the part files when a merge asks for them, when pdfKitWriteParts is called, or when the
// run ends; the files are the same, the fonts are embedded once for the run.

#include <QString>
#include <QStringList>

namespace vantrel {

// 0: the router writes PDF files until FPC_Uninitialize; any other value: failure (nothing changed).
int FPC_Initialize();
// The next print job is written to exactly this file. 0, or -1 outside an initialised run.
int FPC_SetDestFullPath(const QString& path);
// `destination` receives the pages of `first` followed by those of `second`; it may be `first`.
// The destination is replaced only when the merged file is complete. 0 success, negative failure.
int FPC_MergeDocumentA(const QString& first, const QString& second, const QString& destination);
// Our addition: the pages of every file in order into `destination` in one pass, the result of
// FPC_MergeDocumentA applied to the first file with each further one, without rewriting the
// growing first file once per part. 0 success, negative failure.
int FPC_MergeDocumentList(const QStringList& files, const QString& destination);
// The print target of before FPC_Initialize is the target again. 0, or -1 when not initialised.
int FPC_Uninitialize();

// Our addition: writes the part files of a run opened with one document (nothing to do otherwise).
// 0 success, negative failure.
int pdfKitWriteParts();

// Whether the kit can write PDF output (the statement workspace asks before it offers 转PDF).
bool pdfKitAvailable();
// Tests and installations without PDF output: an unavailable kit refuses FPC_Initialize.
void setPdfKitAvailable(bool available);

// The reason of the last failed kit call (for messages and the error log).
QString pdfKitLastError();

// Calls FPC_Uninitialize when it leaves its scope, on every path.
class PdfKitSession {
public:
    enum Parts { SeparateDocuments, OneDocument };
    explicit PdfKitSession(Parts parts = SeparateDocuments);
    ~PdfKitSession()
    {
        if (m_result == 0)
            FPC_Uninitialize();
    }
    PdfKitSession(const PdfKitSession&) = delete;
    PdfKitSession& operator=(const PdfKitSession&) = delete;
    bool ok() const { return m_result == 0; }
    int result() const { return m_result; }

private:
    int m_result;
};

} // namespace vantrel
