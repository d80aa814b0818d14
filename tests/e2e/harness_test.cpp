// Tests of the end-to-end harness itself, with the shell standing in for the
// program: how colours and glyphs are read back, how the end of a program is
// reported (a crash, a hang, an exit code with standard error), and the code
// page 437 table.
#include <chrono>
#include <csignal>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/terminal_harness.h"

// The shell reads its commands from the terminal.
static TerminalOptions ShellOptions() {
    TerminalOptions Options;
    Options.Program = "/bin/sh";
    Options.Date.clear();
    return Options;
}

static int RowStartingWith(TerminalSession& Session, const std::string& Text) {
    for (int Row = 1; Row <= Session.Options.Rows; ++Row)
        if (TextAt(Session, 1, Row, static_cast<int>(Text.size())) == Text) return Row;
    return 0;
}

TEST(Harness, ReadsColoursAsTextAttrAndGlyphsAsCodePage437) {
    TerminalSession Session;
    ASSERT_TRUE(StartProgram(Session, ShellOptions())) << Session.Failure;
    // Bold red, then bright white on blue, then the same blinking, then a frame corner and
    // a block in default colours, then an 8-colour background under a 256-colour index.
    TypeText(Session,
             "printf '\\033[1;31mAB\\033[0;44;97mCD\\033[5mE\\033[0m\\342\\225\\224\\342\\226\\210"
             "\\033[42;33mF\\033[0mx\\n'\r");
    ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return RowStartingWith(S, "ABCDE") > 0; }))
        << ScreenDump(Session);
    int Row = RowStartingWith(Session, "ABCDE");
    EXPECT_EQ(AttrAt(Session, 1, Row), 12);       // light red on black
    EXPECT_TRUE(CellAt(Session, 1, Row).Bold);
    EXPECT_FALSE(CellAt(Session, 1, Row).DefaultForeground);
    EXPECT_TRUE(CellAt(Session, 1, Row).DefaultBackground);
    EXPECT_EQ(AttrAt(Session, 3, Row), 31);       // white on blue
    EXPECT_EQ(AttrAt(Session, 5, Row), 128 + 31); // blinking
    EXPECT_EQ(CharAt(Session, 6, Row), 201);
    EXPECT_EQ(CharAt(Session, 7, Row), 219);
    EXPECT_EQ(AttrAt(Session, 6, Row), 7);        // the terminal's own colours
    EXPECT_TRUE(CellAt(Session, 6, Row).DefaultForeground);
    EXPECT_EQ(AttrAt(Session, 8, Row), 0x26);     // brown on green
    EXPECT_EQ(RowText(Session, Row, 1, 9), std::string("ABCDE\xC9\xDB" "Fx"));
    EXPECT_EQ(CellAt(Session, 80, Row).Glyph, 0u);  // never written
    EXPECT_EQ(CharAt(Session, 80, Row), ' ');
    SendSignal(Session, SIGKILL);
    EXPECT_TRUE(WaitForExit(Session));
}

TEST(Harness, ReportsACrash) {
    TerminalSession Session;
    ASSERT_TRUE(StartProgram(Session, ShellOptions())) << Session.Failure;
    TypeText(Session, "kill -SEGV $$\r");
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    EXPECT_FALSE(ExitedNormally(Session));
    EXPECT_EQ(EndingSignal(Session), SIGSEGV);
    EXPECT_EQ(ExitCode(Session), -1);
}

TEST(Harness, ReportsExitCodeAndStandardErrorApart) {
    TerminalSession Session;
    ASSERT_TRUE(StartProgram(Session, ShellOptions())) << Session.Failure;
    TypeText(Session, "echo on-screen; echo oops >&2; exit 3\r");
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    EXPECT_EQ(ExitCode(Session), 3);
    // The shell's prompt goes to standard error as well.
    EXPECT_NE(Session.ErrorOutput.find("oops\n"), std::string::npos) << Session.ErrorOutput;
    EXPECT_EQ(Session.ErrorOutput.find("on-screen"), std::string::npos) << Session.ErrorOutput;
    EXPECT_GT(RowStartingWith(Session, "on-screen"), 0) << ScreenDump(Session);
    EXPECT_EQ(RowStartingWith(Session, "oops"), 0) << ScreenDump(Session);
}

TEST(Harness, GivesUpOnAHungProgram) {
    TerminalSession Session;
    ASSERT_TRUE(StartProgram(Session, ShellOptions())) << Session.Failure;
    auto Before = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitForText(Session, 1, "never shown", 200));
    EXPECT_FALSE(WaitForExit(Session, 200));
    auto Took = std::chrono::steady_clock::now() - Before;
    EXPECT_LT(Took, std::chrono::seconds(2));
    EXPECT_TRUE(Session.Ended);
    EXPECT_EQ(EndingSignal(Session), SIGKILL);
}

TEST(Harness, CodePage437TableIsOneToOne) {
    // Every byte 1-255 is the reading of some glyph, so no entry of the table
    // was lost to a typing slip that repeated another.
    std::set<uint8_t> Bytes;
    for (uint32_t Glyph = 1; Glyph < 0x2700; ++Glyph) {
        uint8_t Byte = CodePage437FromUnicode(Glyph);
        if (Byte != '?' || Glyph == '?') Bytes.insert(Byte);
    }
    EXPECT_EQ(Bytes.size(), 255u);
    EXPECT_EQ(CodePage437FromUnicode(0x2550), 205);
    EXPECT_EQ(CodePage437FromUnicode(0x2551), 186);
    EXPECT_EQ(CodePage437FromUnicode(0x2554), 201);
    EXPECT_EQ(CodePage437FromUnicode(0x2557), 187);
    EXPECT_EQ(CodePage437FromUnicode(0x255A), 200);
    EXPECT_EQ(CodePage437FromUnicode(0x255D), 188);
    EXPECT_EQ(CodePage437FromUnicode(0x2588), 219);
    EXPECT_EQ(CodePage437FromUnicode(0x00E9), 130);
    EXPECT_EQ(CodePage437FromUnicode(0), ' ');
    EXPECT_EQ(CodePage437FromUnicode(0x4E00), '?');
}

TEST(Harness, AnsiColoursInPcOrder) {
    const int Expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int Index = 0; Index < 16; ++Index) EXPECT_EQ(PcColourFromAnsi(Index), Expected[Index]) << Index;
}

TEST(Harness, PassesEnvironmentAndFileSizeLimit) {
    TerminalOptions Options = ShellOptions();
    Options.Environment = {{"HARNESS_PROBE", "probe-value"}, {"HOME", ""}};
    Options.FileSizeLimit = 2;
    TerminalSession Session;
    ASSERT_TRUE(StartProgram(Session, Options)) << Session.Failure;
    TypeText(Session, "echo \"=$HARNESS_PROBE=${HOME-unset}=$TERM=$TZ=$LC_ALL=\"; printf abcdef > big; exit 0\r");
    ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
    EXPECT_GT(RowStartingWith(Session, "=probe-value=unset=xterm-256color=UTC=C.UTF-8="), 0) << ScreenDump(Session);
    std::string Big;
    ASSERT_TRUE(ReadFileBytes(Session, "big", Big));
    EXPECT_EQ(Big, "ab");
}

TEST(Harness, ResizesTheTerminal) {
    TerminalSession Session;
    ASSERT_TRUE(StartProgram(Session, ShellOptions())) << Session.Failure;
    ResizeTerminal(Session, 30, 100);
    TypeText(Session, "stty size\r");
    EXPECT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return RowStartingWith(S, "30 100") > 0; }))
        << ScreenDump(Session);
}
