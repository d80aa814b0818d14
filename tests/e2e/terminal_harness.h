// The end-to-end harness: runs the built program in a pseudo-terminal of its
// own, in a fresh temporary directory, at a fixed calendar date, and reads its
// screen back through the libvterm terminal emulator. Tests send keys, wait
// for the screen to show something, read cells as code page 437 bytes with PC
// TextAttr colours, and collect the exit status and whatever went to standard
// error. Rows and columns are 1-based, column first where both are given.
// The benchmark runs its sessions here too: for it the session also keeps the
// moment of the fork and the program's resource use from wait4.
//
// A scenario in brief:
//     TerminalSession Session;
//     ASSERT_TRUE(StartProgram(Session, {})) << Session.Failure;
//     ASSERT_TRUE(WaitForText(Session, 11, "[ MAIN MENU ]")) << ScreenDump(Session);
//     TypeText(Session, "E");
//     ASSERT_TRUE(WaitForExit(Session)) << ScreenDump(Session);
//     EXPECT_EQ(ExitCode(Session), 0);
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

#include <vterm.h>

struct TestFile {
    std::string Name;      // relative to the test directory
    std::string Contents;  // written byte for byte
};

struct TerminalOptions {
    int Rows = 25;
    int Columns = 80;
    // The calendar date the program sees, "YYYY-MM-DD" (the clock starts at
    // 12:00:00 UTC and ticks) or "YYYY-MM-DD hh:mm:ss"; empty: the real clock.
    std::string Date = "2024-01-15";
    std::string Term = "xterm-256color";
    std::vector<TestFile> Files;  // put into the directory before the start
    // Runs before the start with the directory's path, for anything Files cannot
    // express (a directory in a file's place, permissions, ...).
    std::function<void(const std::string& Directory)> Prepare;
    // Extra or overriding environment variables (an empty value unsets one).
    std::vector<std::pair<std::string, std::string>> Environment;
    // RLIMIT_FSIZE for the program, in bytes; negative: no limit. SIGXFSZ is
    // ignored then, so an oversized write fails with EFBIG instead of killing.
    long long FileSizeLimit = -1;
    // The program to run; where the build names no default, the caller must.
#ifdef KIVORA_BINARY
    std::string Program = KIVORA_BINARY;
#else
    std::string Program;
#endif
    std::vector<std::string> Arguments;  // passed to the program after its own path
    bool HomeIsDirectory = false;        // HOME set to the directory, so no personal settings are read
};

// One cell as the terminal shows it.
struct TerminalCell {
    uint32_t Glyph = 0;          // the Unicode character; 0 for a cell never written
    uint8_t Char = ' ';          // as a code page 437 byte ('?' for a glyph it lacks)
    uint8_t Attr = 0x07;         // PC TextAttr: fg bits 0-3, bg bits 4-6, blink bit 7
    bool DefaultForeground = true;  // the terminal's own colours (Attr shows 7 and 0 for them)
    bool DefaultBackground = true;
    bool Bold = false;
    bool Reverse = false;        // already applied to Attr
    bool Underline = false;
};

struct TerminalSession {
    TerminalOptions Options;
    std::string Directory;  // the program's working directory, removed at the end
    std::string Failure;    // why StartProgram failed
    pid_t Child = -1;
    int Master = -1;     // the pseudo-terminal's master side; -1 once closed
    int ErrorPipe = -1;  // read end of the program's standard error; -1 at its end
    VTerm* Terminal = nullptr;
    VTermScreen* Screen = nullptr;
    std::string PendingReplies;  // what libvterm answers or types, not yet written
    std::string Output;          // every byte the program wrote to the terminal
    std::string ErrorOutput;     // every byte the program wrote to standard error
    bool CursorVisible = true;
    bool AlternateScreen = false;
    bool EverAlternateScreen = false;
    std::chrono::steady_clock::time_point LastOutput;  // when the program last wrote to the terminal
    std::chrono::steady_clock::time_point LastInput;   // when a key last went to the program
    bool EscapePending = false;  // a lone Esc went out and the program has not answered yet
    // Exit status, once the program ended.
    bool Ended = false;
    int Status = 0;     // as wait4 reports it
    rusage Usage = {};  // the ended program's resource use (CPU time, ru_maxrss), from wait4
    std::chrono::steady_clock::time_point Forked;  // just before the fork
    pid_t JobProgram = -1;  // under job control: the program itself (Child is then its shell stand-in)

