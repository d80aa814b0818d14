// End-to-end tests of job control: the program runs under a stand-in for a
// shell, is stopped with SIGTSTP (and SIGTTIN, SIGTTOU) and continued as `fg`
// does. While stopped the terminal must be as the shell had it (echo and line
// mode on, the cursor shown, the normal screen); once continued every cell
// must be as before the stop, and the next key must land where it belongs.
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/case_names.h"
#include "tests/e2e/report_scenario.h"
#include "tests/e2e/terminal_harness.h"

// Every cell of the screen: glyph and colours, for comparing two moments.
static std::vector<TerminalCell> WholeScreen(TerminalSession& Session) {
    std::vector<TerminalCell> Cells;
    for (int Row = 1; Row <= Session.Options.Rows; ++Row)
        for (int Column = 1; Column <= Session.Options.Columns; ++Column) Cells.push_back(CellAt(Session, Column, Row));
    return Cells;
}

static bool SameCell(const TerminalCell& A, const TerminalCell& B) {
    return A.Char == B.Char && A.Attr == B.Attr && A.Bold == B.Bold && A.Reverse == B.Reverse;
}

// The first cell that differs, as "column,row", or "" when all are the same.
static std::string FirstDifference(TerminalSession& Session, const std::vector<TerminalCell>& Before) {
    std::vector<TerminalCell> Now = WholeScreen(Session);
    for (std::size_t At = 0; At < Now.size(); ++At)
        if (!SameCell(Now[At], Before[At]))
            return std::to_string(At % 80 + 1) + "," + std::to_string(At / 80 + 1);
    return "";
}

// Stops the program with Signal, checks the terminal while it is stopped,
// continues it and waits until the screen is the one it showed before.
static void StopAndContinue(TerminalSession& Session, int Signal) {
    ASSERT_TRUE(WaitForQuiet(Session));
    std::vector<TerminalCell> Before = WholeScreen(Session);
    bool CursorVisibleBefore = Session.CursorVisible;
    int ColumnBefore = CursorColumn(Session);
    int RowBefore = CursorRow(Session);

    SignalProgram(Session, Signal);
    ASSERT_TRUE(WaitForStop(Session)) << ScreenDump(Session);
    TerminalModes Stopped = ReadTerminalModes(Session);
    ASSERT_TRUE(Stopped.Read);
    EXPECT_TRUE(Stopped.Echo);
    EXPECT_TRUE(Stopped.Canonical);
    EXPECT_TRUE(Stopped.Signals);
    EXPECT_TRUE(Session.CursorVisible) << ScreenDump(Session);
    EXPECT_FALSE(Session.AlternateScreen) << ScreenDump(Session);

    ContinueProgram(Session);
    ASSERT_TRUE(WaitUntil(Session, [&](TerminalSession& S) { return FirstDifference(S, Before).empty(); }))
        << "first wrong cell " << FirstDifference(Session, Before) << ScreenDump(Session);
    EXPECT_TRUE(Session.AlternateScreen);
    EXPECT_EQ(Session.CursorVisible, CursorVisibleBefore);
    EXPECT_EQ(CursorColumn(Session), ColumnBefore);
    EXPECT_EQ(CursorRow(Session), RowBefore);
    TerminalModes Running = ReadTerminalModes(Session);
    EXPECT_FALSE(Running.Echo);
    EXPECT_FALSE(Running.Canonical);
    EXPECT_FALSE(Running.Signals) << "Ctrl-Z must stay a key";
}

static void StartAtMenuUnderJobControl(TerminalSession& Session) {
    ASSERT_TRUE(StartProgramUnderJobControl(Session, {})) << Session.Failure;
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
}

struct StopCase {
    const char* Name;
    int Signal;
};
// Test listings show the case's name.
static void PrintTo(const StopCase& Case, std::ostream* Out) { *Out << Case.Name; }

class StoppedAtTheMenu : public testing::TestWithParam<StopCase> {};

TEST_P(StoppedAtTheMenu, GivesTheTerminalBackAndDrawsEveryCellAgain) {
    TerminalSession Session;
    StartAtMenuUnderJobControl(Session);
    StopAndContinue(Session, GetParam().Signal);
    // Stopped a second time: the record of the screen is right again after the first.
    StopAndContinue(Session, GetParam().Signal);
    EndAtMenu(Session);
}

