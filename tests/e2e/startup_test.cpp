// End-to-end tests of start-up and the ways out: the first menu in an empty
// directory, (E)nd with its farewell, the data file made or reset at start,
// the fatal start-up errors, a burst of keys, and signals at the menu. Each
// runs the real program in a pseudo-terminal in a directory of its own.
#include <csignal>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/case_names.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/terminal_harness.h"

// After an orderly end: the full-screen mode is left and the terminal's own
// screen shows the farewell on row 2 between empty rows.
static void ExpectFarewell(TerminalSession& Session) {
    EXPECT_EQ(ExitCode(Session), 0) << DescribeEnding(Session);
    EXPECT_FALSE(Session.AlternateScreen);
    EXPECT_TRUE(Session.CursorVisible);
    EXPECT_TRUE(RowIsBlank(Session, 1)) << ScreenDump(Session);
    EXPECT_EQ(RowText(Session, 2), PaddedRow(Farewell)) << ScreenDump(Session);
    EXPECT_TRUE(RowIsBlank(Session, 3)) << ScreenDump(Session);
    EXPECT_EQ(Session.ErrorOutput, "");
}

static long long FileSize(const TerminalSession& Session, const std::string& Name) {
    std::error_code Error;
    auto Size = std::filesystem::file_size(PathOf(Session, Name), Error);
    return Error ? -1 : static_cast<long long>(Size);
}

TEST(Startup, FirstMenuInAnEmptyDirectory) {
    TerminalSession Session;
    StartAtMenu(Session);
    EXPECT_TRUE(Session.AlternateScreen);
    EXPECT_FALSE(Session.CursorVisible) << "the menu hides the cursor while it waits";
    // Today's date is the one the program was started at, in the short style.
    EXPECT_EQ(TextAt(Session, 9, 13, 19), "(T)oday is 01/15/24") << ScreenDump(Session);
    EXPECT_EQ(TextAt(Session, 9, 15, 16), "(I)nstall Kivora") << ScreenDump(Session);
    EXPECT_EQ(TextAt(Session, 32, 11, 15), " [ MAIN MENU ] ");
    // Double frame corners of the menu window.
    EXPECT_EQ(CharAt(Session, 7, 11), 201);
    EXPECT_EQ(CharAt(Session, 72, 11), 187);
    EXPECT_EQ(CharAt(Session, 7, 17), 200);
    EXPECT_EQ(CharAt(Session, 72, 17), 188);
    EXPECT_EQ(CharAt(Session, 8, 11), 205);
    EXPECT_EQ(CharAt(Session, 7, 12), 186);
    // The default colours: the title screen white on blue, the menu window black on light grey.
    EXPECT_EQ(AttrAt(Session, 1, 1), 31);
    EXPECT_EQ(AttrAt(Session, 80, 25), 31);
    EXPECT_EQ(AttrAt(Session, 9, 13), 112);
    EXPECT_EQ(AttrAt(Session, 6, 10), 112);
    // The logo is drawn in full blocks between columns 15 and 61.
    int Blocks = 0;
    for (int Row = 2; Row <= 9; ++Row)
        for (int Column = 1; Column <= 80; ++Column)
            if (CharAt(Session, Column, Row) == 219) {
                ++Blocks;
                EXPECT_TRUE(Column >= 15 && Column <= 61) << "block at " << Column << "," << Row;
            }
    EXPECT_GT(Blocks, 0) << ScreenDump(Session);
}

class EndKey : public testing::TestWithParam<char> {};

TEST_P(EndKey, EndsWithFarewellAndAnEmptyDataFile) {
    TerminalSession Session;
    StartAtMenu(Session);
    TypeText(Session, std::string(1, GetParam()));
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    ExpectFarewell(Session);
    EXPECT_EQ(FileSize(Session, "kivora.dat"), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(PathOf(Session, "kivora.dat")));
}

INSTANTIATE_TEST_SUITE_P(Startup, EndKey, testing::Values('E', 'e'), [](const testing::TestParamInfo<char>& Info) {
    return std::string(Info.param == 'E' ? "Capital" : "Small");
});

// A data file is never emptied at start-up: one shorter than a record gives
// the default profile, a full record is loaded, and either is left exactly
// as it was.
class DataFileAtStart : public testing::TestWithParam<int> {};

TEST_P(DataFileAtStart, IsKeptAsItWas) {
    std::string Contents;
    for (int Index = 0; Index < GetParam(); ++Index) Contents += static_cast<char>(Index * 7 + 1);
    TerminalOptions Options;
    Options.Files = {{"kivora.dat", Contents}};
    TerminalSession Session;
    StartAtMenu(Session, Options);
    TypeText(Session, "E");
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    ExpectFarewell(Session);
    std::string After;
    ASSERT_TRUE(ReadFileBytes(Session, "kivora.dat", After));
    EXPECT_EQ(After, Contents);
}

