#include "app/command_line.h"
#include "app/program.h"

// With arguments the program is a command that needs no terminal; without,
// the full-screen program.
int main(int ArgumentCount, char** Arguments) {
    if (ArgumentCount > 1) return RunCommandLine(ArgumentCount, Arguments);
    RunProgram();
}
