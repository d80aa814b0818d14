// Placeholder until the print-spooler channel lands: no printer.
#include <cerrno>

#include "console/printer.h"

uint8_t ReadPrinterStatus() { return PrinterTimeOut; }
bool WriteToPrinter(const void*, std::size_t) {
    errno = ENODEV;
    return false;
}
bool SubmitPrinterJob() { return true; }
