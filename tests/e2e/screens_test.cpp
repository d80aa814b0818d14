// End-to-end tests of the program's own screens: the title screen with the
// main menu (cells, colours, frame, shadow, logo), the help window and the
// cannot-determine notice reached from the menu keys, and the set-today
// dialogue with its answers. Each runs the real program in a pseudo-terminal
// on Monday 4 March 1991.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/case_names.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/terminal_harness.h"

static const char* const MenuDay = "1991-03-04";

static void StartAtMenuOn(TerminalSession& Session, const char* Date) {
    TerminalOptions Options;
    Options.Date = Date;
    StartAtMenu(Session, Options);
}

static int Background(uint8_t Attr) { return (Attr >> 4) & 7; }

TEST(Screens, MainMenuCellsAndColours) {
    TerminalSession Session;
    StartAtMenuOn(Session, MenuDay);
    EXPECT_FALSE(Session.CursorVisible) << "the cursor is hidden while the menu waits";

    // The double frame, with the title breaking its top line.
    EXPECT_EQ(CharAt(Session, 7, 11), 201);
    EXPECT_EQ(CharAt(Session, 72, 11), 187);
    EXPECT_EQ(CharAt(Session, 7, 17), 200);
    EXPECT_EQ(CharAt(Session, 72, 17), 188);
    for (int Column = 8; Column <= 71; ++Column) {
        if (Column >= 32 && Column <= 46) continue;
        EXPECT_EQ(CharAt(Session, Column, 11), 205) << "top line at column " << Column;
    }
    for (int Row = 12; Row <= 16; ++Row) {
        EXPECT_EQ(CharAt(Session, 7, Row), 186) << "left side at row " << Row;
        EXPECT_EQ(CharAt(Session, 72, Row), 186) << "right side at row " << Row;
    }
    EXPECT_EQ(TextAt(Session, 32, 11, 15), " [ MAIN MENU ] ") << ScreenDump(Session);
    EXPECT_EQ(CharAt(Session, 47, 11), 205);

    // The menu lines and the key prompt on the bottom line.
    EXPECT_EQ(RowText(Session, 13, 9, 70),
              Padded("(T)oday is 03/04/91     (P)rint pregnancy report       (H)elp", 62))
        << ScreenDump(Session);
    EXPECT_EQ(RowText(Session, 14, 9, 70), std::string(62, ' '));
    EXPECT_EQ(RowText(Session, 15, 9, 70),
              Padded("(I)nstall Kivora        (V)iew report on screen        (E)nd", 62));
    EXPECT_EQ(TextAt(Session, 28, 17, 25), " press a key to continue ") << ScreenDump(Session);

    // The window in its colour, from column 6 to 73 and row 10 to 18.
    for (auto [Column, Row] : std::vector<std::pair<int, int>>{{6, 10}, {73, 10}, {6, 18}, {73, 18}, {7, 11},
                                                               {33, 11}, {9, 13}, {40, 15}, {28, 17}, {72, 17}})
        EXPECT_EQ(AttrAt(Session, Column, Row), 112) << "window at " << Column << "," << Row;

    // The shadow: two black columns down the right from row 11, one black row
    // along the bottom from column 7; blanks, the title screen's white kept.
    for (int Row = 11; Row <= 19; ++Row)
        for (int Column = 74; Column <= 75; ++Column) {
            EXPECT_EQ(Background(AttrAt(Session, Column, Row)), 0) << "shadow at " << Column << "," << Row;
            EXPECT_EQ(CharAt(Session, Column, Row), ' ');
        }
    for (int Column = 7; Column <= 75; ++Column) {
        EXPECT_EQ(Background(AttrAt(Session, Column, 19)), 0) << "shadow at " << Column << ",19";
        EXPECT_EQ(CharAt(Session, Column, 19), ' ');
    }
    EXPECT_EQ(AttrAt(Session, 75, 19), 15);

    // Everything else is the title screen, white on blue.
    for (auto [Column, Row] : std::vector<std::pair<int, int>>{
             {1, 1}, {80, 1}, {1, 25}, {80, 25}, {74, 10}, {76, 11}, {76, 19}, {6, 19}, {40, 20}, {5, 14}})
        EXPECT_EQ(AttrAt(Session, Column, Row), 31) << "title screen at " << Column << "," << Row;

    // The logo's first row: a block at column 15 and TM at columns 60-61.
    EXPECT_EQ(CharAt(Session, 15, 2), 219) << ScreenDump(Session);
    EXPECT_EQ(CharAt(Session, 14, 2), ' ');
    EXPECT_EQ(TextAt(Session, 60, 2, 2), "TM");
    EXPECT_EQ(AttrAt(Session, 15, 2), 31);
}

