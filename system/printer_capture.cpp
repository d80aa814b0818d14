/*
 * Stands in for the print spooler with plain globals: written bytes gather in a pending buffer, a
 * submission moves them to the end of the submitted text and arms one watch, and the watch plays
 * out an outcome set beforehand. The state outlives each job until ResetCapturedPrinter clears it.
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
int CapturedJobLooksGoing = 0;
bool CapturedJobCancelled = false;
void (*CapturedWatchLook)() = nullptr;
int WatchedPrinterJobCount = 0;
PrinterSetup CapturedPrinterSetup;
// Set by a submission and cleared by the next watch, so watching the same job twice counts once.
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
    CapturedJobLooksGoing = 0;
    CapturedJobCancelled = false;
    CapturedWatchLook = nullptr;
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
    // A failed write leaves earlier pending bytes in place, and they can still be submitted.
    if (CapturedPrinterFails) {
        errno = EIO;
        return false;
    }
    CapturedPrinterBytes.append(static_cast<const char*>(Bytes), Count);
    return true;
}

// Codes join the text in the order written, whatever CapturedCodesInUse holds.
bool WritePrinterCodes(const void* Bytes, std::size_t Count) { return WriteToPrinter(Bytes, Count); }

bool PrinterJobUnsubmitted() { return !CapturedPrinterBytes.empty(); }

bool SubmitPrinterJob() {
    // An empty job succeeds without being counted or arming a watch.
    if (CapturedPrinterBytes.empty()) return true;
    SubmittedPrinterJobs += CapturedPrinterBytes;
    ++SubmittedPrinterJobCount;
    CapturedPrinterBytes.clear();
    JobToWatch = true;
    return true;
}

bool PrinterJobWentWell(WatchQuestion Ask, std::chrono::steady_clock::time_point) {
    if (!JobToWatch) return true;
    JobToWatch = false;
    ++WatchedPrinterJobCount;
    // With CapturedJobLooksGoing at 2 and GoOn answered throughout, Ask hears true, true, then
    // false.
    for (int Look = 0; Look < CapturedJobLooksGoing; ++Look) {
        if (CapturedWatchLook) CapturedWatchLook();
        const WatchStep Step = Ask ? Ask(true) : WatchStep::GoOn;
        if (Step == WatchStep::Stop) return !CapturedJobGoesWrong;
        if (Step == WatchStep::CancelJob) {
            CapturedJobCancelled = true;
            // A cancelled job counts as well ended even when CapturedJobGoesWrong is set.
            return true;
        }
    }
    // The job is done; the watch holds the window a moment longer.
    if (Ask) Ask(false);
    // The answer to that last question is dropped, so CancelJob there records no cancellation.
    return !CapturedJobGoesWrong;
}

PrinterSetup DescribePrinterSetup() { return CapturedPrinterSetup; }