INSTANTIATE_TEST_SUITE_P(Startup, DataFileAtStart, testing::Values(1, 10, 151, 152, 200),
                         [](const testing::TestParamInfo<int>& Info) { return "Bytes" + std::to_string(Info.param); });

// Runs the program to its end and expects a failure: a non-zero exit code and
// one line on standard error that names What.
static void ExpectRefusalNaming(TerminalSession& Session, const TerminalOptions& Options, const std::string& What) {
    ASSERT_TRUE(StartProgram(Session, Options)) << Session.Failure;
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    EXPECT_TRUE(ExitedNormally(Session)) << DescribeEnding(Session);
    EXPECT_NE(ExitCode(Session), 0);
    std::vector<std::string> Lines = ErrorLines(Session);
    ASSERT_EQ(Lines.size(), 1u) << Session.ErrorOutput;
    EXPECT_NE(Lines[0].find(What), std::string::npos) << Lines[0];
}

TEST(Startup, UncreatableDataFileIsAFatalError) {
    TerminalOptions Options;
    // A directory in the file's place cannot be opened as the file nor created, not even by root.
    Options.Prepare = [](const std::string& Directory) { mkdir((Directory + "/kivora.dat").c_str(), 0755); };
    TerminalSession Session;
    ExpectRefusalNaming(Session, Options, "kivora.dat");
    EXPECT_FALSE(Session.AlternateScreen);
    EXPECT_TRUE(Session.CursorVisible);
    EXPECT_EQ(Session.Output.find(Farewell), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(PathOf(Session, "kivora.dat")));
}

// Terminals a full-screen program cannot use are refused before anything is
// drawn or written.
class RefusedTerminal : public testing::TestWithParam<const char*> {};

TEST_P(RefusedTerminal, EndsBeforeDrawing) {
    TerminalOptions Options;
    Options.Term = GetParam();
    TerminalSession Session;
    ExpectRefusalNaming(Session, Options, GetParam());
    const std::vector<std::string> Errors = ErrorLines(Session);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find("; run it with a known type, for example: TERM=xterm-256color kivora"), std::string::npos)
        << Errors[0];
    EXPECT_EQ(Session.Output, "") << "nothing may reach the terminal";
    EXPECT_FALSE(Session.EverAlternateScreen);
    EXPECT_TRUE(DirectoryEntries(Session).empty()) << "the directory must stay empty";
}

INSTANTIATE_TEST_SUITE_P(Startup, RefusedTerminal, testing::Values("dumb", "no-such-terminal-kind"),
                         [](const testing::TestParamInfo<const char*>& Info) {
                             return Info.index == 0 ? std::string("Dumb") : std::string("Unknown");
                         });

// A terminal smaller than the page gets a request to enlarge it; the menu
// comes up as soon as the terminal is large enough.
TEST(Startup, SmallTerminalWaitsToBeEnlarged) {
    TerminalOptions Options;
    Options.Rows = 20;
    Options.Columns = 60;
    TerminalSession Session;
    ASSERT_TRUE(StartProgram(Session, Options)) << Session.Failure;
    ASSERT_TRUE(WaitForText(Session, 1, "enlarge")) << ScreenDump(Session);
    EXPECT_FALSE(Session.Ended);
    ResizeTerminal(Session, 25, 80);
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    EXPECT_EQ(TextAt(Session, 9, 13, 19), "(T)oday is 01/15/24");
    TypeText(Session, "E");
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    ExpectFarewell(Session);
}

// Keys as the terminal sends them reach the menu as their PC codes: an
// extended key counts as the letter of its scan code (Down is 80, P; Up is
// 72, H), and a lower-case command letter as the capital.
struct MenuKeyCase {
    const char* Name;
    std::function<void(TerminalSession&)> Press;
    int Row;
    const char* Shows;
};

static void PrintTo(const MenuKeyCase& Case, std::ostream* Out) { *Out << Case.Name; }

class MenuKey : public testing::TestWithParam<MenuKeyCase> {};

static const char* const NoticeTitle = "Cannot Determine when Pregnancy Began";

TEST_P(MenuKey, OpensItsWindowAndTheMenuReturns) {
    TerminalSession Session;
    StartAtMenu(Session);
    GetParam().Press(Session);
    ASSERT_TRUE(WaitForText(Session, GetParam().Row, GetParam().Shows)) << ScreenDump(Session);
    EXPECT_FALSE(ScreenShows(Session, "[ MAIN MENU ]"));
    PressEscape(Session);  // any key closes it
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    TypeText(Session, "E");
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    ExpectFarewell(Session);
}

