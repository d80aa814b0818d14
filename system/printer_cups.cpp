// The printer over the print spooler: the computer's default queue, reached
// through libcups, which also picks the server and the queue the user chose
// (PRINTER, LPDEST, CUPS_SERVER, ~/.cups/client.conf, lpoptions).
//
// Both printer channels feed one job held in memory: writing only appends, so
// it cannot fail for want of a printer; a missing server, a missing queue or a
// refused job surfaces when the job is submitted, as a false result with errno
// set. The job is streamed over the connection, so no temporary file is
// written. It goes raw (the spooler passes every byte, control codes and form
// feeds included, unchanged) when the user has printer codes set or the queue
// is a raw queue, and otherwise as plain text for the spooler's filters.
//
// One print is one connection: the status test opens it and finds the queue,
// the job goes over it, and the short watch of the job closes it. Every wait
// on the server is bounded, so a status test answers in about a second even
// when no print server runs.
//
// libcups is loaded with dlopen when printing starts, so that a program that
// never prints does not pay for it at start-up.
#include <cups/cups.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "system/printer.h"
#include "system/printer_text_job.h"
#include "system/error_codes.h"

static constexpr int ConnectTimeoutMs = 1000;
// How long a status test, a submission and one look at a job may wait for
// the server in all.
static constexpr std::chrono::milliseconds StatusTimeLimit{1000};
static constexpr std::chrono::milliseconds JobTimeLimit{10000};
static constexpr std::chrono::milliseconds LookTimeLimit{1000};
static constexpr useconds_t WatchIntervalUs = 50000;
static constexpr double WaitCheckSeconds = 0.1;  // how often a wait looks at the limit
static const char JobTitle[] = "Kivora";

// The libcups functions in use, resolved by name from the loaded library.
struct CupsLibrary {
    decltype(&cupsSetServer) SetServer;
    decltype(&cupsServer) Server;
    decltype(&ippPort) Port;
    decltype(&cupsEncryption) Encryption;
    decltype(&cupsSetPasswordCB2) SetPasswordCallback;
    decltype(&httpConnect2) Connect;
    decltype(&httpSetTimeout) SetTimeout;
    decltype(&httpClose) Close;
    decltype(&cupsGetNamedDest) GetNamedDest;
    decltype(&cupsFreeDests) FreeDests;
    decltype(&cupsGetOption) GetOption;
    decltype(&cupsAddOption) AddOption;
    decltype(&cupsFreeOptions) FreeOptions;
    decltype(&cupsUser) User;
    decltype(&cupsEncodeOptions2) EncodeOptions;
    decltype(&cupsStartDocument) StartDocument;
    decltype(&cupsWriteRequestData) WriteRequestData;
    decltype(&cupsFinishDocument) FinishDocument;
    decltype(&cupsCancelJob2) CancelJob;
    decltype(&ippNewRequest) NewRequest;
    decltype(&ippAddString) AddString;
    decltype(&ippAddStrings) AddStrings;
    decltype(&ippAddInteger) AddInteger;
    decltype(&cupsDoRequest) DoRequest;
    decltype(&ippFindAttribute) FindAttribute;
    decltype(&ippContainsString) ContainsString;
    decltype(&ippGetInteger) GetInteger;
    decltype(&ippGetString) GetString;
    decltype(&ippGetStatusCode) GetStatusCode;
    decltype(&ippDelete) Delete;
};

enum class CupsLoadState { NotTried, Loaded, Missing };

// The queue as the server describes it.
struct QueueFacts {
    std::string Name;
    std::string Uri;
    uint8_t Status;
    bool Raw;
    std::string Message;  // the server's last word on it
};

// The connection of the print under way, from its status test to the end of
// the watch of its job.
struct PrintConnection {
    http_t* Http;
    QueueFacts Queue;
    int JobId;  // the job submitted last over it; 0: none
};

static CupsLibrary Cups;
static CupsLoadState CupsState = CupsLoadState::NotTried;
static std::string PendingJob;  // bytes of the open job, in the order written
static bool CodesInUse = false;
static PrintConnection Print = {nullptr, {}, 0};
static std::chrono::steady_clock::time_point WaitDeadline;  // of the server contact under way
static bool ExitHandlerRegistered = false;

