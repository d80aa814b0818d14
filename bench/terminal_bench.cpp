// The terminal benchmark: runs the real program, a peer full-screen program
// (dialog) and the floor (minimal_screen, the least an ncursesw program does
// to show one screen) side by side in pseudo-terminals, alternating them over
// several runs, and prints the medians and their ratios: start-up to the first
// complete screen, bytes sent to the terminal per screen, per keystroke and
// per report page, CPU time of whole sessions and peak resident memory.
//
//     terminal_bench [--runs N] [--kivora PATH] [--dialog PATH] [--floor PATH] [--verbose]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "system/utf8.h"
#include "tests/e2e/terminal_harness.h"
#include "tests/support/profile_files.h"
#include "tests/support/real48_bytes.h"

extern char** environ;

using BenchClock = std::chrono::steady_clock;

#ifndef KIVORA_BINARY
#define KIVORA_BINARY "build/kivora"
#endif
#ifndef MINIMAL_SCREEN_BINARY
#define MINIMAL_SCREEN_BINARY "build-bench/bench/minimal_screen"
#endif

// ---------------------------------------------------------------------------
// Figures

enum class TargetKind { None, RatioAtMost, KivoraAtMost };

enum class Program { Kivora, Dialog, Floor };

// Each measure compares the program with one other: the peer or the floor.
struct Measure {
    const char* Name;
    const char* Unit;
    TargetKind Kind = TargetKind::None;
    double Limit = 0;
    Program Against = Program::Dialog;
    std::vector<double> Kivora;
    std::vector<double> Other;
};

enum MeasureIndex {
    StartUpTime,
    StartUpFloorTime,
    FirstScreenBytes,
    FirstScreenFloorBytes,
    TypedCharacterBytes,
    ReportFirstPageBytes,
    ReportNextPageBytes,
    StartUpCpu,
    ReportCpu,
    InstallEscapeCpu,
    InstallFullCpu,
    StartUpMemory,
    ReportMemory,
    InstallFullMemory,
    StartUpFloorMemory,
    MeasureCount
};

static Measure Measures[MeasureCount] = {
    {"start-up to first complete screen", "ms", TargetKind::RatioAtMost, 1.0, Program::Dialog, {}, {}},
    {"start-up to first complete screen", "ms", TargetKind::RatioAtMost, 1.0, Program::Floor, {}, {}},
    {"bytes: first screen", "B", TargetKind::None, 0, Program::Dialog, {}, {}},
    {"bytes: first screen", "B", TargetKind::None, 0, Program::Floor, {}, {}},
    {"bytes: one character typed in a field", "B", TargetKind::KivoraAtMost, 16, Program::Dialog, {}, {}},
    {"bytes: report page 1 (V -> page)", "B", TargetKind::None, 0, Program::Dialog, {}, {}},
    {"bytes: report page 2 (key -> page)", "B", TargetKind::None, 0, Program::Dialog, {}, {}},
    {"CPU: start-up, then end at once", "ms", TargetKind::None, 0, Program::Dialog, {}, {}},
    {"CPU: session with complete report", "ms", TargetKind::None, 0, Program::Dialog, {}, {}},
    {"CPU: installation, Esc at screen 1", "ms", TargetKind::None, 0, Program::Dialog, {}, {}},
    {"CPU: installation, Enter throughout", "ms", TargetKind::None, 0, Program::Dialog, {}, {}},
    {"peak RSS: start-up session", "KiB", TargetKind::RatioAtMost, 0.85, Program::Dialog, {}, {}},
    {"peak RSS: report session", "KiB", TargetKind::RatioAtMost, 0.85, Program::Dialog, {}, {}},
    {"peak RSS: full installation", "KiB", TargetKind::RatioAtMost, 0.85, Program::Dialog, {}, {}},
    {"peak RSS: start-up session", "KiB", TargetKind::None, 0, Program::Floor, {}, {}},
};

static bool Counting = false;  // false during the warm-up run
static bool Verbose = false;
static int Failures = 0;