INSTANTIATE_TEST_SUITE_P(
    Startup, MenuKey,
    testing::Values(MenuKeyCase{"Down", PressDown, 10, NoticeTitle},
                    MenuKeyCase{"LowerV", [](TerminalSession& S) { TypeText(S, "v"); }, 10, NoticeTitle},
                    MenuKeyCase{"Up", PressUp, 2, "[ Help ]"},
                    MenuKeyCase{"F10", [](TerminalSession& S) { PressFunctionKey(S, 10); }, 2, "[ Help ]"},
                    MenuKeyCase{"CtrlA", [](TerminalSession& S) { PressCtrl(S, 'a'); }, 2, "[ Help ]"},
                    MenuKeyCase{"EAcute", [](TerminalSession& S) { TypeText(S, "\xC3\xA9"); }, 2, "[ Help ]"}),
    NamedAfterCase());

// Keys whose codes are no command: each opens the help window (which first
// throws away whatever was typed ahead).
static void PressRandomHelpKey(TerminalSession& Session, std::mt19937& Random) {
    static const std::string Plain = "abcdfghjklmnoqrsuwxyzABCDFGHJKLMNOQRSUWXYZ0123456789 !#%&*+,-./:;<=>?@[]^_{|}~";
    switch (Random() % 6) {
    case 0:
    case 1:
    case 2:
        SendBytes(Session, std::string(1, Plain[Random() % Plain.size()]));
        break;
    case 3:
        // Extended keys whose scan codes are no command letter (Down is P, PgUp is I).
        switch (Random() % 8) {
        case 0: PressUp(Session); break;
        case 1: PressLeft(Session); break;
        case 2: PressRight(Session); break;
        case 3: PressHome(Session); break;
        case 4: PressEnd(Session); break;
        case 5: PressPageDown(Session); break;
        case 6: PressInsert(Session); break;
        default: PressDelete(Session); break;
        }
        break;
    case 4:
        PressFunctionKey(Session, 1 + static_cast<int>(Random() % 10));
        break;
    default:
        switch (Random() % 5) {
        case 0: PressEnter(Session); break;
        case 1: PressTab(Session); break;
        case 2: PressShiftTab(Session); break;
        case 3: PressBackspace(Session); break;
        default: TypeText(Session, "\xC3\xA9"); break;  // é, byte 130
        }
        break;
    }
}

TEST(Startup, BurstOfKeysThenEnd) {
    TerminalSession Session;
    StartAtMenu(Session);
    std::mt19937 Random(20240115);
    for (int Key = 0; Key < 50; ++Key) PressRandomHelpKey(Session, Random);
    // The help window swallows keys typed ahead, an E among them: close every
    // help window that comes up, and press E at the menu until it is taken.
    bool Ended = false;
    for (int Turn = 0; Turn < 60 && !Ended; ++Turn) {
        ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return MenuShown(S) || HelpShown(S); }))
            << ScreenDump(Session);
        if (HelpShown(Session)) {
            SendBytes(Session, " ");
            continue;
        }
        SendBytes(Session, "E");
        Ended = WaitUntil(Session, [](TerminalSession& S) { return S.Ended || HelpShown(S); }) && Session.Ended;
    }
    ASSERT_TRUE(Ended) << ScreenDump(Session);
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    ExpectFarewell(Session);
}

// Break while the program waits at the menu: SIGINT, or Ctrl-\ typed, which
// stands for the Ctrl-Break key. "^C" is written, the terminal is given back
// and the process ends with 128 + SIGINT. (SIGTERM, SIGHUP and the hang-up
// are the Fault/FaultEndedFromOutside tests.)
struct BreakCase {
    const char* Name;
    bool TypeBreakKey;  // else the signal SIGINT
};

static void PrintTo(const BreakCase& Case, std::ostream* Out) { *Out << Case.Name; }

class EndedFromOutside : public testing::TestWithParam<BreakCase> {};

TEST_P(EndedFromOutside, BreakShowsCaretCAndRestoresTheTerminal) {
    TerminalSession Session;
    StartAtMenu(Session);
    if (GetParam().TypeBreakKey)
        PressCtrl(Session, '\\');
    else
        SendSignal(Session, SIGINT);
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    EXPECT_EQ(ExitCode(Session), 128 + SIGINT) << DescribeEnding(Session);
    EXPECT_EQ(Session.ErrorOutput, "");
    EXPECT_FALSE(Session.AlternateScreen) << ScreenDump(Session);
    EXPECT_TRUE(Session.CursorVisible) << ScreenDump(Session);
    EXPECT_EQ(Session.Output.find(Farewell), std::string::npos) << "no orderly shutdown after a Break";
    EXPECT_TRUE(ScreenShows(Session, "^C")) << ScreenDump(Session);
}

INSTANTIATE_TEST_SUITE_P(Startup, EndedFromOutside,
                         testing::Values(BreakCase{"Interrupt", false}, BreakCase{"CtrlBackslash", true}),
                         NamedAfterCase());
