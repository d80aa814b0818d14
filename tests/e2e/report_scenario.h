// Shared pieces of the report's end-to-end tests (beside the general ones of
// e2e_support.h, which this header brings in): the worked-example profile,
// the report lines that profile must give, a private print server for a
// test suite, and ways to make a key reach the program at a chosen point of
// a report (the program reads keys only at its checkpoints and drains them at
// every key wait).
#pragma once
#include "tests/print_server/print_server.h"
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/e2e_support.h"
#include "tests/e2e/terminal_harness.h"

// ---- the worked example: Verar, pregnant since 15 January 1991 (her last
// period began on 1 January), Naegele's rule, seen on Monday 4 March 1991 ----

inline const char WorkedExampleDate[] = "1991-03-04";

inline ProfileFields WorkedExampleProfile() {
    ProfileFields Fields;
    Fields.MotherName = "Verar";
    Fields.PregnancyStart = DateSerialOf(1991, 1, 15);
    Fields.LmpDate = DateSerialOf(1991, 1, 1);
    Fields.StartBasis = 0;  // from the last period alone
    Fields.UseNaegele = 1;
    Fields.FirstChild = 0;
    return Fields;
}

inline const std::string ExampleTitle = "Kivora (tm) report for Verar     ";
inline const std::string ExampleDateLine = "Monday, March 04, 1991.     ";
inline const std::string ExampleWeekLine = "This is the seventh day of Week 8, during Month 3, Trimester 1 of your";
inline const std::string ExampleAgeLine = "pregnancy. Baby is 48 days old, and is due Tuesday, October 08, 1991, ";
inline const std::string ExampleCountdownLine =
    "218 days from today (most babies are born within a week of their due date).";

// The ten timeline lines without their margin; the empty line gets none.
inline const std::vector<std::string> ExampleTimeline = {
    "   You are here",
    "        |",
    " _______X________________________________",
    "|             |             |         TERM  ",
    "|             |             |           DUE (Naegele estimate)",
    "|             |             |           |",
    "01/01/91      04/09/91      07/16/91    10/08/91",
    "",
    "     First        Second         Third",
    "   Trimester     Trimester     Trimester",
};

// A centred report line: (78 - length) div 2 + margin blanks in front, at least one.
inline std::string CentredLine(const std::string& Text, int Margin) {
    long Blanks = (78 - static_cast<long>(Text.size())) / 2 + Margin;
    return std::string(static_cast<std::size_t>(Blanks < 1 ? 1 : Blanks), ' ') + Text;
}

inline std::string WithMargin(const std::string& Text, int Margin) {
    return std::string(static_cast<std::size_t>(Margin > 0 ? Margin : 0), ' ') + Text;
}

inline TerminalOptions WorkedExampleOptions(const std::string& Settings) {
    TerminalOptions Options;
    Options.Date = WorkedExampleDate;
    Options.Files = {{"kivora.dat", PregnancyFile(WorkedExampleProfile())}, {"Kivora.DEF", Settings}};
    return Options;
}

// ---- keys at a chosen moment ----
// The program's side of the pseudo-terminal, opened a second time. Through it
// the test can stop the terminal's output, so that the program's next screen
// update waits inside its write, and can see when a key has arrived there.

inline int OpenProgramTerminal(const TerminalSession& Session) {
    const char* Name = ptsname(Session.Master);
    return Name ? open(Name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
}

inline bool StopTerminalOutput(int Terminal) { return tcflow(Terminal, TCOOFF) == 0; }
inline void StartTerminalOutput(int Terminal) { tcflow(Terminal, TCOON); }

// True while the program waits inside a write (to its terminal: it writes nowhere else then).
inline bool BlockedInWrite(const TerminalSession& Session) {
    std::ifstream File("/proc/" + std::to_string(Session.Child) + "/syscall");
    long Number = -1;
    File >> Number;  // "running" reads as no number
    return File && Number == SYS_write;
}

// Sends the bytes and waits (up to 2 s) until the program can read them.
inline bool DeliverKeys(TerminalSession& Session, int Terminal, const std::string& Bytes) {
    SendBytes(Session, Bytes);
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < Deadline) {
        int Waiting = 0;
        if (ioctl(Terminal, FIONREAD, &Waiting) == 0 && Waiting >= static_cast<int>(Bytes.size())) return true;
        usleep(1000);
    }
    return false;
}

