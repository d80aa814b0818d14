// The print benchmark: the time from the (P)rint key to the print job accepted
// by the spooler, side by side with lp submitting the same bytes to the same
// private print server (tests/print_server/), alternating the two over
// several runs, with the medians and their ratio. Measured twice: raw (the
// printer codes set, the raw test queue) and as plain text through the
// filters (no codes, the generic PDF queue; lp gets the same text and job
// options that the program sends).
//
// A job counts as accepted once the server holds its whole document: the job
// has left the "held" state that it keeps from its creation until the last
// document arrives. Both sides are timed the same way, by a separate
// connection that asks for the job's state every fifth of a millisecond.
//
//     print_bench [--runs N] [--kivora PATH] [--verbose]      (needs root)
#include <cups/cups.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "console/code_page_437.h"
#include "system/printer_text_job.h"
#include "tests/e2e/report_scenario.h"
#include "tests/e2e/terminal_harness.h"

using BenchClock = std::chrono::steady_clock;

static constexpr double TargetRatio = 0.5;
static const std::string StoredCodes = "27,18" + std::string(55, ' ');
static const std::string CodeBytes = "\x1b\x12 ";
static bool Verbose = false;

static double MillisecondsSince(BenchClock::time_point Start) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - Start).count();
}

static double Median(std::vector<double> Values) {
    if (Values.empty()) return 0;
    std::sort(Values.begin(), Values.end());
    std::size_t Middle = Values.size() / 2;
    return Values.size() % 2 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}

// ---- the server's view of the jobs ----

static http_t* Watcher = nullptr;  // the timing connection

