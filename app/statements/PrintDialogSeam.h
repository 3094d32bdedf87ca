#pragma once
// The module's print dialog as the statement workspace drives it. The dialogs live in a library
// built on top of this one; the program registers them here, so the workspace needs no link to it.

#include <QString>
#include <functional>

class StatementPrintDialog {
public:
    virtual ~StatementPrintDialog() = default;

    // The fields the workspace fills before it shows the dialog or runs its PDF routine.
    struct Project {
        QString sProjID;
        int iYear = 0;
        QString sProjName;
        QString sProjType;
        int iBaseFlag = 0;
        QString sFileName;   // print template name, looked up under cell/Print
    };
    virtual void setProject(const Project& project) = 0;
    // A PDF run: iPDFPringFlag := 1 (or 0 to end it), iPDFPrintIndex := 0, chkPrintFlag unchecked.
    virtual void setPdfRun(bool pdf) = 0;
    virtual void showModal() = 0;        // 打印: the dialog does the rest
    virtual void FormShow() = 0;         // loads the template, decides the print mode, lists the items
    // Every listed item into one PDF file; 1 when it was written, else 0 (pdfError() says why).
    virtual int PrintPDF(const QString& sAutoSaveDir, const QString& sFileName) = 0;
    virtual QString pdfError() const = 0;
    virtual void hideDialog() = 0;
};

// The dialog of a module code ("N", "M", "P"), created on first use and kept; nullptr when no
// print dialogs are registered.
using StatementPrintDialogProvider = std::function<StatementPrintDialog*(const QString& moduleCode)>;
void setStatementPrintDialogProvider(StatementPrintDialogProvider provider);
StatementPrintDialog* statementPrintDialog(const QString& moduleCode);

// The name (without ".pdf") of a project's PDF file: ID + "_" + name as projectFileName makes it
// (names come from imported data: no separator may reach a path), the ID always whole.
QString pdfFileNameOf(const QString& projID, const QString& projName);

// Asks for the PDF file of an export: the save dialog proposes `proposedName`; an empty name is
// refused ("文件名不能为空！"), ".pdf" is appended unless the name ends in exactly ".pdf", a name
// longer than the program can write is refused with a message that says so, and an existing file
// is replaced only after "您要导出的文件已经存在，是否覆盖？". The file is not deleted here: the
// export replaces it when the new one is complete. Empty when the user stopped.
QString askPdfFileName(const QString& proposedName, const QString& filter);
