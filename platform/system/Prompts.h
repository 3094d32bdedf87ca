#pragma once
// Every modal interaction of the program goes through PromptService: message boxes, questions,
// file and folder dialogs, modal dialogs of our own and print previews. Tests install
// ScriptedPrompts so that every window runs headless without blocking.

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

namespace vantrel {

enum class MessageKind { Information, Warning, Error, Question };

enum class Answer { Ok, Cancel, Yes, No };

struct FileDialogRequest {
    QString title;
    QString directory;     // start folder
    QString fileName;      // proposed file name
    QString filter;        // Windows-style "Caption|*.ext|..." or Qt-style "Caption (*.ext)"
    QString defaultSuffix; // without the dot
    bool overwritePrompt = true;
};

class PromptService {
public:
    virtual ~PromptService() = default;

    // A modal message box with one OK button.
    virtual void message(MessageKind kind, const QString& title, const QString& text) = 0;
    // A modal Yes/No question; true for Yes.
    virtual bool askYesNo(const QString& title, const QString& text, MessageKind kind = MessageKind::Question) = 0;
    // A modal Yes/No/Cancel question.
    virtual Answer askYesNoCancel(const QString& title, const QString& text) = 0;
    // A modal OK/Cancel question; true for OK.
    virtual bool askOkCancel(const QString& title, const QString& text, MessageKind kind = MessageKind::Question) = 0;
    // File and folder dialogs; an empty result means the user cancelled.
    virtual QString saveFileName(const FileDialogRequest& request) = 0;
    virtual QString openFileName(const FileDialogRequest& request) = 0;
    virtual QStringList openFileNames(const FileDialogRequest& request) = 0;
    virtual QString folderName(const QString& title, const QString& directory) = 0;
    // A modal input box for one line of text, starting with `text`; false when the user cancelled,
    // else `text` holds what was entered.
    virtual bool askText(const QString& title, const QString& label, QString& text) = 0;
    // A modal input box for a whole number in [minimum, maximum], starting with `value`; false when
    // the user cancelled, else `value` holds what was entered.
    virtual bool askNumber(const QString& title, const QString& label, int& value, int minimum, int maximum) = 0;
    // Shows one of our own dialogs modally and returns its QDialog result code.
    virtual int execDialog(QDialog& dialog) = 0;
    // A print preview; `render` paints the pages when the preview asks for them.
    virtual void preview(const QString& title, const std::function<void(QWidget* previewHost)>& show) = 0;
};

// Fixed pauses (the waits for outside components) and letting pending window events run.
class WaitService {
public:
    virtual ~WaitService() = default;
    virtual void pause(int milliseconds) = 0;
    virtual void processEvents() = 0;
};

PromptService& prompts();
// The window a message box or file dialog of the desktop implementation belongs to.
QWidget* promptParent();
void setPrompts(PromptService* service); // nullptr restores the desktop implementation
WaitService& waits();
void setWaits(WaitService* service);     // nullptr restores the real implementation

// Converts a Windows-style filter "Excel文件(*.xls)|*.xls" to Qt's "Excel文件(*.xls) (*.xls)" form.
QString toQtFileFilter(const QString& filter);

} // namespace vantrel
