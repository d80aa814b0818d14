// End-to-end tests of the installation dialogue through the real program:
// Esc on the first screen of a fresh profile, the full dialogue with the
// profile file compared byte for byte, the suspicious cycle length, dates
// that disagree, and a two-digit year after 2029 that still gives a report.
// The files are read back from the program's directory afterwards.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/terminal_harness.h"

static const char* const InstallDay = "1991-03-04";

static bool MenuShown(TerminalSession& Session) {
    return RowText(Session, 11).find("[ MAIN MENU ]") != std::string::npos;
}

static bool ScreenHas(TerminalSession& Session, const std::string& Text) {
    for (int Row = 1; Row <= 25; ++Row)
        if (RowText(Session, Row).find(Text) != std::string::npos) return true;
    return false;
}

// Waits until a window with this text in it is up.
static bool WaitForWindow(TerminalSession& Session, const std::string& Text) {
    return WaitUntil(Session, [&Text](TerminalSession& S) { return ScreenHas(S, Text); });
}

// Accepts each of these windows, in turn, with Enter.
static void AcceptWithEnter(TerminalSession& Session, std::initializer_list<const char*> Windows) {
    for (const char* Window : Windows) {
        ASSERT_TRUE(WaitForWindow(Session, Window)) << ScreenDump(Session);
        PressEnter(Session);
    }
}

static std::string Padded(const std::string& Text, std::size_t Width) {
    return Text.size() < Width ? Text + std::string(Width - Text.size(), ' ') : Text;
}

static void StartInstallation(TerminalSession& Session, const char* Date) {
    TerminalOptions Options;
    Options.Date = Date;
    ASSERT_TRUE(StartProgram(Session, Options)) << Session.Failure;
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    TypeText(Session, "i");
    ASSERT_TRUE(WaitForWindow(Session, "[ Installation: Your Name ]")) << ScreenDump(Session);
}

// The last window: a key brings the menu back; E ends the program cleanly.
static void FinishAndEnd(TerminalSession& Session) {
    ASSERT_TRUE(WaitForWindow(Session, " Installation Completed ")) << ScreenDump(Session);
    PressEnter(Session);
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    TypeText(Session, "E");
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    EXPECT_EQ(ExitCode(Session), 0) << DescribeEnding(Session);
}

// A whole number as the six bytes of the profile's real format: exponent
// biased by 129, then the 39-bit fraction below the implicit leading 1, low
// byte first, the sign in the top bit of the last byte.
static std::string Real48Bytes(double Value) {
    std::string Bytes(6, '\0');
    if (Value == 0) return Bytes;
    int Exponent = static_cast<int>(std::floor(std::log2(Value)));
    double Mantissa = Value / std::ldexp(1.0, Exponent) - 1.0;
    auto Fraction = static_cast<uint64_t>(std::llround(std::ldexp(Mantissa, 39)));
    Bytes[0] = static_cast<char>(Exponent + 129);
    for (int Index = 1; Index <= 5; ++Index) Bytes[Index] = static_cast<char>((Fraction >> (8 * (Index - 1))) & 0xFF);
    return Bytes;
}

TEST(Installation, Real48BytesMatchesAKnownDate) {
    // 1 February 1991 as the profile file holds it.
    EXPECT_EQ(Real48Bytes(1991032), std::string("\x95\x00\x00\xC0\x0B\x73", 6));
    EXPECT_EQ(Real48Bytes(0), std::string(6, '\0'));
}

// A fresh profile's 152 bytes: all zero but the cycle length of 28.
static std::string FreshRecord() {
    std::string Record(152, '\0');
    Record[91] = 28;
    return Record;
}

static void PutDate(std::string& Record, int Offset, double Serial) { Record.replace(Offset, 6, Real48Bytes(Serial)); }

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

static const std::string DefaultSettings = "1\r\n3\r\n\r\n\r\nA:\r\n31\r\n112\r\n\r\n3\r\n";