static void Record(MeasureIndex Index, Program Who, double Value) {
    if (!Counting) return;
    (Who == Program::Kivora ? Measures[Index].Kivora : Measures[Index].Other).push_back(Value);
}

static double Milliseconds(BenchClock::duration Span) {
    return std::chrono::duration<double, std::milli>(Span).count();
}

static double CpuMilliseconds(const rusage& Usage) {
    return Usage.ru_utime.tv_sec * 1e3 + Usage.ru_utime.tv_usec / 1e3 + Usage.ru_stime.tv_sec * 1e3 +
           Usage.ru_stime.tv_usec / 1e3;
}

static double Median(std::vector<double> Values) {
    if (Values.empty()) return 0;
    std::sort(Values.begin(), Values.end());
    std::size_t Middle = Values.size() / 2;
    return Values.size() % 2 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}

// ---------------------------------------------------------------------------
// The profile files

// 15 January 1991 as a date serial, in the bytes a saved profile holds.
static const std::string PregnancyStartBytes("\x95\x00\x00\x38\x0B\x73", 6);

// The date serial (year * 1000 + day of the year) of the UTC day Days before
// today: the sessions run on the real clock with TZ=UTC.
static uint64_t SerialDaysAgo(int Days) {
    std::time_t When = std::time(nullptr) - static_cast<std::time_t>(Days) * 86400;
    std::tm Day = {};
    gmtime_r(&When, &Day);
    return static_cast<uint64_t>(Day.tm_year + 1900) * 1000 + static_cast<uint64_t>(Day.tm_yday + 1);
}

// The worked example, moved to the real clock: Jane Doe, Naegele's rule, a
// 28-day cycle, the pregnancy started 48 days ago (as 15 January 1991 is on 4
// March 1991: week 8, month 3). With LmpDate also set (14 days before the
// start) the installation's date check passes, so Enter leads through every
// screen. No session needs faketime, whose preload (it brings the maths
// library with it) would count in the peak memory figures.
static std::string ExampleProfile(bool WithLmpDate) {
    ProfileFields Fields;
    Fields.MotherName = "Jane Doe";
    Fields.PregnancyStart = static_cast<double>(SerialDaysAgo(48));
    Fields.UseNaegele = 1;
    if (WithLmpDate) Fields.LmpDate = static_cast<double>(SerialDaysAgo(48 + 14));
    return PregnancyFile(Fields);
}

// The files of a parent who has installed: the profile and the settings as
// the installation saves them (the default colours and margins).
static std::vector<TestFile> ReturningFiles(bool WithLmpDate) {
    return {{"kivora.dat", ExampleProfile(WithLmpDate)}, {"Kivora.DEF", SettingsFile(1, 3, "")}};
}

static const char* const ReportDate = "";

// ---------------------------------------------------------------------------
// Sessions

static std::string KivoraPath = KIVORA_BINARY;
static std::string DialogPath;
static std::string FloorPath = MINIMAL_SCREEN_BINARY;

// Every session: 80 x 25, TERM=xterm-256color, C.UTF-8, UTC and HOME in the
// session's directory (set by the harness); Date "YYYY-MM-DD" runs the program
// under faketime at that date, an empty one on the real clock with no preload.
// Settings of the terminal libraries and of faketime in this environment are
// not passed on, so both programs run alike whatever the caller's shell holds.
static TerminalOptions SessionOptions(const std::string& Program, const std::vector<std::string>& Arguments,
                                      const char* Date, const std::vector<TestFile>& Files) {
    TerminalOptions Options;
    Options.Program = Program;
    Options.Arguments = Arguments;
    Options.Date = Date;
    Options.Files = Files;
    Options.HomeIsDirectory = true;
    bool Faked = !Options.Date.empty();
    static const char* const Dropped[] = {"ESCDELAY=", "DIALOGRC=", "LD_PRELOAD=", "FAKETIME", "NCURSES_"};
    for (char** Entry = environ; *Entry != nullptr; ++Entry) {
        std::string Text = *Entry;
        std::string Name = Text.substr(0, Text.find('='));
        // The harness sets these two itself for a faked date.
        if (Faked && (Name == "LD_PRELOAD" || Name == "FAKETIME")) continue;
        for (const char* Prefix : Dropped)
            if (Text.rfind(Prefix, 0) == 0) Options.Environment.push_back({Name, ""});
    }
    // The monotonic clock stays real, so that the timings are real.
    if (Faked) Options.Environment.push_back({"FAKETIME_DONT_FAKE_MONOTONIC", "1"});
    return Options;
}

