#include "InputData.h"
#include "StartUp.h"

int main(int argc, char** argv)
{
    registerStatementWorkspaces();
    return runProgram(argc, argv);
}
