// What every end-to-end test needs beside the harness: the files the program
// reads, built as it stores them (tests/support: the six-byte real of its
// dates, a profile field by field, the nine settings lines), and the screens
// the tests wait for (the main menu, the help window, a text anywhere on the
// screen) with the start at the menu and the orderly end from it.
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/terminal_harness.h"
#include "tests/support/profile_files.h"
#include "tests/support/real48_bytes.h"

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