// The glyphs of a row, unwritten cells as blanks.
static std::vector<uint32_t> RowGlyphs(TerminalSession& Session, int Row) {
    std::vector<uint32_t> Glyphs;
    for (int Column = 1; Column <= Session.Options.Columns; ++Column) {
        uint32_t Glyph = CellAt(Session, Column, Row).Glyph;
        Glyphs.push_back(Glyph == 0 ? ' ' : Glyph);
    }
    return Glyphs;
}

// A row as text: printable ASCII as itself, every other glyph as '?'.
static std::string AsciiRow(TerminalSession& Session, int Row) {
    std::string Text;
    for (uint32_t Glyph : RowGlyphs(Session, Row))
        Text += Glyph >= 0x20 && Glyph < 0x7F ? static_cast<char>(Glyph) : '?';
    return Text;
}

// A row in UTF-8, trailing blanks left off.
static std::string RowUtf8(TerminalSession& Session, int Row) {
    std::string Text;
    for (uint32_t Glyph : RowGlyphs(Session, Row)) AppendUtf8(Text, Glyph);
    while (!Text.empty() && Text.back() == ' ') Text.pop_back();
    return Text;
}

// The whole screen as AsciiRow rows joined by line ends.
static std::string ScreenText(TerminalSession& Session) {
    std::string Text;
    for (int Row = 1; Row <= Session.Options.Rows; ++Row) Text += AsciiRow(Session, Row) + "\n";
    return Text;
}

static bool ScreenShows(TerminalSession& Session, int Row, const std::string& Text) {
    return AsciiRow(Session, Row).find(Text) != std::string::npos;
}

static bool ShowsAt(TerminalSession& Session, int Column, int Row, const std::string& Text) {
    return AsciiRow(Session, Row).compare(static_cast<std::size_t>(Column - 1), Text.size(), Text) == 0;
}

// Until Predicate holds and the terminal has been quiet for the settle time;
// FirstHeld gets the moment it first held. Failure says why it did not.
static bool WaitForScreen(TerminalSession& Session, const std::function<bool(TerminalSession&)>& Predicate,
                          BenchClock::time_point* FirstHeld = nullptr) {
    if (WaitUntil(Session, Predicate, DefaultWaitMilliseconds, FirstHeld)) return true;
    Session.Failure = Session.Ended ? "the program ended first" : "timed out";
    return false;
}

// Until the program has ended and been reaped (its resource use is then in Usage).
static bool WaitForEnd(TerminalSession& Session) {
    if (WaitForExit(Session)) return true;
    Session.Failure = "did not end in time";
    return false;
}

static void ReportFailure(const char* Scenario, TerminalSession& Session) {
    ++Failures;
    std::fprintf(stderr, "terminal_bench: %s: %s\n%s", Scenario, Session.Failure.c_str(),
                 ScreenText(Session).c_str());
    if (!Session.ErrorOutput.empty()) std::fprintf(stderr, "standard error: %s\n", Session.ErrorOutput.c_str());
}

static bool KivoraMenuShown(TerminalSession& Session) {
    return ShowsAt(Session, 28, 17, " press a key to continue ") &&
           ScreenText(Session).find("(E)nd") != std::string::npos;
}

static bool KivoraNameScreenShown(TerminalSession& Session) {
    std::string Screen = ScreenText(Session);
    return Screen.find("Your Name= ") != std::string::npos &&
           Screen.find("remaining options, at any point, press ESC.") != std::string::npos;
}

