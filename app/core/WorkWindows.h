#pragma once
// The work windows the main window opens, and their lifecycle in one place.
//
// The windows themselves live in libraries built on top of this one (statements, report texts,
// administration). The program registers a factory for each; a main-window command whose factory
// is missing stays disabled. The lifecycle:
//  - a work window is created when it is opened and no instance exists; one reference per kind;
//  - opening shows it and hides the main window;
//  - it frees itself when closed (deleted later, never inside its own handler); its reference is
//    cleared when it is destroyed, and then its sibling of the same module (statements <-> report
//    text) is shown when open, else the main window;
//  - the modal kinds (the data exchange wizard) are created once, kept, and shown modally.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

enum class WorkWindow {
    ProjSetup,  // project administration (初始设置)
    InputDataN, // statements 收支 / 审计 / 验收
    InputDataM,
    InputDataP,
    InputTextN, // report texts 收支 / 审计 / 验收
    InputTextM,
    InputTextP,
    Search,     // statistics query (its commands stay hidden and disabled)
    Output,     // data exchange wizard (modal)
};

using WorkWindowFactory = std::function<QWidget*()>;

// Registers the factory of one kind (an empty function removes it). The factory returns a new
// top-level window; for WorkWindow::Output a QDialog.
void registerWorkWindowFactory(WorkWindow kind, WorkWindowFactory factory);
bool hasWorkWindowFactory(WorkWindow kind);
void clearWorkWindowFactories();

// The one open instance of a kind, or nullptr.
QWidget* workWindow(WorkWindow kind);
template <class T>
T* workWindowAs(WorkWindow kind)
{
    return qobject_cast<T*>(workWindow(kind));
}

// Creates the window when no instance exists, shows and raises it, hides the main window.
// Returns the window, or nullptr when the kind has no factory.
QWidget* openWorkWindow(WorkWindow kind);
// Creates the window when no instance exists, without showing it (a switch between the two
// workspaces of a module prepares the other window first). nullptr when the kind has no factory.
QWidget* ensureWorkWindow(WorkWindow kind);
// Creates the modal kind when absent and shows it modally through prompts(); its dialog result,
// or -1 when the kind has no factory.
int execModalWorkWindow(WorkWindow kind);

// The statement window of a report-text kind and the other way round; none for the others.
std::optional<WorkWindow> siblingOf(WorkWindow kind);

// The window shown again when the last work window closes (the main window).
void setLauncherWindow(QWidget* launcher);
QWidget* launcherWindow();

// Deletes every instance at once without showing anything (shutdown and tests).
void destroyWorkWindows();

// What the statement workspace and the report-text workspace of one module ask of each other
// (转报告 / 转报表, the status labels, 上报 after a text save). Both window classes implement it;
// neither library links the other.
class ProjectWorkspace {
public:
    virtual ~ProjectWorkspace() = default;
    // Opens the project's node as the sibling's switch command does: sets the project ID, marks
    // the window as opened from its sibling, selects the project's first node and opens it. When
    // the tree has no such node nothing is opened.
    virtual void openProjectFromSibling(const QString& projID) = 0;
    // Fills the status labels for a project of the current module.
    virtual void SetStatusShow(const QString& sProjID) = 0;
    // Shows the tree page of the left panel.
    virtual void showTreePage() = 0;
    // The sibling saved the project's report text (the text audit is due again).
    virtual void reportTextSaved() {}
};
// The open instance of a kind as a project workspace, or nullptr.
ProjectWorkspace* projectWorkspace(WorkWindow kind);
