// The command line: --help, --version and the commands report, calendar and
// printer, all answered without a terminal. With no arguments the full-screen
// program runs instead.
#pragma once

// Exit statuses of the command line, besides 0 for success. 1 (a terminal
// that cannot run the full-screen program) and 2 (a run-time error, such as
// output that cannot be written) belong to the whole program.
inline constexpr int NoUsableProfileExitCode = 3;
inline constexpr int UsageExitCode = 64;

// Runs what the arguments ask for (ArgumentCount > 1) and returns the exit status.
int RunCommandLine(int ArgumentCount, const char* const* Arguments);
