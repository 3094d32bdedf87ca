#pragma once
// Start-up timing: when the environment variable VANTREL_EXIT_WHEN_SHOWN is set, the process ends
// as soon as the given window has been painted for the first time, so that a benchmark can time
// the start of a program to its first visible window. Without the variable nothing happens.

class QWidget;

namespace vantrel {

void exitWhenShownIfAsked(QWidget* window);

} // namespace vantrel