TEST(Installation, EscOnTheFirstScreenOfAFreshProfile) {
    TerminalSession Session;
    StartInstallation(Session, InstallDay);
    PressEscape(Session);
    ASSERT_TRUE(WaitForWindow(Session, " Problem: Invalid Dates ")) << ScreenDump(Session);
    EXPECT_EQ(TextAt(Session, 12, 7, 51), "Kivora needs an accurate basis for determining when") << ScreenDump(Session);
    EXPECT_EQ(TextAt(Session, 12, 18, 54), "conception date, or both.  Then select (I)nstall again");
    EXPECT_EQ(TextAt(Session, 28, 21, 25), " press a key to continue ");
    EXPECT_FALSE(ScreenHas(Session, "Installation: LMP"));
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
    ASSERT_TRUE(WaitForWindow(Session, " Installation: LMP ")) << ScreenDump(Session);
    TypeText(Session, "01/01/91");  // fills the field, which ends the edit
    ASSERT_TRUE(WaitForWindow(Session, " Installation: Cycle Length ")) << ScreenDump(Session);
    EXPECT_TRUE(ScreenHas(Session, "Average Days in Menstrual Cycle = 28"));
    PressEnter(Session);
    ASSERT_TRUE(WaitForWindow(Session, " Installation: Conception Date ")) << ScreenDump(Session);
    EXPECT_TRUE(ScreenHas(Session, "Leave the conception date blank if you"));
    PressEnter(Session);
    ASSERT_TRUE(WaitForWindow(Session, " Installation: First Child? ")) << ScreenDump(Session);
    EXPECT_TRUE(ScreenHas(Session, "First Child = No"));
    TypeText(Session, "n");
    ASSERT_TRUE(WaitForWindow(Session, " Installation: Use Naegele`s Rule? ")) << ScreenDump(Session);
    EXPECT_TRUE(ScreenHas(Session, "Use Naegele`s Rule = No"));
    TypeText(Session, "y");
    AcceptWithEnter(Session, {" Installation: Left Margin ", " Installation: Top Margin ",
                              " Installation: Printer Control Codes ", "Primary color =", "Secondary color ="});
    FinishAndEnd(Session);

    std::string Expected = FreshRecord();
    Expected[51] = 5;
    Expected.replace(52, 5, "Verar");
    Expected[82] = 0;                  // not the first child
    PutDate(Expected, 83, 1991015);    // conception estimated two weeks after the LMP
    Expected[89] = 0;                  // from the LMP alone
    Expected[90] = 1;                  // Naegele's rule
    PutDate(Expected, 104, 1991001);   // the LMP as typed
    ASSERT_EQ(Expected.substr(83, 6), std::string("\x95\x00\x00\x38\x0B\x73", 6));
    EXPECT_EQ(Hex(DataFile(Session)), Hex(Expected));
    // The printer codes come back from their field 60 characters wide.
    std::string Settings;
    ASSERT_TRUE(ReadFileBytes(Session, "Kivora.DEF", Settings));
    EXPECT_EQ(Settings, "1\r\n3\r\n\r\n\r\nA:\r\n31\r\n112\r\n" + std::string(60, ' ') + "\r\n3\r\n");
}

