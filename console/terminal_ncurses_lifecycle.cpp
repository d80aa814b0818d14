// The ncursesw back end's life: taking the terminal (refusing one that cannot
// run a full-screen program before anything is drawn), giving it back at the
// end and while the process is stopped, taking it again when continued, and
// the restore after a fault, where only async-signal-safe calls may run.
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "console/break_signals.h"
#include "console/terminal_backend.h"
#include "console/terminal_ncurses_state.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>  // last: it defines many lower-case macros

BackendSession Session;

// Pasted text arrives between markers while the program holds the terminal.
static constexpr char BracketedPasteOn[] = "\033[?2004h";

// The terminal modes the program started with, and for a fault the bytes that
// leave full-screen mode, both worked out when the terminal was taken over.
static termios StartModes = {};
static bool StartModesKnown = false;
static char FaultRestoreBytes[512];
static std::size_t FaultRestoreLength = 0;

// An unknown type of the xterm family (as terminals announce themselves over
// ssh) runs as the common xterm, which every refusal also names as a way out.
static constexpr char XtermStandIn[] = "xterm-256color";

// The refusal's one line on standard error; false, the answer of a refused start.
static bool RefuseTerminal(const char* Type, const char* Reason) {
    std::fprintf(stderr, "kivora: cannot run on terminal type \"%s\": %s; run it with a known type, for example: "
                 "TERM=%s kivora\n",
                 Type, Reason, XtermStandIn);
    return false;
}

// Why the terminal database refused the type, in setupterm's answer: 1 a
// hard-copy terminal, 0 a type the database lacks, -1 no database.
static const char* DatabaseRefusal(int Error) {
    return Error == 1   ? "it is a hard-copy terminal"
           : Error == 0 ? "it is not in the terminal database"
                        : "the terminal database cannot be found";
}

// What the description must offer: no hard copy, and cursor addressing.
static const char* DescriptionRefusal() {
    if (tigetflag("hc") > 0) return "it is a hard-copy terminal";
    if (TerminalString("cup") == nullptr) return "it has no cursor addressing, which a full-screen program needs";
    return nullptr;
}

// Without a terminal on both sides there is nothing to take over, whatever
// the type; the command-line modes need none.
static bool RefuseWithoutTerminal() {
    const char* Side = !isatty(STDIN_FILENO) && !isatty(STDOUT_FILENO) ? "standard input and output are"
                       : !isatty(STDIN_FILENO)                          ? "standard input is"
                                                                        : "standard output is";
    std::fprintf(stderr,
                 "kivora: %s not a terminal: the full-screen program needs one "
                 "(for the report as text, use kivora report)\n",
                 Side);
    return false;
}

// The user is told at exit when the stand-in ran.
static const char* StandInFor = nullptr;  // the type that was not known, while its stand-in runs

static bool StartCurses(const char* Type) { return newterm(Type, stdout, stdin) != nullptr; }

// Curses reads the description (once) as it starts. Where it cannot start,
// the database is asked why; where the description lacks what the program
// needs, curses has changed nothing but the terminal modes, which are put
// back, and has sent nothing yet. False after the refusal's line.
static bool TakeTerminal() {
    const char* Type = std::getenv("TERM");
    if (Type == nullptr || *Type == 0) return RefuseTerminal("", "TERM is not set");
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return RefuseWithoutTerminal();
    // The size is the terminal's own: LINES and COLUMNS left in the
    // environment by a shell or a script are often stale. Curses then asks
    // the terminal at the start and at every resize, and sets the two
    // variables (where they are set) to what the terminal answered.
    use_tioctl(TRUE);
    StartModesKnown = tcgetattr(STDIN_FILENO, &StartModes) == 0;
    if (!StartCurses(Type)) {
        int Error = 0;
        if (setupterm(Type, STDOUT_FILENO, &Error) == OK) return RefuseTerminal(Type, "curses cannot start on it");
        bool Unknown = Error == 0;
        if (Unknown && std::strncmp(Type, "xterm-", 6) == 0 && StartCurses(XtermStandIn)) {
            StandInFor = Type;
        } else {
            return RefuseTerminal(Type, DatabaseRefusal(Error));
        }
    }
    if (const char* Reason = DescriptionRefusal()) {
        if (StartModesKnown) tcsetattr(STDIN_FILENO, TCSANOW, &StartModes);
        return RefuseTerminal(Type, Reason);
    }
    return true;
}

