// What the program costs the terminal and the machine while the user types
// or waits: a cursor move inside a field is the terminal's shortest (cursor
// Left one backspace byte), and an idle program sleeps until a key comes,
// with no periodic wake-ups.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/case_names.h"
#include "tests/e2e/report_scenario.h"

struct CursorMove {
    const char* Name;
    void (*Press)(TerminalSession&);
    int Column;          // where the cursor lands, typed "abc" at column 21
    const char* Bytes;   // what the terminal gets for it (xterm-256color)
};

static void PrintTo(const CursorMove& Move, std::ostream* Out) { *Out << Move.Name; }

class FieldCursorMove : public testing::TestWithParam<CursorMove> {};

TEST_P(FieldCursorMove, SendsTheShortestMove) {
    TerminalSession Session;
    StartAtMenu(Session, TerminalOptions{});
    TypeText(Session, "i");
    ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return ScreenShows(S, "[ Installation: Your Name ]"); }));
    TypeText(Session, "abc");
    ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return CursorColumn(S) == 24; })) << ScreenDump(Session);
    std::size_t Mark = Session.Output.size();
    GetParam().Press(Session);
    int Column = GetParam().Column;
    ASSERT_TRUE(WaitUntil(Session, [Column](TerminalSession& S) { return CursorColumn(S) == Column; }))
        << ScreenDump(Session);
    EXPECT_EQ(Session.Output.substr(Mark), GetParam().Bytes);
    EXPECT_EQ(CursorRow(Session), 8);
}

INSTANTIATE_TEST_SUITE_P(TerminalCost, FieldCursorMove,
                         testing::Values(CursorMove{"Left", PressLeft, 23, "\b"},
                                         CursorMove{"Home", PressHome, 21, "\b\b\b"}),
                         NamedAfterCase());

// Context switches of the process so far: each time it slept and woke up again.
static long ContextSwitches(const TerminalSession& Session) {
    std::ifstream Status("/proc/" + std::to_string(Session.Child) + "/status");
    std::string Line;
    long Total = 0;
    while (std::getline(Status, Line))
        if (Line.rfind("voluntary_ctxt_switches:", 0) == 0) Total += std::stol(Line.substr(Line.find(':') + 1));
    return Total;
}

TEST(TerminalCost, IdleAtTheMenuNeverWakesUp) {
    TerminalSession Session;
    StartAtMenu(Session, TerminalOptions{});
    ASSERT_TRUE(WaitForQuiet(Session, 200));
    long Before = ContextSwitches(Session);
    WaitForQuiet(Session, 1500);  // nothing is sent: the program only waits
    long After = ContextSwitches(Session);
    EXPECT_LE(After - Before, 1) << "woke up " << After - Before << " times in 1.5 s";
    EndAtMenu(Session);
}
