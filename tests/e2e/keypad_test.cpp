// Typing on the keypad in the installation, with the keypad in application
// mode as the program leaves it: the bytes tmux, screen and xterm send for
// its Enter, digits and operators go to the pseudo-terminal, and each must
// arrive as Enter or as the character printed on the key, never as Esc.
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/report_scenario.h"

// What the keypad sends in application mode for each key: ESC O and a letter.
static std::string KeypadBytes(char Key) {
    static const std::string Keys = "0123456789./*-+";
    static const std::string Letters = "pqrstuvwxynojmk";
    return "\033O" + std::string(1, Letters[Keys.find(Key)]);
}

static const std::string KeypadEnter = "\033OM";

// Each key in a write of its own, as a terminal sends it.
static void TypeOnKeypad(TerminalSession& Session, const std::string& Text) {
    for (char Key : Text) SendBytes(Session, KeypadBytes(Key));
}

static bool WaitForWindow(TerminalSession& Session, const std::string& Title) {
    return WaitUntil(Session, [&Title](TerminalSession& S) { return ScreenShows(S, Title); });
}

class KeypadTyping : public testing::TestWithParam<const char*> {};

TEST_P(KeypadTyping, EnterDigitsAndOperatorsInTheInstallation) {
    TerminalOptions Options;
    Options.Term = GetParam();
    Options.Date = "1991-03-04";
    TerminalSession Session;
    StartAtMenu(Session, Options);
    TypeText(Session, "i");
    ASSERT_TRUE(WaitForWindow(Session, "[ Installation: Your Name ]")) << ScreenDump(Session);
    const std::string Name = "0123456789.+-*/";
    TypeOnKeypad(Session, Name);
    ASSERT_TRUE(WaitForTextAt(Session, 21, 8, Name)) << ScreenDump(Session);
    SendBytes(Session, KeypadEnter);
    ASSERT_TRUE(WaitForWindow(Session, " Installation: LMP ")) << ScreenDump(Session);
    TypeOnKeypad(Session, "01/01/91");  // fills the field, which ends the edit
    ASSERT_TRUE(WaitForWindow(Session, " Installation: Cycle Length ")) << ScreenDump(Session);
    SendBytes(Session, KeypadEnter);
    ASSERT_TRUE(WaitForWindow(Session, " Installation: Conception Date ")) << ScreenDump(Session);
    PressEscape(Session);
    ASSERT_TRUE(WaitForWindow(Session, " Installation Completed ")) << ScreenDump(Session);
    SendBytes(Session, KeypadEnter);
    EndAtMenu(Session);

    std::string Profile;
    ASSERT_TRUE(ReadFileBytes(Session, "kivora.dat", Profile));
    ASSERT_EQ(Profile.size(), 152u);
    EXPECT_EQ(Profile[51], static_cast<char>(Name.size()));
    EXPECT_EQ(Profile.substr(52, Name.size()), Name);
    EXPECT_EQ(Profile.substr(104, 6), Real48Bytes(DateSerialOf(1991, 1, 1)));
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeypadTyping,
                         testing::Values("tmux-256color", "screen", "screen-256color", "xterm-256color", "xterm-mono",
                                         "vt100"),
                         [](const testing::TestParamInfo<const char*>& Info) {
                             std::string Name = Info.param;
                             for (char& Char : Name)
                                 if (Char == '-') Char = '_';
                             return Name;
                         });