TEST(Installation, SuspiciousCycleIsQuestionedOnce) {
    TerminalSession Session;
    StartInstallation(Session, InstallDay);
    PressEnter(Session);
    ASSERT_TRUE(WaitForWindow(Session, " Installation: LMP ")) << ScreenDump(Session);
    TypeText(Session, "01/01/91");
    ASSERT_TRUE(WaitForWindow(Session, " Installation: Cycle Length ")) << ScreenDump(Session);
    TypeText(Session, "45");  // over the 28, filling the field
    ASSERT_TRUE(WaitForWindow(Session, " [ Suspicious Cycle Length ] ")) << ScreenDump(Session);
    EXPECT_TRUE(ScreenHas(Session, "45-day cycles are unusual.  Please reconsider.")) << ScreenDump(Session);
    PressEnter(Session);
    ASSERT_TRUE(WaitForWindow(Session, " Installation: Cycle Length ")) << ScreenDump(Session);
    EXPECT_TRUE(ScreenHas(Session, "Average Days in Menstrual Cycle = 45")) << ScreenDump(Session);
    TypeText(Session, "45");
    ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) {
        return ScreenHas(S, " Installation: Conception Date ") || ScreenHas(S, "Suspicious Cycle Length");
    })) << ScreenDump(Session);
    EXPECT_FALSE(ScreenHas(Session, "Suspicious Cycle Length")) << "no second warning\n" << ScreenDump(Session);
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
    ASSERT_TRUE(WaitForWindow(Session, " Installation: LMP ")) << ScreenDump(Session);
    TypeText(Session, "01/01/91");
    ASSERT_TRUE(WaitForWindow(Session, " Installation: Cycle Length ")) << ScreenDump(Session);
    PressEnter(Session);
    ASSERT_TRUE(WaitForWindow(Session, " Installation: Conception Date ")) << ScreenDump(Session);
    TypeText(Session, "02/01/91");
    ASSERT_TRUE(WaitForWindow(Session, " Installation: First Child? ")) << ScreenDump(Session);
    PressEscape(Session);  // the dates are still checked
    ASSERT_TRUE(WaitForWindow(Session, " [ WARNING: Dates Seem Incongruent ] ")) << ScreenDump(Session);
    EXPECT_EQ(RowText(Session, 5, 5, 74), Padded("There is a 17 day difference between the age of your baby calcu-", 70))
        << ScreenDump(Session);
    EXPECT_EQ(RowText(Session, 14, 5, 74), Padded("Your last menstrual period began 01/01/91.  Your average cycle", 70));
    PressEnter(Session);
    FinishAndEnd(Session);
    std::string Expected = FreshRecord();
    PutDate(Expected, 83, 1991023);   // the mean of 1 and 18 January, plus two weeks
    Expected[89] = 7;                 // from both dates
    PutDate(Expected, 104, 1991001);
    PutDate(Expected, 110, 1991032);
    PutDate(Expected, 146, 1991009);  // the averaged LMP-equivalent date
    EXPECT_EQ(Hex(DataFile(Session)), Hex(Expected));
}

TEST(Installation, TwoDigitYearAfter2029GivesAReport) {
    TerminalSession Session;
    StartInstallation(Session, "2031-01-15");
    PressEnter(Session);
    ASSERT_TRUE(WaitForWindow(Session, " Installation: LMP ")) << ScreenDump(Session);
    TypeText(Session, "12/20/30");
    AcceptWithEnter(Session, {" Installation: Cycle Length ", " Installation: Conception Date ",
                              " Installation: First Child? ", " Installation: Use Naegele`s Rule? "});
    ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) {
        return ScreenHas(S, " Installation: Left Margin ") || ScreenHas(S, "Problem: Invalid Dates");
    })) << ScreenDump(Session);
    ASSERT_TRUE(ScreenHas(Session, " Installation: Left Margin ")) << ScreenDump(Session);
    PressEscape(Session);
    ASSERT_TRUE(WaitForWindow(Session, " Installation Completed ")) << ScreenDump(Session);
    PressEnter(Session);
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    std::string Record = DataFile(Session);
    ASSERT_EQ(Record.size(), 152u);
    EXPECT_EQ(Hex(Record.substr(104, 6)), Hex(Real48Bytes(2030354))) << "20 December 2030";
    EXPECT_EQ(Hex(Record.substr(83, 6)), Hex(Real48Bytes(2031003))) << "3 January 2031";

    TypeText(Session, "V");
    ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) {
        return ScreenHas(S, "Kivora (tm) report for") || ScreenHas(S, "Cannot Determine when Pregnancy Began");
    })) << ScreenDump(Session);
    EXPECT_TRUE(ScreenHas(Session, "Kivora (tm) report for")) << ScreenDump(Session);
    EXPECT_TRUE(ScreenHas(Session, "January 15, 2031")) << ScreenDump(Session);
    EXPECT_FALSE(ScreenHas(Session, "Cannot Determine when Pregnancy Began"));
}
