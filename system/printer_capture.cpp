/*
 * Stands in for the printer by keeping everything in global variables: writes gather in one
 * buffer, and a submission moves them to the record and arms a single watch. Settings and counts
 * last until the reset, so they carry over between tests that skip it.
 */
#include "system/printer_capture.h"

#include <cerrno>

std::string CapturedPrinterBytes;
std::string SubmittedPrinterJobs;
int SubmittedPrinterJobCount = 0;
uint8_t CapturedPrinterStatus = 0;
int PrinterStatusTestCount = 0;
bool CapturedPrinterFails = false;
bool CapturedCodesInUse = false;
bool CapturedJobGoesWrong = false;
int WatchedPrinterJobCount = 0;
PrinterSetup CapturedPrinterSetup;
static bool JobToWatch = false;

void ResetCapturedPrinter() {
    CapturedPrinterBytes.clear();
    SubmittedPrinterJobs.clear();
    SubmittedPrinterJobCount = 0;
    CapturedPrinterStatus = 0;
    PrinterStatusTestCount = 0;
    CapturedPrinterFails = false;
    CapturedCodesInUse = false;
    CapturedJobGoesWrong = false;
    WatchedPrinterJobCount = 0;
    CapturedPrinterSetup = {};
    JobToWatch = false;
}

uint8_t ReadPrinterStatus() {
    ++PrinterStatusTestCount;
    return CapturedPrinterStatus;
}

void SetPrinterCodesInUse(bool InUse) { CapturedCodesInUse = InUse; }

bool WriteToPrinter(const void* Bytes, std::size_t Count) {
    // A failing write adds nothing, but bytes accepted earlier stay pending and can still be
    // submitted.
    if (CapturedPrinterFails) {
        errno = EIO;
        return false;
    }
    CapturedPrinterBytes.append(static_cast<const char*>(Bytes), Count);
    return true;
}

bool PrinterJobUnsubmitted() { return !CapturedPrinterBytes.empty(); }

bool SubmitPrinterJob() {
    if (CapturedPrinterBytes.empty()) return true;
    // Jobs are joined without a separator: "ab" then "c" reads "abc" with a count of 2.
    SubmittedPrinterJobs += CapturedPrinterBytes;
    ++SubmittedPrinterJobCount;
    CapturedPrinterBytes.clear();
    JobToWatch = true;
    return true;
}

bool PrinterJobWentWell(bool (*)()) {
    // Two submissions before one watch count as one watched job.
    if (!JobToWatch) return true;
    JobToWatch = false;
    ++WatchedPrinterJobCount;
    return !CapturedJobGoesWrong;
}

PrinterSetup DescribePrinterSetup() { return CapturedPrinterSetup; }
