// End-to-end fault tests of the real program: a full disk during the
// installation's saves, the data file taken away while the program runs,
// signals and hang-ups in the middle of things, a print server that stops,
// a terminal resized below 80 x 25 and back, and a storm of random keys. Each
// checks that the program either goes on working or ends in its defined way
// (a run-time error with exit code 2, or 128 + the signal), that the terminal
// is given back, and that no file is left half-written.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/case_names.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/fault_support.h"
#include "tests/e2e/terminal_harness.h"

using Clock = std::chrono::steady_clock;

static constexpr int RunTimeErrorCode = 2;

// ---------------------------------------------------------------------------
// Files the program starts with

// The worked example: Jane Doe, LMP 1 January 1991 with a 28-day cycle, so
// conception on 15 January 1991 by Naegele's rule. An installation left with
// Esc at its first screen resolves the same start and so writes the same image.
static std::string JaneDoeProfile(int CycleLength = 28) {
    ProfileFields Fields;
    Fields.MotherName = "Jane Doe";
    Fields.PregnancyStart = DateSerialOf(1991, 1, 15);
    Fields.LmpDate = DateSerialOf(1991, 1, 1);
    Fields.StartBasis = 0;  // from the LMP alone
    Fields.UseNaegele = 1;
    Fields.CycleLength = static_cast<uint8_t>(CycleLength);
    return PregnancyFile(Fields);
}

// The worked example after an installation that typed the name Mary Major
// and the LMP date 01/08/91: fields before and after byte 100 change.
static std::string ChangedProfile() {
    ProfileFields Fields;
    Fields.MotherName = "Mary Major";
    Fields.PregnancyStart = DateSerialOf(1991, 1, 22);
    Fields.LmpDate = DateSerialOf(1991, 1, 8);
    Fields.UseNaegele = 1;
    return PregnancyFile(Fields);
}

// Where two images differ, as byte ranges ("51-60, 84-86").
static std::string DifferingBytes(const std::string& One, const std::string& Other) {
    std::string Ranges;
    std::size_t Size = std::max(One.size(), Other.size());
    for (std::size_t At = 0; At < Size;) {
        auto Differs = [&](std::size_t Index) {
            return Index >= One.size() || Index >= Other.size() || One[Index] != Other[Index];
        };
        if (!Differs(At)) {
            ++At;
            continue;
        }
        std::size_t First = At;
        while (At < Size && Differs(At)) ++At;
        Ranges += (Ranges.empty() ? "" : ", ") + std::to_string(First) + "-" + std::to_string(At - 1);
    }
    return Ranges.empty() ? "none" : Ranges;
}

// Nine settings lines from an earlier installation, long enough (194 bytes)
// that its rewrite needs more room than the 152-byte profile.
static std::string PreviousSettings() {
    return SettingsLines(
        {"2", "4", std::string(66, 'r'), std::string(40, 's'), "A:", "31", "112", "27,18" + std::string(55, ' '), "3"});
}

// No print server is ever reached by accident: the tests that print name theirs.
static TerminalOptions FaultOptions() {
    TerminalOptions Options;
    Options.Date = "1991-03-04";
    Options.Environment = {{"CUPS_SERVER", "/nonexistent/kivora-no-server.sock"}, {"PRINTER", ""}, {"LPDEST", ""}};
    return Options;
}

static TerminalOptions JaneDoeOptions() {
    TerminalOptions Options = FaultOptions();
    Options.Files = {{"kivora.dat", JaneDoeProfile()}};
    return Options;
}

// ---------------------------------------------------------------------------
// The screen

static bool ReportPageShown(TerminalSession& Session) {
    return RowText(Session, 2).find("report for Jane Doe") != std::string::npos &&
           RowText(Session, 24).find("Press a key to continue") != std::string::npos;
}

// The terminal's own screen is back with a visible cursor.
static void ExpectTerminalRestored(TerminalSession& Session) {
    EXPECT_FALSE(Session.AlternateScreen) << ScreenDump(Session);
    EXPECT_TRUE(Session.CursorVisible) << ScreenDump(Session);
}

static void ExpectRunTimeError(TerminalSession& Session, const std::string& FileName) {
    EXPECT_EQ(ExitCode(Session), RunTimeErrorCode) << DescribeEnding(Session);
    std::vector<std::string> Lines = ErrorLines(Session);
    ASSERT_EQ(Lines.size(), 1u) << Session.ErrorOutput;
    EXPECT_EQ(Lines[0].rfind("kivora: run-time error: cannot ", 0), 0u) << Lines[0];
    // The file by its full path.
    EXPECT_NE(Lines[0].find(" " + Session.Directory + "/" + FileName + ": "), std::string::npos) << Lines[0];
    EXPECT_EQ(Session.Output.find(Farewell), std::string::npos) << "no orderly shutdown after a run-time error";
    ExpectTerminalRestored(Session);
}

