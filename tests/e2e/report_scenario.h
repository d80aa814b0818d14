// Shared pieces of the report's end-to-end tests: the worked-example profile
// and settings written as the program stores them, the report lines that
// profile must give, a private print server for a test suite, and ways to
// make a key reach the program at a chosen point of a report (the program
// reads keys only at its checkpoints and drains them at every key wait).
#pragma once
#include "tests/print_server/print_server.h"
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

struct ProfileFields {
    std::string MotherName;
    double PregnancyStart = 0;  // date serials
    double LmpDate = 0;
    double ConceptionDate = 0;
    uint8_t StartBasis = 0;
    uint8_t FirstChild = 0;
    uint8_t UseNaegele = 0;
    uint8_t CycleLength = 28;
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
    return Bytes;
}

// Kivora.DEF: nine lines, each ended by CR LF, in the default colours.
inline std::string SettingsFile(int LeftMargin, int TopMargin, const std::string& PrinterCodes) {
    std::string Text;
    for (const std::string& Line : {std::to_string(LeftMargin), std::to_string(TopMargin), std::string(),
                                    std::string(), std::string("A:"), std::string("31"), std::string("112"),
                                    PrinterCodes, std::string("3")})
        Text += Line + "\r\n";
    return Text;
}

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

// ---- the screen ----

inline bool MenuShown(TerminalSession& Session) {
    return RowText(Session, 11).find("[ MAIN MENU ]") != std::string::npos;
}

inline bool ScreenShows(TerminalSession& Session, const std::string& Text) {
    for (int Row = 1; Row <= Session.Options.Rows; ++Row)
        if (RowText(Session, Row).find(Text) != std::string::npos) return true;
    return false;
}

inline std::string PaddedRow(const std::string& Text) { return Text + std::string(80 - Text.size(), ' '); }

inline TerminalOptions WorkedExampleOptions(const std::string& Settings) {
    TerminalOptions Options;
    Options.Date = WorkedExampleDate;
    Options.Files = {{"kivora.dat", PregnancyFile(WorkedExampleProfile())}, {"Kivora.DEF", Settings}};
    return Options;
}

inline void StartAtMenu(TerminalSession& Session, const TerminalOptions& Options) {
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
    static inline PrintServer Server;
    static inline std::string SkipReason;
    static inline std::string StartFailure;

    static std::string Socket() { return Server.Socket; }
    static std::string JobFile() { return Server.JobFile(); }

    static void SetUpTestSuite() {
        StartFailure.clear();
        SkipReason = PrintServerUnavailable();
        if (SkipReason.empty()) StartPrintServer(Server, &StartFailure);
    }

    static void TearDownTestSuite() {
        const testing::TestSuite* Suite = testing::UnitTest::GetInstance()->current_test_suite();
        RemovePrintServer(Server, !StartFailure.empty() || !Suite || !Suite->Passed());
    }

    void SetUp() override {
        if (!SkipReason.empty()) GTEST_SKIP() << SkipReason;
        ASSERT_TRUE(StartFailure.empty()) << StartFailure;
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
