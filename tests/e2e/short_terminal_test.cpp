// End-to-end tests of the program on a terminal of fewer than 25 rows: the
// same keys go to two copies of the program, one at 80 x 25 and one at 80 x 24,
// and every screen of the short one must be the tall one's less the rows that
// this test's own rule leaves out (RowsToLeaveOut, below: written here, not
// taken from the program), cell for cell and colour for colour, with
// the cursor shown or hidden alike and on its row. The screens: the main menu,
// help, the cannot-determine notice, set today, every installation window,
// the report's pages, the halt question and the farewell. Then a terminal
// too short for a screen: the request to enlarge it, and the program going on
// once it is large enough.
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/case_names.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/report_scenario.h"
#include "tests/e2e/terminal_harness.h"

namespace {

struct Twins {
    TerminalSession Tall;   // 80 x 25
    TerminalSession Short;  // 80 x ShortRows
    int ShortRows = 24;
};

void StartTwins(Twins& Pair, TerminalOptions Options, int ShortRows = 24) {
    Pair.ShortRows = ShortRows;
    Options.Rows = 25;
    ASSERT_TRUE(StartProgram(Pair.Tall, Options)) << Pair.Tall.Failure;
    Options.Rows = ShortRows;
    ASSERT_TRUE(StartProgram(Pair.Short, Options)) << Pair.Short.Failure;
}

// The same keys to both.
void Press(Twins& Pair, const std::function<void(TerminalSession&)>& Keys) {
    Keys(Pair.Tall);
    Keys(Pair.Short);
}

void Type(Twins& Pair, const std::string& Text) {
    Press(Pair, [&Text](TerminalSession& S) { TypeText(S, Text); });
}

void Enter(Twins& Pair) { Press(Pair, PressEnter); }

// The tall terminal's screen: characters and attributes, 80 x 25.
struct Picture {
    uint8_t Chars[26][81];  // [row][column], 1-based
    uint8_t Attrs[26][81];
    int CursorColumn, CursorRow;
    bool CursorVisible;
};

Picture TallPicture(TerminalSession& Session) {
    Picture Shot{};
    for (int Row = 1; Row <= 25; ++Row)
        for (int Column = 1; Column <= 80; ++Column) {
            Shot.Chars[Row][Column] = CharAt(Session, Column, Row);
            Shot.Attrs[Row][Column] = AttrAt(Session, Column, Row);
        }
    Shot.CursorColumn = CursorColumn(Session);
    Shot.CursorRow = CursorRow(Session);
    Shot.CursorVisible = Session.CursorVisible;
    return Shot;
}

// This test's rule for the rows a short terminal leaves out, written here on
// its own (not taken from the program). A row may go when every cell of it
// shows nothing that a neighbour does not show already: a blank whose
// background goes on in the cell above or below it (that cell not a part of
// a horizontal frame line: in code page 437, every box-drawing character
// from 179 to 218 but the vertical bars 179 and 186), or a vertical bar that
// goes on as the same bar in the same attribute. At the top or bottom of the
// screen, a row blank in one background from edge to edge may go too. "Below"
// is the nearest row below that stays. The lowest such rows go, as many as
// the terminal lacks, never the row of a visible cursor.
bool IsBlankCell(uint8_t Char) { return Char == 0 || Char == ' ' || Char == 0xFF; }
bool IsBar(uint8_t Char) { return Char == 179 || Char == 186; }
int Background(uint8_t Attr) { return (Attr >> 4) & 7; }

bool GoesOnInto(const Picture& Shot, int Column, int Row, int Other) {
    if (Other < 1 || Other > 25) return false;
    uint8_t Char = Shot.Chars[Row][Column], OtherChar = Shot.Chars[Other][Column];
    if (IsBar(Char)) return OtherChar == Char && Shot.Attrs[Other][Column] == Shot.Attrs[Row][Column];
    bool FrameLine = OtherChar >= 179 && OtherChar <= 218 && !IsBar(OtherChar);
    return !FrameLine && Background(Shot.Attrs[Other][Column]) == Background(Shot.Attrs[Row][Column]);
}

bool MayGo(const Picture& Shot, int Row, int Below) {
    bool Plain = true, Covered = true;
    for (int Column = 1; Column <= 80; ++Column) {
        uint8_t Char = Shot.Chars[Row][Column];
        if (!IsBlankCell(Char) && !IsBar(Char)) return false;
        Plain = Plain && IsBlankCell(Char) && Background(Shot.Attrs[Row][Column]) == Background(Shot.Attrs[Row][1]);
        Covered = Covered && (GoesOnInto(Shot, Column, Row, Row - 1) || GoesOnInto(Shot, Column, Row, Below));
    }
    return Covered || (Plain && (Row == 1 || Below > 25));
}

// The rows shown, top to bottom; empty when too few rows may go.
std::vector<int> RowsShown(const Picture& Shot, int TerminalRows) {
    std::vector<bool> Goes(26, false);
    int Missing = 25 - TerminalRows, Below = 26;
    for (int Row = 25; Row >= 1 && Missing > 0; --Row) {
        if (!(Shot.CursorVisible && Row == Shot.CursorRow) && MayGo(Shot, Row, Below)) {
            Goes[Row] = true;
            --Missing;
        } else {
            Below = Row;
        }
    }
    std::vector<int> Shown;
    if (Missing > 0) return Shown;
    for (int Row = 1; Row <= 25; ++Row)
        if (!Goes[Row]) Shown.push_back(Row);
    return Shown;
}

// The terminal row that shows page row Row: its own, or the nearest shown above it.
int ShownRowOf(const std::vector<int>& Shown, int Row) {
    int At = 1;
    for (std::size_t Index = 0; Index < Shown.size() && Shown[Index] <= Row; ++Index) At = static_cast<int>(Index) + 1;
    return At;
}

// What differs between the short terminal and the tall picture less its left-out rows; empty when nothing.
std::string Differences(TerminalSession& Short, const Picture& Shot, const std::vector<int>& Shown) {
    std::string Found;
    for (int Row = 1; Row <= static_cast<int>(Shown.size()); ++Row) {
        int PageRow = Shown[Row - 1];
        for (int Column = 1; Column <= 80; ++Column) {
            if (CharAt(Short, Column, Row) != Shot.Chars[PageRow][Column] ||
                AttrAt(Short, Column, Row) != Shot.Attrs[PageRow][Column]) {
                Found += " row " + std::to_string(Row) + " (page row " + std::to_string(PageRow) + ") column " +
                         std::to_string(Column) + ";";
                break;
            }
        }
    }
    if (Short.CursorVisible != Shot.CursorVisible) Found += " cursor visibility;";
    if (Shot.CursorVisible && (CursorColumn(Short) != Shot.CursorColumn ||
                               CursorRow(Short) != ShownRowOf(Shown, Shot.CursorRow)))
        Found += " cursor at " + std::to_string(CursorColumn(Short)) + "," + std::to_string(CursorRow(Short)) + ";";
    return Found;
}

std::vector<int> LeftOutRows(const std::vector<int>& Shown) {
    std::vector<int> Rows;
    for (int Row = 1; Row <= 25; ++Row)
        if (std::find(Shown.begin(), Shown.end(), Row) == Shown.end()) Rows.push_back(Row);
    return Rows;
}

// Waits until the tall terminal shows the screen, then until the short one
// shows it less its left-out rows. Gives the rows left out.
std::vector<int> ExpectSameScreen(Twins& Pair, const std::function<bool(TerminalSession&)>& Shown,
                                  const std::string& Name) {
    EXPECT_TRUE(WaitUntil(Pair.Tall, Shown)) << Name << "\n" << ScreenDump(Pair.Tall);
    Picture Shot = TallPicture(Pair.Tall);
    std::vector<int> Rows = RowsShown(Shot, Pair.ShortRows);
    EXPECT_FALSE(Rows.empty()) << Name << " has too few rows that may go\n" << ScreenDump(Pair.Tall);
    if (Rows.empty()) return {};
    bool Same = WaitUntil(Pair.Short, [&](TerminalSession& S) { return Differences(S, Shot, Rows).empty(); });
    EXPECT_TRUE(Same) << Name << ":" << Differences(Pair.Short, Shot, Rows) << "\n80 x 25:\n"
                      << ScreenDump(Pair.Tall) << "\n80 x " << Pair.ShortRows << ":\n"
                      << ScreenDump(Pair.Short);
    return LeftOutRows(Rows);
}

std::function<bool(TerminalSession&)> Showing(const std::string& Text) {
    return [Text](TerminalSession& S) { return ScreenShows(S, Text); };
}

void EndBoth(Twins& Pair) {
    ExpectSameScreen(Pair, MenuShown, "menu before the end");
    Type(Pair, "E");
    for (TerminalSession* Session : {&Pair.Tall, &Pair.Short}) {
        ASSERT_TRUE(WaitForExit(*Session)) << ScreenDump(*Session);
        EXPECT_EQ(ExitCode(*Session), 0) << DescribeEnding(*Session);
        EXPECT_EQ(Session->ErrorOutput, "");
    }
    // The farewell on the ordinary screen is the same at 24 rows.
    for (int Row = 1; Row <= Pair.ShortRows; ++Row)
        EXPECT_EQ(RowText(Pair.Short, Row), RowText(Pair.Tall, Row)) << "row " << Row << "\n" << ScreenDump(Pair.Short);
    EXPECT_EQ(RowText(Pair.Short, 2), PaddedRow(Farewell));
    EXPECT_EQ(CursorRow(Pair.Short), CursorRow(Pair.Tall));
}

// The short terminal's height, and the rows the menu and the help window lose there.
struct HeightCase {
    const char* Name;
    int Rows;
    std::vector<int> MenuLeftOut, HelpLeftOut;
};

void PrintTo(const HeightCase& Case, std::ostream* Stream) { *Stream << Case.Name; }

class ShortTerminal : public testing::TestWithParam<HeightCase> {};

TEST_P(ShortTerminal, MenuHelpNoticeAndSetToday) {
    Twins Pair;
    TerminalOptions Options;
    Options.Date = "1991-03-04";
    StartTwins(Pair, Options, GetParam().Rows);
    // The menu loses its lowest blank rows; the help window keeps its margins
    // at the top and bottom of the screen and loses its lowest empty lines.
    EXPECT_EQ(ExpectSameScreen(Pair, MenuShown, "main menu"), GetParam().MenuLeftOut);
    Type(Pair, "H");
    EXPECT_EQ(ExpectSameScreen(Pair, HelpShown, "help"), GetParam().HelpLeftOut);
    Enter(Pair);
    ExpectSameScreen(Pair, MenuShown, "menu after help");
    Type(Pair, "V");  // a fresh profile: no pregnancy start
    ExpectSameScreen(Pair, Showing("Cannot Determine when Pregnancy Began"), "cannot-determine notice");
    Enter(Pair);
    ExpectSameScreen(Pair, MenuShown, "menu after the notice");
    Type(Pair, "T");
    ExpectSameScreen(Pair, Showing("  Month [ 3]: "), "set today: month");
    Type(Pair, "12");  // typed and echoed with the cursor after it
    ExpectSameScreen(Pair, Showing("  Month [ 3]: 12"), "set today: month typed");
    EXPECT_TRUE(Pair.Short.CursorVisible);
    EXPECT_EQ(CursorColumn(Pair.Short), 8 + 16);
    Enter(Pair);
    ExpectSameScreen(Pair, Showing("    Day [ 4]: "), "set today: day");
    Type(Pair, "25");
    Enter(Pair);
    ExpectSameScreen(Pair, Showing("   Year [91]: "), "set today: year");
    Enter(Pair);
    ExpectSameScreen(Pair, Showing("(T)oday is 12/25/91"), "menu with the new date");
    EndBoth(Pair);
}

TEST_P(ShortTerminal, EveryInstallationWindow) {
    Twins Pair;
    TerminalOptions Options;
    Options.Date = "1991-03-04";
    StartTwins(Pair, Options, GetParam().Rows);
    ExpectSameScreen(Pair, MenuShown, "main menu");
    // Esc at once on a fresh profile: the dates cannot be used.
    Type(Pair, "I");
    ExpectSameScreen(Pair, Showing("[ Installation: Your Name ]"), "name");
    Press(Pair, PressEscape);
    ExpectSameScreen(Pair, Showing(" Problem: Invalid Dates "), "invalid dates");
    Enter(Pair);
    ExpectSameScreen(Pair, Showing(" Installation Completed "), "completed");
    Enter(Pair);
    ExpectSameScreen(Pair, MenuShown, "menu after the first installation");

    // Every window in turn.
    Type(Pair, "I");
    ExpectSameScreen(Pair, Showing("[ Installation: Your Name ]"), "name");
    Type(Pair, "Jane Doe");  // the field's cursor after the name, on the field's row
    ExpectSameScreen(Pair, Showing("Your Name= Jane Doe"), "name typed");
    EXPECT_TRUE(Pair.Short.CursorVisible);
    EXPECT_EQ(CursorColumn(Pair.Short), CursorColumn(Pair.Tall));
    Enter(Pair);
    ExpectSameScreen(Pair, Showing(" Installation: LMP "), "LMP");
    Type(Pair, "01/01/91");
    ExpectSameScreen(Pair, Showing(" Installation: Cycle Length "), "cycle length");
    Type(Pair, "45");
    ExpectSameScreen(Pair, Showing(" [ Suspicious Cycle Length ] "), "suspicious cycle length");
    Enter(Pair);
    ExpectSameScreen(Pair, Showing("Average Days in Menstrual Cycle = 45"), "cycle length again");
    Type(Pair, "28");
    ExpectSameScreen(Pair, Showing(" Installation: Conception Date "), "conception date");
    Type(Pair, "02/01/91");
    ExpectSameScreen(Pair, Showing(" Installation: First Child? "), "first child");
    // From here on Enter takes each window's answer as it stands.
    for (const char* Window : {" Installation: Use Naegele`s Rule? ", " [ WARNING: Dates Seem Incongruent ] ",
                               " Installation: Left Margin ", " Installation: Top Margin ",
                               " Installation: Printer Control Codes ", "Primary color =", "Secondary color =",
                               " Installation Completed "}) {
        Enter(Pair);
        ExpectSameScreen(Pair, Showing(Window), Window);
    }
    Enter(Pair);
    EndBoth(Pair);
}

bool PagePromptShown(TerminalSession& Session) { return ScreenShows(Session, "   Press a key to continue   "); }

TEST_P(ShortTerminal, ReportPagesAndHaltQuestion) {
    Twins Pair;
    StartTwins(Pair, WorkedExampleOptions(SettingsFile(1, 3, "")), GetParam().Rows);
    ExpectSameScreen(Pair, MenuShown, "main menu");
    Type(Pair, "V");
    ExpectSameScreen(
        Pair, [](TerminalSession& S) { return ScreenShows(S, "You are here") && PagePromptShown(S); }, "report page 1");
    Type(Pair, " ");
    ExpectSameScreen(
        Pair, [](TerminalSession& S) { return ScreenShows(S, "During the third month") && PagePromptShown(S); },
        "report page 2");
    Type(Pair, " ");
    ExpectSameScreen(
        Pair, [](TerminalSession& S) { return !ScreenShows(S, "During the third month") && PagePromptShown(S); },
        "report page 3");
    Type(Pair, " ");
    ExpectSameScreen(Pair, MenuShown, "menu after the report");
    // A key waiting at the first page's end asks whether to halt.
    Type(Pair, "V");
    ExpectSameScreen(Pair, Showing("You are here"), "report page 1 again");
    PressThenTypeAhead(Pair.Tall, " ", "x");
    PressThenTypeAhead(Pair.Short, " ", "x");
    ExpectSameScreen(Pair, Showing("Stop printer now (Y or N) "), "halt question");
    Type(Pair, "y");
    EndBoth(Pair);
}

// The menu, wherever its rows stand on a terminal this short.
bool MenuShownAnywhere(TerminalSession& Session) {
    return ScreenShows(Session, "[ MAIN MENU ]") && ScreenShows(Session, "(I)nstall Kivora");
}

INSTANTIATE_TEST_SUITE_P(ShortTerminal, ShortTerminal,
                         testing::Values(HeightCase{"Rows24", 24, {25}, {23}},
                                         HeightCase{"Rows23", 23, {24, 25}, {21, 23}},
                                         HeightCase{"Rows21", 21, {16, 20, 24, 25}, {14, 18, 21, 23}}),
                         NamedAfterCase());

bool EnlargeRequestShown(TerminalSession& Session) {
    return RowText(Session, 1).rfind("Please enlarge the terminal to 80 x 25 (now 80 x ", 0) == 0;
}

// At 80 x 20 the menu and most windows fit, but not the colour window, whose
// samples and prompts leave too few empty rows: the request to enlarge the
// terminal stands in its place and keys are dropped, until the terminal is
// grown. Made smaller again, the menu asks once more, then fits at 80 x 23.
TEST(ShortTerminalTooShort, AsksToEnlargeThenGoesOn) {
    TerminalSession Session;
    TerminalOptions Options = WorkedExampleOptions(SettingsFile(1, 3, ""));
    Options.Rows = 20;
    ASSERT_TRUE(StartProgram(Session, Options)) << Session.Failure;
    ASSERT_TRUE(WaitUntil(Session, MenuShownAnywhere)) << ScreenDump(Session);
    EXPECT_FALSE(EnlargeRequestShown(Session));
    TypeText(Session, "I");
    for (const char* Window : {"[ Installation: Your Name ]", " Installation: LMP ", " Installation: Cycle Length ",
                               " Installation: Conception Date ", " Installation: First Child? ",
                               " Installation: Use Naegele`s Rule? ", " Installation: Left Margin ",
                               " Installation: Top Margin ", " Installation: Printer Control Codes "}) {
        ASSERT_TRUE(WaitForScreenText(Session, Window)) << ScreenDump(Session);
        EXPECT_FALSE(EnlargeRequestShown(Session));
        PressEnter(Session);
    }
    ASSERT_TRUE(WaitUntil(Session, EnlargeRequestShown)) << ScreenDump(Session);
    EXPECT_EQ(RowText(Session, 1), PaddedRow("Please enlarge the terminal to 80 x 25 (now 80 x 20)."));
    PressEnter(Session);  // dropped: the window it would answer cannot be seen
    WaitForQuiet(Session, 200);
    ResizeTerminal(Session, 21, 80);
    ASSERT_TRUE(WaitForScreenText(Session, "Primary color =")) << ScreenDump(Session);
    EXPECT_FALSE(ScreenShows(Session, "Secondary color =")) << ScreenDump(Session);
    EXPECT_FALSE(EnlargeRequestShown(Session));
    // The field's cursor stands on the prompt's row, at its field in column 17 of the text.
    EXPECT_TRUE(Session.CursorVisible);
    std::size_t Prompt = RowText(Session, CursorRow(Session)).find("Primary color =");
    ASSERT_NE(Prompt, std::string::npos) << ScreenDump(Session);
    EXPECT_EQ(CursorColumn(Session), static_cast<int>(Prompt) + 17) << ScreenDump(Session);
    PressEnter(Session);
    ASSERT_TRUE(WaitForScreenText(Session, "Secondary color =")) << ScreenDump(Session);
    PressEnter(Session);
    ASSERT_TRUE(WaitForScreenText(Session, " Installation Completed ")) << ScreenDump(Session);
    PressEnter(Session);
    ASSERT_TRUE(WaitUntil(Session, MenuShownAnywhere)) << ScreenDump(Session);
    ResizeTerminal(Session, 16, 80);
    ASSERT_TRUE(WaitUntil(Session, EnlargeRequestShown)) << ScreenDump(Session);
    ResizeTerminal(Session, 23, 80);
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    EXPECT_FALSE(EnlargeRequestShown(Session));
    EndAtMenu(Session);
}

}  // namespace
