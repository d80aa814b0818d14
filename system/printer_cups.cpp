// The printer over the print spooler: the computer's default queue, reached
// through libcups, which also picks the server and the queue the user chose
// (PRINTER, LPDEST, CUPS_SERVER, ~/.cups/client.conf, lpoptions).
//
// Both printer channels feed one job held in memory: writing only appends, so
// it cannot fail for want of a printer; a missing server, a missing queue or a
// refused job surfaces when the job is submitted, as a false result with errno
// set. The job is streamed over the connection, so no temporary file is
// written. It goes raw (the spooler passes every byte, control codes and form
// feeds included, unchanged) only where the queue takes raw data, and
// otherwise as plain text: laid out for the page filters, or for a text-only
// printer. Every job carries the destination's saved options, as lp sends them.
//
// One print is one connection: the status test opens it and finds the queue,
// the job goes over it, and the watch of the job closes it. Every wait on the
// server is bounded, so a status test answers in about a second even when no
// print server runs.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "system/exit_statuses.h"
#include "system/printer.h"
#include "system/printer_cups_library.h"
#include "system/printer_cups_queue.h"
#include "system/printer_job_states.h"
#include "system/printer_text_job.h"

static constexpr useconds_t WatchIntervalUs = 50000;

// The connection of the print under way, from its status test to the end of
// the watch of its job, and the queue it found.
struct PrintConnection {
    http_t* Http;
    QueueFacts Queue;
    int JobId;  // the job submitted last over it; 0: none
};

static PrintConnection ServerConnection = {nullptr, {}, 0};
static std::string JobBeingWritten;  // bytes of the open job, in the order written
// Stretches of a job's bytes: (start, length).
using ByteSpans = std::vector<std::pair<std::size_t, std::size_t>>;
// Where the printer control codes lie in it: left out of a job that does not
// go raw.
static ByteSpans CodeSpans;
static bool CodesInUse = false;
static bool ExitSubmissionRegistered = false;

static void EndPrintConnection() {
    if (ServerConnection.Http) Cups.Close(ServerConnection.Http);
    ServerConnection = {nullptr, {}, 0};
}

// Opens the connection of a print and finds its queue. False with errno set:
// no server, a silent one, or no queue.
static bool OpenPrintConnection(std::chrono::milliseconds TimeLimit) {
    http_t* Http = ConnectToPrintServer(TimeLimit);
    if (!Http) return false;
    QueueFacts Facts;
    QueueLookup Found = FindQueue(Http, Facts);
    if (Found != QueueLookup::Found) {
        Cups.Close(Http);
        errno = Found == QueueLookup::ServerSilent ? ETIMEDOUT : ENODEV;
        return false;
    }
    ServerConnection = {Http, std::move(Facts), 0};
    return true;
}

uint8_t ReadPrinterStatus() {
    int SavedErrno = errno;
    // Each print begins with its status test, on a connection of its own.
    EndPrintConnection();
    uint8_t Status = PrinterTimeOut;
    if (LoadCups() && OpenPrintConnection(StatusTimeLimit)) Status = ServerConnection.Queue.Status;
    errno = SavedErrno;
    return Status;
}

void SetPrinterCodesInUse(bool InUse) { CodesInUse = InUse; }

// Asks for a new job on the queue; its id, or 0 when refused. One request:
// libcups' own job creation first asks for the queue and all its
// capabilities again, two more round trips that took most of a print's time.
static int CreateJob(http_t* Http, const QueueFacts& Queue, int OptionCount, cups_option_t* Options) {
    ipp_t* Request = Cups.NewRequest(IPP_OP_CREATE_JOB);
    Cups.AddString(Request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, Queue.Uri.c_str());
    Cups.AddString(Request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, Cups.User());
    Cups.AddString(Request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, PrinterJobTitle);
    Cups.EncodeOptions(Request, OptionCount, Options, IPP_TAG_OPERATION);
    Cups.EncodeOptions(Request, OptionCount, Options, IPP_TAG_JOB);
    ipp_t* Response = Cups.DoRequest(Http, Request, "/");
    ipp_attribute_t* Id = Response && Cups.GetStatusCode(Response) <= IPP_STATUS_OK_EVENTS_COMPLETE
                              ? Cups.FindAttribute(Response, "job-id", IPP_TAG_INTEGER)
                              : nullptr;
    int JobId = Id ? Cups.GetInteger(Id, 0) : 0;
    Cups.Delete(Response);
    return JobId;
}