template <typename Function>
static bool Resolve(void* Library, const char* Name, Function& Pointer) {
    void* Symbol = dlsym(Library, Name);
    Pointer = reinterpret_cast<Function>(Symbol);
    return Symbol != nullptr;
}

// Never ask for a password: the default prompt would read from the terminal
// that the program has in full-screen mode. A server that insists refuses.
static const char* RefusePassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// Loads libcups once; false when it is not there (or lacks a function).
static bool LoadCups() {
    if (CupsState != CupsLoadState::NotTried) return CupsState == CupsLoadState::Loaded;
    CupsState = CupsLoadState::Missing;
    void* Library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!Library) return false;
    bool Complete = Resolve(Library, "cupsSetServer", Cups.SetServer) && Resolve(Library, "cupsServer", Cups.Server) &&
                    Resolve(Library, "ippPort", Cups.Port) && Resolve(Library, "cupsEncryption", Cups.Encryption) &&
                    Resolve(Library, "cupsSetPasswordCB2", Cups.SetPasswordCallback) &&
                    Resolve(Library, "httpConnect2", Cups.Connect) &&
                    Resolve(Library, "httpSetTimeout", Cups.SetTimeout) && Resolve(Library, "httpClose", Cups.Close) &&
                    Resolve(Library, "cupsGetNamedDest", Cups.GetNamedDest) &&
                    Resolve(Library, "cupsFreeDests", Cups.FreeDests) &&
                    Resolve(Library, "cupsGetOption", Cups.GetOption) &&
                    Resolve(Library, "cupsAddOption", Cups.AddOption) &&
                    Resolve(Library, "cupsFreeOptions", Cups.FreeOptions) &&
                    Resolve(Library, "cupsUser", Cups.User) &&
                    Resolve(Library, "cupsEncodeOptions2", Cups.EncodeOptions) &&
                    Resolve(Library, "cupsStartDocument", Cups.StartDocument) &&
                    Resolve(Library, "cupsWriteRequestData", Cups.WriteRequestData) &&
                    Resolve(Library, "cupsFinishDocument", Cups.FinishDocument) &&
                    Resolve(Library, "cupsCancelJob2", Cups.CancelJob) &&
                    Resolve(Library, "ippNewRequest", Cups.NewRequest) &&
                    Resolve(Library, "ippAddString", Cups.AddString) &&
                    Resolve(Library, "ippAddStrings", Cups.AddStrings) &&
                    Resolve(Library, "ippAddInteger", Cups.AddInteger) &&
                    Resolve(Library, "cupsDoRequest", Cups.DoRequest) &&
                    Resolve(Library, "ippFindAttribute", Cups.FindAttribute) &&
                    Resolve(Library, "ippContainsString", Cups.ContainsString) &&
                    Resolve(Library, "ippGetInteger", Cups.GetInteger) &&
                    Resolve(Library, "ippGetString", Cups.GetString) &&
                    Resolve(Library, "ippGetStatusCode", Cups.GetStatusCode) &&
                    Resolve(Library, "ippDelete", Cups.Delete);
    if (!Complete) {
        dlclose(Library);
        return false;
    }
    Cups.SetPasswordCallback(RefusePassword, nullptr);
    CupsState = CupsLoadState::Loaded;
    return true;
}

// Asked by libcups whenever the server has kept silent for WaitCheckSeconds:
// go on waiting until the deadline, then give up (the request fails).
static int KeepWaiting(http_t*, void*) { return std::chrono::steady_clock::now() < WaitDeadline; }

static void AllowServer(std::chrono::milliseconds TimeLimit) {
    WaitDeadline = std::chrono::steady_clock::now() + TimeLimit;
}

