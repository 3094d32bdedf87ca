#include "ShownProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <unistd.h>

namespace vantrel {
namespace {

class ShownProbe final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !fired_) {
            fired_ = true;
            // After the paint has been flushed to the window system; no shutdown work is timed.
            QTimer::singleShot(0, [] {
                QCoreApplication::processEvents();
                _exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool fired_ = false;
};

} // namespace

void exitWhenShownIfAsked(QWidget* window)
{
    if (!window || qEnvironmentVariableIsEmpty("VANTREL_EXIT_WHEN_SHOWN"))
        return;
    window->installEventFilter(new ShownProbe(window));
}

} // namespace vantrel
