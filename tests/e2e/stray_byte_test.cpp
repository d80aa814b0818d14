// A stray byte at the main menu (the start of a UTF-8 character, a lone
// continuation byte, a byte that never occurs in UTF-8, a Latin-1 character
// from a terminal whose encoding differs from the locale), followed at once
// by E in the same write: the broken character is refused with one beep and
// E still ends the program. And what is no key at all (a mouse report of any
// encoding, a focus report, a paste, which only a field takes): ignored
// whole without a beep, and the menu still waits for its command.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "tests/case_names.h"
#include "tests/e2e/report_scenario.h"

struct StrayByte {
    const char* Name;
    char Byte;
};

static void PrintTo(const StrayByte& Stray, std::ostream* Out) { *Out << Stray.Name; }

class StrayByteAtMenu : public testing::TestWithParam<StrayByte> {};

TEST_P(StrayByteAtMenu, DoesNotSwallowTheKeyAfterIt) {
    TerminalSession Session;
    StartAtMenu(Session, TerminalOptions{});
    std::size_t Mark = Session.Output.size();
    SendBytes(Session, std::string(1, GetParam().Byte) + "E");
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    EXPECT_EQ(ExitCode(Session), 0) << DescribeEnding(Session);
    std::string After = Session.Output.substr(Mark);
    EXPECT_EQ(std::count(After.begin(), After.end(), '\a'), 1) << "beeps";
    EXPECT_EQ(Session.ErrorOutput, "");
}

INSTANTIATE_TEST_SUITE_P(StrayBytes, StrayByteAtMenu,
                         testing::Values(StrayByte{"LeadByteC4", '\xC4'}, StrayByte{"ContinuationByte80", '\x80'},
                                         StrayByte{"NeverUsedByteFF", '\xFF'}, StrayByte{"Latin1EAcuteE9", '\xE9'}),
                         NamedAfterCase());

struct IgnoredInput {
    const char* Name;
    std::string Bytes;
};

static void PrintTo(const IgnoredInput& Input, std::ostream* Out) { *Out << Input.Name; }

class IgnoredAtMenu : public testing::TestWithParam<IgnoredInput> {};

// Taken as keys, each of these would open the help window (h, a blank, !).
// They are sent alone: the menu reads every key typed ahead and keeps the
// last, so an E in the same write would hide them.
TEST_P(IgnoredAtMenu, IsNoCommand) {
    TerminalSession Session;
    StartAtMenu(Session, TerminalOptions{});
    std::size_t Mark = Session.Output.size();
    SendBytes(Session, GetParam().Bytes);
    WaitForQuiet(Session, 300);
    EXPECT_TRUE(MenuShown(Session)) << ScreenDump(Session);
    EXPECT_FALSE(HelpShown(Session)) << ScreenDump(Session);
    std::string After = Session.Output.substr(Mark);
    EXPECT_EQ(std::count(After.begin(), After.end(), '\a'), 0) << "beeps";
    EndAtMenu(Session);
}

INSTANTIATE_TEST_SUITE_P(
    NoKeys, IgnoredAtMenu,
    testing::Values(IgnoredInput{"X10MouseClick", "\033[M !!\033[M#!!"},
                    IgnoredInput{"SgrMouseClick", "\033[<0;1;1M\033[<0;1;1m"},
                    IgnoredInput{"UrxvtMouseClick", "\033[32;1;1M\033[35;1;1M"},
                    IgnoredInput{"FocusReports", "\033[O\033[I"},
                    IgnoredInput{"Paste", "\033[200~h\033[201~"},
                    IgnoredInput{"PasteWithLineEnd", "\033[200~h\r\n\033[201~"}),
    NamedAfterCase());