// A fresh connection to the print server the user's settings name, whose
// every wait ends by the time limit; null (errno set) when no server answers.
// The settings are read anew each time, so a change of CUPS_SERVER or
// client.conf is seen.
static http_t* ConnectToPrintServer(std::chrono::milliseconds TimeLimit) {
    AllowServer(TimeLimit);
    Cups.SetServer(nullptr);
    http_t* Http = Cups.Connect(Cups.Server(), Cups.Port(), nullptr, AF_UNSPEC, Cups.Encryption(), 1,
                                ConnectTimeoutMs, nullptr);
    if (!Http) {
        // libcups leaves no useful errno behind; all that is known is that
        // no server took the connection.
        errno = ECONNREFUSED;
        return nullptr;
    }
    Cups.SetTimeout(Http, WaitCheckSeconds, KeepWaiting, nullptr);
    return Http;
}

static bool HasStateReason(const char* Reasons, std::string_view Prefix) {
    std::string_view Rest = Reasons ? Reasons : "";
    while (!Rest.empty()) {
        std::size_t Comma = Rest.find(',');
        std::string_view Keyword = Rest.substr(0, Comma);
        if (Keyword.substr(0, Prefix.size()) == Prefix) return true;
        if (Comma == std::string_view::npos) break;
        Rest.remove_prefix(Comma + 1);
    }
    return false;
}

static const char* QueueOption(const cups_dest_t& Queue, const char* Name) {
    return Cups.GetOption(Name, Queue.num_options, Queue.options);
}

// The status bits that the queue's state and state reasons stand for.
static uint8_t StatusOfQueue(const cups_dest_t& Queue) {
    uint8_t Status = 0;
    const char* State = QueueOption(Queue, "printer-state");
    const char* Accepting = QueueOption(Queue, "printer-is-accepting-jobs");
    const char* Reasons = QueueOption(Queue, "printer-state-reasons");
    if ((State && std::strcmp(State, "5") == 0) || (Accepting && std::strcmp(Accepting, "false") == 0))
        Status |= PrinterIoError;
    if (HasStateReason(Reasons, "media-empty") || HasStateReason(Reasons, "media-needed"))
        Status |= PrinterOutOfPaper;
    return Status;
}

// True when the queue at Uri can take plain text: one without a driver takes
// everything and passes it on unchanged; one whose driver wants its own
// printer language lists no text formats. When the server does not say, the
// queue is taken to be an ordinary one. Message gets the server's last word
// on the queue.
static bool QueueTakesText(http_t* Http, const std::string& Uri, std::string& Message) {
    ipp_t* Request = Cups.NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    Cups.AddString(Request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, Uri.c_str());
    static const char* const Wanted[] = {"document-format-supported", "printer-state-message"};
    Cups.AddStrings(Request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, Wanted);
    ipp_t* Response = Cups.DoRequest(Http, Request, "/");
    ipp_attribute_t* Formats =
        Response ? Cups.FindAttribute(Response, "document-format-supported", IPP_TAG_MIMETYPE) : nullptr;
    ipp_attribute_t* Said = Response ? Cups.FindAttribute(Response, "printer-state-message", IPP_TAG_TEXT) : nullptr;
    const char* Text = Said ? Cups.GetString(Said, 0, nullptr) : nullptr;
    Message = Text ? Text : "";
    bool TakesText = !Formats || Cups.ContainsString(Formats, "text/plain");
    Cups.Delete(Response);
    return TakesText;
}

// The default queue (as the user's settings choose it) and what the server
// says of it; false when there is none.
static bool FindQueue(http_t* Http, QueueFacts& Facts, cups_dest_t** Keep = nullptr) {
    cups_dest_t* Queue = Cups.GetNamedDest(Http, nullptr, nullptr);
    if (!Queue) return false;
    Facts.Name = Queue->name;
    const char* Uri = QueueOption(*Queue, "printer-uri-supported");
    Facts.Uri = Uri ? std::string(Uri).substr(0, std::string_view(Uri).find(','))  // the first of several
                    : "ipp://localhost/printers/" + Facts.Name;
    Facts.Status = StatusOfQueue(*Queue);
    const char* Model = QueueOption(*Queue, "printer-make-and-model");
    Facts.Raw = (Model && std::strcmp(Model, "Local Raw Printer") == 0) ||
                !QueueTakesText(Http, Facts.Uri, Facts.Message);
    if (Keep)
        *Keep = Queue;
    else
        Cups.FreeDests(1, Queue);
    return true;
}

