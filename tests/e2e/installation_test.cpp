// End-to-end tests of the installation dialogue through the real program:
// Esc on the first screen of a fresh profile, the full dialogue with the
// profile file compared byte for byte (and the colour screen's samples read
// back as the terminal's colours), the suspicious cycle length, dates
// that disagree, a two-digit year after 2029 that still gives a report, and
// pastes, mouse reports and control keys arriving in the name field. The files are read
// back from the program's directory afterwards.
#include <algorithm>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/case_names.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/terminal_harness.h"

static const char* const InstallDay = "1991-03-04";

// Accepts each of these windows, in turn, with Enter.
static void AcceptWithEnter(TerminalSession& Session, std::initializer_list<const char*> Windows) {
    for (const char* Window : Windows) {
        ASSERT_TRUE(WaitForScreenText(Session, Window)) << ScreenDump(Session);
        PressEnter(Session);
    }
}

static void StartInstallation(TerminalSession& Session, const char* Date) {
    TerminalOptions Options;
    Options.Date = Date;
    StartAtMenu(Session, Options);
    TypeText(Session, "i");
    ASSERT_TRUE(WaitForScreenText(Session, "[ Installation: Your Name ]")) << ScreenDump(Session);
}

// The last window: a key brings the menu back; E ends the program cleanly.
static void FinishAndEnd(TerminalSession& Session) {
    ASSERT_TRUE(WaitForScreenText(Session, " Installation Completed ")) << ScreenDump(Session);
    PressEnter(Session);
    EndAtMenu(Session);
}

// A fresh profile's 152 bytes: all zero but the cycle length of 28.
static std::string FreshRecord() { return PregnancyFile(ProfileFields{}); }

static std::string DataFile(TerminalSession& Session) {
    std::string Contents;
    EXPECT_TRUE(ReadFileBytes(Session, "kivora.dat", Contents));
    return Contents;
}

static std::string Hex(const std::string& Bytes) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string Text;
    for (std::size_t Index = 0; Index < Bytes.size(); ++Index) {
        auto Byte = static_cast<unsigned char>(Bytes[Index]);
        if (Index % 16 == 0) {
            Text += '\n';
            Text += std::to_string(Index) + ":";
        }
        Text += ' ';
        Text += Digits[Byte >> 4];
        Text += Digits[Byte & 15];
    }
    return Text;
}

static const std::string DefaultSettings = SettingsFile(1, 3, "");

// A PC colour (0-15) as the terminal's colour number: the PC order black,
// blue, green, cyan, red, magenta, brown, light grey is ANSI 0, 4, 2, 6, 1, 5,
// 3, 7, and the bright PC colours 8-15 are the bright ANSI colours 8-15.
static int AnsiColourOf(int PcColour) {
    static const int Ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return Ansi[PcColour & 7] + (PcColour & 8);
}

// The colour number the terminal holds for a cell's colour; -1 for the
// terminal's own colour or a colour given otherwise than by number.
static int ColourNumber(const VTermColor& Colour) {
    return VTERM_COLOR_IS_INDEXED(&Colour) && !VTERM_COLOR_IS_DEFAULT_FG(&Colour) &&
                   !VTERM_COLOR_IS_DEFAULT_BG(&Colour)
               ? Colour.indexed.idx
               : -1;
}

// The colour screen's samples 1 to 126, 17 to a row of four cells each, every
// one in the colour combination it stands for, read from the terminal's own
// cells: the digits in the foreground's ANSI colour (all sixteen occur), all
// four cells on the background's (all eight occur).
static void ExpectColourSamplesInTheirAnsiColours(TerminalSession& Session) {
    int FirstRow = 0, FirstColumn = 0;
    for (int Row = 1; Row <= 25 && FirstRow == 0; ++Row) {
        std::size_t At = RowText(Session, Row).find("  1   2   3   4 ");
        if (At != std::string::npos) FirstRow = Row, FirstColumn = static_cast<int>(At) + 1;
    }
    ASSERT_GT(FirstRow, 0) << ScreenDump(Session);
    std::string Wrong;
    for (int Sample = 1; Sample <= 126; ++Sample) {
        int Row = FirstRow + (Sample - 1) / 17, Column = FirstColumn + 4 * ((Sample - 1) % 17);
        std::string Number = std::to_string(Sample);
        EXPECT_EQ(TextAt(Session, Column, Row, 4), std::string(3 - Number.size(), ' ') + Number + " ")
            << "sample " << Sample << "\n" << ScreenDump(Session);
        int Foreground = AnsiColourOf(Sample & 15), Background = AnsiColourOf((Sample >> 4) & 7);
        for (int Cell = 0; Cell < 4; ++Cell) {
            VTermScreenCell Raw = {};
            vterm_screen_get_cell(Session.Screen, VTermPos{Row - 1, Column - 1 + Cell}, &Raw);
            int Fg = ColourNumber(Raw.fg), Bg = ColourNumber(Raw.bg);
            if (Raw.attrs.reverse) std::swap(Fg, Bg);
            bool Digit = Raw.chars[0] >= '0' && Raw.chars[0] <= '9';
            if (Bg != Background || (Digit && Fg != Foreground))
                Wrong += " sample " + std::to_string(Sample) + " at " + std::to_string(Column + Cell) + "," +
                         std::to_string(Row) + ": " + std::to_string(Fg) + " on " + std::to_string(Bg) + " for " +
                         std::to_string(Foreground) + " on " + std::to_string(Background) + ";";
        }
    }
    EXPECT_EQ(Wrong, "") << "cells not in their sample's ANSI colours";
}