    TerminalSession() = default;
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;
    ~TerminalSession();  // kills a program still running, frees the emulator, removes the directory
};

inline constexpr int DefaultWaitMilliseconds = 5000;
inline constexpr int SettleMilliseconds = 50;

// Makes the directory (under $TMPDIR or /tmp), fills it, starts the program;
// once per session. False (with Failure set) when any of that could not be done.
bool StartProgram(TerminalSession& Session, const TerminalOptions& Options);

// ---- keys; each key's bytes go to the program in one write ----
void SendBytes(TerminalSession& Session, const std::string& Bytes);
// A named key as the terminal sends it in its current mode (cursor keys
// follow the application-cursor-key mode that the program switched on).
void PressKey(TerminalSession& Session, VTermKey Key, VTermModifier Modifiers = VTERM_MOD_NONE);
void PressEnter(TerminalSession& Session);
// The terminal tells a lone Esc from the start of a key sequence by a pause,
// so the key after an Esc goes out only once the program has answered the
// Esc (or once its escape delay and a margin have passed); waiting for the
// screen in between is better still.
void PressEscape(TerminalSession& Session);
void PressTab(TerminalSession& Session);
void PressShiftTab(TerminalSession& Session);
void PressBackspace(TerminalSession& Session);
void PressUp(TerminalSession& Session);
void PressDown(TerminalSession& Session);
void PressLeft(TerminalSession& Session);
void PressRight(TerminalSession& Session);
void PressHome(TerminalSession& Session);
void PressEnd(TerminalSession& Session);
void PressPageUp(TerminalSession& Session);
void PressPageDown(TerminalSession& Session);
void PressInsert(TerminalSession& Session);
void PressDelete(TerminalSession& Session);
void PressFunctionKey(TerminalSession& Session, int Number);  // 1 to 12
void PressCtrl(TerminalSession& Session, char Letter);        // 'a' to 'z' or '\\'
// Each character of a UTF-8 text as one key.
void TypeText(TerminalSession& Session, const std::string& Utf8Text);

// ---- waiting; the terminal is read all the while ----
// "Quiet" counts from the later of the last output and the last key sent, so
// a wait right after a key gives the program at least the settle time to answer.
// True once Predicate holds and the terminal has been quiet for the settle time;
// false at the timeout, or at once when the program has ended and it does not hold.
// FirstHeld, when given, is set to the moment the predicate was first seen to
// hold in the stretch that ended the wait (for timing how soon a screen showed).
bool WaitUntil(TerminalSession& Session, const std::function<bool(TerminalSession&)>& Predicate,
               int TimeoutMilliseconds = DefaultWaitMilliseconds,
               std::chrono::steady_clock::time_point* FirstHeld = nullptr);
// Text (code page 437 bytes) anywhere in the row, or at the given column.
bool WaitForText(TerminalSession& Session, int Row, const std::string& Text,
                 int TimeoutMilliseconds = DefaultWaitMilliseconds);
bool WaitForTextAt(TerminalSession& Session, int Column, int Row, const std::string& Text,
                   int TimeoutMilliseconds = DefaultWaitMilliseconds);
// Until nothing has arrived for Milliseconds (or the program ended).
bool WaitForQuiet(TerminalSession& Session, int Milliseconds = SettleMilliseconds,
                  int TimeoutMilliseconds = DefaultWaitMilliseconds);
// Until the program has ended and its output is read. At the timeout the
// program is killed and the result is false.
bool WaitForExit(TerminalSession& Session, int TimeoutMilliseconds = DefaultWaitMilliseconds);

