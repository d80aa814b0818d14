// The printer over the print spooler: the computer's default queue, reached
// through libcups, which also picks the server and the queue the user chose
// (PRINTER, LPDEST, CUPS_SERVER, ~/.cups/client.conf, lpoptions).
//
// Both printer channels feed one job held in memory: writing only appends, so
// it cannot fail for want of a printer; a missing server, a missing queue or a
// refused job surfaces when the job is submitted, as a false result with errno
// set. The job is sent raw (the spooler passes every byte, control codes and
// form feeds included, unchanged) and streamed over the connection, so no
// temporary file is written.
//
// libcups is loaded with dlopen when printing starts, so that a program that
// never prints does not pay for it at start-up. Every contact with the server
// goes over a connection of its own with bounded waits, so a status test
// answers in about a second even when no print server runs.
#include <cups/cups.h>
#include <dlfcn.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "console/printer.h"
#include "console/run_time_error.h"

static constexpr int ConnectTimeoutMs = 1000;
// How long a status test, and a submission, may wait for the server in all.
static constexpr std::chrono::milliseconds StatusTimeLimit{1000};
static constexpr std::chrono::milliseconds JobTimeLimit{10000};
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
    decltype(&cupsCreateJob) CreateJob;
    decltype(&cupsStartDocument) StartDocument;
    decltype(&cupsWriteRequestData) WriteRequestData;
    decltype(&cupsFinishDocument) FinishDocument;
    decltype(&cupsCancelJob2) CancelJob;
};

enum class CupsLoadState { NotTried, Loaded, Missing };

static CupsLibrary Cups;
static CupsLoadState CupsState = CupsLoadState::NotTried;
static std::string PendingJob;  // bytes of the open job, in the order written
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
                    Resolve(Library, "cupsCreateJob", Cups.CreateJob) &&
                    Resolve(Library, "cupsStartDocument", Cups.StartDocument) &&
                    Resolve(Library, "cupsWriteRequestData", Cups.WriteRequestData) &&
                    Resolve(Library, "cupsFinishDocument", Cups.FinishDocument) &&
                    Resolve(Library, "cupsCancelJob2", Cups.CancelJob);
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

// A fresh connection to the print server the user's settings name, whose
// every wait ends by the time limit; null (errno set) when no server answers.
// The settings are read anew each time, so a change of CUPS_SERVER or
// client.conf is seen.
static http_t* ConnectToPrintServer(std::chrono::milliseconds TimeLimit) {
    WaitDeadline = std::chrono::steady_clock::now() + TimeLimit;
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

// The status bits that the queue's state and state reasons stand for.
static uint8_t StatusOfQueue(const cups_dest_t& Queue) {
    uint8_t Status = 0;
    const char* State = Cups.GetOption("printer-state", Queue.num_options, Queue.options);
    const char* Accepting = Cups.GetOption("printer-is-accepting-jobs", Queue.num_options, Queue.options);
    const char* Reasons = Cups.GetOption("printer-state-reasons", Queue.num_options, Queue.options);
    if ((State && std::strcmp(State, "5") == 0) || (Accepting && std::strcmp(Accepting, "false") == 0))
        Status |= PrinterIoError;
    if (HasStateReason(Reasons, "media-empty") || HasStateReason(Reasons, "media-needed"))
        Status |= PrinterOutOfPaper;
    return Status;
}

uint8_t ReadPrinterStatus() {
    int SavedErrno = errno;
    uint8_t Status = PrinterTimeOut;
    if (LoadCups()) {
        if (http_t* Http = ConnectToPrintServer(StatusTimeLimit)) {
            if (cups_dest_t* Queue = Cups.GetNamedDest(Http, nullptr, nullptr)) {
                Status = StatusOfQueue(*Queue);
                Cups.FreeDests(1, Queue);
            }
            Cups.Close(Http);
        }
    }
    errno = SavedErrno;
    return Status;
}

// Sends the bytes as one raw job to the default queue. False with errno set.
static bool SendJob(const std::string& Bytes) {
    if (!LoadCups()) {
        errno = ELIBACC;
        return false;
    }
    http_t* Http = ConnectToPrintServer(JobTimeLimit);
    if (!Http) return false;
    bool Sent = false;
    int Reason = ENODEV;  // no default queue
    if (cups_dest_t* Queue = Cups.GetNamedDest(Http, nullptr, nullptr)) {
        Reason = EIO;  // the server refused or dropped the job
        if (int JobId = Cups.CreateJob(Http, Queue->name, JobTitle, 0, nullptr)) {
            if (Cups.StartDocument(Http, Queue->name, JobId, JobTitle, CUPS_FORMAT_RAW, 1) == HTTP_STATUS_CONTINUE) {
                bool Written = Cups.WriteRequestData(Http, Bytes.data(), Bytes.size()) == HTTP_STATUS_CONTINUE;
                // Finishing reads the server's answer, also after a failed write.
                Sent = Cups.FinishDocument(Http, Queue->name) <= IPP_STATUS_OK_EVENTS_COMPLETE && Written;
            }
            if (!Sent) Cups.CancelJob(Http, Queue->name, JobId, 0);
        }
        Cups.FreeDests(1, Queue);
    }
    Cups.Close(Http);
    if (!Sent) errno = Reason;
    return Sent;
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
