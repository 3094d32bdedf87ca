/*
 * Keeps at most one window per WorkWindow kind. Registered factories create the windows, instances
 * holds guarded pointers to the live ones, and launcher is the main window, which is hidden while
 * a work window is open. openWorkWindow and ensureWorkWindow reuse an open instance or build a new
 * one, and mark every kind except Output to delete itself on close. The destroyed hook then drops
 * the entry and shows the sibling input window or the launcher. destroyWorkWindows frees whatever
 * is left at shutdown.
 */
#include "WorkWindows.h"

#include "Prompts.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <map>

namespace {

// The function-local static is built on first use, so factories can be registered from any
// initialiser without depending on the order of initialisation.
std::map<WorkWindow, WorkWindowFactory>& factories()
{
    static std::map<WorkWindow, WorkWindowFactory> map;
    return map;
}

std::map<WorkWindow, QPointer<QWidget>>& instances()
{
    static std::map<WorkWindow, QPointer<QWidget>> map;
    return map;
}

QPointer<QWidget>& launcher()
{
    static QPointer<QWidget> window;
    return window;
}

bool gShuttingDown = false;

// Runs when a self-freeing work window is destroyed: clears its reference and shows what the user
// goes back to.
void workWindowDestroyed(WorkWindow kind, QObject* object)
{
    // A widget announces its destruction before its guarded pointers are cleared: compare by address.
    auto it = instances().find(kind);
    // Erases only when the entry is this object or already null, so a newer window of the same
    // kind registered in the meantime stays.
    if (it != instances().end() && (it->second.isNull() || it->second.data() == object))
        instances().erase(it);
    if (gShuttingDown || workWindow(kind))
        return; // a new instance of the kind is already open
    // Data and text windows with the same letter form pairs: closing one shows its partner if it
    // is open, otherwise the launcher. For example, closing InputDataM while InputTextM is open
    // raises InputTextM and leaves the launcher hidden.
    if (const auto sibling = siblingOf(kind))
        if (QWidget* other = workWindow(*sibling)) {
            other->show();
            other->raise();
            other->activateWindow();
            return;
        }
    if (QWidget* main = launcher()) {
        main->show();
        main->raise();
        main->activateWindow();
    }
}

QWidget* createInstance(WorkWindow kind, bool freesItself)
{
    // An open window of the kind is returned unchanged, so freesItself takes effect only when a
    // window is created.
    if (QWidget* existing = workWindow(kind))
        return existing;
    const auto f = factories().find(kind);
    if (f == factories().end() || !f->second)
        return nullptr;
    QWidget* window = f->second();
    if (!window)
        return nullptr;
    // The QPointer entry reads as null once a window that does not free itself is deleted
    // elsewhere.
    instances()[kind] = window;
    if (freesItself) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(window, &QObject::destroyed, [kind](QObject* object) { workWindowDestroyed(kind, object); });
    }
    return window;
}

} // namespace

void registerWorkWindowFactory(WorkWindow kind, WorkWindowFactory factory)
{
    if (factory)
        factories()[kind] = std::move(factory);
    else
        factories().erase(kind);
}

bool hasWorkWindowFactory(WorkWindow kind)
{
    const auto it = factories().find(kind);
    return it != factories().end() && it->second;
}

void clearWorkWindowFactories() { factories().clear(); }

QWidget* workWindow(WorkWindow kind)
{
    const auto it = instances().find(kind);
    return it == instances().end() ? nullptr : it->second.data();
}

QWidget* openWorkWindow(WorkWindow kind)
{
    // Output alone is not deleted on close, and its destruction does not go through
    // workWindowDestroyed.
    QWidget* window = createInstance(kind, kind != WorkWindow::Output);
    if (!window)
        return nullptr;
    window->show();
    window->raise();
    window->activateWindow();
    // The launcher is hidden only when it is a different window from the one just shown.
    if (QWidget* main = launcher(); main && main != window)
        main->hide();
    return window;
}

QWidget* ensureWorkWindow(WorkWindow kind) { return createInstance(kind, kind != WorkWindow::Output); }

int execModalWorkWindow(WorkWindow kind)
{
    // Created without delete-on-close so that the dialog outlives exec. A kind with no factory, or
    // one whose window is not a QDialog, gives -1.
    auto* dialog = qobject_cast<QDialog*>(createInstance(kind, false));
    if (!dialog)
        return -1;
    return vantrel::prompts().execDialog(*dialog);
}

std::optional<WorkWindow> siblingOf(WorkWindow kind)
{
    switch (kind) {
    case WorkWindow::InputDataN: return WorkWindow::InputTextN;
    case WorkWindow::InputDataM: return WorkWindow::InputTextM;
    case WorkWindow::InputDataP: return WorkWindow::InputTextP;
    case WorkWindow::InputTextN: return WorkWindow::InputDataN;
    case WorkWindow::InputTextM: return WorkWindow::InputDataM;
    case WorkWindow::InputTextP: return WorkWindow::InputDataP;
    default: return std::nullopt;
    }
}

void setLauncherWindow(QWidget* window) { launcher() = window; }
QWidget* launcherWindow() { return launcher().data(); }

void destroyWorkWindows()
{
    gShuttingDown = true;
    // The map is copied and cleared first so that destroyed hooks find no entry. gShuttingDown
    // stops those hooks from showing a sibling or the launcher while the windows are deleted.
    auto open = instances();
    instances().clear();
    for (auto& [kind, window] : open)
        delete window.data();
    gShuttingDown = false;
}

// Gives nullptr when the kind is not open or its window is not a ProjectWorkspace.
ProjectWorkspace* projectWorkspace(WorkWindow kind) { return dynamic_cast<ProjectWorkspace*>(workWindow(kind)); }
