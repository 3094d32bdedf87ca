#pragma once
// Start-up and shutdown of the program, in the designed order: data module, main window, service
// object, progress window, login, About box; then the message loop.

#include <QString>

// Creates the objects of the run for the program folder (steps 2 to 7). Tests call it with a
// temporary program folder and without showing anything.
void createApplicationObjects(const QString& programFolder);
// Frees them again (windows first, the data module last).
void destroyApplicationObjects();
// The whole program: application object, objects of the run, message loop.
int runProgram(int argc, char** argv);