// Creates the job and streams its document. The job's id, or 0 when the
// server refused or dropped it (the job is then cancelled).
static int SendDocument(http_t* Http, const QueueFacts& Queue, const std::string& Bytes, const char* Format,
                        int OptionCount, cups_option_t* Options) {
    int JobId = CreateJob(Http, Queue, OptionCount, Options);
    if (!JobId) return 0;
    bool Sent = false;
    const char* Name = Queue.Name.c_str();
    if (Cups.StartDocument(Http, Name, JobId, PrinterJobTitle, Format, 1) == HTTP_STATUS_CONTINUE) {
        bool Written = Cups.WriteRequestData(Http, Bytes.data(), Bytes.size()) == HTTP_STATUS_CONTINUE;
        // Finishing reads the server's answer, also after a failed write.
        Sent = Cups.FinishDocument(Http, Name) <= IPP_STATUS_OK_EVENTS_COMPLETE && Written;
    }
    if (Sent) return JobId;
    Cups.CancelJob(Http, Name, JobId, 0);
    return 0;
}

// What goes to the queue: the document, its format and the options of the job.
struct PreparedJob {
    std::string Document;
    const char* Format;
    bool Printable;
    int OptionCount;
    cups_option_t* Options;
};

// The saved options of the destination, as lp adds them: where the job does
// not set the option itself (its pitch and margins are what fit the sheet).
static PreparedJob& AddSavedOptions(PreparedJob& Job, const QueueFacts& Queue) {
    for (const auto& [Name, Value] : Queue.SavedOptions)
        if (!Cups.GetOption(Name.c_str(), Job.OptionCount, Job.Options))
            Job.OptionCount = Cups.AddOption(Name.c_str(), Value.c_str(), Job.OptionCount, &Job.Options);
    return Job;
}

// The job without its printer control codes.
static std::string WithoutCodes(const std::string& Bytes, const ByteSpans& Codes) {
    std::string Left;
    std::size_t From = 0;
    for (const auto& [Start, Length] : Codes) {
        Left.append(Bytes, From, Start - From);
        From = Start + Length;
    }
    return Left.append(Bytes, From, std::string::npos);
}

static PreparedJob PrepareJob(const std::string& Bytes, const ByteSpans& Codes, const QueueFacts& Queue) {
    PreparedJob Job = {{}, CUPS_FORMAT_RAW, true, 0, nullptr};
    auto Add = [&](const char* Name, const std::string& Value) {
        Job.OptionCount = Cups.AddOption(Name, Value.c_str(), Job.OptionCount, &Job.Options);
    };
    const PrinterQueueKind Kind = Queue.Kind;
    const bool TakesRaw = Kind == PrinterQueueKind::Raw || Kind == PrinterQueueKind::Filtered ||
                          Kind == PrinterQueueKind::TextOnly;
    if (Kind == PrinterQueueKind::Raw || (CodesInUse && TakesRaw)) {
        Job.Document = Bytes;
        return AddSavedOptions(Job, Queue);
    }
    // Codes are for a printer that takes raw bytes: anywhere else they would
    // print as signs.
    const std::string Report = WithoutCodes(Bytes, Codes);
    if (Kind == PrinterQueueKind::TextOnly) {
        // Its margins count in columns and lines; the report brings its own.
        TextPrinterJob Text = MakeTextOnlyPrinterJob(Report, Queue.Encoding, Queue.SheetLines, Queue.SheetColumns);
        Job = {std::move(Text.Text), CUPS_FORMAT_TEXT, Text.Printable, 0, nullptr};
        for (const char* Side : {"page-left", "page-right", "page-top", "page-bottom"}) Add(Side, "0");
    } else {
        TextPrinterJob Text = MakeTextPrinterJob(Report, Queue.Sheet.Width, Queue.Sheet.Height);
        Job = {std::move(Text.Text), CUPS_FORMAT_TEXT, Text.Printable, 0, nullptr};
        Add("cpi", std::to_string(Text.CharactersPerInch));
        Add("lpi", std::to_string(Text.LinesPerInch));
        for (const char* Side : {"page-left", "page-right", "page-top", "page-bottom"})
            Add(Side, std::to_string(TextJobPageMargin));
    }
    return AddSavedOptions(Job, Queue);
}