static bool KivoraPageShown(TerminalSession& Session) { return ScreenShows(Session, 24, "Press a key to continue"); }

// The screen is no longer the one before the key and Also holds.
static std::function<bool(TerminalSession&)> ChangedAnd(const std::string& Before,
                                                   std::function<bool(TerminalSession&)> Also = nullptr) {
    return [Before, Also](TerminalSession& Session) {
        return ScreenText(Session) != Before && (!Also || Also(Session));
    };
}

static bool DialogButtonsShown(TerminalSession& Session, const char* Button) {
    return ScreenText(Session).find(Button) != std::string::npos;
}

static bool DialogTextShown(TerminalSession& Session) { return DialogButtonsShown(Session, "EXIT"); }

static bool DialogInputShown(TerminalSession& Session) { return DialogButtonsShown(Session, "<Cancel>"); }

static bool StartAndWait(TerminalSession& Session, const TerminalOptions& Options,
                         const std::function<bool(TerminalSession&)>& Complete, BenchClock::time_point* FirstHeld) {
    return StartProgram(Session, Options) && WaitForScreen(Session, Complete, FirstHeld);
}

static void NoteEnd(TerminalSession& Session, MeasureIndex Cpu, int Memory, Program Who) {
    Record(Cpu, Who, CpuMilliseconds(Session.Usage));
    if (Memory >= 0) Record(static_cast<MeasureIndex>(Memory), Who, static_cast<double>(Session.Usage.ru_maxrss));
}

// Start-up: exec to the first complete screen (its time into Times, its
// bytes into Bytes); then EndKey, and the end. False, reported, on a failure.
static bool StartUpSession(TerminalSession& Session, const char* Name, Program Who, const TerminalOptions& Options,
                           const std::function<bool(TerminalSession&)>& Complete,
                           std::initializer_list<MeasureIndex> Times, std::initializer_list<MeasureIndex> Bytes,
                           const char* EndKey) {
    BenchClock::time_point Shown;
    if (!StartAndWait(Session, Options, Complete, &Shown)) {
        ReportFailure((std::string(Name) + " start-up").c_str(), Session);
        return false;
    }
    for (MeasureIndex Index : Times) Record(Index, Who, Milliseconds(Shown - Session.Forked));
    for (MeasureIndex Index : Bytes) Record(Index, Who, static_cast<double>(Session.Output.size()));
    SendBytes(Session, EndKey);
    if (!WaitForEnd(Session)) {
        ReportFailure((std::string(Name) + " end").c_str(), Session);
        return false;
    }
    return true;
}

static void StartUpKivora() {
    TerminalSession Session;
    if (!StartUpSession(Session, "kivora", Program::Kivora, SessionOptions(KivoraPath, {}, "", {}), KivoraMenuShown,
                        {StartUpTime, StartUpFloorTime}, {FirstScreenBytes, FirstScreenFloorBytes}, "E"))
        return;
    NoteEnd(Session, StartUpCpu, StartUpMemory, Program::Kivora);
    Record(StartUpFloorMemory, Program::Kivora, static_cast<double>(Session.Usage.ru_maxrss));
}

static bool DialogMessageShown(TerminalSession& Session) {
    return DialogButtonsShown(Session, "<  OK  >") &&
           ScreenText(Session).find("first box") != std::string::npos;
}

static void StartUpDialog() {
    TerminalSession Session;
    TerminalOptions Options =
        SessionOptions(DialogPath, {"--msgbox", "Kivora benchmark: the peer program's first box.", "10", "40"}, "", {});
    if (!StartUpSession(Session, "dialog", Program::Dialog, Options, DialogMessageShown, {StartUpTime},
                        {FirstScreenBytes}, "\r"))
        return;
    NoteEnd(Session, StartUpCpu, StartUpMemory, Program::Dialog);
}

