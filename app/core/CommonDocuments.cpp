/*
 * Manages each project's text document for a module. It builds the document's path under the
 * workbook folder and creates the document from the module's empty template when it is missing. It
 * also drives a TOfficeControl to open, protect and decorate the document. Most public methods run
 * their work through logged, so an exception is recorded under "TCommon.<name>" and becomes false
 * or is swallowed instead of propagating. ntkoOpenFile closes the control first, then either opens
 * the existing document or falls back to ntkoOpenEmpty, which copies the template over the
 * document before opening it. ntkoSetFooter relies on ntkoSetReadOnly: it unprotects the document,
 * changes the page decorations, and makes the document read-only again on every exit.
 */
#include "Common.h"

#include "DocumentPages.h"
#include "ErrorLog.h"
#include "ProgramFolder.h"
#include "PublicVar.h"
#include "SafeFile.h"
#include "TOfficeControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include "Workbooks.h"

// The project and task parameters are ignored, so all projects of a module share one folder; the
// path ends with a slash so a file name can be appended directly.
QString TCommon::GetTextFileDir(const QString&, const QString&, const QString& sModuleCode)
{
    // The workbook's name is the user's folder name, used as stored.
    return workbookFolder(gsWorkBook) + QStringLiteral("/DOC/") + sModuleCode + QLatin1Char('/');
}

// For example, module "M1" and project "P9" give "<folder>/DOC/M1/M1_P9.DOC"; the second parameter
// is ignored.
QString TCommon::GetTextFileName(const QString& sProjID, const QString&, const QString& sTaskCode,
                                 const QString& sModuleCode)
{
    return GetTextFileDir(sProjID, sTaskCode, sModuleCode) + sModuleCode + QLatin1Char('_') + sProjID +
           QStringLiteral(".DOC");
}

QString TCommon::GetEmptyTextFileName(const QString& sModuleCode)
{
    // For example, module "M1" gives "InitData/M1Empty.doc" under the program folder.
    return programPath(QStringLiteral("InitData/") + sModuleCode + QStringLiteral("Empty.doc"));
}

