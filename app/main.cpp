/*
 * Program entry: registers the workspace, print-dialog, setup, output-wizard and search window
 * factories, all before runProgram takes over.
 */
#include "ExchangeWizard.h"
#include "InputData.h"
#include "InputText.h"
#include "PrintDialog.h"
#include "Search.h"
#include "Setup.h"
#include "StartUp.h"
#include "WorkWindows.h"

int main(int argc, char** argv)
{
    registerStatementWorkspaces();
    registerReportTextWorkspaces();
    registerPrintDialogs();
    registerWorkWindowFactory(WorkWindow::ProjSetup, [] { return new TfrmSetup; });
    registerOutputWizard();
    registerWorkWindowFactory(WorkWindow::Search, [] { return new TfrmSearch; });
    return runProgram(argc, argv);
}