static bool FloorScreenShown(TerminalSession& Session) {
    return ShowsAt(Session, 28, 17, " press a key to continue ") &&
           ScreenText(Session).find("Minimal ncursesw screen") != std::string::npos;
}

static void StartUpFloor() {
    TerminalSession Session;
    if (!StartUpSession(Session, "floor", Program::Floor, SessionOptions(FloorPath, {}, "", {}), FloorScreenShown,
                        {StartUpFloorTime}, {FirstScreenFloorBytes}, "E"))
        return;
    Record(StartUpFloorMemory, Program::Floor, static_cast<double>(Session.Usage.ru_maxrss));
}

// One letter typed into the installation's name field.
static void TypingKivora() {
    TerminalSession Session;
    if (!StartAndWait(Session, SessionOptions(KivoraPath, {}, "", {}), KivoraMenuShown, nullptr))
        return ReportFailure("kivora typing: menu", Session);
    SendBytes(Session, "I");
    if (!WaitForScreen(Session, KivoraNameScreenShown)) return ReportFailure("kivora typing: name screen", Session);
    std::size_t Before = Session.Output.size();
    SendBytes(Session, "J");
    if (!WaitForScreen(Session,
                       [](TerminalSession& S) { return ScreenText(S).find("Your Name= J") != std::string::npos; }))
        return ReportFailure("kivora typing: letter", Session);
    Record(TypedCharacterBytes, Program::Kivora, static_cast<double>(Session.Output.size() - Before));
}

static void TypingDialog() {
    TerminalSession Session;
    TerminalOptions Options = SessionOptions(DialogPath, {"--inputbox", "Your Name", "10", "40"}, "", {});
    if (!StartAndWait(Session, Options, DialogInputShown, nullptr)) return ReportFailure("dialog typing: box", Session);
    std::size_t Before = Session.Output.size();
    SendBytes(Session, "J");
    // The field's frame is not ASCII: the letter follows a '?' in the row text.
    if (!WaitForScreen(Session, [](TerminalSession& S) { return ScreenText(S).find("?J ") != std::string::npos; }))
        return ReportFailure("dialog typing: letter", Session);
    Record(TypedCharacterBytes, Program::Dialog, static_cast<double>(Session.Output.size() - Before));
}

// The report pages as the screen showed them (prompt row and trailing empty
// rows left off), taken in the warm-up run: the peer shows the same text.
static std::vector<std::string> ReportPages;

static std::string PageText(TerminalSession& Session) {
    std::vector<std::string> Rows;
    for (int Row = 1; Row <= 23; ++Row) Rows.push_back(RowUtf8(Session, Row));
    while (!Rows.empty() && Rows.back().empty()) Rows.pop_back();
    std::string Text;
    for (const std::string& Row : Rows) Text += Row + "\n";
    return Text;
}

// The complete on-screen report: V, a key at every page prompt, then End.
static void ReportKivora() {
    TerminalSession Session;
    TerminalOptions Options = SessionOptions(KivoraPath, {}, ReportDate, ReturningFiles(false));
    if (!StartAndWait(Session, Options, KivoraMenuShown, nullptr))
        return ReportFailure("kivora report: menu", Session);
    std::vector<std::string> Pages;
    std::string Key = "V";
    for (int Page = 1; Page <= 20; ++Page) {
        std::string Before = ScreenText(Session);
        std::size_t BytesBefore = Session.Output.size();
        SendBytes(Session, Key);
        if (!WaitForScreen(Session, ChangedAnd(Before, [](TerminalSession& S) {
                               return KivoraPageShown(S) || KivoraMenuShown(S);
                           })))
            return ReportFailure("kivora report: page", Session);
        if (KivoraMenuShown(Session)) break;
        double Bytes = static_cast<double>(Session.Output.size() - BytesBefore);
        if (Page == 1) Record(ReportFirstPageBytes, Program::Kivora, Bytes);
        if (Page == 2) Record(ReportNextPageBytes, Program::Kivora, Bytes);
        Pages.push_back(PageText(Session));
        Key = "\r";
    }
    if (Pages.size() < 2) {
        Session.Failure = "the report has fewer than two pages";
        return ReportFailure("kivora report", Session);
    }
    SendBytes(Session, "E");
    if (!WaitForEnd(Session)) return ReportFailure("kivora report: end", Session);
    NoteEnd(Session, ReportCpu, ReportMemory, Program::Kivora);
    if (ReportPages.empty()) ReportPages = Pages;
}


