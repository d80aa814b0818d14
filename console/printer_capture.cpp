/*
 * Printed bytes gather in a pending string, and submitting moves them to the end of a second
 * string and counts one job.
 */
#include "console/printer_capture.h"

#include <cerrno>

#include "console/printer.h"

std::string CapturedPrinterBytes;
std::string SubmittedPrinterJobs;
int SubmittedPrinterJobCount = 0;
uint8_t CapturedPrinterStatus = 0;
bool CapturedPrinterFails = false;

void ResetCapturedPrinter() {
    CapturedPrinterBytes.clear();
    SubmittedPrinterJobs.clear();
    SubmittedPrinterJobCount = 0;
    CapturedPrinterStatus = 0;
    CapturedPrinterFails = false;
}

uint8_t ReadPrinterStatus() { return CapturedPrinterStatus; }

bool WriteToPrinter(const void* Bytes, std::size_t Count) {
    // Tested before the append, so a failed write leaves the pending job unchanged.
    if (CapturedPrinterFails) {
        errno = EIO;
        return false;
    }
    CapturedPrinterBytes.append(static_cast<const char*>(Bytes), Count);
    return true;
}

bool SubmitPrinterJob() {
    // An empty job succeeds uncounted: one write and two submits give a count of 1.
    if (CapturedPrinterBytes.empty()) return true;
    // Jobs join without a separator: "AB", then "C", gives "ABC" and a count of 2.
    SubmittedPrinterJobs += CapturedPrinterBytes;
    ++SubmittedPrinterJobCount;
    CapturedPrinterBytes.clear();
    return true;
}
