// The program's exit statuses, each with one meaning, as --help, the README
// and the manual page list them. 128 + n (ended by signal n) comes from the
// terminal back end's signal policy.
#pragma once

#include "system/error_codes.h"

// 0: what was asked was done (the full-screen program ended with E; for
// `kivora printer`: a report could be printed now).
inline constexpr int SuccessExitCode = 0;
// 1: the terminal cannot run the full-screen program; the terminal back end
// exits with it.
inline constexpr int TerminalUnusableExitCode = 1;
// 2: RunTimeErrorExitCode (system/error_codes.h): a file, a directory, the
// printer or standard output could not be read or written.
static_assert(RunTimeErrorExitCode == 2);
// 3: no usable profile for report or calendar; for install, dates from which
// no pregnancy start can be found.
inline constexpr int NoUsableProfileExitCode = 3;
// 4: `kivora printer`: a report could not be printed now.
inline constexpr int PrinterNotReadyExitCode = 4;
// 64: wrong arguments.
inline constexpr int UsageExitCode = 64;