// Sends the bytes as one job to the queue of the print under way. False with
// errno set.
static bool SendJob(const std::string& Bytes, const ByteSpans& Codes) {
    if (!LoadCups()) {
        errno = ELIBACC;
        return false;
    }
    const bool Reused = ServerConnection.Http != nullptr;
    // A job left at exit, or one sent on its own, had no status test.
    if (!Reused && !OpenPrintConnection(JobTimeLimit)) return false;
    const PrinterQueueKind Kind = ServerConnection.Queue.Kind;
    if (Kind == PrinterQueueKind::NoTextConversion || Kind == PrinterQueueKind::RawToDriverless) {
        // Nothing the printer could print from: not sent at all.
        EndPrintConnection();
        errno = EPROTONOSUPPORT;
        return false;
    }
    AllowServer(JobTimeLimit);
    PreparedJob Job = PrepareJob(Bytes, Codes, ServerConnection.Queue);
    // Only blanks and line ends: a sheet with nothing on it is not worth printing.
    if (!Job.Printable) {
        Cups.FreeOptions(Job.OptionCount, Job.Options);
        return true;
    }
    auto Send = [&] {
        return SendDocument(ServerConnection.Http, ServerConnection.Queue, Job.Document, Job.Format, Job.OptionCount,
                            Job.Options);
    };
    int JobId = Send();
    // The server may have closed a connection that waited long (on a halt
    // question left open): one more try over a fresh one.
    if (!JobId && Reused) {
        EndPrintConnection();
        if (OpenPrintConnection(JobTimeLimit)) {
            AllowServer(JobTimeLimit);
            JobId = Send();
        }
    }
    Cups.FreeOptions(Job.OptionCount, Job.Options);
    if (JobId) {
        ServerConnection.JobId = JobId;
        return true;
    }
    EndPrintConnection();
    errno = EIO;  // the server refused or dropped the job
    return false;
}

// A job still open when the program ends normally goes out then; losing it
// is a run-time error like any failed printing.
static void SubmitJobLeftAtExit() {
    if (JobBeingWritten.empty() || SubmitPrinterJob()) return;
    std::fprintf(stderr, "kivora: run-time error: cannot print to the printer: %s\n", std::strerror(errno));
    std::fflush(stderr);
    std::_Exit(RunTimeErrorExitCode);
}

bool WriteToPrinter(const void* Bytes, std::size_t Count) {
    if (Count == 0) return true;
    if (!ExitSubmissionRegistered) ExitSubmissionRegistered = std::atexit(SubmitJobLeftAtExit) == 0;
    try {
        JobBeingWritten.append(static_cast<const char*>(Bytes), Count);
    } catch (const std::exception&) {
        errno = ENOMEM;
        return false;
    }
    return true;
}

bool WritePrinterCodes(const void* Bytes, std::size_t Count) {
    const std::size_t Start = JobBeingWritten.size();
    if (!WriteToPrinter(Bytes, Count)) return false;
    if (!CodeSpans.empty() && CodeSpans.back().first + CodeSpans.back().second == Start)
        CodeSpans.back().second += Count;
    else if (Count)
        CodeSpans.push_back({Start, Count});
    return true;
}

