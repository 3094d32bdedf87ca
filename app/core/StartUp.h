#pragma once
// Start-up and shutdown of the program, in the designed order: data module, main window, service
// object, progress window, login; then the message loop. The About box, hidden until the user asks
// for it, is created on first use.

#include <QString>

// Creates the objects of the run for the program folder (steps 2 to 6). Tests call it with a
// temporary program folder and without showing anything.
void createApplicationObjects(const QString& programFolder);
// Frees them again (windows first, the data module last).
void destroyApplicationObjects();
// Names the application. No display name: the window system would append it to every caption that
// does not end with it (the captions carry the year and the dialogs' own titles).
void nameApplication();
// Loads Qt's Chinese texts for its own dialogs; false when the translation is not installed.
bool installChineseQtTexts();
// The whole program: application object, objects of the run, message loop.
int runProgram(int argc, char** argv);