// The same pages, one text box each, Enter after each.
static void ReportDialog() {
    if (ReportPages.empty()) return;
    TerminalOptions Options = SessionOptions(DialogPath, {}, ReportDate, {});
    for (std::size_t Page = 0; Page < ReportPages.size(); ++Page) {
        std::string Name = "page" + std::to_string(Page + 1) + ".txt";
        Options.Files.push_back({Name, ReportPages[Page]});
        if (Page > 0) Options.Arguments.push_back("--and-widget");
        for (const char* Argument : {"--textbox", Name.c_str(), "25", "80"}) Options.Arguments.push_back(Argument);
    }
    TerminalSession Session;
    if (!StartAndWait(Session, Options, DialogTextShown, nullptr))
        return ReportFailure("dialog report: page 1", Session);
    for (std::size_t Page = 2; Page <= ReportPages.size(); ++Page) {
        std::string Before = ScreenText(Session);
        std::size_t BytesBefore = Session.Output.size();
        SendBytes(Session, "\r");
        if (!WaitForScreen(Session, ChangedAnd(Before, DialogTextShown)))
            return ReportFailure("dialog report: page", Session);
        // One page replacing another is the peer of both of the program's page figures.
        if (Page == 2) {
            Record(ReportFirstPageBytes, Program::Dialog, static_cast<double>(Session.Output.size() - BytesBefore));
            Record(ReportNextPageBytes, Program::Dialog, static_cast<double>(Session.Output.size() - BytesBefore));
        }
    }
    SendBytes(Session, "\r");
    if (!WaitForEnd(Session)) return ReportFailure("dialog report: end", Session);
    NoteEnd(Session, ReportCpu, ReportMemory, Program::Dialog);
}

// How many keys the full installation took, counted in the warm-up run: the
// peer answers as many boxes.
static int InstallationScreens = 0;

// The installation from the menu: the first key at the name screen, then
// Enter at every screen that follows until the menu is back; then End.
static void InstallKivora(bool Escape) {
    const char* Scenario = Escape ? "kivora installation (Esc)" : "kivora installation (Enter)";
    TerminalSession Session;
    TerminalOptions Options = SessionOptions(KivoraPath, {}, ReportDate, ReturningFiles(true));
    if (!StartAndWait(Session, Options, KivoraMenuShown, nullptr))
        return ReportFailure(Scenario, Session);
    SendBytes(Session, "I");
    if (!WaitForScreen(Session, KivoraNameScreenShown)) return ReportFailure(Scenario, Session);
    std::string Key = Escape ? "\033" : "\r";
    int Keys = 0;
    while (!KivoraMenuShown(Session)) {
        if (++Keys > 30) {
            Session.Failure = "the installation did not come back to the menu";
            return ReportFailure(Scenario, Session);
        }
        std::string Before = ScreenText(Session);
        SendBytes(Session, Key);
        if (!WaitForScreen(Session, ChangedAnd(Before), nullptr)) return ReportFailure(Scenario, Session);
        Key = "\r";
    }
    SendBytes(Session, "E");
    if (!WaitForEnd(Session)) return ReportFailure(Scenario, Session);
    if (Escape) {
        NoteEnd(Session, InstallEscapeCpu, -1, Program::Kivora);
    } else {
        NoteEnd(Session, InstallFullCpu, InstallFullMemory, Program::Kivora);
        if (InstallationScreens == 0) InstallationScreens = Keys;
    }
}

