// The escape delay: a key sequence that arrives split (as over a slow remote
// link) is still one key, Esc alone still acts promptly, and ESCDELAY in the
// environment sets the delay. Timed from the moment the bytes went out to the
// first sight of the program's answer.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "console/key_translation.h"
#include "tests/case_names.h"
#include "tests/e2e/report_scenario.h"

using Clock = std::chrono::steady_clock;

static long long MillisecondsBetween(Clock::time_point From, Clock::time_point To) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(To - From).count();
}

static void StartAtNameScreen(TerminalSession& Session, const TerminalOptions& Options) {
    StartAtMenu(Session, Options);
    TypeText(Session, "i");
    ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return ScreenShows(S, "[ Installation: Your Name ]"); }))
        << ScreenDump(Session);
}

struct SplitKey {
    const char* Name;
    std::string First, Rest;  // Left, cut in two
};

static void PrintTo(const SplitKey& Key, std::ostream* Out) { *Out << Key.Name; }

class SplitArrow : public testing::TestWithParam<SplitKey> {};

// Left after "ab", its bytes 60 ms apart: X then types over the b, and the installation goes on.
TEST_P(SplitArrow, SixtyMillisecondsApartIsStillTheArrow) {
    TerminalSession Session;
    StartAtNameScreen(Session, TerminalOptions{});
    TypeText(Session, "ab");
    ASSERT_TRUE(WaitForTextAt(Session, 21, 8, "ab ")) << ScreenDump(Session);
    SendBytes(Session, GetParam().First);
    Clock::time_point Sent = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the split itself is what is tested
    SendBytes(Session, GetParam().Rest);
    long long Gap = MillisecondsBetween(Sent, Clock::now());
    ASSERT_LT(Gap, DefaultEscapeDelayMilliseconds - 20) << "the test could not keep the split short enough";
    TypeText(Session, "X");
    EXPECT_TRUE(WaitForTextAt(Session, 21, 8, "aX ")) << "split by " << Gap << " ms\n" << ScreenDump(Session);
    EXPECT_TRUE(ScreenShows(Session, "[ Installation: Your Name ]"));
    EXPECT_FALSE(Session.Ended);
}

INSTANTIATE_TEST_SUITE_P(EscapeDelay, SplitArrow,
                         testing::Values(SplitKey{"ApplicationModeAfterO", "\033O", "D"},
                                         SplitKey{"AnsiAfterBracket", "\033[", "D"}),
                         NamedAfterCase());

class StoppedReader : public testing::TestWithParam<SplitKey> {};

// A reader slower than the Esc delay: the program is stopped (SIGSTOP) while
// Left arrives, First before the stop and Rest during it, and continued long
// after the delay. What was already waiting when it reads again arrived in
// time: X then types over the b.
TEST_P(StoppedReader, BytesAlreadyWaitingAreOneKey) {
    TerminalSession Session;
    StartAtNameScreen(Session, TerminalOptions{});
    TypeText(Session, "ab");
    ASSERT_TRUE(WaitForTextAt(Session, 21, 8, "ab ")) << ScreenDump(Session);
    if (!GetParam().First.empty()) {
        SendBytes(Session, GetParam().First);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // read, and waiting for the rest
    }
    SendSignal(Session, SIGSTOP);
    SendBytes(Session, GetParam().Rest);
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * DefaultEscapeDelayMilliseconds));
    SendSignal(Session, SIGCONT);
    ASSERT_TRUE(WaitForQuiet(Session));
    TypeText(Session, "X");
    EXPECT_TRUE(WaitForTextAt(Session, 21, 8, "aX ")) << ScreenDump(Session);
    EXPECT_TRUE(ScreenShows(Session, "[ Installation: Your Name ]")) << ScreenDump(Session);
}

INSTANTIATE_TEST_SUITE_P(EscapeDelay, StoppedReader,
                         testing::Values(SplitKey{"WholeKeyWhileStopped", "", "\033[D"},
                                         SplitKey{"RestWhileStopped", "\033", "[D"}),
                         NamedAfterCase());

struct EscapeTiming {
    const char* Name;
    const char* EscDelay;  // ESCDELAY for the program; empty: unset
    int AtLeast, Below;    // milliseconds from the Esc to the next window
};

static void PrintTo(const EscapeTiming& Timing, std::ostream* Out) { *Out << Timing.Name; }

class LoneEscape : public testing::TestWithParam<EscapeTiming> {};

// Esc on the name screen of a fresh profile ends the installation: the
// invalid-dates notice follows after the delay, and not much later.
TEST_P(LoneEscape, FinishesTheInstallationAfterTheDelay) {
    const EscapeTiming& Timing = GetParam();
    TerminalOptions Options;
    Options.Environment = {{"ESCDELAY", Timing.EscDelay}};
    TerminalSession Session;
    StartAtNameScreen(Session, Options);
    Clock::time_point Sent = Clock::now();
    PressEscape(Session);
    Clock::time_point Shown{};
    ASSERT_TRUE(WaitUntil(
        Session, [](TerminalSession& S) { return ScreenShows(S, " Problem: Invalid Dates "); }, DefaultWaitMilliseconds,
        &Shown))
        << ScreenDump(Session);
    long long Answer = MillisecondsBetween(Sent, Shown);
    std::printf("Esc answered after %lld ms (ESCDELAY %s)\n", Answer, *Timing.EscDelay ? Timing.EscDelay : "unset");
    EXPECT_GE(Answer, Timing.AtLeast);
    EXPECT_LT(Answer, Timing.Below);
}

INSTANTIATE_TEST_SUITE_P(EscapeDelay, LoneEscape,
                         testing::Values(EscapeTiming{"Default", "", DefaultEscapeDelayMilliseconds - 5,
                                                      DefaultEscapeDelayMilliseconds + 450},
                                         EscapeTiming{"FromEscDelay", "500", 495, 1100},
                                         EscapeTiming{"ZeroFromEscDelay", "0", 0, 450}),
                         NamedAfterCase());