bool PrinterJobUnsubmitted() { return !JobBeingWritten.empty(); }

bool SubmitPrinterJob() {
    if (JobBeingWritten.empty()) return true;
    // The job leaves the buffer whatever happens, so that a failure reported
    // once is not retried at exit and sent twice.
    std::string Job;
    Job.swap(JobBeingWritten);
    ByteSpans Codes;
    Codes.swap(CodeSpans);
    return SendJob(Job, Codes);
}

// One look at the job: how it stands now. WaitedLong: the watch is over, and
// a job still connecting to its printer has waited on it too long.
static JobFate LookAtJob(bool WaitedLong) {
    AllowServer(LookTimeLimit);
    ipp_t* Request = Cups.NewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    Cups.AddString(Request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                   ServerConnection.Queue.Uri.c_str());
    Cups.AddInteger(Request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", ServerConnection.JobId);
    static const char* const Wanted[] = {"job-state", "job-state-reasons", "job-printer-state-message",
                                         "job-printer-state-reasons", "number-of-documents"};
    Cups.AddStrings(Request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 5, nullptr, Wanted);
    ipp_t* Response = Cups.DoRequest(ServerConnection.Http, Request, "/");
    // A server that no longer answers has taken the job all the same; what
    // becomes of it cannot be known, and is not held against it.
    JobFate Fate = JobFate::Done;
    if (Response && Cups.GetStatusCode(Response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        ipp_attribute_t* State = Cups.FindAttribute(Response, "job-state", IPP_TAG_ENUM);
        ipp_attribute_t* Documents = Cups.FindAttribute(Response, "number-of-documents", IPP_TAG_INTEGER);
        Fate = JudgeJob({State ? Cups.GetInteger(State, 0) : IPP_JSTATE_PENDING,
                         AttributeText(Response, "job-state-reasons"),
                         AttributeText(Response, "job-printer-state-reasons"),
                         AttributeText(Response, "job-printer-state-message"),
                         Documents ? Cups.GetInteger(Documents, 0) : -1, WaitedLong});
    }
    Cups.Delete(Response);
    return Fate;
}

// Cancels the job watched, over a fresh connection where the old one has
// gone quiet while the user was asked.
static void CancelWatchedJob() {
    AllowServer(JobTimeLimit);
    const char* Name = ServerConnection.Queue.Name.c_str();
    if (Cups.CancelJob(ServerConnection.Http, Name, ServerConnection.JobId, 0) <= IPP_STATUS_OK_EVENTS_COMPLETE) return;
    if (http_t* Fresh = ConnectToPrintServer(JobTimeLimit)) {
        Cups.CancelJob(Fresh, Name, ServerConnection.JobId, 0);
        Cups.Close(Fresh);
    }
}

bool PrinterJobWentWell(WatchQuestion Ask, std::chrono::steady_clock::time_point HoldUntil) {
    if (!ServerConnection.Http || !ServerConnection.JobId) {
        EndPrintConnection();
        return true;
    }
    using Clock = std::chrono::steady_clock;
    const auto Deadline = Clock::now() + std::chrono::milliseconds(PrinterJobWatchMilliseconds);
    JobFate Fate = LookAtJob(false);
    for (;;) {
        const bool Going = Fate == JobFate::Going;
        if (Fate == JobFate::Failed || (Going && Clock::now() >= Deadline) || (!Going && Clock::now() >= HoldUntil))
            break;
        const WatchStep Step = Ask ? Ask(Going) : WatchStep::GoOn;
        if (Step == WatchStep::Stop) break;
        if (Step == WatchStep::CancelJob) {
            // A halt: the job prints nothing more, and that is no trouble.
            if (Going) CancelWatchedJob();
            Fate = JobFate::Done;
            break;
        }
        if (!Ask && !Going) break;
        usleep(WatchIntervalUs);
        if (Going) Fate = LookAtJob(Clock::now() >= Deadline);
    }
    EndPrintConnection();
    return Fate != JobFate::Failed;
}
