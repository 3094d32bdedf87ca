/*
 * Stands in for the prompt and wait services during tests, installing itself on construction and
 * restoring the desktop and real implementations on destruction. Each prompt appends a
 * RecordedPrompt before answering, so tests can assert on what was asked and in what order.
 * Answers come off the public queues front first, and the defaults apply once a queue is empty.
 * Dialogs and previews only run when a test sets a handler. Pauses are recorded, never waited for.
 */
#include "ScriptedPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace vantrel {

namespace {
// The next scripted answer, taken off its queue; `fallback` once the script has run out.
template <typename T>
T takeNext(std::deque<T>& queue, T fallback)
{
    // The by-value fallback doubles as the result, so a non-empty queue yields its front and loses
    // it.
    if (!queue.empty()) {
        fallback = std::move(queue.front());
        queue.pop_front();
    }
    return fallback;
}
} // namespace

ScriptedPrompts::ScriptedPrompts()
{
    // Only one instance is active at a time; destroying any instance restores the desktop
    // implementation, not one installed before it.
    setPrompts(this);
    setWaits(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    setPrompts(nullptr);
    setWaits(nullptr);
}

QStringList ScriptedPrompts::texts() const
{
    QStringList out;
    for (const auto& r : recorded)
        out << r.text;
    return out;
}

QString ScriptedPrompts::lastText() const { return recorded.isEmpty() ? QString() : recorded.last().text; }

int ScriptedPrompts::count(const QString& call) const
{
    int n = 0;
    for (const auto& r : recorded)
        n += r.call == call ? 1 : 0;
    return n;
}

void ScriptedPrompts::clear()
{
    recorded.clear();
    pauses.clear();
}

void ScriptedPrompts::message(MessageKind kind, const QString& title, const QString& text)
{
    recorded.append({QStringLiteral("message"), kind, title, text});
}

bool ScriptedPrompts::askYesNo(const QString& title, const QString& text, MessageKind kind)
{
    recorded.append({QStringLiteral("askYesNo"), kind, title, text});
    return takeNext(yesNo, defaultYes);
}

Answer ScriptedPrompts::askYesNoCancel(const QString& title, const QString& text)
{
    recorded.append({QStringLiteral("askYesNoCancel"), MessageKind::Question, title, text});
    // With defaultYes false an unscripted question answers Cancel rather than No.
    return takeNext(yesNoCancel, defaultYes ? Answer::Yes : Answer::Cancel);
}

bool ScriptedPrompts::askOkCancel(const QString& title, const QString& text, MessageKind kind)
{
    recorded.append({QStringLiteral("askOkCancel"), kind, title, text});
    // Shares the yesNo queue with askYesNo, so answers for both calls are scripted in one order.
    return takeNext(yesNo, defaultYes);
}

QString ScriptedPrompts::nextFile(const QString& call, const QString& title)
{
    recorded.append({call, MessageKind::Question, title, QString()});
    return takeNext(files, QString());
}

QString ScriptedPrompts::saveFileName(const FileDialogRequest& r)
{
    const QString answer = nextFile(QStringLiteral("saveFileName"), r.title);
    // Has to follow nextFile, because last() is the record that call just appended with an empty
    // text.
    recorded.last().text = r.fileName; // the proposed name, for tests of what a command offers
    return answer;
}
QString ScriptedPrompts::openFileName(const FileDialogRequest& r) { return nextFile(QStringLiteral("openFileName"), r.title); }
QString ScriptedPrompts::folderName(const QString& title, const QString&) { return nextFile(QStringLiteral("folderName"), title); }

bool ScriptedPrompts::askText(const QString& title, const QString& label, QString& text)
{
    recorded.append({QStringLiteral("askText"), MessageKind::Question, title, label});
    const std::optional<QString> answer = takeNext(textInputs, std::optional<QString>());
    // A cancelled box leaves `text` as the caller passed it.
    if (answer)
        text = *answer;
    return answer.has_value();
}

bool ScriptedPrompts::askNumber(const QString& title, const QString& label, int& value, int minimum, int maximum)
{
    recorded.append({QStringLiteral("askNumber"), MessageKind::Question, title, label});
    const std::optional<int> answer = takeNext(numberInputs, std::optional<int>());
    // A scripted 150 with minimum 1 and maximum 100 stores 100 and still returns true.
    if (answer)
        value = std::clamp(*answer, minimum, maximum);
    return answer.has_value();
}

QStringList ScriptedPrompts::openFileNames(const FileDialogRequest& r)
{
    recorded.append({QStringLiteral("openFileNames"), MessageKind::Question, r.title, QString()});
    return takeNext(fileLists, QStringList());
}

int ScriptedPrompts::execDialog(QDialog& dialog)
{
    // The dialog's objectName goes into the text, so tests can tell dialogs apart that share a
    // title.
    recorded.append({QStringLiteral("execDialog"), MessageKind::Information, dialog.windowTitle(), dialog.objectName()});
    // Without a handler the dialog is never shown.
    if (!dialogHandler)
        return QDialog::Rejected;
    dialog.show();
    const int result = dialogHandler(dialog);
    dialog.hide();
    return result;
}

void ScriptedPrompts::preview(const QString& title, const std::function<void(QWidget*)>& show)
{
    recorded.append({QStringLiteral("preview"), MessageKind::Information, title, QString()});
    if (!previewHandler)
        return;
    // The preview runs its own modal loop: the handler gets the window from inside it, once the
    // window runs modal.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->testAttribute(Qt::WA_ShowModal)) {
                // Stopped first so a later tick cannot call the handler again while it runs.
                poll.stop();
                previewHandler(*window);
                // Closing the window ends the preview's modal loop, which lets show() return.
                window->close();
                return;
            }
    });
    poll.start();
    // Blocks in the preview's own modal loop, where the timer ticks; poll stays alive until this
    // returns.
    show(nullptr);
}

// Only recorded, so tests never actually wait.
void ScriptedPrompts::pause(int milliseconds) { pauses.append(milliseconds); }

void ScriptedPrompts::processEvents() { QCoreApplication::processEvents(); }

} // namespace vantrel
