// The printer: one print job on the computer's default queue, fed by both the
// report channel and the direct printer port. The job is opened by the first
// byte written and submitted by SubmitPrinterJob.
//
// A print is one status test, the job's bytes, the submission and a short
// watch of the job, all over the connection that the status test opened.
// Raw (every byte as written) goes only where the queue takes raw data: when
// the user has printer control codes set or the queue is a raw queue. A
// queue whose printer takes PDF, raster images or PostScript gets plain text
// through the spooler's filters, codes or not (the codes are left out of it
// whole); a text-only printer gets plain text it can print; a queue that
// cannot take the report at all is not ready.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

// Status byte as a PC printer port reports it.
inline constexpr uint8_t PrinterTimeOut = 0x01;
inline constexpr uint8_t PrinterIoError = 0x08;
inline constexpr uint8_t PrinterOutOfPaper = 0x20;

// How long a submitted job is watched for trouble, at most. Long enough for
// the spooler to run its filters on a report and for a backend to find out
// that the printer does not answer, short enough to pass behind the progress
// window.
inline constexpr int PrinterJobWatchMilliseconds = 6000;

// The program's characters as the printer's text jobs need them: for every
// byte its Unicode glyph and an ASCII look-alike. Handed over once at start-up
// by the side that owns the character set; until then bytes above 127 and
// control codes print as '?'.
struct PrinterCharacterSet {
    char32_t Glyphs[256];
    char LookAlikes[256];
};
void SetPrinterCharacterSet(const PrinterCharacterSet& Characters);

// Answers within about a second even when no print server runs. Also finds
// the queue that the next job goes to.
uint8_t ReadPrinterStatus();
// Whether the user has printer control codes set: the jobs that follow go raw
// where the queue takes raw data.
void SetPrinterCodesInUse(bool InUse);
// Appends bytes to the job being written. False (with errno set) when it fails.
bool WriteToPrinter(const void* Bytes, std::size_t Count);
// The same for the printer control codes: they stay in the job only where it
// goes raw, and are left out whole (line end included) everywhere else.
bool WritePrinterCodes(const void* Bytes, std::size_t Count);
// True while bytes have been written that no submission has taken yet.
bool PrinterJobUnsubmitted();
// Submits the job being written, if any. False (with errno set) when it fails.
bool SubmitPrinterJob();
// What the side that watches with the user wants, asked between two looks.
enum class WatchStep { GoOn, Stop, CancelJob };
// Asked between looks: JobGoing true while the job is still being printed,
// false once it is done and the watch only waits for HoldUntil.
using WatchQuestion = WatchStep (*)(bool JobGoing);

// Watches the job submitted last for up to PrinterJobWatchMilliseconds; false
// when the spooler stopped, aborted, cancelled or held it meanwhile (or
// stopped its queue), when its printer does not answer, or when its document
// was not added. Ends once the job is done and HoldUntil has passed, or when
// Ask (may be null) says Stop; CancelJob cancels the job in the spooler and
// ends the watch (true: the user chose it). True when there is nothing to watch.
bool PrinterJobWentWell(WatchQuestion Ask, std::chrono::steady_clock::time_point HoldUntil = {});

// What a queue does with a report.
enum class PrinterQueueKind {
    Raw,               // passes data on to a printer that takes it (no driver, or one for raw data only)
    Filtered,          // a driver that turns text into the printer's language
    Driverless,        // the printer takes PDF or raster images: text through the filters, never raw
    TextOnly,          // a text-only printer: plain text in its character encoding
    NoTextConversion,  // the printer takes PDF or raster images, and the server cannot turn text into them
    RawToDriverless,   // a queue without a driver in front of a printer that takes PDF or raster images
    PostScript,        // a PostScript printer: text through the filters, never raw
};

// What printing would do now, for the printer check of the command line.
struct PrinterSetup {
    bool LibraryFound;        // libcups could be loaded
    std::string Server;       // the print server that would be asked, with its port
    std::string ServerSource; // the setting that named it
    bool ServerAnswers;
    bool ServerSilent;        // it took the connection and then never answered
    std::string Queue;        // the queue that would be used (with /instance); empty: none
    std::string QueueSource;  // the setting that named it
    bool QueueFound;          // the server knows the queue
    std::string QueueState;   // "idle", "printing" or "stopped"
    bool Accepting;           // the queue takes jobs
    std::string StateReasons; // as the server gives them ("none" when none)
    std::string StateMessage; // the server's last word on the queue, may be empty
    std::string MakeAndModel;
    std::string DeviceUri;    // where the queue sends its jobs, when the server tells
    PrinterQueueKind Kind;
    std::string Encoding;     // of a text-only printer, as iconv names it
    bool EncodingUnconvertible; // this computer cannot convert text to it
    std::string SavedOptions; // the destination's saved options that every job carries
    std::string HoldsJobs;    // the hold of new jobs, "" when it holds none
    bool HoldIsSaved;         // the hold comes from the saved options (an instance's), not the queue
    std::string SheetName;    // the sheet a job is printed on, as CUPS resolves it
    double SheetWidth;        // in points, as the sheet lies
    double SheetHeight;
    bool Landscape;
    bool PrinterSilent;       // the queue reports that its printer does not answer
    int StuckJob;             // a job of ours held, stopped or waiting on a silent printer; 0: none
    bool StuckJobHeld;
    bool StuckJobStopped;
    std::string StuckJobWords; // the server's words on that job
    uint8_t Status;           // what the status test would answer
};
PrinterSetup DescribePrinterSetup();