static std::string FileBytes(const TerminalSession& Session, const std::string& Name) {
    std::string Contents;
    if (!ReadFileBytes(Session, Name, Contents)) return "(unreadable)";
    return Contents;
}

// A settings file as the program writes it: nine lines, each ended by CR LF.
static bool IsNineSettingsLines(const std::string& Text) {
    int Lines = 0;
    for (std::size_t At = 0; At < Text.size(); ++At) {
        if (Text[At] == '\n') return false;  // a line feed without its carriage return
        if (Text[At] != '\r') continue;
        if (At + 1 >= Text.size() || Text[At + 1] != '\n') return false;
        ++Lines;
        ++At;
    }
    return Lines == 9 && Text.size() >= 2 && Text.substr(Text.size() - 2) == "\r\n";
}

static std::string Joined(const std::vector<std::string>& Names) {
    std::string Text;
    for (const std::string& Name : Names) Text += (Text.empty() ? "" : ", ") + Name;
    return Text;
}

// Closes whatever is open until the main menu is back, deciding on a quiet
// screen: Enter for the set-today questions (there Esc only clears the
// answer), a blank for the help window (an Esc that arrived at the menu
// instead would open help again), Esc for the rest. The keys go out at least
// 300 ms apart, longer than the program waits for the rest of a key sequence
// or a character, so each is read on its own, after whatever the storm left
// unfinished has been refused.
static bool ReturnToMenu(TerminalSession& Session) {
    for (int Turn = 0; Turn < 60; ++Turn) {
        WaitForQuiet(Session, 300);
        if (Session.Ended) return false;
        if (MenuShown(Session)) return true;
        if (ScreenShows(Session, "Set Today`s Date"))
            PressEnter(Session);
        else if (HelpShown(Session))
            SendBytes(Session, " ");
        else
            PressEscape(Session);
    }
    return false;
}