TEST(Installation, EscOnTheFirstScreenOfAFreshProfile) {
    TerminalSession Session;
    StartInstallation(Session, InstallDay);
    PressEscape(Session);
    ASSERT_TRUE(WaitForScreenText(Session, " Problem: Invalid Dates ")) << ScreenDump(Session);
    EXPECT_EQ(TextAt(Session, 12, 7, 51), "Kivora needs an accurate basis for determining when") << ScreenDump(Session);
    EXPECT_EQ(TextAt(Session, 12, 18, 54), "conception date, or both.  Then select (I)nstall again");
    EXPECT_EQ(TextAt(Session, 28, 21, 25), " press a key to continue ");
    EXPECT_FALSE(ScreenShows(Session, "Installation: LMP"));
    PressEnter(Session);
    FinishAndEnd(Session);
    EXPECT_EQ(Hex(DataFile(Session)), Hex(FreshRecord()));
    std::string Settings;
    ASSERT_TRUE(ReadFileBytes(Session, "Kivora.DEF", Settings));
    EXPECT_EQ(Settings, DefaultSettings);
}

TEST(Installation, FullDialogueWritesTheProfile) {
    TerminalSession Session;
    StartInstallation(Session, InstallDay);
    // The name field at column 12 of the text area: yellow on red in the grey window.
    EXPECT_EQ(AttrAt(Session, 21, 8), 78) << ScreenDump(Session);
    EXPECT_EQ(AttrAt(Session, 20, 8), 112);
    TypeText(Session, "Verar");
    PressEnter(Session);
    ASSERT_TRUE(WaitForScreenText(Session, " Installation: LMP ")) << ScreenDump(Session);
    TypeText(Session, "01/01/91");  // fills the field, which ends the edit
    ASSERT_TRUE(WaitForScreenText(Session, " Installation: Cycle Length ")) << ScreenDump(Session);
    EXPECT_TRUE(ScreenShows(Session, "Average Days in Menstrual Cycle = 28"));
    PressEnter(Session);
    ASSERT_TRUE(WaitForScreenText(Session, " Installation: Conception Date ")) << ScreenDump(Session);
    EXPECT_TRUE(ScreenShows(Session, "Leave the conception date blank if you"));
    PressEnter(Session);
    ASSERT_TRUE(WaitForScreenText(Session, " Installation: First Child? ")) << ScreenDump(Session);
    EXPECT_TRUE(ScreenShows(Session, "First Child = No"));
    TypeText(Session, "n");
    ASSERT_TRUE(WaitForScreenText(Session, " Installation: Use Naegele`s Rule? ")) << ScreenDump(Session);
    EXPECT_TRUE(ScreenShows(Session, "Use Naegele`s Rule = No"));
    TypeText(Session, "y");
    AcceptWithEnter(Session, {" Installation: Left Margin ", " Installation: Top Margin ",
                              " Installation: Printer Control Codes "});
    // The colour screen's samples reach the terminal in the colours they name.
    ASSERT_TRUE(WaitForScreenText(Session, "Primary color =")) << ScreenDump(Session);
    ExpectColourSamplesInTheirAnsiColours(Session);
    AcceptWithEnter(Session, {"Primary color =", "Secondary color ="});
    FinishAndEnd(Session);

    ProfileFields Fields;
    Fields.MotherName = "Verar";
    Fields.FirstChild = 0;
    Fields.PregnancyStart = 1991015;  // conception estimated two weeks after the LMP
    Fields.StartBasis = 0;            // from the LMP alone
    Fields.UseNaegele = 1;
    Fields.LmpDate = 1991001;  // the LMP as typed
    std::string Expected = PregnancyFile(Fields);
    ASSERT_EQ(Expected.substr(83, 6), std::string("\x95\x00\x00\x38\x0B\x73", 6));
    EXPECT_EQ(Hex(DataFile(Session)), Hex(Expected));
    // The printer codes come back from their field 60 characters wide.
    std::string Settings;
    ASSERT_TRUE(ReadFileBytes(Session, "Kivora.DEF", Settings));
    EXPECT_EQ(Settings, SettingsFile(1, 3, std::string(60, ' ')));
}

