// End-to-end tests of the terminal as the program takes it over under other
// terminal types and environments: the Linux console and the vt220 (whose
// start-up strings must all go out before the first screen, so that nothing
// sent later moves the cursor), the line-drawing set in a C locale, a stale
// LINES / COLUMNS in the environment, a hard-copy terminal refused for
// what it is, the modes the program takes (the alternate screen, the keypad
// mode) kept against the description's own initialisation, PuTTY's function
// keys, an unknown xterm kind, another unknown type, and NO_COLOR.
#include <cctype>
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/report_scenario.h"
#include "tests/e2e/terminal_harness.h"

static void StartAtInstallationName(TerminalSession& Session, const TerminalOptions& Options) {
    ASSERT_TRUE(StartProgram(Session, Options)) << Session.Failure;
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    TypeText(Session, "I");
    ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return ScreenShows(S, "Your Name="); }))
        << ScreenDump(Session);
}

// Where the name field starts: one blank after its prompt.
static int NameFieldColumn(TerminalSession& Session, int& Row) {
    for (Row = 1; Row <= 25; ++Row) {
        std::size_t At = RowText(Session, Row).find("Your Name=");
        if (At != std::string::npos) return static_cast<int>(At) + 1 + 11;
    }
    return 0;
}

class FirstBeep : public testing::TestWithParam<const char*> {};

// Backspace at the field's first position beeps; what is typed next still
// goes into the field, in its colours, with the rest of the screen untouched.
TEST_P(FirstBeep, LeavesTypingInTheField) {
    TerminalOptions Options;
    Options.Term = GetParam();
    TerminalSession Session;
    StartAtInstallationName(Session, Options);
    int Row = 0;
    int Column = NameFieldColumn(Session, Row);
    ASSERT_GT(Column, 0) << ScreenDump(Session);
    std::string TopRow = RowText(Session, 1);
    uint8_t FieldColour = AttrAt(Session, Column, Row);
    PressBackspace(Session);
    ASSERT_TRUE(WaitForQuiet(Session));
    TypeText(Session, "Ann");
    ASSERT_TRUE(WaitForTextAt(Session, Column, Row, "Ann")) << ScreenDump(Session);
    for (int At = 0; At < 3; ++At) EXPECT_EQ(AttrAt(Session, Column + At, Row), FieldColour) << "column " << Column + At;
    EXPECT_EQ(RowText(Session, 1), TopRow) << ScreenDump(Session);
    EXPECT_EQ(CursorColumn(Session), Column + 3);
    EXPECT_EQ(CursorRow(Session), Row);
}

INSTANTIATE_TEST_SUITE_P(TerminalTypes, FirstBeep, testing::Values("linux", "vt220"),
                         [](const testing::TestParamInfo<const char*>& Info) {
                             return Info.index == 0 ? std::string("LinuxConsole") : std::string("Vt220");
                         });

// Without Unicode the frames come from the terminal's line-drawing set: the
// menu window's corners and edges show as line glyphs, not as the letters
// that select them.
TEST(TerminalTypes, LinuxConsoleInACLocaleDrawsFramesWithLines) {
    TerminalOptions Options;
    Options.Term = "linux";
    Options.Environment = {{"LC_ALL", "C"}, {"LANG", "C"}};
    TerminalSession Session;
    ASSERT_TRUE(StartProgram(Session, Options)) << Session.Failure;
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    // Corners, top edge and side of the menu window (a double frame in the
    // PC character set, the single line glyphs here).
    EXPECT_EQ(CellAt(Session, 7, 11).Glyph, 0x250Cu) << ScreenDump(Session);
    EXPECT_EQ(CellAt(Session, 72, 11).Glyph, 0x2510u);
    EXPECT_EQ(CellAt(Session, 7, 17).Glyph, 0x2514u);
    EXPECT_EQ(CellAt(Session, 72, 17).Glyph, 0x2518u);
    EXPECT_EQ(CellAt(Session, 8, 11).Glyph, 0x2500u);
    EXPECT_EQ(CellAt(Session, 7, 12).Glyph, 0x2502u);
    // Text after a frame is back in the ordinary set.
    EXPECT_EQ(TextAt(Session, 9, 13, 19), "(T)oday is 01/15/24") << ScreenDump(Session);
    EndAtMenu(Session);
}

