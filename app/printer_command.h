// `kivora printer`: what printing a report would do now, in plain words on
// standard output, without touching the terminal.
#pragma once

// Returns the exit status: SuccessExitCode when a report could be printed now,
// PrinterNotReadyExitCode otherwise. Standard output is checked by the caller.
int RunPrinterCommand();