// Keys that open the help window: it fills rows 1 to 25 with its 19 lines
// from row 4 and its prompt on row 24, and the menu returns after a key.
static const char* const HelpLines[19] = {
    "Kivora generates educational, entertaining reports describing prenatal",
    "development and the progress of your pregnancy on the current date.",
    "It incorporates the latest medical research, and is quite easy to",
    "use. We hope and expect you will enjoy it.",
    "",
    "Each Kivora command begins with a capital letter in parentheses.",
    "Press that letter to activate the command.",
    "",
    "(T)oday sets the date your computer considers current.  Most computers",
    "        \"know\" the date; if yours doesn`t, use this command to set it.",
    "",
    "(I)nstall is used to inform Kivora about your pregnancy and computer",
    "        hardware.  The questions it asks must be answered once before",
    "        pregnancy reports can be generated.",
    "",
    "(V)iew shows your current pregnancy report on screen.",
    "(P)rint sends that report to your printer.",
    "",
    "(E)nd terminates Kivora.",
};

class ScreensHelpKey : public testing::TestWithParam<const char*> {};

TEST_P(ScreensHelpKey, ShowsTheHelpWindow) {
    TerminalSession Session;
    StartAtMenuOn(Session, MenuDay);
    TypeText(Session, GetParam());
    ASSERT_TRUE(WaitForTextAt(Session, 28, 24, " press a key to continue ")) << ScreenDump(Session);
    EXPECT_NE(RowText(Session, 2).find(" [ Help ] "), std::string::npos) << ScreenDump(Session);
    for (int Line = 0; Line < 19; ++Line)
        EXPECT_EQ(RowText(Session, 4 + Line, 5, 75), Padded(HelpLines[Line], 71)) << "help line " << Line + 1;
    EXPECT_EQ(RowText(Session, 23, 5, 75), std::string(71, ' '));
    EXPECT_EQ(CharAt(Session, 3, 2), 201);
    EXPECT_EQ(CharAt(Session, 77, 24), 188);
    EXPECT_EQ(AttrAt(Session, 5, 4), 112);
    EXPECT_EQ(AttrAt(Session, 1, 12), 31) << "the title screen shows left of the window";
    EXPECT_FALSE(ScreenShows(Session, "[ MAIN MENU ]"));
    EXPECT_FALSE(Session.CursorVisible);
    TypeText(Session, "x");
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    EXPECT_EQ(TextAt(Session, 9, 13, 19), "(T)oday is 03/04/91");
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreensHelpKey, testing::Values("h", "H", "5"),
                         [](const testing::TestParamInfo<const char*>& Info) {
                             return std::string(Info.index == 0 ? "SmallH" : Info.index == 1 ? "CapitalH" : "Digit5");
                         });

// (V)iew and (P)rint without a usable start (a fresh profile): the notice with
// its four lines and its prompt on row 17, then the menu again.
struct NoticeKeyCase {
    const char* Name;
    std::function<void(TerminalSession&)> Press;
};

