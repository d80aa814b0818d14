// End-to-end tests of the terminal as the program takes it over under other
// terminal types and environments: the Linux console and the vt220 (whose
// start-up strings must all go out before the first screen, so that nothing
// sent later moves the cursor), the line-drawing set in a C locale, a stale
// LINES / COLUMNS in the environment, and a hard-copy terminal refused for
// what it is.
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
    EXPECT_EQ(ErrorLines(Session), std::vector<std::string>{"kivora: cannot run on terminal type \"lpr\": it is a hard-copy terminal"});
    EXPECT_EQ(Session.Output, "");
    EXPECT_TRUE(DirectoryEntries(Session).empty());
}
