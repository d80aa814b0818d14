#include "app/command_line.h"
#include "app/program.h"
#include "system/exit_statuses.h"

// With a command (or --help, --version) the program answers without a
// terminal; otherwise the full-screen program runs, in the directory -C names.
// Without arguments there is nothing to read but KIVORA_DIR, so the start
// that every session makes leaves the command line's code unread.
int main(int ArgumentCount, char** Arguments) {
    int ExitStatus = SuccessExitCode;
    if (ArgumentCount > 1 ? RunCommandLine(ArgumentCount, Arguments, ExitStatus) : !EnterKivoraDir(ExitStatus))
        return ExitStatus;
    return RunProgram();
}