namespace {

using vantrel::document::TOfficeControl;

const QString kDocCaller = QStringLiteral("COMMON");

// Runs a document operation; an error is logged under "TCommon.<name>" and gives false.
bool logged(const char* name, const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (...) {
        recordClientError(kDocCaller, QStringLiteral("TCommon.") + QString::fromLatin1(name),
                          exceptionText(std::current_exception()));
        return false;
    }
}

// Turns a message into a std::runtime_error, so logged and the other catch blocks can record its
// text.
[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// Copies `from` over `to` whole (temporary file, then rename), writable, with the source's
// modification time.
void copyKeepingTime(const QString& from, const QString& to)
{
    const QFileInfo source(from);
    // The template's existence is checked first, so a missing template gives its own message
    // instead of a generic copy error.
    if (!source.exists())
        fail(QStringLiteral("找不到空白模板“%1”。").arg(from));
    QString error;
    if (!vantrel::copyFileSafely(from, to, &error))
        fail(error);
    QFile copy(to);
    // Owner read and write are added so that a copy of a read-only template can still be saved.
    copy.setPermissions(copy.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    // The file must be opened to change its time; if opening fails, the copy keeps whatever time
    // the copy step gave it.
    if (copy.open(QIODevice::ReadWrite)) {
        copy.setFileTime(source.lastModified(), QFileDevice::FileModificationTime);
        copy.close();
    }
}

} // namespace

// The control works synchronously: when a call returns, the file is released or loaded, so the
// fixed pauses that gave an outside word processor time to do so are not needed here.

bool TCommon::ntkoInit(TOfficeControl* ntko1)
{
    return logged("ntkoInit", [&] {
        ntko1->setBorderStyle(1);
        ntko1->setTitlebarColor(42768);
        ntko1->setTitlebarTextColor(0);
        ntko1->setCaption(QStringLiteral("文本数据编辑"));
        // The control's own new, open, close, page setup, save and properties commands are
        // switched off.
        for (auto c : {TOfficeControl::FileNew, TOfficeControl::FileOpen, TOfficeControl::FileClose,
                       TOfficeControl::FilePageSetup, TOfficeControl::FileSave, TOfficeControl::FileProperties})
            ntko1->setFileCommand(c, false);
        ntko1->setTitlebar(false);
        ntko1->setMenubar(false);
        ntko1->setStatusbar(false);
    });
}

bool TCommon::ntkoFullScreen(TOfficeControl* ntko1, bool bFullScreen)
{
    return logged("ntkoFullScreen", [&] {
        // Entering full screen shows the menubar and disables save-as, print and preview; leaving
        // it hides the menubar and enables them again, but never calls setFullScreenMode(false).
        ntko1->setMenubar(bFullScreen);
        for (auto c : {TOfficeControl::FileSaveAs, TOfficeControl::FilePrint, TOfficeControl::FilePrintPreview})
            ntko1->setFileCommand(c, !bFullScreen);
        if (bFullScreen)
            ntko1->setFullScreenMode(true);
    });
}

namespace {

// Copies the module's empty template over the project's document; the document's file name.
QString copyEmptyTemplate(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode)
{
    const QString dir = TCommon::GetTextFileDir(sProjID, sTaskCode, sModuleCode);
    // QDir::mkdir creates only the last level, so the workbook's DOC folder must already exist.
    if (!QFileInfo(dir).isDir() && !QDir().mkdir(dir))
        fail(QStringLiteral("无法创建文本目录“%1”。").arg(dir));
    const QString file = TCommon::GetTextFileName(sProjID, QString(), sTaskCode, sModuleCode);
    // Any existing document of this project is overwritten by the template.
    copyKeepingTime(TCommon::GetEmptyTextFileName(sModuleCode), file);
    return file;
}

} // namespace

bool TCommon::ntkoOpenEmpty(TOfficeControl* ntko1, const QString& sProjID, const QString& sTaskCode,
                            const QString& sModuleCode, const QString&)
{
    return logged("ntkoOpenEmpty", [&] { ntko1->OpenLocalFile(copyEmptyTemplate(sProjID, sTaskCode, sModuleCode)); });
}

// Only creates the document from the template when it is missing and never opens it. Errors are
// logged under the name "ntkoOpenFile" and return false.
bool TCommon::EnsureTextFile(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode)
{
    return logged("ntkoOpenFile", [&] {
        if (!QFileInfo::exists(GetTextFileName(sProjID, QString(), sTaskCode, sModuleCode)))
            copyEmptyTemplate(sProjID, sTaskCode, sModuleCode);
    });
}

bool TCommon::ntkoOpenFile(TOfficeControl* ntko1, const QString& sProjID, const QString& sTaskCode,
                           const QString& sModuleCode, const QString& sDataTypeCode)
{
    // logged's own return value is not used. result stays false when an exception is thrown; when
    // the document is missing, result takes ntkoOpenEmpty's answer, and ntkoOpenEmpty logs its own
    // failure.
    bool result = false;
    logged("ntkoOpenFile", [&] {
        // The current document is closed before another one is loaded.
        ntko1->Close();
        const QString file = GetTextFileName(sProjID, QString(), sTaskCode, sModuleCode);
        if (QFileInfo::exists(file)) {
            ntko1->OpenLocalFile(file);
            result = true;
        } else {
            result = ntkoOpenEmpty(ntko1, sProjID, sTaskCode, sModuleCode, sDataTypeCode);
        }
    });
    return result;
}

void TCommon::ntkoSetReadOnly(TOfficeControl* ntko1, bool bReadOnly)
{
    logged("ntkoSetReadOnly", [&] {
        // Any existing protection is removed first, both so that new protection can be applied and
        // so that the editable case really ends unprotected.
        if (ntko1->ProtectionType() != TOfficeControl::wdNoProtection)
            ntko1->UnProtect(gsDBPassword);
        if (bReadOnly) {
            // The same gsDBPassword is used here and in UnProtect, so a later call can lift this
            // protection.
            ntko1->Protect(TOfficeControl::wdAllowOnlyReading, gsDBPassword);
            ntko1->setToolbars(false);
        } else {
            ntko1->setToolbars(true);
        }
    });
}

// This method is not wrapped in logged. A missing document throws to the caller, but only after
// Bracket has made the document read-only again.
void TCommon::ntkoSetFooter(TOfficeControl* ntko1, int iReportFlag, const QString& sFooterText)
{
    // Bracketed by unprotect and protect; the protection is put back on every path.
    struct Bracket {
        TCommon* common;
        TOfficeControl* control;
        // The destructor runs on a normal return and during an exception alike, so the document
        // always ends read-only, whatever its state was before.
        ~Bracket() { common->ntkoSetReadOnly(control, true); }
    } bracket{this, ntko1};
    ntkoSetReadOnly(ntko1, false);
    if (!ntko1->ActiveDocument())
        fail(QStringLiteral("文档控件中没有打开的文档。"));
    // A flag of 0 or 1 is passed through as is, and any other value becomes -1; for example, 2
    // gives -1.
    ntko1->setPageDecorations(vantrel::document::decorationsFor(iReportFlag == 0 || iReportFlag == 1 ? iReportFlag : -1,
                                                                 sFooterText, programPath(QStringLiteral("Image/bg.bmp"))));
}
