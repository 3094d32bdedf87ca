#include "InputData.h"
#include "Search.h"
#include "Setup.h"
#include "StartUp.h"
#include "WorkWindows.h"

int main(int argc, char** argv)
{
    registerStatementWorkspaces();
    registerWorkWindowFactory(WorkWindow::ProjSetup, [] { return new TfrmSetup; });
    registerWorkWindowFactory(WorkWindow::Search, [] { return new TfrmSearch; });
    return runProgram(argc, argv);
}