// Input boxes, one per screen of the program's installation (one for the Esc path).
static void InstallDialog(bool Escape) {
    const char* Scenario = Escape ? "dialog installation (Esc)" : "dialog installation (Enter)";
    int Boxes = Escape ? 1 : InstallationScreens;
    if (Boxes == 0) return;
    TerminalOptions Options = SessionOptions(DialogPath, {}, ReportDate, {});
    for (int Box = 1; Box <= Boxes; ++Box) {
        if (Box > 1) Options.Arguments.push_back("--and-widget");
        std::string Prompt = "Installation question " + std::to_string(Box);
        for (const std::string& Argument : {std::string("--inputbox"), Prompt, std::string("10"), std::string("40")})
            Options.Arguments.push_back(Argument);
    }
    TerminalSession Session;
    if (!StartAndWait(Session, Options, DialogInputShown, nullptr)) return ReportFailure(Scenario, Session);
    for (int Box = 2; Box <= Boxes; ++Box) {
        std::string Before = ScreenText(Session);
        SendBytes(Session, "\r");
        if (!WaitForScreen(Session, ChangedAnd(Before, DialogInputShown)))
            return ReportFailure(Scenario, Session);
    }
    SendBytes(Session, Escape ? "\033" : "\r");
    if (!WaitForEnd(Session)) return ReportFailure(Scenario, Session);
    if (Escape)
        NoteEnd(Session, InstallEscapeCpu, -1, Program::Dialog);
    else
        NoteEnd(Session, InstallFullCpu, InstallFullMemory, Program::Dialog);
}

// ---------------------------------------------------------------------------
// The run

struct Scenario {
    void (*Kivora)();
    void (*Dialog)();
    void (*Floor)() = nullptr;  // only where the floor has a figure
};

static const Scenario Scenarios[] = {
    {StartUpKivora, StartUpDialog, StartUpFloor},
    {TypingKivora, TypingDialog},
    {ReportKivora, ReportDialog},
    {[] { InstallKivora(true); }, [] { InstallDialog(true); }},
    {[] { InstallKivora(false); }, [] { InstallDialog(false); }},
};

// The resident memory a child has before it execs anything: the pages of
// this program that the fork copies. It is part of every peak figure.
static long ForkedShareKiB() {
    pid_t Child = fork();
    if (Child == 0) _exit(0);
    int Status = 0;
    rusage Usage = {};
    if (Child < 0 || wait4(Child, &Status, 0, &Usage) != Child) return -1;
    return Usage.ru_maxrss;
}

static std::string FindOnPath(const std::string& Name) {
    const char* Path = std::getenv("PATH");
    std::string Directories = Path ? Path : "/usr/bin:/bin";
    std::size_t Start = 0;
    while (Start <= Directories.size()) {
        std::size_t End = Directories.find(':', Start);
        if (End == std::string::npos) End = Directories.size();
        std::string Candidate = Directories.substr(Start, End - Start) + "/" + Name;
        if (access(Candidate.c_str(), X_OK) == 0) return Candidate;
        Start = End + 1;
    }
    return {};
}

static const char* TargetText(const Measure& Item, char* Buffer, std::size_t Size) {
    switch (Item.Kind) {
    case TargetKind::RatioAtMost:
        std::snprintf(Buffer, Size, "ratio <= %.2f", Item.Limit);
        break;
    case TargetKind::KivoraAtMost:
        std::snprintf(Buffer, Size, "kivora <= %.0f", Item.Limit);
        break;
    case TargetKind::None:
        std::snprintf(Buffer, Size, "-");
        break;
    }
    return Buffer;
}

