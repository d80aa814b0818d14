// Fatal run-time errors: a file that cannot be created or written, a device
// that cannot be opened, memory exhausted. The terminal is restored first, then
// one line names the operation, the file or device and the system's reason.
#pragma once
#include <string_view>

#include "system/error_codes.h"
#include "system/exit_statuses.h"

// When set (always, unless a test clears it), a Target that is a bare file
// name (no blank, no slash: "kivora.dat", as opposed to "the printer") is
// named by its full path in the working directory.
extern bool RunTimeErrorFullPaths;

// Ends the process with RunTimeErrorExitCode. Advice, when given, is a second
// line saying what the user can do.
[[noreturn]] void RunTimeError(std::string_view Operation, std::string_view Target, int ErrorNumber,
                               std::string_view Advice = {});