// Presses Key with the terminal's output stopped, so that the program takes it
// and then stops at its next screen update; delivers Typed there and lets the
// program go on. Typed is thus waiting at the first checkpoint after Key.
inline void PressThenTypeAhead(TerminalSession& Session, const std::string& Key, const std::string& Typed) {
    int Terminal = OpenProgramTerminal(Session);
    ASSERT_GE(Terminal, 0) << "cannot open the program's terminal";
    if (!StopTerminalOutput(Terminal)) {
        close(Terminal);
        FAIL() << "cannot stop the terminal's output";
    }
    SendBytes(Session, Key);
    bool Blocked = WaitUntil(Session, BlockedInWrite, 3000);
    bool Delivered = Blocked && DeliverKeys(Session, Terminal, Typed);
    StartTerminalOutput(Terminal);
    close(Terminal);
    ASSERT_TRUE(Blocked) << "the program did not update the screen after the key";
    ASSERT_TRUE(Delivered) << "the typed-ahead key did not reach the program";
}

// Waits for the "Halt Printing?" window and answers it.
inline void AnswerHaltQuestion(TerminalSession& Session, const std::string& Answer) {
    ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return ScreenShows(S, "Halt Printing?"); }))
        << ScreenDump(Session);
    EXPECT_TRUE(ScreenShows(Session, "Stop printer now (Y or N) ")) << ScreenDump(Session);
    TypeText(Session, Answer);
}

// ---- a private print server, once per test suite ----

class PrintServerTest : public testing::Test {
protected:
    static inline SuitePrintServer Suite;
    static inline PrintServer& Server = Suite.Server;

    static std::string Socket() { return Server.Socket; }
    static std::string JobFile() { return Server.JobFile(); }

    static void SetUpTestSuite() { StartSuitePrintServer(Suite); }

    static void TearDownTestSuite() { RemoveSuitePrintServer(Suite); }

    void SetUp() override {
        REQUIRE_SUITE_PRINT_SERVER(Suite);
        std::error_code Ignored;
        std::filesystem::remove(JobFile(), Ignored);
        JobsBefore = CountJobs(true);
        ASSERT_GE(JobsBefore, 0);
    }

    // Lines lpstat lists for the test queue: every job it kept, or the unfinished ones.
    static int CountJobs(bool Completed) {
        std::string Command = "CUPS_SERVER='" + Socket() + "' lpstat " + (Completed ? "-W completed " : "") +
                              "-o kivora-test 2>/dev/null";
        FILE* Pipe = popen(Command.c_str(), "r");
        if (!Pipe) return -1;
        int Lines = 0;
        char Buffer[512];
        while (std::fgets(Buffer, sizeof Buffer, Pipe)) ++Lines;
        return pclose(Pipe) == 0 ? Lines : -1;
    }

    // Waits (up to 10 s) until no job of the queue is left unfinished.
    static bool WaitForJobsDone() {
        auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < Deadline) {
            if (CountJobs(false) == 0) return true;
            usleep(10000);
        }
        return false;
    }

    static bool JobFileExists() { return std::filesystem::exists(JobFile()); }

    static std::string JobBytes() {
        std::ifstream File(JobFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
    }

    // The program's environment: only the given server, with none of the
    // account's own choices of queue.
    static TerminalOptions WithServer(TerminalOptions Options, const std::string& Address) {
        Options.Environment.push_back({"CUPS_SERVER", Address});
        Options.Environment.push_back({"HOME", Server.Dir});
        Options.Environment.push_back({"PRINTER", ""});
        Options.Environment.push_back({"LPDEST", ""});
        return Options;
    }

    int JobsBefore = 0;
};