static int JobState(int JobId) {
    ipp_t* Request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(Request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddInteger(Request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", JobId);
    ippAddString(Request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    ipp_t* Response = cupsDoRequest(Watcher, Request, "/");
    ipp_attribute_t* State = Response ? ippFindAttribute(Response, "job-state", IPP_TAG_ENUM) : nullptr;
    int Value = State ? ippGetInteger(State, 0) : 0;
    ippDelete(Response);
    return Value;
}

// Waits (up to 10 s) until job JobId exists with its whole document; false on time-out.
static bool WaitUntilAccepted(int JobId) {
    auto Deadline = BenchClock::now() + std::chrono::seconds(10);
    while (BenchClock::now() < Deadline) {
        int State = JobState(JobId);
        if (State != 0 && State != IPP_JSTATE_HELD) return true;
        usleep(200);
    }
    return false;
}

static bool WaitUntilFinished(int JobId) {
    auto Deadline = BenchClock::now() + std::chrono::seconds(20);
    while (BenchClock::now() < Deadline) {
        if (JobState(JobId) >= IPP_JSTATE_CANCELED) return true;
        usleep(2000);
    }
    return false;
}

// ---- the two sides ----

struct Side {
    const char* Queue;
    std::string Codes;                    // the program's printer codes setting
    std::vector<std::string> LpOptions;   // lp's options for the same job
    std::string LpFile;                   // the bytes lp sends
    std::vector<double> Kivora, Lp;
};

// The profile for today's real date (so that no clock is faked): the worked
// example's pregnancy, 48 days old.
static TerminalOptions ProgramOptions(const PrintServer& Server, const Side& Bench, const std::string& Program) {
    std::time_t Now = std::time(nullptr) - 48 * 86400;
    std::tm Start = {};
    localtime_r(&Now, &Start);
    ProfileFields Profile = WorkedExampleProfile();
    Profile.PregnancyStart = DateSerialOf(Start.tm_year + 1900, Start.tm_mon + 1, Start.tm_mday);
    Profile.LmpDate = Profile.PregnancyStart - 14;
    TerminalOptions Options;
    Options.Date = "";
    Options.Program = Program;
    Options.Files = {{"kivora.dat", PregnancyFile(Profile)}, {"Kivora.DEF", SettingsFile(10, 3, Bench.Codes)}};
    Options.Environment = {{"CUPS_SERVER", Server.Socket}, {"PRINTER", Bench.Queue}, {"LPDEST", ""}};
    Options.HomeIsDirectory = true;
    return Options;
}

static bool RunLp(const PrintServer& Server, const Side& Bench, const std::string& File) {
    std::vector<std::string> Words = {"lp", "-s", "-d", Bench.Queue};
    for (const std::string& Option : Bench.LpOptions) Words.insert(Words.end(), {"-o", Option});
    Words.push_back(File);
    std::vector<char*> Arguments;
    for (std::string& Word : Words) Arguments.push_back(Word.data());
    Arguments.push_back(nullptr);
    std::fflush(nullptr);
    pid_t Child = fork();
    if (Child == 0) {
        setenv("CUPS_SERVER", Server.Socket.c_str(), 1);
        execvp("lp", Arguments.data());
        _exit(127);
    }
    int Status = 0;
    waitpid(Child, &Status, 0);
    return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

static int NextJobId = 1;

// One P in the running program: the time to the job accepted; negative on failure.
static double TimeKivora(TerminalSession& Session) {
    const int JobId = NextJobId++;
    auto Start = BenchClock::now();
    TypeText(Session, "P");
    if (!WaitUntilAccepted(JobId)) return -1;
    double Milliseconds = MillisecondsSince(Start);
    if (!WaitUntilFinished(JobId) || !WaitUntil(Session, MenuShown, 10000)) return -1;
    return Milliseconds;
}

static double TimeLp(const PrintServer& Server, const Side& Bench, const std::string& File) {
    const int JobId = NextJobId++;
    auto Start = BenchClock::now();
    if (!RunLp(Server, Bench, File)) return -1;
    if (!WaitUntilAccepted(JobId)) return -1;
    double Milliseconds = MillisecondsSince(Start);
    if (!WaitUntilFinished(JobId)) return -1;
    return Milliseconds;
}

static std::string ReadWholeFile(const std::string& Path) {
    std::ifstream File(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
}

int main(int argc, char** argv) {
    // The same characters as the program's text jobs, so that lp gets the same text.
    GiveCodePage437ToPrinter();
    int Runs = 15;
    std::string Program = KIVORA_BINARY;
    for (int Index = 1; Index < argc; ++Index) {
        std::string Argument = argv[Index];
        if (Argument == "--runs" && Index + 1 < argc)
            Runs = std::max(1, std::atoi(argv[++Index]));
        else if (Argument == "--kivora" && Index + 1 < argc)
            Program = argv[++Index];
        else if (Argument == "--verbose")
            Verbose = true;
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--kivora PATH] [--verbose]\n", argv[0]);
            return 2;
        }
    }
    std::string Unavailable = PrintServerUnavailable();
    if (!Unavailable.empty()) {
        std::fprintf(stderr, "print_bench: %s\n", Unavailable.c_str());
        return 1;
    }
    PrintServer Server;
    std::string Failure;
    if (!StartPrintServer(Server, &Failure)) {
        std::fprintf(stderr, "print_bench: %s\n", Failure.c_str());
        return 1;
    }
    setenv("CUPS_SERVER", Server.Socket.c_str(), 1);
    Watcher = httpConnect2(Server.Socket.c_str(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                           5000, nullptr);

    Side Raw = {"kivora-test", StoredCodes, {"raw"}, {}, {}, {}};
    Side Text = {"kivora-pdf", std::string(60, ' '), {}, {}, {}, {}};
    bool Worked = Watcher != nullptr;
    for (Side* Bench : {&Raw, &Text}) {
        if (!Worked) break;
        TerminalSession Session;
        if (!StartProgram(Session, ProgramOptions(Server, *Bench, Program)) || !WaitUntil(Session, MenuShown)) {
            std::fprintf(stderr, "print_bench: the program did not start: %s\n%s", Session.Failure.c_str(),
                         ScreenDump(Session).c_str());
            Worked = false;
            break;
        }
        // A first print, not counted, gives the bytes for lp: the raw job as
        // the raw queue wrote it, and for the text queue that job without its
        // codes, made into the same text with the same options.
        if (TimeKivora(Session) < 0) {
            Worked = false;
            break;
        }
        if (Bench == &Raw) {
            Raw.LpFile = Server.Dir + "/raw.job";
            std::ofstream(Raw.LpFile, std::ios::binary) << ReadWholeFile(Server.JobFile());
            // The PDF queue's sheet is its default, Letter.
            TextPrinterJob Job =
                MakeTextPrinterJob(ReadWholeFile(Server.JobFile()).substr(CodeBytes.size()), 612, 792);
            Text.LpFile = Server.Dir + "/text.job";
            std::ofstream(Text.LpFile, std::ios::binary) << Job.Text;
            Text.LpOptions = {"document-format=text/plain", "cpi=" + std::to_string(Job.CharactersPerInch),
                              "lpi=" + std::to_string(Job.LinesPerInch)};
            for (const char* Margin : {"page-left", "page-right", "page-top", "page-bottom"})
                Text.LpOptions.push_back(std::string(Margin) + "=" + std::to_string(TextJobPageMargin));
        }
        if (TimeLp(Server, *Bench, Bench->LpFile) < 0) {
            Worked = false;
            break;
        }
        for (int Round = 0; Round < Runs && Worked; ++Round) {
            // The one that goes first swaps every round.
            for (int Turn = 0; Turn < 2 && Worked; ++Turn) {
                bool KivoraNow = (Round + Turn) % 2 == 0;
                double Milliseconds = KivoraNow ? TimeKivora(Session) : TimeLp(Server, *Bench, Bench->LpFile);
                if (Milliseconds < 0) {
                    std::fprintf(stderr, "print_bench: a %s print to %s failed\n%s", KivoraNow ? "kivora" : "lp",
                                 Bench->Queue, ScreenDump(Session).c_str());
                    Worked = false;
                }
                (KivoraNow ? Bench->Kivora : Bench->Lp).push_back(Milliseconds);
                if (Verbose) std::printf("%s %s %.2f ms\n", Bench->Queue, KivoraNow ? "kivora" : "lp", Milliseconds);
            }
        }
        TypeText(Session, "E");
        WaitForExit(Session);
    }
    httpClose(Watcher);
    RemovePrintServer(Server, !Worked);
    if (!Worked) return 1;

    std::printf("P to job accepted, median of %d runs each (target: kivora / lp <= %.1f)\n", Runs, TargetRatio);
    std::printf("%-34s %10s %10s %8s %s\n", "measure", "kivora", "lp", "ratio", "target");
    for (const Side* Bench : {&Raw, &Text}) {
        double Kivora = Median(Bench->Kivora), Lp = Median(Bench->Lp);
        std::string Name = std::string(Bench == &Raw ? "raw, printer codes (" : "text through filters (") +
                           Bench->Queue + ")";
        std::printf("%-34s %7.2f ms %7.2f ms %8.2f %s\n", Name.c_str(), Kivora, Lp, Kivora / Lp,
                    Kivora / Lp <= TargetRatio ? "met" : "MISSED");
    }
    return 0;
}
