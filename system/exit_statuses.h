// The program's exit statuses, each with one meaning, as --help, the README
// and the manual page list them. They are named here, at the bottom of the
// layers, so that every layer names the same ones; which one a run ends with
// is decided in app, except where the process must end on the spot (a
// run-time error, a signal), which the layer that meets it ends with its name.
#pragma once

// 0: what was asked was done (the full-screen program ended with E; for
// `kivora printer`: a report could be printed now).
inline constexpr int SuccessExitCode = 0;
// 1: the terminal cannot run the full-screen program.
inline constexpr int TerminalUnusableExitCode = 1;
// 2: a run-time error: a file, a directory, the printer or standard output
// could not be read or written.
inline constexpr int RunTimeErrorExitCode = 2;
// 3: no usable profile for report or calendar; for install, dates from which
// no pregnancy start can be found.
inline constexpr int NoUsableProfileExitCode = 3;
// 4: `kivora printer`: a report could not be printed now.
inline constexpr int PrinterNotReadyExitCode = 4;
// 64: wrong arguments.
inline constexpr int UsageExitCode = 64;
// 128 + n: ended by signal n, as a shell reports a program the signal killed.
constexpr int SignalExitCode(int Signal) { return 128 + Signal; }
