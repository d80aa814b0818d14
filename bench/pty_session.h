// One program run for the benchmarks in a pseudo-terminal of its own: started
// with its arguments in a fresh temporary directory (optionally at a fixed
// date under faketime), its terminal output counted byte by byte and fed to
// the libvterm emulator, keys written as a terminal sends them, the screen read
// back as text, and the resource use of the process taken from wait4 when it
// ends. Rows and columns are 1-based. Standard error goes to a file in the
// directory, never to the terminal, so that it is not counted as screen output.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

#include <vterm.h>

using BenchClock = std::chrono::steady_clock;

struct SessionFile {
    std::string Name;      // relative to the session's directory
    std::string Contents;  // written byte for byte
};

struct SessionOptions {
    std::vector<std::string> Arguments;  // the program's path first
    // "YYYY-MM-DD": the program sees this date (12:00 UTC, ticking) through
    // libfaketime; empty: the real clock and no preloaded library.
    std::string Date;
    std::vector<SessionFile> Files;
};

struct PtySession {
    std::string Directory;
    std::string Failure;  // why StartSession or a wait failed
    pid_t Child = -1;
    int Master = -1;
    VTerm* Terminal = nullptr;
    VTermScreen* Screen = nullptr;
    std::string Replies;            // what the emulator answers, not yet written back
    unsigned long long BytesRead = 0;  // every byte the program sent to the terminal
    BenchClock::time_point Forked;  // just before the fork
    BenchClock::time_point LastOutput;
    BenchClock::time_point LastInput;
    bool Ended = false;
    int Status = 0;      // as wait4 reports it
    rusage Usage = {};   // of the ended process

    PtySession() = default;
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;
    ~PtySession();  // kills a program still running, frees the emulator, removes the directory
};

inline constexpr int SettleMilliseconds = 50;
inline constexpr int WaitMilliseconds = 5000;

bool StartSession(PtySession& Session, const SessionOptions& Options);

// The bytes of one or more keys, in one write.
void SendKeys(PtySession& Session, const std::string& Bytes);

// Reads the terminal until Predicate holds and nothing has come for the
// settle time (counted from the later of the last output and the last key).
// FirstHeld, when given, is set to the moment the predicate was first seen to
// hold in the stretch that ended the wait. False at the timeout or when the
// program ended without the predicate holding.
bool WaitForScreen(PtySession& Session, const std::function<bool(PtySession&)>& Predicate,
                   BenchClock::time_point* FirstHeld = nullptr, int TimeoutMilliseconds = WaitMilliseconds);

// Until the process has ended and been reaped (its resource use is then in
// Usage). At the timeout it is killed and the result is false.
bool WaitForEnd(PtySession& Session, int TimeoutMilliseconds = WaitMilliseconds);

// A row as text: printable ASCII as itself, every other glyph as '?', unwritten cells as blanks.
std::string RowText(PtySession& Session, int Row);
// A row in UTF-8, trailing blanks left off.
std::string RowUtf8(PtySession& Session, int Row);
// The whole screen as RowText rows joined by line ends.
std::string ScreenText(PtySession& Session);
bool ScreenShows(PtySession& Session, int Row, const std::string& Text);
bool TextAt(PtySession& Session, int Column, int Row, const std::string& Text);
// What the program wrote to standard error so far.
std::string ErrorOutput(const PtySession& Session);