INSTANTIATE_TEST_SUITE_P(JobControl, StoppedAtTheMenu,
                         testing::Values(StopCase{"TerminalStop", SIGTSTP}, StopCase{"BackgroundRead", SIGTTIN},
                                         StopCase{"BackgroundWrite", SIGTTOU}),
                         NamedAfterCase());

// Stopped while a name is typed: afterwards the field shows what was typed,
// and what is typed next goes on from the cursor in the field's colours.
TEST(JobControl, StoppedInAFieldTypingGoesOnInTheField) {
    TerminalSession Session;
    StartAtMenuUnderJobControl(Session);
    TypeText(Session, "I");
    ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return ScreenShows(S, "Your Name="); }))
        << ScreenDump(Session);
    TypeText(Session, "Ann");
    ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return ScreenShows(S, "Your Name= Ann"); }))
        << ScreenDump(Session);
    StopAndContinue(Session, SIGTSTP);
    int Column = CursorColumn(Session);
    int Row = CursorRow(Session);
    uint8_t FieldColour = AttrAt(Session, Column - 1, Row);
    TypeText(Session, "e");
    ASSERT_TRUE(WaitForTextAt(Session, Column - 3, Row, "Anne")) << ScreenDump(Session);
    EXPECT_EQ(AttrAt(Session, Column, Row), FieldColour);
    EXPECT_EQ(CursorColumn(Session), Column + 1);
}

// Pastes Text as a terminal does: between the paste marks while the program
// has bracketed paste switched on (its last word on mode 2004 was "h"), as
// bare keys otherwise.
static void PasteAsTheTerminalWould(TerminalSession& Session, const std::string& Text) {
    std::size_t On = Session.Output.rfind("\033[?2004h"), Off = Session.Output.rfind("\033[?2004l");
    bool Bracketed = On != std::string::npos && (Off == std::string::npos || On > Off);
    SendBytes(Session, Bracketed ? "\033[200~" + Text + "\033[201~" : Text);
}

// Bracketed paste is switched on again after a stop: text pasted at the menu
// afterwards is no command (a pasted "i" would start the installation).
TEST_P(StoppedAtTheMenu, PastedTextIsStillNoCommand) {
    TerminalSession Session;
    StartAtMenuUnderJobControl(Session);
    StopAndContinue(Session, GetParam().Signal);
    PasteAsTheTerminalWould(Session, "i");
    WaitForQuiet(Session, 300);
    EXPECT_TRUE(MenuShown(Session)) << ScreenDump(Session);
    EXPECT_FALSE(ScreenShows(Session, "Installation")) << ScreenDump(Session);
    EndAtMenu(Session);
}

// Ctrl-Z typed is a key (26), no stop: at the menu, like any key that is no
// command, it brings up the help.
TEST(JobControl, CtrlZTypedIsAKeyNotAStop) {
    TerminalSession Session;
    StartAtMenuUnderJobControl(Session);
    PressCtrl(Session, 'z');
    ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return ScreenShows(S, "Each Kivora command begins"); }))
        << ScreenDump(Session);
    EXPECT_FALSE(WaitForStop(Session, 200)) << "a typed Ctrl-Z stopped the program";
    SendBytes(Session, " ");
    EndAtMenu(Session);
}

// A signal that ends the program while it is stopped ends it once continued,
// with the terminal as it was given back.
TEST(JobControl, TerminatedWhileStoppedEndsWhenContinued) {
    TerminalSession Session;
    StartAtMenuUnderJobControl(Session);
    SignalProgram(Session, SIGTSTP);
    ASSERT_TRUE(WaitForStop(Session)) << ScreenDump(Session);
    SignalProgram(Session, SIGTERM);
    ContinueProgram(Session);
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    EXPECT_EQ(ExitCode(Session), 128 + SIGTERM) << DescribeEnding(Session);
    EXPECT_FALSE(Session.AlternateScreen) << ScreenDump(Session);
    EXPECT_TRUE(Session.CursorVisible);
}