static void EndPrintConnection() {
    if (Print.Http) Cups.Close(Print.Http);
    Print = {nullptr, {}, 0};
}

uint8_t ReadPrinterStatus() {
    int SavedErrno = errno;
    // Each print begins with its status test, on a connection of its own.
    EndPrintConnection();
    uint8_t Status = PrinterTimeOut;
    if (LoadCups()) {
        if (http_t* Http = ConnectToPrintServer(StatusTimeLimit)) {
            QueueFacts Facts;
            if (FindQueue(Http, Facts)) {
                Status = Facts.Status;
                Print = {Http, Facts, 0};
            } else {
                Cups.Close(Http);
            }
        }
    }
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
    Cups.AddString(Request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, JobTitle);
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
    if (Cups.StartDocument(Http, Name, JobId, JobTitle, Format, 1) == HTTP_STATUS_CONTINUE) {
        bool Written = Cups.WriteRequestData(Http, Bytes.data(), Bytes.size()) == HTTP_STATUS_CONTINUE;
        // Finishing reads the server's answer, also after a failed write.
        Sent = Cups.FinishDocument(Http, Name) <= IPP_STATUS_OK_EVENTS_COMPLETE && Written;
    }
    if (Sent) return JobId;
    Cups.CancelJob(Http, Name, JobId, 0);
    return 0;
}

// Opens the connection of a print that had no status test (a job left at
// exit, or one sent on its own): the server and the default queue found now.
static bool OpenPrintConnection() {
    http_t* Http = ConnectToPrintServer(JobTimeLimit);
    if (!Http) return false;
    QueueFacts Facts;
    if (!FindQueue(Http, Facts)) {
        Cups.Close(Http);
        errno = ENODEV;  // no default queue
        return false;
    }
    Print = {Http, Facts, 0};
    return true;
}

// Sends the bytes as one job to the queue of the print under way. False with
// errno set.
static bool SendJob(const std::string& Bytes) {
    if (!LoadCups()) {
        errno = ELIBACC;
        return false;
    }
    const bool Reused = Print.Http != nullptr;
    if (!Reused && !OpenPrintConnection()) return false;
    AllowServer(JobTimeLimit);
    Print.JobId = 0;
    int OptionCount = 0;
    cups_option_t* Options = nullptr;
    std::string Text;
    const bool Raw = CodesInUse || Print.Queue.Raw;
    if (!Raw) {
        TextPrinterJob Job = MakeTextPrinterJob(Bytes);
        // Only blanks and line ends: a sheet with nothing on it is not worth printing.
        if (!Job.Printable) return true;
        Text = std::move(Job.Text);
        const std::string Margin = std::to_string(TextJobPageMargin);
        OptionCount = Cups.AddOption("cpi", std::to_string(Job.CharactersPerInch).c_str(), OptionCount, &Options);
        OptionCount = Cups.AddOption("lpi", std::to_string(Job.LinesPerInch).c_str(), OptionCount, &Options);
        for (const char* Side : {"page-left", "page-right", "page-top", "page-bottom"})
            OptionCount = Cups.AddOption(Side, Margin.c_str(), OptionCount, &Options);
    }
    const std::string& Document = Raw ? Bytes : Text;
    const char* Format = Raw ? CUPS_FORMAT_RAW : CUPS_FORMAT_TEXT;
    Print.JobId = SendDocument(Print.Http, Print.Queue, Document, Format, OptionCount, Options);
    // The server may have closed a connection that waited long (on a halt
    // question left open): one more try over a fresh one.
    if (!Print.JobId && Reused) {
        EndPrintConnection();
        if (OpenPrintConnection())
            Print.JobId = SendDocument(Print.Http, Print.Queue, Document, Format, OptionCount, Options);
    }
    Cups.FreeOptions(OptionCount, Options);
    if (Print.JobId) return true;
    EndPrintConnection();
    errno = EIO;  // the server refused or dropped the job
    return false;
}

