#pragma once
// The prompt and wait services of a benchmark: no window ever opens, every question is answered
// Yes, and any message ends the run loudly, since a benchmark that shows one has gone wrong.

#include "Prompts.h"

#include <QString>
#include <QStringList>

class QuietPrompts final : public vantrel::PromptService, public vantrel::WaitService {
public:
    void message(vantrel::MessageKind, const QString&, const QString& text) override { qFatal("%s", qPrintable(text)); }
    bool askYesNo(const QString&, const QString&, vantrel::MessageKind) override { return true; }
    vantrel::Answer askYesNoCancel(const QString&, const QString&) override { return vantrel::Answer::Yes; }
    bool askOkCancel(const QString&, const QString&, vantrel::MessageKind) override { return true; }
    QString saveFileName(const vantrel::FileDialogRequest&) override { return {}; }
    QString openFileName(const vantrel::FileDialogRequest&) override { return {}; }
    QStringList openFileNames(const vantrel::FileDialogRequest&) override { return {}; }
    QString folderName(const QString&, const QString&) override { return {}; }
    int execDialog(QDialog&) override { return 0; }
    void preview(const QString&, const std::function<void(QWidget*)>&) override {}
    void pause(int) override {}
    void processEvents() override {}
};
