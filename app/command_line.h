// The command line: the options (-C DIR, --date, --help, --version and
// install's answers, before or after the command, -- ending them) and the
// commands report, calendar, install and printer, all answered without a
// terminal. With no command the full-screen program runs, in the directory
// that -C names.
#pragma once

// Runs what the arguments ask for and sets ExitStatus (system/exit_statuses.h);
// false, with every -C already applied, when they ask for the full-screen
// program instead.
bool RunCommandLine(int ArgumentCount, const char* const* Arguments, int& ExitStatus);