TEST(Installation, SuspiciousCycleIsQuestionedOnce) {
    TerminalSession Session;
    StartInstallation(Session, InstallDay);
    PressEnter(Session);
    ASSERT_TRUE(WaitForScreenText(Session, " Installation: LMP ")) << ScreenDump(Session);
    TypeText(Session, "01/01/91");
    ASSERT_TRUE(WaitForScreenText(Session, " Installation: Cycle Length ")) << ScreenDump(Session);
    TypeText(Session, "45");  // over the 28, filling the field
    ASSERT_TRUE(WaitForScreenText(Session, " [ Suspicious Cycle Length ] ")) << ScreenDump(Session);
    EXPECT_TRUE(ScreenShows(Session, "45-day cycles are unusual.  Please reconsider.")) << ScreenDump(Session);
    PressEnter(Session);
    ASSERT_TRUE(WaitForScreenText(Session, " Installation: Cycle Length ")) << ScreenDump(Session);
    EXPECT_TRUE(ScreenShows(Session, "Average Days in Menstrual Cycle = 45")) << ScreenDump(Session);
    TypeText(Session, "45");
    ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) {
        return ScreenShows(S, " Installation: Conception Date ") || ScreenShows(S, "Suspicious Cycle Length");
    })) << ScreenDump(Session);
    EXPECT_FALSE(ScreenShows(Session, "Suspicious Cycle Length")) << "no second warning\n" << ScreenDump(Session);
    PressEscape(Session);
    FinishAndEnd(Session);
    std::string Record = DataFile(Session);
    ASSERT_EQ(Record.size(), 152u);
    EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(Record[91])), 45);
    EXPECT_EQ(Record[92], 0);
    // 45-day cycle: conception 31 days after the LMP, on 1 February.
    EXPECT_EQ(Hex(Record.substr(83, 6)), Hex(Real48Bytes(1991032)));
}

TEST(Installation, IncongruentDatesAreWarnedAboutAndAveraged) {
    TerminalSession Session;
    StartInstallation(Session, InstallDay);
    PressEnter(Session);
    ASSERT_TRUE(WaitForScreenText(Session, " Installation: LMP ")) << ScreenDump(Session);
    TypeText(Session, "01/01/91");
    ASSERT_TRUE(WaitForScreenText(Session, " Installation: Cycle Length ")) << ScreenDump(Session);
    PressEnter(Session);
    ASSERT_TRUE(WaitForScreenText(Session, " Installation: Conception Date ")) << ScreenDump(Session);
    TypeText(Session, "02/01/91");
    ASSERT_TRUE(WaitForScreenText(Session, " Installation: First Child? ")) << ScreenDump(Session);
    PressEscape(Session);  // the dates are still checked
    ASSERT_TRUE(WaitForScreenText(Session, " [ WARNING: Dates Seem Incongruent ] ")) << ScreenDump(Session);
    EXPECT_EQ(RowText(Session, 5, 5, 74), Padded("There is a 17 day difference between the age of your baby calcu-", 70))
        << ScreenDump(Session);
    EXPECT_EQ(RowText(Session, 14, 5, 74), Padded("Your last menstrual period began 01/01/91.  Your average cycle", 70));
    PressEnter(Session);
    FinishAndEnd(Session);
    ProfileFields Fields;
    Fields.PregnancyStart = 1991023;  // the mean of 1 and 18 January, plus two weeks
    Fields.StartBasis = 7;            // from both dates
    Fields.LmpDate = 1991001;
    Fields.ConceptionDate = 1991032;
    Fields.AveragedLmpDate = 1991009;  // the averaged LMP-equivalent date
    EXPECT_EQ(Hex(DataFile(Session)), Hex(PregnancyFile(Fields)));
}