// LINES=20 COLUMNS=60 left in the environment of an 80 x 25 terminal: the
// terminal's own size wins and the menu comes up, no enlarge request.
TEST(TerminalTypes, StaleLinesAndColumnsDoNotHideTheMenu) {
    TerminalOptions Options;
    Options.Environment = {{"LINES", "20"}, {"COLUMNS", "60"}};
    TerminalSession Session;
    ASSERT_TRUE(StartProgram(Session, Options)) << Session.Failure;
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    EXPECT_FALSE(ScreenShows(Session, "enlarge"));
    EXPECT_EQ(TextAt(Session, 9, 13, 19), "(T)oday is 01/15/24");
    EndAtMenu(Session);
}

// A hard-copy terminal is refused for being one, before anything is drawn.
TEST(TerminalTypes, HardCopyTerminalIsRefusedAsSuch) {
    TerminalOptions Options;
    Options.Term = "lpr";
    TerminalSession Session;
    ASSERT_TRUE(StartProgram(Session, Options)) << Session.Failure;
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    EXPECT_EQ(ExitCode(Session), 1) << DescribeEnding(Session);
    EXPECT_EQ(ErrorLines(Session), std::vector<std::string>{"kivora: cannot run on terminal type \"lpr\": it is a "
                                                            "hard-copy terminal; run it with a known type, for "
                                                            "example: TERM=xterm-256color kivora"});
    EXPECT_EQ(Session.Output, "");
    EXPECT_TRUE(DirectoryEntries(Session).empty());
}

// The keypad's application mode as the program last set it: the last of the
// description's keypad strings (ESC = on, ESC > off) in what it sent.
static bool KeypadApplicationMode(const std::string& Output) {
    std::size_t On = Output.rfind("\033="), Off = Output.rfind("\033>");
    return On != std::string::npos && (Off == std::string::npos || On > Off);
}

class TakenTerminal : public testing::TestWithParam<const char*> {};

// The description's initialisation strings go out before the program takes
// the terminal, so that none of them leaves the alternate screen (rxvt's
// is2) or the keypad mode (xterm's is2); a stop and fg take both again.
TEST_P(TakenTerminal, KeepsTheAlternateScreenAndTheKeypadModeAlsoAfterAStop) {
    TerminalOptions Options;
    Options.Term = GetParam();
    TerminalSession Session;
    ASSERT_TRUE(StartProgramUnderJobControl(Session, Options)) << Session.Failure;
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    EXPECT_TRUE(Session.AlternateScreen) << ScreenDump(Session);
    EXPECT_TRUE(KeypadApplicationMode(Session.Output));
    // The description's reset (is2) went out, before the alternate screen.
    std::string Reset = std::string(GetParam()).rfind("xterm", 0) == 0 ? "\033[!p\033[?3;4l\033[4l\033>"
                                                                         : "\033[r\033[m\033[2J\033[?7;25h";
    std::size_t ResetAt = Session.Output.find(Reset);
    EXPECT_NE(ResetAt, std::string::npos) << testing::PrintToString(Session.Output.substr(0, 120));
    EXPECT_LT(ResetAt, Session.Output.find("\033[?1049h"));
    SignalProgram(Session, SIGTSTP);
    ASSERT_TRUE(WaitForStop(Session)) << ScreenDump(Session);
    EXPECT_FALSE(Session.AlternateScreen);
    EXPECT_FALSE(KeypadApplicationMode(Session.Output));
    ContinueProgram(Session);
    ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return S.AlternateScreen && MenuShown(S); }))
        << ScreenDump(Session);
    EXPECT_TRUE(KeypadApplicationMode(Session.Output));
    EndAtMenu(Session);
}

INSTANTIATE_TEST_SUITE_P(TerminalTypes, TakenTerminal, testing::Values("rxvt-unicode-256color", "xterm-256color"),
                         [](const testing::TestParamInfo<const char*>& Info) {
                             return Info.index == 0 ? std::string("RxvtUnicode") : std::string("Xterm");
                         });

// PuTTY's description names ESC O P to S as keypad keys (Num Lock, / * -);
// they are its F1 to F4 first. In the name field a function key types
// nothing and ends the edit; the field is edited again from its start, so
// what is typed next replaces the first letter.
class PuttyFunctionKey : public testing::TestWithParam<int> {};

TEST_P(PuttyFunctionKey, TypesNothingIntoTheField) {
    TerminalOptions Options;
    Options.Term = "putty";
    TerminalSession Session;
    StartAtInstallationName(Session, Options);
    int Row = 0;
    int Column = NameFieldColumn(Session, Row);
    ASSERT_GT(Column, 0) << ScreenDump(Session);
    TypeText(Session, "Ann");
    ASSERT_TRUE(WaitForTextAt(Session, Column, Row, "Ann")) << ScreenDump(Session);
    PressFunctionKey(Session, GetParam());
    TypeText(Session, "e");
    ASSERT_TRUE(WaitForQuiet(Session));
    EXPECT_EQ(TextAt(Session, Column, Row, 5), "enn  ") << ScreenDump(Session);
}

