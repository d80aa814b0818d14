#include "app/printer_command.h"

#include <cstdio>

// Placeholder until the printer check is written.
int RunPrinterCommand() {
    std::fputs("kivora: the printer check is not available yet\n", stderr);
    return 1;
}
