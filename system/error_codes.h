// The one reason of the program's own that sits beside the system's errno
// values, shared by the operating-system services and the layers above them.
#pragma once

// The name is there but is not a regular file (a FIFO, a device, a socket, or a
// link that leads nowhere), so the program neither reads it nor creates a file
// over it.
inline constexpr int NotARegularFileError = 0x10000;
