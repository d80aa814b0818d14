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

// The directory KIVORA_DIR names (when it is set and not empty), made if
// missing and made the working directory; false, with the reason on
// standard error and ExitStatus set, when it cannot be. Without arguments
// this is all the command line does, so the full-screen start calls it alone.
bool EnterKivoraDir(int& ExitStatus);
