/*
 * Supplies the desktop forms of the prompt and wait services: message boxes with Chinese button
 * captions, file and folder dialogs, text and number input, and a pause that keeps events flowing.
 * Each box is parented to the modal widget on top, else the active window. prompts() and waits()
 * hand out process-wide pointers that start at these objects. The setters swap in another service,
 * and null restores the desktop one, so tests can replace every dialog.
 */
#include "Prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QSpacerItem>
#include <QThread>

namespace vantrel {
namespace {

// Looked up anew for each prompt, so the parent is whichever window is on top at the time of
// asking.
QWidget* activeParent() { return promptParent(); }

// Chinese captions for the standard buttons.
void setButtonCaption(QMessageBox& box, QMessageBox::StandardButton which, const QString& caption)
{
    // A box without that standard button gives null, which is skipped.
    if (QAbstractButton* button = box.button(which))
        button->setText(caption);
}

// A short message would make a box too narrow for its caption, which the title bar then cuts off:
// the box is made at least as wide as the bold caption with the title bar's window icon and buttons.
void fitCaption(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont bold = box.font();
    bold.setBold(true);
    const int width = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + 120;
    // The spacer takes a new row below everything and spans all columns. It widens the box without
    // moving the message or buttons, and adds no height.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

class DesktopPrompts final : public PromptService {
public:
    void message(MessageKind kind, const QString& title, const QString& text) override
    {
        QMessageBox box(iconOf(kind), title, text, QMessageBox::Ok, activeParent());
        fitCaption(box);
        box.exec();
    }
    bool askYesNo(const QString& title, const QString& text, MessageKind kind) override
    {
        QMessageBox box(iconOf(kind), title, text, QMessageBox::Yes | QMessageBox::No, activeParent());
        setButtonCaption(box, QMessageBox::Yes, QStringLiteral("是(&Y)"));
        setButtonCaption(box, QMessageBox::No, QStringLiteral("否(&N)"));
        fitCaption(box);
        return box.exec() == QMessageBox::Yes;
    }
    Answer askYesNoCancel(const QString& title, const QString& text) override
    {
        QMessageBox box(QMessageBox::Question, title, text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, activeParent());
        setButtonCaption(box, QMessageBox::Yes, QStringLiteral("是(&Y)"));
        setButtonCaption(box, QMessageBox::No, QStringLiteral("否(&N)"));
        setButtonCaption(box, QMessageBox::Cancel, QStringLiteral("取消"));
        fitCaption(box);
        // Any result other than Yes or No counts as Cancel.
        switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return Answer::Cancel;
        }
    }
    bool askOkCancel(const QString& title, const QString& text, MessageKind kind) override
    {
        QMessageBox box(iconOf(kind), title, text, QMessageBox::Ok | QMessageBox::Cancel, activeParent());
        setButtonCaption(box, QMessageBox::Ok, QStringLiteral("确定"));
        setButtonCaption(box, QMessageBox::Cancel, QStringLiteral("取消"));
        fitCaption(box);
        return box.exec() == QMessageBox::Ok;
    }
    QString saveFileName(const FileDialogRequest& r) override
    {
        // The filter goes through toQtFileFilter, so callers may pass either the pipe form or Qt's
        // form.
        QFileDialog dlg(activeParent(), r.title, r.directory, toQtFileFilter(r.filter));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(r.defaultSuffix);
        if (!r.fileName.isEmpty())
            dlg.selectFile(r.fileName);
        // Qt asks before overwriting unless this option is set; the request can leave that
        // question to the caller.
        if (!r.overwritePrompt)
            dlg.setOption(QFileDialog::DontConfirmOverwrite);
        // Empty on cancel, and also when the accepted dialog gives no file.
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first()
                                                                                 : QString();
    }
    QString openFileName(const FileDialogRequest& r) override
    {
        return QFileDialog::getOpenFileName(activeParent(), r.title, r.directory, toQtFileFilter(r.filter));
    }
    QStringList openFileNames(const FileDialogRequest& r) override
    {
        return QFileDialog::getOpenFileNames(activeParent(), r.title, r.directory, toQtFileFilter(r.filter));
    }
    QString folderName(const QString& title, const QString& directory) override
    {
        return QFileDialog::getExistingDirectory(activeParent(), title, directory);
    }
    bool askText(const QString& title, const QString& label, QString& text) override
    {
        bool ok = false;
        // `text` is the initial value and is written back only on OK, so a cancel leaves it as it
        // was.
        const QString entered = QInputDialog::getText(activeParent(), title, label, QLineEdit::Normal, text, &ok);
        if (ok)
            text = entered;
        return ok;
    }
    bool askNumber(const QString& title, const QString& label, int& value, int minimum, int maximum) override
    {
        bool ok = false;
        // The value steps by 1 between the given bounds, and `value` changes only on OK.
        const int entered = QInputDialog::getInt(activeParent(), title, label, value, minimum, maximum, 1, &ok);
        if (ok)
            value = entered;
        return ok;
    }
    int execDialog(QDialog& dialog) override { return dialog.exec(); }
    void preview(const QString& title, const std::function<void(QWidget*)>& show) override
    {
        (void)title;
        show(activeParent());
    }
};

class RealWaits final : public WaitService {
public:
    void pause(int milliseconds) override
    {
        QElapsedTimer timer;
        timer.start();
        // Events are handled about every 5 ms while waiting, so the interface keeps drawing and
        // reacting during the pause. A time of zero or less returns at once.
        while (timer.elapsed() < milliseconds) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }
    void processEvents() override { QApplication::processEvents(); }
};

// The default services live for the whole program, so the setters can always fall back to them.
DesktopPrompts gDesktopPrompts;
RealWaits gRealWaits;
PromptService* gPrompts = &gDesktopPrompts;
WaitService* gWaits = &gRealWaits;

} // namespace

QWidget* promptParent()
{
    // The modal window on top comes first: right after a message box closes no window may be active
    // yet, and a box without a parent would open behind a dialog that stays on top.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

PromptService& prompts() { return *gPrompts; }
void setPrompts(PromptService* service) { gPrompts = service ? service : &gDesktopPrompts; }
WaitService& waits() { return *gWaits; }
void setWaits(WaitService* service) { gWaits = service ? service : &gRealWaits; }

QString toQtFileFilter(const QString& filter)
{
    // Without a pipe, the filter is taken as already in Qt's form.
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are read as description/pattern pairs, and a trailing unpaired part is dropped. For
    // example, "Excel|*.xls;*.xlsx|All|*.*" becomes "Excel (*.xls *.xlsx);;All (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                   QLatin1Char(')');
    return out.join(QStringLiteral(";;"));
}

} // namespace vantrel