TEST(Installation, TwoDigitYearAfter2029GivesAReport) {
    TerminalSession Session;
    StartInstallation(Session, "2031-01-15");
    PressEnter(Session);
    ASSERT_TRUE(WaitForScreenText(Session, " Installation: LMP ")) << ScreenDump(Session);
    TypeText(Session, "12/20/30");
    AcceptWithEnter(Session, {" Installation: Cycle Length ", " Installation: Conception Date ",
                              " Installation: First Child? ", " Installation: Use Naegele`s Rule? "});
    ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) {
        return ScreenShows(S, " Installation: Left Margin ") || ScreenShows(S, "Problem: Invalid Dates");
    })) << ScreenDump(Session);
    ASSERT_TRUE(ScreenShows(Session, " Installation: Left Margin ")) << ScreenDump(Session);
    PressEscape(Session);
    ASSERT_TRUE(WaitForScreenText(Session, " Installation Completed ")) << ScreenDump(Session);
    PressEnter(Session);
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    std::string Record = DataFile(Session);
    ASSERT_EQ(Record.size(), 152u);
    EXPECT_EQ(Hex(Record.substr(104, 6)), Hex(Real48Bytes(2030354))) << "20 December 2030";
    EXPECT_EQ(Hex(Record.substr(83, 6)), Hex(Real48Bytes(2031003))) << "3 January 2031";

    TypeText(Session, "V");
    ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) {
        return ScreenShows(S, "Kivora (tm) report for") || ScreenShows(S, "Cannot Determine when Pregnancy Began");
    })) << ScreenDump(Session);
    EXPECT_TRUE(ScreenShows(Session, "Kivora (tm) report for")) << ScreenDump(Session);
    EXPECT_TRUE(ScreenShows(Session, "January 15, 2031")) << ScreenDump(Session);
    EXPECT_FALSE(ScreenShows(Session, "Cannot Determine when Pregnancy Began"));
}

// What reaches the name field of a profile that holds a name and dates: a
// paste is typed into the field and never ends it (so nothing flows into the
// date screens after it), and a mouse report is no key at all. Esc then ends
// the dialogue, and the profile keeps its dates.
struct NameFieldInput {
    const char* Name;
    std::string Bytes;  // sent in one write once the name screen shows
    std::string Field;  // the 30 cells of the field afterwards
    int Beeps;
};

static void PrintTo(const NameFieldInput& Input, std::ostream* Out) { *Out << Input.Name; }

static const std::string LongLine = "Maria Alexandra Beatrice Wilhelmina Montgomery 01/15/91 02/01/91 y y";

class InstallationNameField : public testing::TestWithParam<NameFieldInput> {};

TEST_P(InstallationNameField, TakesOnlyWhatBelongsThere) {
    const NameFieldInput& Input = GetParam();
    ProfileFields Stored;
    Stored.MotherName = "Verar";
    Stored.LmpDate = DateSerialOf(1991, 1, 1);
    Stored.PregnancyStart = DateSerialOf(1991, 1, 15);
    Stored.UseNaegele = 1;
    TerminalOptions Options;
    Options.Date = InstallDay;
    Options.Files = {{"kivora.dat", PregnancyFile(Stored)}, {"Kivora.DEF", DefaultSettings}};
    TerminalSession Session;
    StartAtMenu(Session, Options);
    TypeText(Session, "i");
    ASSERT_TRUE(WaitForScreenText(Session, "[ Installation: Your Name ]")) << ScreenDump(Session);
    std::size_t Mark = Session.Output.size();
    SendBytes(Session, Input.Bytes);
    ASSERT_TRUE(WaitUntil(Session, [&](TerminalSession& S) { return TextAt(S, 21, 8, 30) == Input.Field; }))
        << ScreenDump(Session);
    EXPECT_TRUE(ScreenShows(Session, "[ Installation: Your Name ]")) << ScreenDump(Session);
    EXPECT_FALSE(ScreenShows(Session, "Installation: LMP"));
    std::string After = Session.Output.substr(Mark);
    EXPECT_EQ(std::count(After.begin(), After.end(), '\a'), Input.Beeps) << "beeps";
    PressEscape(Session);
    FinishAndEnd(Session);
    ProfileFields Expected = Stored;
    Expected.MotherName = Input.Field.substr(0, Input.Field.find_last_not_of(' ') + 1);
    EXPECT_EQ(Hex(DataFile(Session)), Hex(PregnancyFile(Expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Installation, InstallationNameField,
    testing::Values(
        NameFieldInput{"LongPaste", "\033[200~" + LongLine + "\033[201~", LongLine.substr(0, 30), 1},
        NameFieldInput{"PasteWithLineEnds", "\033[200~Anna\r\nLee\r\n\033[201~", Padded("AnnaLee", 30), 1},
        // Inside a paste the bytes of Down, F1 and Enter are text: the Esc goes, the rest stays.
        NameFieldInput{"PasteWithKeySequences", "\033[200~Ann\033[B\033OP\033OM\033[201~", Padded("Ann[BOPOM", 30), 1},
        NameFieldInput{"X10MouseReport", "abcd\033[M !!\033[M#!!e", Padded("abcde", 30), 0},
        // Control keys the editor has no use for (Ctrl-Z, Ctrl-K, Ctrl-O): a beep
        // each, and nothing stored that a raw printer would take as a code.
        NameFieldInput{"TypedControlKeys", "Ann\x1a" "B\x0b\x0f", Padded("AnnBr", 30), 3},
        NameFieldInput{"SgrAndUrxvtMouseReports", "ab\033[<0;21;8M\033[<0;21;8m\033[32;21;8Mc", Padded("abcar", 30),
                       0}),
    NamedAfterCase());
