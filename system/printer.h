// The printer: one print job on the computer's default queue, fed by both the
// report channel and the direct printer port. The job is opened by the first
// byte written and submitted by SubmitPrinterJob.
//
// A print is one status test, the job's bytes, the submission and a short
// watch of the job, all over the connection that the status test opened.
// A job goes raw (every byte as written) when the user has printer control
// codes set or the queue is a raw queue; otherwise as plain text through the
// spooler's filters, so that printers that understand only PDF or raster
// images print it too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Status byte as a PC printer port reports it.
inline constexpr uint8_t PrinterTimeOut = 0x01;
inline constexpr uint8_t PrinterIoError = 0x08;
inline constexpr uint8_t PrinterOutOfPaper = 0x20;

// How long a submitted job is watched for trouble, at most. Long enough for
// the spooler to run its filters on a report and reach the printer, short
// enough to pass unnoticed behind the progress window.
inline constexpr int PrinterJobWatchMilliseconds = 3000;

// Answers within about a second even when no print server runs. Also finds
// the queue that the next job goes to.
uint8_t ReadPrinterStatus();
// Whether the user has printer control codes set: the jobs that follow go raw.
void SetPrinterCodesInUse(bool InUse);
// Appends bytes to the pending job. False (with errno set) when it fails.
bool WriteToPrinter(const void* Bytes, std::size_t Count);
// Submits the pending job, if any. False (with errno set) when it fails.
bool SubmitPrinterJob();
// Watches the job submitted last for up to PrinterJobWatchMilliseconds; false
// when the spooler stopped, aborted or cancelled it meanwhile (or stopped its
// queue). Ends as soon as the job is done, or when StopWatching (may be null,
// asked between looks) says so. True when there is nothing to watch.
bool PrinterJobWentWell(bool (*StopWatching)());

// What printing would do now, for the printer check of the command line.
struct PrinterSetup {
    bool LibraryFound;        // libcups could be loaded
    std::string Server;       // the print server that would be asked
    std::string ServerSource; // the setting that named it
    bool ServerAnswers;
    std::string Queue;        // the queue that would be used; empty: none
    std::string QueueSource;  // the setting that named it
    bool QueueFound;          // the server knows the queue
    std::string QueueState;   // "idle", "printing" or "stopped"
    bool Accepting;           // the queue takes jobs
    std::string StateReasons; // as the server gives them ("none" when none)
    std::string StateMessage; // the server's last word on the queue, may be empty
    std::string MakeAndModel;
    bool RawQueue;            // passes jobs on unchanged (or cannot take plain text)
    uint8_t Status;           // what the status test would answer
};
PrinterSetup DescribePrinterSetup();
