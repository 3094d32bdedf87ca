#include "Setup.h"
#include "StartUp.h"
#include "WorkWindows.h"

int main(int argc, char** argv)
{
    registerWorkWindowFactory(WorkWindow::ProjSetup, [] { return new TfrmSetup; });
    return runProgram(argc, argv);
}