static void PrintTo(const NoticeKeyCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ScreensNoticeKey : public testing::TestWithParam<NoticeKeyCase> {};

TEST_P(ScreensNoticeKey, ShowsTheCannotDetermineNotice) {
    static const char* const NoticeLines[4] = {
        "Before generating a pregnancy report, you must use the",
        "(I)nstall command to indicate when your pregnancy began;",
        "give a valid LMP and/or conception date as described",
        "in the installation instructions.",
    };
    TerminalSession Session;
    StartAtMenuOn(Session, MenuDay);
    GetParam().Press(Session);
    ASSERT_TRUE(WaitForTextAt(Session, 28, 17, " press a key to continue ")) << ScreenDump(Session);
    ASSERT_NE(RowText(Session, 10).find(" Cannot Determine when Pregnancy Began "), std::string::npos)
        << ScreenDump(Session);
    for (int Line = 0; Line < 4; ++Line)
        EXPECT_EQ(RowText(Session, 12 + Line, 12, 68), Padded(NoticeLines[Line], 57)) << "notice line " << Line + 1;
    EXPECT_EQ(CharAt(Session, 10, 10), 201);
    EXPECT_EQ(CharAt(Session, 70, 17), 188);
    EXPECT_EQ(Background(AttrAt(Session, 72, 18)), 0) << "the notice has a shadow";
    EXPECT_FALSE(ScreenShows(Session, "[ MAIN MENU ]"));
    PressEnter(Session);
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    EXPECT_EQ(TextAt(Session, 9, 13, 19), "(T)oday is 03/04/91");
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreensNoticeKey,
    testing::Values(NoticeKeyCase{"CapitalV", [](TerminalSession& S) { TypeText(S, "V"); }},
                    NoticeKeyCase{"SmallP", [](TerminalSession& S) { TypeText(S, "p"); }},
                    NoticeKeyCase{"DownArrow", [](TerminalSession& S) { PressDown(S); }}),
    NamedAfterCase());

// Set today: the window's texts, each answer echoed at column 14 of its line
// (screen column 21), and the date the menu shows afterwards.
struct SetTodayCase {
    const char* Name;
    const char* Month;  // typed before Enter; "" is Enter alone
    const char* Day;
    const char* Year;
    const char* MonthEcho;  // the answer line after the echo, from the text area's first column
    const char* DayEcho;
    const char* MenuDate;  // what the menu shows afterwards
};

static void PrintTo(const SetTodayCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ScreensSetToday : public testing::TestWithParam<SetTodayCase> {};

TEST_P(ScreensSetToday, AsksAndSetsTheDate) {
    const SetTodayCase& Case = GetParam();
    TerminalSession Session;
    StartAtMenuOn(Session, MenuDay);
    TypeText(Session, "t");
    ASSERT_TRUE(WaitForTextAt(Session, 8, 17, "  Month [ 3]: ")) << ScreenDump(Session);
    EXPECT_NE(RowText(Session, 5).find(" Set Today`s Date "), std::string::npos) << ScreenDump(Session);
    EXPECT_EQ(RowText(Session, 7, 8, 72), Padded("Kivora calculates the progress of pregnancy on today`s date.", 65));
    EXPECT_EQ(RowText(Session, 12, 8, 72),
              Padded("Today`s date is currently set to Monday 03/04/91 (3/4/1991)", 65))
        << ScreenDump(Session);
    EXPECT_EQ(RowText(Session, 14, 8, 72), Padded(" Type the correct number then press ENTER,", 65));
    EXPECT_EQ(RowText(Session, 15, 8, 72), Padded(" or just press ENTER to leave unchanged.", 65));
    EXPECT_EQ(AttrAt(Session, 8, 12), 112);

    TypeText(Session, Case.Month);
    PressEnter(Session);
    ASSERT_TRUE(WaitForTextAt(Session, 8, 18, "    Day [ 4]: ")) << ScreenDump(Session);
    EXPECT_EQ(RowText(Session, 17, 8, 30), Padded(Case.MonthEcho, 23)) << ScreenDump(Session);
    TypeText(Session, Case.Day);
    PressEnter(Session);
    ASSERT_TRUE(WaitForTextAt(Session, 8, 19, "   Year [91]: ")) << ScreenDump(Session);
    EXPECT_EQ(RowText(Session, 18, 8, 30), Padded(Case.DayEcho, 23)) << ScreenDump(Session);
    // The window closes as soon as the year is in.
    TypeText(Session, Case.Year);
    PressEnter(Session);
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    EXPECT_EQ(TextAt(Session, 9, 13, 19), std::string("(T)oday is ") + Case.MenuDate) << ScreenDump(Session);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreensSetToday,
    testing::Values(SetTodayCase{"Christmas", "12", "25", "", "  Month [ 3]:12", "    Day [ 4]:25", "12/25/91"},
                    SetTodayCase{"EnterKeepsAll", "", "", "", "  Month [ 3]:3", "    Day [ 4]:4", "03/04/91"},
                    SetTodayCase{"Year5Is2005", "", "", "5", "  Month [ 3]:3", "    Day [ 4]:4", "03/04/05"},
                    SetTodayCase{"Year60Refused", "", "", "60", "  Month [ 3]:3", "    Day [ 4]:4", "03/04/91"},
                    SetTodayCase{"Month13Ignored", "13", "", "", "  Month [ 3]:3", "    Day [ 4]:4", "03/04/91"}),
    NamedAfterCase());
