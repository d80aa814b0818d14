// End-to-end tests of signals from outside whose default action would end
// the program on the spot: each gives the terminal back first (line modes,
// cursor, normal screen) and ends with 128 + its number; Break (SIGINT,
// SIGQUIT, Ctrl-\) shows "^C" first. A signal ignored when the program was
// started stays ignored, and SIGPIPE is ignored throughout.
#include <csignal>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/case_names.h"
#include "tests/e2e/report_scenario.h"
#include "tests/e2e/terminal_harness.h"

struct StraySignal {
    const char* Name;
    int Signal;      // 0: Ctrl-\ typed
    int ExitCode;
    bool IsBreak;
};
// Test listings show the case's name.
static void PrintTo(const StraySignal& Case, std::ostream* Out) { *Out << Case.Name; }

static bool ShowsBreak(TerminalSession& Session) {
    for (int Row = 1; Row <= 25; ++Row)
        if (RowText(Session, Row).find("^C") != std::string::npos) return true;
    return false;
}

// Starts the program, ends it at the menu with the signal (0: Ctrl-\\ typed)
// and checks that the terminal was given back: its line modes (read through a
// second opening of the program's side, which outlives the program), the
// cursor and the normal screen.
static void EndAtMenuBy(TerminalSession& Session, int Signal) {
    ASSERT_TRUE(StartProgram(Session, {})) << Session.Failure;
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    int Terminal = OpenProgramTerminal(Session);
    ASSERT_GE(Terminal, 0);
    if (Signal == 0)
        PressCtrl(Session, '\\');
    else
        SendSignal(Session, Signal);
    EXPECT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return S.Ended; })) << ScreenDump(Session);
    TerminalModes Modes = ReadTerminalModes(Terminal);
    close(Terminal);
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    EXPECT_TRUE(Modes.Read && Modes.Echo && Modes.Canonical && Modes.Signals) << "line modes not restored";
    EXPECT_FALSE(Session.AlternateScreen) << ScreenDump(Session);
    EXPECT_TRUE(Session.CursorVisible) << ScreenDump(Session);
}

class EndedBySignal : public testing::TestWithParam<StraySignal> {};

TEST_P(EndedBySignal, RestoresTheTerminalAndExitsWith128PlusTheSignal) {
    const StraySignal& Case = GetParam();
    TerminalSession Session;
    EndAtMenuBy(Session, Case.Signal);
    EXPECT_EQ(ExitCode(Session), Case.ExitCode) << DescribeEnding(Session);
    EXPECT_EQ(ShowsBreak(Session), Case.IsBreak) << ScreenDump(Session);
    EXPECT_EQ(Session.ErrorOutput, "");
}

static StraySignal Ending(const char* Name, int Signal) { return {Name, Signal, 128 + Signal, false}; }

INSTANTIATE_TEST_SUITE_P(
    StraySignals, EndedBySignal,
    testing::Values(Ending("User1", SIGUSR1), Ending("User2", SIGUSR2), Ending("Alarm", SIGALRM),
                    Ending("CpuTimeLimit", SIGXCPU), Ending("FileSizeLimit", SIGXFSZ),
                    Ending("VirtualAlarm", SIGVTALRM), Ending("Profiling", SIGPROF), Ending("Poll", SIGIO),
                    Ending("PowerFailure", SIGPWR), Ending("StackFault", SIGSTKFLT),
                    Ending("FirstRealTime", SIGRTMIN), Ending("LastRealTime", SIGRTMAX),
                    StraySignal{"Interrupt", SIGINT, 130, true}, StraySignal{"Quit", SIGQUIT, 131, true},
                    StraySignal{"CtrlBackslash", 0, 130, true}),
    NamedAfterCase());

// SIGXFSZ ignored by whoever started the program (so that a full disk or a
// size limit is reported as a write error) stays ignored: the program goes on.
TEST(StraySignals, SignalIgnoredAtTheStartStaysIgnored) {
    TerminalOptions Options;
    Options.FileSizeLimit = 1 << 20;  // the harness ignores SIGXFSZ then
    TerminalSession Session;
    ASSERT_TRUE(StartProgram(Session, Options)) << Session.Failure;
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    SendSignal(Session, SIGXFSZ);
    ASSERT_TRUE(WaitForQuiet(Session, 300));
    EXPECT_FALSE(Session.Ended) << DescribeEnding(Session);
    EXPECT_TRUE(MenuShown(Session)) << ScreenDump(Session);
    EndAtMenu(Session);
}

// SIGPIPE is ignored for the whole run (as the print library ignores it
// once it has run): the program goes on and ends as usual, the terminal restored.
TEST(StraySignals, BrokenPipeIsIgnored) {
    TerminalSession Session;
    ASSERT_TRUE(StartProgram(Session, {})) << Session.Failure;
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    SendSignal(Session, SIGPIPE);
    ASSERT_TRUE(WaitForQuiet(Session, 300));
    EXPECT_FALSE(Session.Ended) << DescribeEnding(Session);
    EXPECT_TRUE(MenuShown(Session)) << ScreenDump(Session);
    EndAtMenu(Session);
    EXPECT_EQ(ExitCode(Session), 0) << DescribeEnding(Session);
    EXPECT_FALSE(Session.AlternateScreen) << ScreenDump(Session);
    EXPECT_TRUE(Session.CursorVisible);
}

// A fault signal cannot wait for the next key read: the terminal is restored
// at once and the signal's default action then ends the program (with its
// core dump, where enabled). Under AddressSanitizer its own handlers stay, so
// the three it takes are left out there.
class EndedByFault : public testing::TestWithParam<StraySignal> {};

TEST_P(EndedByFault, RestoresTheTerminalAndDiesOfTheSignal) {
    const StraySignal& Case = GetParam();
    TerminalSession Session;
    EndAtMenuBy(Session, Case.Signal);
    EXPECT_EQ(EndingSignal(Session), Case.Signal) << DescribeEnding(Session);
    EXPECT_FALSE(ShowsBreak(Session)) << ScreenDump(Session);
}

static StraySignal Fault(const char* Name, int Signal) { return {Name, Signal, -1, false}; }

INSTANTIATE_TEST_SUITE_P(StraySignals, EndedByFault,
                         testing::Values(Fault("IllegalInstruction", SIGILL), Fault("Trap", SIGTRAP),
                                         Fault("BadSystemCall", SIGSYS), Fault("Abort", SIGABRT)
#if !defined(__SANITIZE_ADDRESS__)
                                             ,
                                         Fault("SegmentationFault", SIGSEGV), Fault("BusError", SIGBUS),
                                         Fault("FloatingPoint", SIGFPE)
#endif
                                             ),
                         NamedAfterCase());