// Reads a small regular file whole, opened without blocking (never a FIFO or a device).
static void SendInitialisationFile(const char* File) {
    int Descriptor;
    do Descriptor = open(File, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (Descriptor < 0 && errno == EINTR);
    if (Descriptor < 0) return;
    struct stat Status = {};
    if (fstat(Descriptor, &Status) == 0 && S_ISREG(Status.st_mode) && Status.st_size <= 4096) {
        char Buffer[4096];
        std::size_t Got = 0;
        while (Got < sizeof Buffer) {
            ssize_t Count = read(Descriptor, Buffer + Got, sizeof Buffer - Got);
            if (Count < 0 && errno == EINTR) continue;
            if (Count <= 0) break;
            Got += static_cast<std::size_t>(Count);
        }
        TerminalOutput.append(Buffer, Got);
    }
    close(Descriptor);
}

// The terminal description's initialisation strings, in the order a terminal
// reset sends them, so that the terminal is in the state the description
// assumes. A program the description names (iprog) is not run: a program the
// terminal database names is no business of ours to start, and none of the
// common descriptions has one.
static void SendInitialisationStrings() {
    SendString(TerminalString("is1"));
    SendString(TerminalString("is2"));
    if (const char* File = TerminalString("if")) SendInitialisationFile(File);
    SendString(TerminalString("is3"));
    FlushTerminalOutput();
}

static void PrepareFaultRestore() {
    TerminalOutput += BracketedPasteOff;
    SendString(Terminal.LineDrawingOff);
    SendString(Terminal.ResetAttributes);
    SendString(Terminal.CursorShapes[1]);
    SendString(TerminalString("rmkx"));
    SendString(TerminalString("rmcup"));
    FaultRestoreLength = TerminalOutput.size() < sizeof FaultRestoreBytes ? TerminalOutput.size() : sizeof FaultRestoreBytes;
    std::memcpy(FaultRestoreBytes, TerminalOutput.data(), FaultRestoreLength);
    TerminalOutput.clear();
}

static void RestoreAtExit() { BackendStop(false); }

bool BackendStart() {
    if (Session.Started) return true;
    // The character type is all curses needs; numbers and dates keep the C
    // conventions that the rest of the program is written for.
    std::setlocale(LC_CTYPE, "");
    // A terminal that went away shows as a failed write and then as a hang-up
    // at the next read, never as a signal in the middle of an update; the
    // print library ignores SIGPIPE too once it has run.
    std::signal(SIGPIPE, SIG_IGN);
    if (!TakeTerminal()) return false;
    // Curses has sent nothing yet: it keeps its first output (the alternate
    // screen, the scroll region) until the keypad mode goes out. The
    // description's initialisation strings go first, so that none of them
    // (a reset that leaves the alternate screen or the keypad mode) undoes it.
    SendInitialisationStrings();
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    // Curses never draws: the page goes out through the back end's own
    // writer, and stdscr stays untouched so that a key read never refreshes
    // it. One update sends the rest of what curses keeps for its first output
    // (the line-drawing set's enabling), which would otherwise wait for the
    // first beep and land in the middle of a screen.
    untouchwin(stdscr);
    doupdate();
    TerminalOutput += BracketedPasteOn;
    FlushTerminalOutput();
    LearnTerminalOutput();
    PrepareFaultRestore();
    ForgetShownTerminal();
    LearnTerminalKeys();
    // Ours replace the handlers curses installs, so that every signal ends through CheckBreak.
    InstallBreakHandlers();
    static bool SafetyNetRegistered = false;
    if (!SafetyNetRegistered) SafetyNetRegistered = std::atexit(RestoreAtExit) == 0;
    Session.Suspended = false;
    Session.Started = true;
    return true;
}

void BackendStop(bool ShowFinalPage) {
    if (!Session.Started) return;
    Session.Started = false;
    if (!Session.Suspended) GiveTerminalBack();
    Session.Suspended = false;
    if (ShowFinalPage) WriteFinalPage();
    if (StandInFor)
        std::fprintf(stderr, "kivora: terminal type \"%s\" is not in the terminal database; ran as %s\n", StandInFor,
                     XtermStandIn);
    StandInFor = nullptr;
}

// The terminal is ours to change: the process is in its foreground group.
// A job stopped or continued in the background leaves it to the foreground job.
static bool InForeground() { return tcgetpgrp(STDOUT_FILENO) == getpgrp(); }

void BackendSuspend() {
    if (!Session.Started || Session.Suspended || !InForeground()) return;
    GiveTerminalBack();
    Session.Suspended = true;
}

void BackendResume() {
    if (!Session.Started || !InForeground()) return;
    if (Session.Suspended) {
        // Curses' update after its end takes the terminal again: the program's
        // modes, the alternate screen, the keypad mode, the scroll region.
        untouchwin(stdscr);
        doupdate();
        Session.Suspended = false;
        // A program run while stopped may have changed the second character set.
        SendString(TerminalString("enacs"));
    } else {
        // Continued from a stop that was not ours: the modes may have been
        // changed meanwhile (curses sends the keypad mode again with them).
        reset_prog_mode();
    }
    // Curses sends the keypad mode only when it starts.
    SendString(TerminalString("smkx"));
    TerminalOutput += BracketedPasteOn;
    ForgetShownTerminal();
    BackendPresent();
}

// TCSANOW: the output may be stalled (flow control, a reader that stopped),
// and a drain would then never end inside the handler.
void BackendRestoreAfterFault() {
    if (!Session.Started || Session.Suspended) return;
    for (std::size_t Done = 0; Done < FaultRestoreLength;) {
        ssize_t Wrote = write(STDOUT_FILENO, FaultRestoreBytes + Done, FaultRestoreLength - Done);
        if (Wrote <= 0 && errno != EINTR) break;
        if (Wrote > 0) Done += static_cast<std::size_t>(Wrote);
    }
    if (StartModesKnown) tcsetattr(STDIN_FILENO, TCSANOW, &StartModes);
}