// Ends the program from the menu with E. A key may be lost on the way (the
// last of a storm's stray bytes can leave a character unfinished), so E is
// pressed again while the menu stays, and any window that comes up instead
// is closed first.
static bool EndFromMenu(TerminalSession& Session) {
    for (int Turn = 0; Turn < 10; ++Turn) {
        if (!ReturnToMenu(Session)) return Session.Ended;
        SendBytes(Session, "E");
        if (WaitUntil(Session, [](TerminalSession& S) { return S.Ended || !MenuShown(S); }, 1000) && Session.Ended)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// 1. A full disk during the installation's saves. The file-size limit stands
// for the full disk: a write that would reach past it fails. The limit counts
// file positions, not growth, so even the profile's overwrite in place fails
// once it passes the limit.

struct DiskFullCase {
    const char* Name;
    bool PreviousFiles;       // the profile and the settings of an earlier run are there
    bool ChangeProfile;       // the installation changes the profile into ChangedProfile
    long long FileSizeLimit;  // bytes
    const char* FailingFile;  // the run-time error names it; null: the installation completes
};

static void PrintTo(const DiskFullCase& Case, std::ostream* Out) { *Out << Case.Name; }

class FaultDiskFull : public testing::TestWithParam<DiskFullCase> {};

TEST_P(FaultDiskFull, SavesFailWholeOrNotAtAll) {
    const DiskFullCase& Case = GetParam();
    TerminalOptions Options = FaultOptions();
    if (Case.PreviousFiles)
        Options.Files = {{"kivora.dat", JaneDoeProfile()}, {"Kivora.DEF", PreviousSettings()}};
    Options.FileSizeLimit = Case.FileSizeLimit;
    TerminalSession Session;
    StartAtMenu(Session, Options);
    TypeText(Session, "I");
    ASSERT_TRUE(WaitForScreenText(Session, "[ Installation: Your Name ]")) << ScreenDump(Session);
    if (Case.ChangeProfile) {
        TypeText(Session, "Mary Major");
        PressEnter(Session);
        ASSERT_TRUE(WaitForScreenText(Session, "Installation: LMP")) << ScreenDump(Session);
        TypeText(Session, "01/08/91");  // the last cell typed ends the field
        ASSERT_TRUE(WaitForScreenText(Session, "Installation: Cycle Length")) << ScreenDump(Session);
    }
    PressEscape(Session);
    if (!Case.PreviousFiles) {
        // No dates in a fresh profile: the notice comes first, then the save.
        ASSERT_TRUE(WaitForScreenText(Session, "Problem: Invalid Dates")) << ScreenDump(Session);
        PressEnter(Session);
    }
    if (!Case.FailingFile) {
        // Enough room: the installation ends as usual and the program goes on.
        ASSERT_TRUE(WaitForScreenText(Session, "Installation Completed")) << ScreenDump(Session);
        PressEnter(Session);
        ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
        TypeText(Session, "E");
    }
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);

    if (Case.FailingFile) {
        ExpectRunTimeError(Session, Case.FailingFile);
    } else {
        EXPECT_EQ(ExitCode(Session), 0) << DescribeEnding(Session) << ScreenDump(Session);
        ExpectTerminalRestored(Session);
    }
    std::string Profile = FileBytes(Session, "kivora.dat");
    if (Case.PreviousFiles) {
        std::string Previous = JaneDoeProfile();
        std::string Saved = Case.ChangeProfile ? ChangedProfile() : Previous;
        if (Case.FailingFile)
            EXPECT_TRUE(Profile == Previous || Profile == Saved)
                << "kivora.dat is torn: it differs from the previous image in bytes "
                << DifferingBytes(Profile, Previous) << " and from the new one in bytes "
                << DifferingBytes(Profile, Saved);
        else
            EXPECT_EQ(Profile, Saved) << "differs in bytes " << DifferingBytes(Profile, Saved);
        std::string Settings = FileBytes(Session, "Kivora.DEF");
        EXPECT_EQ(Settings, PreviousSettings()) << "the previous settings must survive a failed rewrite";
        EXPECT_EQ(DirectoryEntries(Session), (std::vector<std::string>{"Kivora.DEF", "kivora.dat"}))
            << Joined(DirectoryEntries(Session));
    } else {
        // A fresh profile: the file was empty, and it may only be empty or whole.
        EXPECT_TRUE(Profile.empty() || Profile.size() == 152)
            << "kivora.dat left with " << Profile.size() << " bytes of the 152";
        EXPECT_FALSE(FileExists(Session, "Kivora.DEF"));
        EXPECT_EQ(DirectoryEntries(Session), std::vector<std::string>{"kivora.dat"})
            << Joined(DirectoryEntries(Session));
    }
}

INSTANTIATE_TEST_SUITE_P(Fault, FaultDiskFull,
                         testing::Values(DiskFullCase{"RoomForEverything", true, false, 4096, nullptr},
                                         DiskFullCase{"RoomForAChangedProfile", true, true, 4096, nullptr},
                                         // Room for the profile's 152 bytes but not for the 194 of the settings.
                                         DiskFullCase{"SettingsDoNotFit", true, false, 152, "Kivora.DEF"},
                                         // Not even the profile's overwrite in place gets past byte 20 (reserved
                                         // bytes all, which the save writes back as they were).
                                         DiskFullCase{"ProfileOverwriteStopsAtByte20", true, false, 20, "kivora.dat"},
                                         // The overwrite of a changed profile stops between its fields.
                                         DiskFullCase{"ChangedProfileOverwriteStopsAtByte100", true, true, 100,
                                                      "kivora.dat"},
                                         // The profile must grow from nothing to 152 bytes.
                                         DiskFullCase{"FreshProfileDoesNotFit", false, false, 100, "kivora.dat"}),
                         NamedAfterCase());

// ---------------------------------------------------------------------------
// 2. The data file taken away between start-up and the installation's save.

struct TakenAwayCase {
    const char* Name;
    bool PutDirectory;  // a directory of the same name takes its place
};

static void PrintTo(const TakenAwayCase& Case, std::ostream* Out) { *Out << Case.Name; }

class FaultDataFileTakenAway : public testing::TestWithParam<TakenAwayCase> {};

TEST_P(FaultDataFileTakenAway, SaveIsARunTimeError) {
    TerminalSession Session;
    StartAtMenu(Session, JaneDoeOptions());
    std::filesystem::remove(PathOf(Session, "kivora.dat"));
    if (GetParam().PutDirectory) {
        ASSERT_EQ(mkdir(PathOf(Session, "kivora.dat").c_str(), 0755), 0);
    }
    TypeText(Session, "I");
    ASSERT_TRUE(WaitForScreenText(Session, "[ Installation: Your Name ]")) << ScreenDump(Session);
    PressEscape(Session);
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    ExpectRunTimeError(Session, "kivora.dat");
    // The save neither creates the file nor touches what stands in its place;
    // the settings, saved after the profile, are never written.
    if (GetParam().PutDirectory) {
        EXPECT_TRUE(std::filesystem::is_directory(PathOf(Session, "kivora.dat")));
        EXPECT_EQ(DirectoryEntries(Session), std::vector<std::string>{"kivora.dat"})
            << Joined(DirectoryEntries(Session));
    } else {
        EXPECT_TRUE(DirectoryEntries(Session).empty()) << Joined(DirectoryEntries(Session));
    }
}

INSTANTIATE_TEST_SUITE_P(Fault, FaultDataFileTakenAway,
                         testing::Values(TakenAwayCase{"ReplacedByADirectory", true}, TakenAwayCase{"Removed", false}),
                         [](const testing::TestParamInfo<TakenAwayCase>& Info) {
                             return std::string(Info.param.Name);
                         });

// ---------------------------------------------------------------------------
// 3. Ended from outside in the middle of things.

enum class Place { Menu, InstallationLmp, ReportPage };

// From the menu to the place; true once it is on the screen.
static bool GoTo(TerminalSession& Session, Place Where) {
    switch (Where) {
    case Place::Menu:
        return MenuShown(Session);
    case Place::InstallationLmp:
        TypeText(Session, "I");
        if (!WaitForScreenText(Session, "[ Installation: Your Name ]")) return false;
        TypeText(Session, "Mary Major");  // now in memory; only the installation's end saves it
        PressEnter(Session);
        return WaitForScreenText(Session, "Installation: LMP");
    case Place::ReportPage:
        TypeText(Session, "V");
        return WaitUntil(Session, ReportPageShown);
    }
    return false;
}

struct OutsideEndCase {
    const char* Name;
    int Signal;  // 0: the terminal hangs up
    Place Where;
};

static void PrintTo(const OutsideEndCase& Case, std::ostream* Out) { *Out << Case.Name; }

class FaultEndedFromOutside : public testing::TestWithParam<OutsideEndCase> {};

TEST_P(FaultEndedFromOutside, EndsWithItsSignalLeavingTheFilesAlone) {
    const OutsideEndCase& Case = GetParam();
    TerminalSession Session;
    StartAtMenu(Session, JaneDoeOptions());
    ASSERT_TRUE(GoTo(Session, Case.Where)) << ScreenDump(Session);
    if (Case.Signal)
        SendSignal(Session, Case.Signal);
    else
        HangUp(Session);
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    int Signal = Case.Signal ? Case.Signal : SIGHUP;  // a hang-up ends the program as SIGHUP does
    EXPECT_EQ(ExitCode(Session), 128 + Signal) << DescribeEnding(Session);
    EXPECT_EQ(Session.ErrorOutput, "");
    if (Case.Signal) {
        ExpectTerminalRestored(Session);
        EXPECT_EQ(Session.Output.find(Farewell), std::string::npos) << "no orderly shutdown after a signal";
        EXPECT_FALSE(ScreenShows(Session, "^C")) << "only a Break writes ^C\n" << ScreenDump(Session);
    }
    EXPECT_EQ(FileBytes(Session, "kivora.dat"), JaneDoeProfile());
    EXPECT_EQ(DirectoryEntries(Session), std::vector<std::string>{"kivora.dat"}) << Joined(DirectoryEntries(Session));
}

INSTANTIATE_TEST_SUITE_P(Fault, FaultEndedFromOutside,
                         testing::Values(OutsideEndCase{"HangupSignalAtMenu", SIGHUP, Place::Menu},
                                         OutsideEndCase{"TerminateAtMenu", SIGTERM, Place::Menu},
                                         OutsideEndCase{"HangupSignalAtLmpScreen", SIGHUP, Place::InstallationLmp},
                                         OutsideEndCase{"TerminateAtLmpScreen", SIGTERM, Place::InstallationLmp},
                                         OutsideEndCase{"HangupSignalAtReportPage", SIGHUP, Place::ReportPage},
                                         OutsideEndCase{"TerminateAtReportPage", SIGTERM, Place::ReportPage},
                                         OutsideEndCase{"TerminalClosedAtLmpScreen", 0, Place::InstallationLmp},
                                         OutsideEndCase{"TerminalClosedAtReportPage", 0, Place::ReportPage}),
                         [](const testing::TestParamInfo<OutsideEndCase>& Info) {
                             return std::string(Info.param.Name);
                         });

// ---------------------------------------------------------------------------
// 4. The print server stops before and during a print. The private print
// server needs root; without it these tests are skipped (or fail, where
// KIVORA_REQUIRE_ALL_TESTS asks for every test).

class FaultPrinter : public testing::Test {
protected:
    PrintServer Server;
    PrintRelay Relay;

    void SetUp() override {
        std::string Unavailable = PrintServerUnavailable();
        if (!Unavailable.empty()) {
            SKIP_TEST_UNLESS_REQUIRED(Unavailable);
        }
        ASSERT_TRUE(StartPrintServer(Server)) << "the print server did not start; see " << Server.Dir << "/log";
    }

    void TearDown() override {
        StopPrintRelay(Relay);
        RemovePrintServer(Server, HasFailure());
    }

    TerminalOptions PrintOptions(const std::string& Socket) const {
        TerminalOptions Options = JaneDoeOptions();
        Options.Environment = {{"CUPS_SERVER", Socket}, {"HOME", Server.Dir}, {"PRINTER", ""}, {"LPDEST", ""}};
        return Options;
    }

    std::string Printed() const {
        std::ifstream Output(Server.Dir + "/out/out.prn", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(Output), std::istreambuf_iterator<char>());
    }
};

static bool PrinterProblemShown(TerminalSession& Session) {
    return ScreenShows(Session, "Printer Problem") && ScreenShows(Session, "Your printer is not responding.");
}

// The print has failed: either the printer-problem window, whose key brings
// back the menu where E ends the run, or the run-time error.
static void ExpectPrintFailureHandled(TerminalSession& Session) {
    if (Session.Ended) {
        ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
        ExpectRunTimeError(Session, "printer");
        return;
    }
    ASSERT_TRUE(PrinterProblemShown(Session)) << ScreenDump(Session);
    PressEnter(Session);
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    TypeText(Session, "E");
    ASSERT_TRUE(WaitForExit(Session, 3000)) << ScreenDump(Session);
    EXPECT_EQ(ExitCode(Session), 0) << DescribeEnding(Session) << "\n" << Session.ErrorOutput;
    ExpectTerminalRestored(Session);
    EXPECT_EQ(FileBytes(Session, "kivora.dat"), JaneDoeProfile());
}

static bool PrintFailureAnswered(TerminalSession& Session) { return Session.Ended || PrinterProblemShown(Session); }

TEST_F(FaultPrinter, StoppedBeforeThePrintShowsThePrinterProblem) {
    ASSERT_TRUE(StopPrintServer(Server));
    TerminalSession Session;
    StartAtMenu(Session, PrintOptions(Server.Socket));
    Clock::time_point Pressed = Clock::now();
    TypeText(Session, "P");
    ASSERT_TRUE(WaitUntil(Session, PrinterProblemShown, 2000)) << ScreenDump(Session);
    EXPECT_LT(Clock::now() - Pressed, std::chrono::milliseconds(2000));
    EXPECT_TRUE(ScreenShows(Session, "Please check it, then try again."));
    ExpectPrintFailureHandled(Session);
}

TEST_F(FaultPrinter, StoppedWhileTheJobIsHandedOverIsReportedNeverHangs) {
    // The status test and the job's creation go through; the server is gone
    // when the job's document follows.
    ASSERT_TRUE(StartPrintRelay(Relay, Server, RelayPlan{0, JobDocumentRequest}));
    TerminalSession Session;
    StartAtMenu(Session, PrintOptions(Relay.Socket));
    TypeText(Session, "P");
    // Stopping the server takes a moment; the program must give up on it within its own time limit.
    ASSERT_TRUE(WaitUntil(Session, PrintFailureAnswered, 15000)) << "the program hangs: " << ScreenDump(Session);
    ASSERT_TRUE(std::filesystem::exists(Relay.StoppedMarker))
        << "the print never reached its submission: " << ScreenDump(Session);
    ExpectPrintFailureHandled(Session);
    EXPECT_EQ(Printed(), "") << "a server that went away prints nothing";
}

TEST_F(FaultPrinter, StoppedWhileTheHaltQuestionWaitsIsReported) {
    // Each status test is held a while; a key typed meanwhile stops the print
    // at its next checkpoint with the halt question.
    ASSERT_TRUE(StartPrintRelay(Relay, Server, RelayPlan{400, {}}));
    TerminalSession Session;
    StartAtMenu(Session, PrintOptions(Relay.Socket));
    TypeText(Session, "P");
    WaitForQuiet(Session, 100);
    TypeText(Session, "x");
    ASSERT_TRUE(WaitForScreenText(Session, "Halt Printing?", 3000)) << ScreenDump(Session);
    // The halt window covers the progress window, which was shown before it:
    // its line with the name ("Doe.") went to the terminal. (Blanks between
    // words may be sent as cursor moves, so only a word is looked for.)
    EXPECT_NE(Session.Output.find("Doe."), std::string::npos) << "the print stopped before its checkpoint";
    ASSERT_TRUE(StopPrintServer(Server));
    TypeText(Session, "N");  // go on printing, to a server that is no longer there
    ASSERT_TRUE(WaitUntil(Session, PrintFailureAnswered, 15000)) << "the program hangs: " << ScreenDump(Session);
    ExpectPrintFailureHandled(Session);
    EXPECT_EQ(Printed(), "");
}

// ---------------------------------------------------------------------------
// 5. The terminal made smaller than 80 x 25 and large again.

static bool EnlargeRequestShown(TerminalSession& Session) { return ScreenShows(Session, "enlarge"); }

static bool MenuFrameIntact(TerminalSession& Session) {
    return MenuShown(Session) && CharAt(Session, 7, 11) == 201 && CharAt(Session, 72, 11) == 187 &&
           CharAt(Session, 7, 17) == 200 && CharAt(Session, 72, 17) == 188 && !EnlargeRequestShown(Session);
}

TEST(FaultResize, MenuAsksToEnlargeThenComesBack) {
    TerminalSession Session;
    StartAtMenu(Session, JaneDoeOptions());
    for (int Round = 0; Round < 2; ++Round) {
        ResizeTerminal(Session, 20, 60);
        ASSERT_TRUE(WaitUntil(Session, EnlargeRequestShown)) << ScreenDump(Session);
        EXPECT_FALSE(ScreenShows(Session, "[ MAIN MENU ]")) << ScreenDump(Session);
        ResizeTerminal(Session, 25, 80);
        ASSERT_TRUE(WaitUntil(Session, MenuFrameIntact)) << ScreenDump(Session);
    }
    // Still working: the menu takes its keys.
    TypeText(Session, "H");
    ASSERT_TRUE(WaitForText(Session, 2, "[ Help ]")) << ScreenDump(Session);
    PressEnter(Session);
    ASSERT_TRUE(WaitUntil(Session, MenuFrameIntact)) << ScreenDump(Session);
    TypeText(Session, "E");
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    EXPECT_EQ(ExitCode(Session), 0) << DescribeEnding(Session);
    ExpectTerminalRestored(Session);
}

TEST(FaultResize, ReportPageAsksToEnlargeThenGoesOn) {
    TerminalSession Session;
    StartAtMenu(Session, JaneDoeOptions());
    TypeText(Session, "V");
    ASSERT_TRUE(WaitUntil(Session, ReportPageShown)) << ScreenDump(Session);
    std::string Timeline = RowText(Session, 16);
    ResizeTerminal(Session, 20, 60);
    ASSERT_TRUE(WaitUntil(Session, EnlargeRequestShown)) << ScreenDump(Session);
    ResizeTerminal(Session, 25, 80);
    ASSERT_TRUE(WaitUntil(Session, ReportPageShown)) << ScreenDump(Session);
    EXPECT_EQ(RowText(Session, 16), Timeline) << ScreenDump(Session);
    EXPECT_FALSE(EnlargeRequestShown(Session)) << ScreenDump(Session);
    // The report goes on to its month text and ends at the menu.
    PressEnter(Session);
    ASSERT_TRUE(WaitForText(Session, 1, "During the third month")) << ScreenDump(Session);
    ASSERT_TRUE(ReturnToMenu(Session)) << ScreenDump(Session);
    TypeText(Session, "E");
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    EXPECT_EQ(ExitCode(Session), 0) << DescribeEnding(Session);
    ExpectTerminalRestored(Session);
}

// ---------------------------------------------------------------------------
// 6. Random keys at every screen, then an orderly end.

// One key of the storm: printable characters (never E, which would end the
// run at the menu), control bytes (never Ctrl-\, the Break key), the keys
// that send escape sequences, characters beyond ASCII and stray bytes.
static void PressRandomKey(TerminalSession& Session, std::mt19937& Random) {
    static const VTermKey NamedKeys[] = {VTERM_KEY_UP,        VTERM_KEY_DOWN,  VTERM_KEY_LEFT,   VTERM_KEY_RIGHT,
                                         VTERM_KEY_HOME,      VTERM_KEY_END,   VTERM_KEY_PAGEUP, VTERM_KEY_PAGEDOWN,
                                         VTERM_KEY_INS,       VTERM_KEY_DEL,   VTERM_KEY_ENTER,  VTERM_KEY_TAB,
                                         VTERM_KEY_BACKSPACE, VTERM_KEY_ESCAPE};
    static const char* const Glyphs[] = {"\xC3\xA9", "\xC3\xBC", "\xC2\xA3", "\xE2\x82\xAC", "\xE4\xB8\xAD"};
    unsigned Kind = Random() % 20;
    if (Kind < 11) {
        char Char;
        do Char = static_cast<char>(32 + Random() % 95);
        while (Char == 'E' || Char == 'e');
        SendBytes(Session, std::string(1, Char));
    } else if (Kind < 14) {
        // A control byte 0-31, or 127 (DEL) for the draw of 32.
        char Char;
        do Char = static_cast<char>(Random() % 33);
        while (Char == 28);
        SendBytes(Session, std::string(1, Char == 32 ? '\x7F' : Char));
    } else if (Kind < 17) {
        VTermKey Key = NamedKeys[Random() % std::size(NamedKeys)];
        static const VTermModifier Modifiers[] = {VTERM_MOD_NONE, VTERM_MOD_NONE, VTERM_MOD_SHIFT, VTERM_MOD_CTRL};
        VTermModifier Modifier = Modifiers[Random() % std::size(Modifiers)];
        PressKey(Session, Key, Key == VTERM_KEY_ESCAPE || Key == VTERM_KEY_ENTER ? VTERM_MOD_NONE : Modifier);
    } else if (Kind < 18) {
        PressFunctionKey(Session, 1 + static_cast<int>(Random() % 12));
    } else if (Kind < 19) {
        TypeText(Session, Glyphs[Random() % std::size(Glyphs)]);
    } else {
        SendBytes(Session, std::string(1, static_cast<char>(128 + Random() % 128)));
    }
}

// A screen the storm starts at: the profile to start with, and the way there from the menu.
struct StormScreen {
    std::string Name;
    bool WorkedExample;  // false: a fresh profile
    int CycleLength;
    std::function<bool(TerminalSession&)> Reach;
    bool NeedsPrintServer = false;  // printing must get as far as its checkpoints
    unsigned Index = 0;             // its place in the list, which seeds its storm
};

static void PrintTo(const StormScreen& Screen, std::ostream* Out) { *Out << Screen.Name; }

static bool OpenInstallationScreen(TerminalSession& Session, int Step) {
    static const char* const Titles[] = {"[ Installation: Your Name ]",         "Installation: LMP",
                                         "Installation: Cycle Length",          "Installation: Conception Date",
                                         "Installation: First Child?",          "Installation: Use Naegele`s Rule?",
                                         "Installation: Left Margin",           "Installation: Top Margin",
                                         "Installation: Printer Control Codes", "Installation: Colors"};
    TypeText(Session, "I");
    for (int Index = 0; Index < Step; ++Index) {
        if (Index > 0) PressEnter(Session);
        if (!WaitForScreenText(Session, Titles[Index], 1500)) return false;
    }
    return true;
}

static bool PressAndSee(TerminalSession& Session, const std::string& Keys, const std::string& Text) {
    SendBytes(Session, Keys);
    return WaitForScreenText(Session, Text, 1500);
}

static std::vector<StormScreen> StormScreens() {
    std::vector<StormScreen> Screens = {
        {"menu", true, 28, MenuShown},
        {"help", true, 28, [](TerminalSession& S) { return PressAndSee(S, "H", "[ Help ]"); }},
        {"set today", true, 28, [](TerminalSession& S) { return PressAndSee(S, "T", "Set Today`s Date"); }},
        {"report page", true, 28,
         [](TerminalSession& S) {
             TypeText(S, "V");
             return WaitUntil(S, ReportPageShown, 1500);
         }},
        {"month text page", true, 28,
         [](TerminalSession& S) {
             TypeText(S, "V");
             if (!WaitUntil(S, ReportPageShown, 1500)) return false;
             PressEnter(S);
             return WaitForScreenText(S, "During the third month", 1500);
         }},
        // A key typed while the print waits for the printer's status brings up
        // the halt question at the print's next checkpoint.
        {"halt question", true, 28,
         [](TerminalSession& S) {
             TypeText(S, "P");
             WaitForQuiet(S, 100);
             return PressAndSee(S, "x", "Halt Printing?");
         },
         true},
        {"printer problem", true, 28, [](TerminalSession& S) { return PressAndSee(S, "P", "Printer Problem"); }},
        {"installation completed", true, 28,
         [](TerminalSession& S) {
             if (!OpenInstallationScreen(S, 1)) return false;
             PressEscape(S);
             return WaitForScreenText(S, "Installation Completed", 1500);
         }},
        {"suspicious cycle length", true, 45,
         [](TerminalSession& S) {
             if (!OpenInstallationScreen(S, 3)) return false;
             PressEnter(S);
             return WaitForScreenText(S, "[ Suspicious Cycle Length ]", 1500);
         }},
        {"invalid dates", false, 28,
         [](TerminalSession& S) {
             if (!OpenInstallationScreen(S, 1)) return false;
             PressEscape(S);
             return WaitForScreenText(S, "Problem: Invalid Dates", 1500);
         }},
        {"cannot determine notice", false, 28,
         [](TerminalSession& S) { return PressAndSee(S, "V", "Cannot Determine when Pregnancy Began"); }},
    };
    for (int Step = 1; Step <= 10; ++Step)
        Screens.push_back({"installation screen " + std::to_string(Step), true, 28,
                           [Step](TerminalSession& S) { return OpenInstallationScreen(S, Step); }});
    for (std::size_t Index = 0; Index < Screens.size(); ++Index) Screens[Index].Index = static_cast<unsigned>(Index);
    return Screens;
}

static constexpr int StormKeys = 2000;  // in all, spread over the screens
static constexpr int KeysPerBurst = 50;

class FaultRandomKeys : public testing::TestWithParam<StormScreen> {
protected:
    PrintServer Server;
    PrintRelay Relay;

    void TearDown() override {
        StopPrintRelay(Relay);
        RemovePrintServer(Server, HasFailure());
    }
};

TEST_P(FaultRandomKeys, StormThenAnOrderlyEnd) {
    const StormScreen& Screen = GetParam();
    const int ScreenCount = static_cast<int>(StormScreens().size());
    const int Bursts = (StormKeys + KeysPerBurst * ScreenCount - 1) / (KeysPerBurst * ScreenCount);
    TerminalOptions Options = FaultOptions();
    if (Screen.WorkedExample) Options.Files = {{"kivora.dat", JaneDoeProfile(Screen.CycleLength)}};
    if (Screen.NeedsPrintServer) {
        std::string Unavailable = PrintServerUnavailable();
        if (!Unavailable.empty()) {
            SKIP_TEST_UNLESS_REQUIRED(Unavailable);
        }
        ASSERT_TRUE(StartPrintServer(Server)) << "see " << Server.Dir << "/log";
        // Every status test is held a while, so that a key typed meanwhile meets a checkpoint of the print.
        ASSERT_TRUE(StartPrintRelay(Relay, Server, RelayPlan{300, {}}));
        Options.Environment = {{"CUPS_SERVER", Relay.Socket}, {"HOME", Server.Dir}, {"PRINTER", ""}, {"LPDEST", ""}};
    }
    TerminalSession Session;
    StartAtMenu(Session, Options);
    ASSERT_TRUE(Screen.Reach(Session)) << ScreenDump(Session);
    // The bursts follow one another wherever the keys before them led.
    std::mt19937 Random(19910304u + Screen.Index);
    for (int Burst = 0; Burst < Bursts; ++Burst) {
        for (int Key = 0; Key < KeysPerBurst; ++Key) PressRandomKey(Session, Random);
        WaitForQuiet(Session, 80);
        ASSERT_FALSE(Session.Ended) << "ended during the storm: " << ScreenDump(Session);
    }
    ASSERT_TRUE(EndFromMenu(Session)) << ScreenDump(Session);
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    EXPECT_EQ(ExitCode(Session), 0) << DescribeEnding(Session) << ScreenDump(Session);
    ExpectTerminalRestored(Session);
    EXPECT_EQ(Session.ErrorOutput, "");

    // What it left loads again: a profile of 0 or 152 bytes, settings of nine lines, nothing else.
    std::string Profile = FileBytes(Session, "kivora.dat");
    EXPECT_TRUE(Profile.empty() || Profile.size() == 152) << Profile.size() << " bytes";
    std::vector<std::string> Expected = {"kivora.dat"};
    if (FileExists(Session, "Kivora.DEF")) {
        EXPECT_TRUE(IsNineSettingsLines(FileBytes(Session, "Kivora.DEF"))) << FileBytes(Session, "Kivora.DEF");
        Expected.insert(Expected.begin(), "Kivora.DEF");
    }
    EXPECT_EQ(DirectoryEntries(Session), Expected) << Joined(DirectoryEntries(Session));
}

INSTANTIATE_TEST_SUITE_P(Fault, FaultRandomKeys, testing::ValuesIn(StormScreens()),
                         [](const testing::TestParamInfo<StormScreen>& Info) {
                             std::string Identifier;
                             bool Capital = true;
                             for (char Char : Info.param.Name) {
                                 if (Char == ' ') {
                                     Capital = true;
                                     continue;
                                 }
                                 Identifier +=
                                     Capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(Char))) : Char;
                                 Capital = false;
                             }
                             return Identifier;
                         });