static void PrintTable(int Runs) {
    std::printf("\nKivora against dialog (the peer) and minimal_screen (the floor), medians of %d alternating runs\n"
                "each (TERM=xterm-256color, 80 x 25)\n\n",
                Runs);
    std::printf("%-40s %5s %10s %-7s %10s %7s  %-14s %s\n", "measure", "unit", "kivora", "against", "", "ratio",
                "target", "met?");
    for (const Measure& Item : Measures) {
        double Kivora = Median(Item.Kivora);
        double Other = Median(Item.Other);
        double Ratio = Other > 0 ? Kivora / Other : 0;
        const char* Met = "-";
        if (Item.Kind == TargetKind::RatioAtMost) Met = Ratio <= Item.Limit ? "yes" : "NO";
        if (Item.Kind == TargetKind::KivoraAtMost) Met = Kivora <= Item.Limit ? "yes" : "NO";
        if (Item.Kivora.empty() || Item.Other.empty()) Met = "n/a";
        const char* Against = Item.Against == Program::Floor ? "floor" : "dialog";
        char Target[32];
        const char* Format = std::strcmp(Item.Unit, "ms") == 0 ? "%-40s %5s %10.2f %-7s %10.2f %7.2f  %-14s %s\n"
                                                               : "%-40s %5s %10.0f %-7s %10.0f %7.2f  %-14s %s\n";
        std::printf(Format, Item.Name, Item.Unit, Kivora, Against, Other, Ratio, TargetText(Item, Target, sizeof Target),
                    Met);
    }
}

int main(int Count, char** Arguments) {
    int Runs = 15;
    std::string DialogName = "dialog";
    for (int Index = 1; Index < Count; ++Index) {
        std::string Option = Arguments[Index];
        if (Option == "--runs" && Index + 1 < Count)
            Runs = std::max(1, std::atoi(Arguments[++Index]));
        else if (Option == "--kivora" && Index + 1 < Count)
            KivoraPath = Arguments[++Index];
        else if (Option == "--dialog" && Index + 1 < Count)
            DialogName = Arguments[++Index];
        else if (Option == "--floor" && Index + 1 < Count)
            FloorPath = Arguments[++Index];
        else if (Option == "--verbose")
            Verbose = true;
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--kivora PATH] [--dialog PATH] [--floor PATH] [--verbose]\n",
                         Arguments[0]);
            return 2;
        }
    }
    DialogPath = DialogName.find('/') == std::string::npos ? FindOnPath(DialogName) : DialogName;
    if (DialogPath.empty() || access(DialogPath.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "terminal_bench: dialog not found (install the Debian package dialog)\n");
        return 2;
    }
    for (const std::string& Path : {KivoraPath, FloorPath})
        if (access(Path.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "terminal_bench: %s is not an executable\n", Path.c_str());
            return 2;
        }
    if (Real48Bytes(1991015) != PregnancyStartBytes) {
        std::fprintf(stderr, "terminal_bench: the six-byte real encoder is wrong\n");
        return 2;
    }
    std::printf("kivora: %s\ndialog: %s\nfloor: %s\n", KivoraPath.c_str(), DialogPath.c_str(), FloorPath.c_str());

    // A warm-up run first (files cached, report pages and installation screens
    // learnt), not counted; then the counted runs, the order of the two
    // programs swapped every run.
    for (int Run = 0; Run <= Runs; ++Run) {
        Counting = Run > 0;
        for (const Scenario& Item : Scenarios) {
            if (Run % 2 == 1) {
                Item.Kivora();
                Item.Dialog();
                if (Item.Floor) Item.Floor();
            } else {
                if (Item.Floor) Item.Floor();
                Item.Dialog();
                Item.Kivora();
            }
        }
        if (Run == 0) {
            if (Failures > 0) {
                std::fprintf(stderr, "terminal_bench: the warm-up run failed\n");
                return 1;
            }
            std::printf("report: %zu pages; full installation: %d keys\n", ReportPages.size(), InstallationScreens);
        }
        if (Verbose && Counting) std::fprintf(stderr, "run %d of %d done\n", Run, Runs);
    }
    PrintTable(Runs);
    std::printf("\nPeak RSS includes the pages a child inherits at fork from this bench: %ld KiB, alike for both.\n",
                ForkedShareKiB());
    if (Failures > 0) {
        std::fprintf(stderr, "terminal_bench: %d sessions failed; their figures are missing\n", Failures);
        return 1;
    }
    return 0;
}
