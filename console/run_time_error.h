// Fatal run-time errors: a file that cannot be created or written, a device
// that cannot be opened, memory exhausted. The terminal is restored first, then
// one line names the operation, the file or device and the system's reason.
#pragma once
#include <string_view>

inline constexpr int RunTimeErrorExitCode = 2;

// A reason of the program's own beside the system's errno values: the name is
// there but is not a regular file (a FIFO, a device, a socket, or a link that
// leads nowhere), so the program neither reads it nor creates a file over it.
inline constexpr int NotARegularFileError = 0x10000;

[[noreturn]] void RunTimeError(std::string_view Operation, std::string_view Target, int ErrorNumber);