// A job still open when the program ends normally goes out then; losing it
// is a run-time error like any failed printing.
static void SubmitPendingJobAtExit() {
    if (PendingJob.empty() || SubmitPrinterJob()) return;
    std::fprintf(stderr, "kivora: run-time error: cannot print to the printer: %s\n", std::strerror(errno));
    std::fflush(stderr);
    std::_Exit(RunTimeErrorExitCode);
}

bool WriteToPrinter(const void* Bytes, std::size_t Count) {
    if (Count == 0) return true;
    if (!ExitHandlerRegistered) ExitHandlerRegistered = std::atexit(SubmitPendingJobAtExit) == 0;
    try {
        PendingJob.append(static_cast<const char*>(Bytes), Count);
    } catch (const std::exception&) {
        errno = ENOMEM;
        return false;
    }
    return true;
}

bool SubmitPrinterJob() {
    if (PendingJob.empty()) return true;
    // The job leaves the buffer whatever happens, so that a failure reported
    // once is not retried at exit and sent twice.
    std::string Job;
    Job.swap(PendingJob);
    return SendJob(Job);
}

enum class JobFate { Going, Done, Failed };

// One look at the job: how it stands now.
static JobFate LookAtJob() {
    AllowServer(LookTimeLimit);
    ipp_t* Request = Cups.NewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    Cups.AddString(Request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, Print.Queue.Uri.c_str());
    Cups.AddInteger(Request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", Print.JobId);
    static const char* const Wanted[] = {"job-state", "job-state-reasons"};
    Cups.AddStrings(Request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, Wanted);
    ipp_t* Response = Cups.DoRequest(Print.Http, Request, "/");
    // A server that no longer answers has taken the job all the same; what
    // becomes of it cannot be known, and is not held against it.
    JobFate Fate = JobFate::Done;
    if (Response && Cups.GetStatusCode(Response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        ipp_attribute_t* State = Cups.FindAttribute(Response, "job-state", IPP_TAG_ENUM);
        ipp_attribute_t* Reasons = Cups.FindAttribute(Response, "job-state-reasons", IPP_TAG_KEYWORD);
        int Value = State ? Cups.GetInteger(State, 0) : IPP_JSTATE_PENDING;
        if (Value == IPP_JSTATE_STOPPED || Value == IPP_JSTATE_CANCELED || Value == IPP_JSTATE_ABORTED ||
            (Reasons && Cups.ContainsString(Reasons, "printer-stopped")))
            Fate = JobFate::Failed;
        else if (Value != IPP_JSTATE_COMPLETED)
            Fate = JobFate::Going;
    }
    Cups.Delete(Response);
    return Fate;
}

bool PrinterJobWentWell(bool (*StopWatching)()) {
    if (!Print.Http || !Print.JobId) {
        EndPrintConnection();
        return true;
    }
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PrinterJobWatchMilliseconds);
    JobFate Fate = LookAtJob();
    while (Fate == JobFate::Going && std::chrono::steady_clock::now() < Deadline &&
           !(StopWatching && StopWatching())) {
        usleep(WatchIntervalUs);
        Fate = LookAtJob();
    }
    EndPrintConnection();
    return Fate != JobFate::Failed;
}

// ---- the printer check of the command line ----

static std::string EnvironmentValue(const char* Name) {
    const char* Value = std::getenv(Name);
    return Value ? Value : "";
}

// The value of the first line of File whose first word is Key (case
// ignored, as libcups reads these files), "" when none.
static std::string ConfigurationValue(const std::string& File, const char* Key) {
    std::FILE* Stream = std::fopen(File.c_str(), "re");
    if (Stream == nullptr) return "";
    std::string Found;
    const std::size_t KeyLength = std::strlen(Key);
    char* Buffer = nullptr;
    std::size_t Capacity = 0;
    ssize_t Length;
    while ((Length = getline(&Buffer, &Capacity, Stream)) >= 0) {
        std::string Line(Buffer, static_cast<std::size_t>(Length));
        if (!Line.empty() && Line.back() == '\n') Line.pop_back();
        if (Line.size() <= KeyLength || strncasecmp(Line.c_str(), Key, KeyLength) != 0) continue;
        if (Line[KeyLength] != ' ' && Line[KeyLength] != '\t') continue;
        std::size_t Start = Line.find_first_not_of(" \t", KeyLength);
        if (Start == std::string::npos) continue;
        std::size_t End = Line.find_first_of(" \t\r", Start);
        Found = Line.substr(Start, End == std::string::npos ? End : End - Start);
        break;
    }
    std::free(Buffer);
    std::fclose(Stream);
    return Found;
}

static std::string ServerRoot() {
    std::string Root = EnvironmentValue("CUPS_SERVERROOT");
    return Root.empty() ? "/etc/cups" : Root;
}

static std::string HomeFile(const char* Name) {
    std::string Home = EnvironmentValue("HOME");
    return Home.empty() ? "" : Home + "/.cups/" + Name;
}

// Where the server and the queue come from, in the order libcups looks.
static std::string ServerSource() {
    if (!EnvironmentValue("CUPS_SERVER").empty()) return "the environment variable CUPS_SERVER";
    std::string User = HomeFile("client.conf");
    if (!User.empty() && !ConfigurationValue(User, "ServerName").empty()) return User;
    std::string System = ServerRoot() + "/client.conf";
    if (!ConfigurationValue(System, "ServerName").empty()) return System;
    return "the built-in default, the local print service";
}

static std::string QueueSource() {
    if (!EnvironmentValue("LPDEST").empty()) return "the environment variable LPDEST";
    std::string Printer = EnvironmentValue("PRINTER");
    if (!Printer.empty() && Printer != "lp") return "the environment variable PRINTER";
    std::string User = HomeFile("lpoptions");
    const std::string Set = "the default set with lpoptions -d (";
    if (!User.empty() && !ConfigurationValue(User, "Default").empty()) return Set + User + ")";
    std::string System = ServerRoot() + "/lpoptions";
    if (!ConfigurationValue(System, "Default").empty()) return Set + System + ")";
    return "the print server's default queue";
}

// The queue the settings name before the server is asked; "" for the server's default.
static std::string ChosenQueue() {
    std::string Name = EnvironmentValue("LPDEST");
    if (Name.empty()) Name = EnvironmentValue("PRINTER");
    if (Name == "lp" && EnvironmentValue("LPDEST").empty()) Name.clear();
    if (Name.empty()) Name = ConfigurationValue(HomeFile("lpoptions"), "Default");
    if (Name.empty()) Name = ConfigurationValue(ServerRoot() + "/lpoptions", "Default");
    return Name.substr(0, Name.find('/'));  // without an instance
}

PrinterSetup DescribePrinterSetup() {
    PrinterSetup Setup = {false, {}, ServerSource(), false, ChosenQueue(), QueueSource(), false, {}, false,
                          {},    {}, {},             false, PrinterTimeOut};
    if (!LoadCups()) return Setup;
    Setup.LibraryFound = true;
    http_t* Http = ConnectToPrintServer(StatusTimeLimit);
    Setup.Server = Cups.Server();
    if (!Http) return Setup;
    Setup.ServerAnswers = true;
    QueueFacts Facts;
    cups_dest_t* Queue = nullptr;
    if (FindQueue(Http, Facts, &Queue)) {
        Setup.Queue = Facts.Name;
        Setup.QueueFound = true;
        Setup.Status = Facts.Status;
        Setup.RawQueue = Facts.Raw;
        const char* State = QueueOption(*Queue, "printer-state");
        Setup.QueueState = !State ? "unknown" : std::strcmp(State, "5") == 0 ? "stopped"
                                            : std::strcmp(State, "4") == 0 ? "printing"
                                                                             : "idle";
        const char* Accepting = QueueOption(*Queue, "printer-is-accepting-jobs");
        Setup.Accepting = !Accepting || std::strcmp(Accepting, "false") != 0;
        const char* Reasons = QueueOption(*Queue, "printer-state-reasons");
        Setup.StateReasons = Reasons ? Reasons : "none";
        Setup.StateMessage = Facts.Message;
        const char* Model = QueueOption(*Queue, "printer-make-and-model");
        Setup.MakeAndModel = Model ? Model : "";
        Cups.FreeDests(1, Queue);
    }
    Cups.Close(Http);
    return Setup;
}
