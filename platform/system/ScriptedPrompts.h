#pragma once
// Test double of PromptService and WaitService: records every prompt and answers from scripts.
// Installed for the lifetime of the object, so a test writes `ScriptedPrompts prompts;`.

#include "Prompts.h"

#include <QList>
#include <deque>
#include <optional>

namespace vantrel {

struct RecordedPrompt {
    QString call;  // "message", "askYesNo", "askYesNoCancel", "askOkCancel", "saveFileName", ...
    MessageKind kind = MessageKind::Information;
    QString title;
    QString text; // the message, the proposed file name of a saveFileName, or an input box's label
};

class ScriptedPrompts final : public PromptService, public WaitService {
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    // Answers used in order; when a queue is empty the default answer applies.
    std::deque<bool> yesNo;           // askYesNo and askOkCancel
    std::deque<Answer> yesNoCancel;
    std::deque<QString> files;        // saveFileName, openFileName, folderName
    std::deque<QStringList> fileLists;
    // askText and askNumber: an empty optional, or an empty queue, is the user cancelling. A number
    // is clamped to the range the box allows, as the box itself would.
    std::deque<std::optional<QString>> textInputs;
    std::deque<std::optional<int>> numberInputs;
    bool defaultYes = false;
    // Called for execDialog; the dialog is shown (not modal) while it runs. Default: rejects.
    std::function<int(QDialog&)> dialogHandler;
    // Called for preview with the preview window once it is open; the window is closed afterwards.
    // Default: the preview is only recorded, never opened.
    std::function<void(QWidget&)> previewHandler;
    QList<RecordedPrompt> recorded;
    QList<int> pauses;                // every fixed pause asked for, in milliseconds

    // Texts of the recorded prompts, for short assertions.
    QStringList texts() const;
    QString lastText() const;
    int count(const QString& call) const;
    void clear();

    void message(MessageKind kind, const QString& title, const QString& text) override;
    bool askYesNo(const QString& title, const QString& text, MessageKind kind) override;
    Answer askYesNoCancel(const QString& title, const QString& text) override;
    bool askOkCancel(const QString& title, const QString& text, MessageKind kind) override;
    QString saveFileName(const FileDialogRequest& request) override;
    QString openFileName(const FileDialogRequest& request) override;
    QStringList openFileNames(const FileDialogRequest& request) override;
    QString folderName(const QString& title, const QString& directory) override;
    bool askText(const QString& title, const QString& label, QString& text) override;
    bool askNumber(const QString& title, const QString& label, int& value, int minimum, int maximum) override;
    int execDialog(QDialog& dialog) override;
    void preview(const QString& title, const std::function<void(QWidget*)>& show) override;

    void pause(int milliseconds) override;
    void processEvents() override;

private:
    QString nextFile(const QString& call, const QString& title);
};

} // namespace vantrel
