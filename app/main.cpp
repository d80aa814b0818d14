#include "app/command_line.h"
#include "app/program.h"
#include "system/exit_statuses.h"

// With a command (or --help, --version) the program answers without a
// terminal; otherwise the full-screen program runs, in the directory -C names.
int main(int ArgumentCount, char** Arguments) {
    int ExitStatus = SuccessExitCode;
    if (RunCommandLine(ArgumentCount, Arguments, ExitStatus)) return ExitStatus;
    return RunProgram();
}
