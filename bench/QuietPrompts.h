#pragma once
// The prompt and wait services of the benchmarks: no window, no pause; an error box (or, when
// asked, any message) ends the benchmark loudly instead of being clicked away.

#include "Prompts.h"
#include "ShellActions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

class QuietPrompts final : public vantrel::PromptService, public vantrel::WaitService {
public:
    // `yes`: the answer of Yes/No and OK/Cancel questions; `threeWay`: of Yes/No/Cancel questions.
    explicit QuietPrompts(bool yes = true, vantrel::Answer threeWay = vantrel::Answer::Yes, bool fatalOnAnyMessage = true)
        : yes_(yes), threeWay_(threeWay), fatalOnAnyMessage_(fatalOnAnyMessage)
    {
    }
    void message(vantrel::MessageKind kind, const QString&, const QString& text) override
    {
        if (fatalOnAnyMessage_ || kind == vantrel::MessageKind::Error)
            qFatal("%s", qPrintable(text));
    }
    bool askYesNo(const QString&, const QString&, vantrel::MessageKind) override { return yes_; }
    vantrel::Answer askYesNoCancel(const QString&, const QString&) override { return threeWay_; }
    bool askOkCancel(const QString&, const QString&, vantrel::MessageKind) override { return yes_; }
    QString saveFileName(const vantrel::FileDialogRequest&) override { return {}; }
    QString openFileName(const vantrel::FileDialogRequest&) override { return {}; }
    QStringList openFileNames(const vantrel::FileDialogRequest&) override { return {}; }
    QString folderName(const QString&, const QString&) override { return {}; }
    bool askText(const QString&, const QString&, QString&) override { return false; }
    bool askNumber(const QString&, const QString&, int&, int, int) override { return false; }
    int execDialog(QDialog&) override { return 0; }
    void preview(const QString&, const std::function<void(QWidget*)>&) override {}
    void pause(int) override {}
    void processEvents() override {}

private:
    bool yes_;
    vantrel::Answer threeWay_;
    bool fatalOnAnyMessage_;
};

// A working copy of the generated program folder: its folders and its ini and database files.
inline void copyProgramFolder(const QString& generated, const QString& target)
{
    for (const QFileInfo& e : QDir(generated).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (e.isDir())
            vantrel::copyFolderTree(e.absoluteFilePath(), target + QLatin1Char('/') + e.fileName());
        else if (e.suffix() == QStringLiteral("ini") || e.suffix() == QStringLiteral("mdb"))
            QFile::copy(e.absoluteFilePath(), target + QLatin1Char('/') + e.fileName());
    }
}
