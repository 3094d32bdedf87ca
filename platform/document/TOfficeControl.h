#pragma once
// The document control: a word-processor surface for report documents with the operations and
// properties its callers rely on (open a local file, save it back, print, preview, close; title bar,
// tool bars, menu bar and status bar flags; the file-command flags; full-screen mode; read-only
// protection). The document itself is a ReportDocument; printing adds the page decorations set
// with setPageDecorations, which never reach the document or its file.
//
// Failures of OpenLocalFile, SaveToLocal, Protect, UnProtect and the commands that need an open
// document raise std::runtime_error with a text for the user.

#include "DocumentPages.h"
#include "ReportDocument.h"

#include <QTextEdit>
#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QBoxLayout;
class QTextTable;

namespace vantrel::document {

// The writing surface: pictures pasted from other programs become pictures of the document. The
// widget's own font (which follows the window it sits in) never becomes the document's font.
class DocumentEditor : public QTextEdit {
    Q_OBJECT
public:
    explicit DocumentEditor(QWidget* parent = nullptr);
    void setReportDocument(ReportDocument* document) { document_ = document; }

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void changeEvent(QEvent* event) override;

private:
    ReportDocument* document_ = nullptr;
};

class TOfficeControl : public QWidget {
    Q_OBJECT
public:
    explicit TOfficeControl(QWidget* parent = nullptr);
    ~TOfficeControl() override;

    // --- Operations ---
    void OpenLocalFile(const QString& path);
    void SaveToLocal();
    // Replaces the open document's content by that of another file. The document keeps its own
    // file name: SaveToLocal writes where it was opened from. Protection is lifted as on opening.
    void ReplaceContentFrom(const QString& path);
    // Prints through the print router with the current page decorations; false when the job failed.
    bool PrintOut();
    void PrintPreview();
    void Close();
    // The open document, or nullptr.
    ReportDocument* ActiveDocument() { return document_.get(); }
    QString FileName() const { return fileName_; }

    // --- Protection (the editor's read-only state; the password is checked in memory only) ---
    static constexpr int wdNoProtection = -1;
    static constexpr int wdAllowOnlyReading = 3;
    int ProtectionType() const;
    void Protect(int type, const QString& password);
    void UnProtect(const QString& password);

    // --- Decorations of printing and preview ---
    void setPageDecorations(const PageDecorations& decorations) { decorations_ = decorations; }
    const PageDecorations& pageDecorations() const { return decorations_; }

    // --- Properties ---
    int BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int style);
    int TitlebarColor() const { return titlebarColor_; }
    void setTitlebarColor(int color);
    int TitlebarTextColor() const { return titlebarTextColor_; }
    void setTitlebarTextColor(int color);
    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    bool Titlebar() const { return titlebar_; }
    void setTitlebar(bool on);
    bool Statusbar() const { return statusbar_; }
    void setStatusbar(bool on);
    bool Menubar() const { return menubar_; }
    void setMenubar(bool on);
    bool Toolbars() const { return toolbars_; }
    void setToolbars(bool on);
    // The control's own file commands (menu 文件).
    enum FileCommand { FileNew, FileOpen, FileClose, FileSave, FileSaveAs, FilePrint, FilePrintPreview, FilePageSetup,
                       FileProperties, FileCommandCount };
    bool fileCommand(FileCommand command) const;
    void setFileCommand(FileCommand command, bool enabled);
    bool FullScreenMode() const { return fullScreen_; }
    // Entering or leaving by the program raises no OnScreenModeChanged.
    void setFullScreenMode(bool on);

    // --- Editing commands of the tool bar (also reachable from tests) ---
    DocumentEditor* editor() { return editor_; }
    void setHeading(int level); // 0 body text, 1..3 headings
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setFontFamily(const QString& family);
    void setFontPointSize(double size);
    void setAlignment(Qt::Alignment alignment);
    void changeIndent(int delta);
    void toggleList(bool numbered);
    QTextTable* insertTable(int rows, int columns);
    void insertTableRow();
    void removeTableRow();
    void insertTableColumn();
    void removeTableColumn();
    bool insertPicture(const QString& file);
    bool findText(const QString& text);
    void undo();
    void redo();

signals:
    // The user entered (true) or left (false) full-screen mode.
    void OnScreenModeChanged(bool fullScreen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void updateChrome();
    void updateFormatControls();
    void requireDocument() const;
    void leaveFullScreenByUser();

    std::unique_ptr<ReportDocument> document_;
    std::unique_ptr<QTextDocument> emptyText_;
    QString fileName_;
    PageDecorations decorations_;
    int protection_ = wdNoProtection;
    QString protectionPassword_;

    int borderStyle_ = 1;
    int titlebarColor_ = 0;
    int titlebarTextColor_ = 0;
    QString caption_;
    bool titlebar_ = true, statusbar_ = true, menubar_ = true, toolbars_ = true, fullScreen_ = false;
    bool fileCommands_[FileCommandCount];

    QLabel* titleLabel_;
    QMenuBar* menuBar_;
    QToolBar* toolBar_;
    QStatusBar* statusBar_;
    DocumentEditor* editor_;
    QFontComboBox* fontBox_;
    QComboBox* sizeBox_;
    QComboBox* styleBox_;
    QAction* fileActions_[FileCommandCount] = {};
    QAction *boldAction_ = nullptr, *italicAction_ = nullptr, *underlineAction_ = nullptr, *leaveFullAction_ = nullptr;
    QAction* insertPictureAction_ = nullptr;

    QWidget* homeParent_ = nullptr;
    int homeIndex_ = -1;
};

} // namespace vantrel::document