INSTANTIATE_TEST_SUITE_P(TerminalTypes, PuttyFunctionKey, testing::Values(1, 2, 3, 4),
                         [](const testing::TestParamInfo<int>& Info) { return "F" + std::to_string(Info.param); });

// An unknown type of the xterm family runs as xterm-256color and says so at exit.
TEST(TerminalTypes, UnknownXtermKindRunsAsXtermAndSaysSoAtExit) {
    TerminalOptions Options;
    Options.Term = "xterm-kitty";
    TerminalSession Session;
    ASSERT_TRUE(StartProgram(Session, Options)) << Session.Failure;
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    EXPECT_EQ(Session.ErrorOutput, "") << "told only at exit";
    TypeText(Session, "E");
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    EXPECT_EQ(ExitCode(Session), 0) << DescribeEnding(Session);
    EXPECT_EQ(ErrorLines(Session), std::vector<std::string>{"kivora: terminal type \"xterm-kitty\" is not in the "
                                                            "terminal database; ran as xterm-256color"});
}

// Any other unknown type is refused, with how to run with a known one.
TEST(TerminalTypes, OtherUnknownTypeIsRefusedWithAKnownOne) {
    TerminalOptions Options;
    Options.Term = "kitty-of-no-kind";
    TerminalSession Session;
    ASSERT_TRUE(StartProgram(Session, Options)) << Session.Failure;
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    EXPECT_EQ(ExitCode(Session), 1) << DescribeEnding(Session);
    EXPECT_EQ(ErrorLines(Session),
              std::vector<std::string>{"kivora: cannot run on terminal type \"kitty-of-no-kind\": it is not in the "
                                       "terminal database; run it with a known type, for example: "
                                       "TERM=xterm-256color kivora"});
    EXPECT_EQ(Session.Output, "");
}

// Whether the program erased cells (ECH, EL) while reverse video was on:
// terminals erase in the background colour alone, so those cells would show
// without it. The monochrome pen is set by SGR 0, 1, 5 and 7 only.
static bool ErasesInReverseVideo(const std::string& Output) {
    bool Reverse = false;
    for (std::size_t At = 0; At + 1 < Output.size(); ++At) {
        if (Output[At] != '\033' || Output[At + 1] != '[') continue;
        std::size_t End = At + 2;
        while (End < Output.size() && (std::isdigit(static_cast<unsigned char>(Output[End])) || Output[End] == ';'))
            ++End;
        if (End >= Output.size()) break;
        std::string Parameters = Output.substr(At + 2, End - At - 2);
        if (Output[End] == 'm') {
            std::size_t From = 0;
            for (;;) {
                std::size_t Semicolon = Parameters.find(';', From);
                std::string Parameter = Parameters.substr(From, Semicolon - From);
                if (Parameter.empty() || Parameter == "0" || Parameter == "27") Reverse = false;
                if (Parameter == "7") Reverse = true;
                if (Semicolon == std::string::npos) break;
                From = Semicolon + 1;
            }
        } else if ((Output[End] == 'X' || Output[End] == 'K') && Reverse) {
            return true;
        }
        At = End;
    }
    return false;
}

// NO_COLOR asks for the monochrome mapping: no cell in a colour, the menu
// window's light-on-blue text in the terminal's own colours.
TEST(TerminalTypes, NoColourGivesMonochrome) {
    TerminalOptions Options;
    Options.Environment = {{"NO_COLOR", "1"}};
    TerminalSession Session;
    ASSERT_TRUE(StartProgram(Session, Options)) << Session.Failure;
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    for (int Row = 1; Row <= 25; ++Row)
        for (int Column = 1; Column <= 80; ++Column) {
            TerminalCell Cell = CellAt(Session, Column, Row);
            ASSERT_TRUE(Cell.DefaultForeground && Cell.DefaultBackground)
                << "colour at " << Column << "," << Row << "\n" << ScreenDump(Session);
        }
    // The menu window's light background is reverse video, its blanks too.
    TypeText(Session, "H");
    ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return ScreenShows(S, "[ Help ]"); }))
        << ScreenDump(Session);
    TypeText(Session, " ");
    EXPECT_FALSE(ErasesInReverseVideo(Session.Output));
    EndAtMenu(Session);
}
