// What every end-to-end test needs beside the harness: the files the program
// reads, built as it stores them (the six-byte real of its dates, a profile
// field by field, the nine settings lines), and the screens the tests wait
// for (the main menu, the help window, a text anywhere on the screen) with
// the start at the menu and the orderly end from it.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/terminal_harness.h"

// ---- the files the program reads ----

// The six-byte real: byte 0 is the exponent biased by 129 (0 for zero), bytes
// 1-5 the 39-bit fraction below the implicit leading 1, little-endian, and the
// sign in bit 7 of byte 5.
inline std::string Real48Bytes(double Value) {
    std::string Bytes(6, '\0');
    if (Value == 0) return Bytes;
    int Exponent = 0;
    double Mantissa = 2 * std::frexp(std::fabs(Value), &Exponent);  // in [1, 2)
    --Exponent;
    auto Fraction = static_cast<uint64_t>(std::llround((Mantissa - 1) * std::ldexp(1.0, 39)));
    if (Fraction >> 39) {  // rounded up to the next power of two
        Fraction = 0;
        ++Exponent;
    }
    Bytes[0] = static_cast<char>(Exponent + 129);
    for (int Index = 0; Index < 5; ++Index) Bytes[1 + Index] = static_cast<char>((Fraction >> (8 * Index)) & 0xFF);
    if (Value < 0) Bytes[5] = static_cast<char>(Bytes[5] | 0x80);
    return Bytes;
}

// Year * 1000 + day of the year.
inline double DateSerialOf(int Year, int Month, int Day) {
    static const int DaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    bool Leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
    return Year * 1000.0 + DaysBefore[Month - 1] + Day + ((Leap && Month > 2) ? 1 : 0);
}

// The fields of kivora.dat; left as they are, they give a fresh profile.
struct ProfileFields {
    std::string MotherName;
    double PregnancyStart = 0;  // date serials
    double LmpDate = 0;
    double ConceptionDate = 0;
    uint8_t StartBasis = 0;
    uint8_t FirstChild = 0;
    uint8_t UseNaegele = 0;
    uint8_t CycleLength = 28;
    double AveragedLmpDate = 0;  // kept from the last start resolved from both dates
};

// The 152 bytes of kivora.dat.
inline std::string PregnancyFile(const ProfileFields& Fields) {
    std::string Bytes(152, '\0');
    Bytes[51] = static_cast<char>(Fields.MotherName.size());
    Bytes.replace(52, Fields.MotherName.size(), Fields.MotherName);
    Bytes[82] = static_cast<char>(Fields.FirstChild);
    Bytes.replace(83, 6, Real48Bytes(Fields.PregnancyStart));
    Bytes[89] = static_cast<char>(Fields.StartBasis);
    Bytes[90] = static_cast<char>(Fields.UseNaegele);
    Bytes[91] = static_cast<char>(Fields.CycleLength);
    Bytes.replace(104, 6, Real48Bytes(Fields.LmpDate));
    Bytes.replace(110, 6, Real48Bytes(Fields.ConceptionDate));
    Bytes.replace(146, 6, Real48Bytes(Fields.AveragedLmpDate));
    return Bytes;
}

// Kivora.DEF from its lines, each ended by CR LF.
inline std::string SettingsLines(const std::vector<std::string>& Lines) {
    std::string Text;
    for (const std::string& Line : Lines) Text += Line + "\r\n";
    return Text;
}

// Kivora.DEF: nine lines in the default colours.
inline std::string SettingsFile(int LeftMargin, int TopMargin, const std::string& PrinterCodes) {
    return SettingsLines({std::to_string(LeftMargin), std::to_string(TopMargin), "", "", "A:", "31", "112",
                          PrinterCodes, "3"});
}

// ---- the screen ----

inline const std::string Farewell = "Thank you for using Kivora.";

// The main menu, not covered by any window.
inline bool MenuShown(TerminalSession& Session) {
    return RowText(Session, 11).find("[ MAIN MENU ]") != std::string::npos &&
           RowText(Session, 13).find("(T)oday is") != std::string::npos &&
           RowText(Session, 15).find("(I)nstall Kivora") != std::string::npos;
}

inline bool HelpShown(TerminalSession& Session) { return RowText(Session, 2).find("[ Help ]") != std::string::npos; }

inline bool ScreenShows(TerminalSession& Session, const std::string& Text) {
    for (int Row = 1; Row <= Session.Options.Rows; ++Row)
        if (RowText(Session, Row).find(Text) != std::string::npos) return true;
    return false;
}

inline bool WaitForScreenText(TerminalSession& Session, const std::string& Text,
                              int TimeoutMilliseconds = DefaultWaitMilliseconds) {
    return WaitUntil(
        Session, [&Text](TerminalSession& S) { return ScreenShows(S, Text); }, TimeoutMilliseconds);
}

// Text padded with blanks to Width columns, as a row of the screen shows it.
inline std::string Padded(const std::string& Text, std::size_t Width) {
    return Text.size() < Width ? Text + std::string(Width - Text.size(), ' ') : Text;
}

inline std::string PaddedRow(const std::string& Text) { return Padded(Text, 80); }

inline void StartAtMenu(TerminalSession& Session, const TerminalOptions& Options = {}) {
    ASSERT_TRUE(StartProgram(Session, Options)) << Session.Failure;
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
}

inline void EndAtMenu(TerminalSession& Session) {
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    TypeText(Session, "E");
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    EXPECT_EQ(ExitCode(Session), 0) << DescribeEnding(Session);
    EXPECT_EQ(Session.ErrorOutput, "");
}