// ---- the terminal's size ----
// Resizes the emulator and the pseudo-terminal; the program gets SIGWINCH.
void ResizeTerminal(TerminalSession& Session, int Rows, int Columns);

// ---- ending from outside ----
void SendSignal(TerminalSession& Session, int Signal);
// Closes the master side: the program sees its terminal hang up.
void HangUp(TerminalSession& Session);

// ---- the exit status (valid once Ended) ----
bool ExitedNormally(const TerminalSession& Session);  // by exit(), not by a signal
int ExitCode(const TerminalSession& Session);         // -1 unless ExitedNormally
int EndingSignal(const TerminalSession& Session);     // 0 unless ended by a signal
std::string DescribeEnding(const TerminalSession& Session);

// ---- the screen ----
TerminalCell CellAt(TerminalSession& Session, int Column, int Row);
uint8_t CharAt(TerminalSession& Session, int Column, int Row);
uint8_t AttrAt(TerminalSession& Session, int Column, int Row);
// Code page 437 bytes of columns First to Last of the row (never-written cells are blanks).
std::string RowText(TerminalSession& Session, int Row, int First = 1, int Last = 0);  // Last 0: the last column
std::string TextAt(TerminalSession& Session, int Column, int Row, int Length);
bool RowIsBlank(TerminalSession& Session, int Row);
int CursorColumn(TerminalSession& Session);
int CursorRow(TerminalSession& Session);
// The whole screen as UTF-8 with row numbers, cursor and mode: for failure messages.
std::string ScreenDump(TerminalSession& Session);

// ---- the directory ----
std::string PathOf(const TerminalSession& Session, const std::string& Name);
bool FileExists(const TerminalSession& Session, const std::string& Name);
// False when the file cannot be read.
bool ReadFileBytes(const TerminalSession& Session, const std::string& Name, std::string& Contents);
std::vector<std::string> DirectoryEntries(const TerminalSession& Session);  // names, sorted

// ---- conversions (exposed for tests of the harness itself) ----
uint8_t CodePage437FromUnicode(uint32_t Glyph);
// A terminal colour index 0-15 (ANSI order) as a PC colour number 0-15.
int PcColourFromAnsi(int Index);
// Lines of standard error, without their line ends.
std::vector<std::string> ErrorLines(const TerminalSession& Session);

// ---- job control, terminal modes and the environment ----
// Starts the program as a shell with job control would: Child is a small
// stand-in for the shell that owns the pseudo-terminal, the program runs in a
// process group of its own in the foreground (so that a stop signal really
// stops it), and the stand-in ends as the program ended. When the program
// stops, the stand-in takes the terminal's foreground back and stops too (so
// that the stop can be waited for); ContinueProgram continues it, and it hands
// the foreground back to the program and continues it, as `fg` does.
bool StartProgramUnderJobControl(TerminalSession& Session, const TerminalOptions& Options);
// The program's own process: JobProgram under job control, Child otherwise.
pid_t ProgramProcess(const TerminalSession& Session);
void SignalProgram(TerminalSession& Session, int Signal);
// Under job control: until the program has stopped (the terminal is read all the while).
bool WaitForStop(TerminalSession& Session, int TimeoutMilliseconds = DefaultWaitMilliseconds);
// Under job control: the program in the foreground again and continued (`fg`).
void ContinueProgram(TerminalSession& Session);
// The pseudo-terminal's line modes as the program left them.
struct TerminalModes {
    bool Read = false;  // false when they could not be read
    bool Echo = false;
    bool Canonical = false;   // line by line, with line editing
    bool Signals = false;     // Ctrl-C, Ctrl-\ and Ctrl-Z send signals
};
TerminalModes ReadTerminalModes(const TerminalSession& Session);
// The same through any descriptor of the terminal (a second opening of the
// program's side stays readable after the program ended).
TerminalModes ReadTerminalModes(int Descriptor);

// ---- fixed dates for programs run without the harness's terminal ----
// The libfaketime library that StartProgram preloads for a fixed date; empty
// when faketime is not installed.
std::string FakeTimeLibraryPath();
