// Key queue between the back end and the program, line input and Break.
#include "console/keyboard.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <unistd.h>

#include "console/cell_screen.h"
#include "console/terminal_backend.h"

namespace {
struct QueuedKey {
    uint8_t Char;
    KeySource Source;
};
}  // namespace

static std::deque<QueuedKey> KeyQueue;
volatile std::sig_atomic_t PendingSignal = 0;

static constexpr uint8_t BreakKey = 28;  // Ctrl-backslash stands in for Ctrl-Break

// Between the paste marks; the next pasted key is the first of its paste.
static bool Pasting = false;
static bool PasteJustStarted = false;

void PushKey(uint8_t Char) {
    if (Char == BreakKey) {
        PendingSignal = SIGINT;
        return;
    }
    KeyQueue.push_back({Char, KeySource::Typed});
}

void PushExtendedKey(uint8_t ScanCode) {
    KeyQueue.push_back({0, KeySource::Typed});
    KeyQueue.push_back({ScanCode, KeySource::Typed});
}

// A pasted Ctrl-\ is text like any other byte, never Break.
static void PushPastedKey(uint8_t Char) {
    KeyQueue.push_back({Char, PasteJustStarted ? KeySource::PasteStart : KeySource::Pasted});
    PasteJustStarted = false;
}

bool PasteInProgress() { return Pasting; }

bool DeliverKey(PcKey Key, bool PageShown) {
    switch (Key.Action) {
    case KeyAction::PasteStart:
    case KeyAction::PasteEnd:
        Pasting = PasteJustStarted = Key.Action == KeyAction::PasteStart;
        return false;
    case KeyAction::Plain:
        if (Pasting) {
            if (!PageShown) return false;
            PushPastedKey(Key.Code);
            return true;
        }
        if (!PageShown && Key.Code != BreakKey) return false;
        PushKey(Key.Code);
        return true;
    case KeyAction::Extended:
        if (!PageShown) return false;
        PushExtendedKey(Key.Code);
        return true;
    case KeyAction::Refuse:
        if (!PageShown) return false;
        if (Pasting) {
            PushPastedKey(0);
            return true;
        }
        BackendBell();
        return false;
    case KeyAction::Ignore:
        break;
    }
    return false;
}

// A stop or a continue asks only for the terminal to be given back or taken
// again; every other signal handled here ends the program.
static bool StopsOrContinues(int Signal) {
    return Signal == SIGTSTP || Signal == SIGTTIN || Signal == SIGTTOU || Signal == SIGCONT;
}

// An ending signal already noted is never displaced by a later signal; a
// stop or continue not yet acted on gives way to whatever comes after it.
static void OnSignal(int Signal) {
    if (PendingSignal == 0 || StopsOrContinues(PendingSignal)) PendingSignal = Signal;
}

// The signals that end the program through CheckBreak, the terminal restored
// first: Break (SIGINT, SIGQUIT) and every signal whose default action ends
// the process and that comes from outside as a request rather than from a
// fault of the program itself. SIGKILL cannot be caught; the fault signals
// are below.
static const int EndingSignals[] = {
    SIGINT, SIGQUIT, SIGHUP,    SIGTERM, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
    SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
static const int StopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// A fault cannot wait for the next key read: its handler restores the
// terminal at once and then lets the signal's default action end the process
// (with the core dump, where that is enabled). Only where the default is in
// place: a sanitizer's or a debugger's own handlers are left alone.
static const int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

static void OnFault(int Signal) {
    BackendRestoreAfterFault();
    raise(Signal);  // the handler was reset on entry
}

// A signal ignored when the program started (by the shell, or a caller that
// wants a full disk reported as an error rather than by SIGXFSZ) stays
// ignored. Curses installs its handlers only where none was, so an ignored
// one still shows as such when this runs after the terminal is taken over.
static void Catch(int Signal, const struct sigaction& Action) {
    struct sigaction Current = {};
    if (sigaction(Signal, nullptr, &Current) != 0) return;
    if (!(Current.sa_flags & SA_SIGINFO) && Current.sa_handler == SIG_IGN) return;
    sigaction(Signal, &Action, nullptr);
}

void InstallBreakHandlers() {
    struct sigaction Action = {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    // While one handler runs the others wait, so that each sees PendingSignal whole.
    for (int Signal : EndingSignals) sigaddset(&Action.sa_mask, Signal);
    for (int Signal : StopSignals) sigaddset(&Action.sa_mask, Signal);
    sigaddset(&Action.sa_mask, SIGCONT);
    Action.sa_flags = 0;  // no SA_RESTART: a blocked read returns and the signal is seen
    for (int Signal : EndingSignals) Catch(Signal, Action);
    for (int Signal = SIGRTMIN; Signal <= SIGRTMAX; ++Signal) Catch(Signal, Action);
    for (int Signal : StopSignals) Catch(Signal, Action);
    // A continue without a stop of ours (after SIGSTOP, which cannot be caught)
    // still redraws the page: the terminal may have been used meanwhile.
    sigaction(SIGCONT, &Action, nullptr);

    struct sigaction Fault = {};
    Fault.sa_handler = OnFault;
    sigemptyset(&Fault.sa_mask);
    Fault.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int Signal : FaultSignals) {
        struct sigaction Current = {};
        if (sigaction(Signal, nullptr, &Current) == 0 && !(Current.sa_flags & SA_SIGINFO) &&
            Current.sa_handler == SIG_DFL)
            sigaction(Signal, &Fault, nullptr);
    }
}

// Job control can continue a stopped program only where its process group
// has a parent in the same session outside it (a shell). Otherwise the group
// is orphaned and the system discards a stop signal's default action; so is
// the stop here, rather than giving the terminal back only to take it again.
static bool StopCanBeContinued() {
    pid_t Parent = getppid();
    return getsid(Parent) == getsid(0) && getpgid(Parent) != getpgrp();
}

// Gives the terminal back, stops by the same signal (so that the shell
// reports the stop as it would for any program), and takes the terminal again
// once continued.
static void StopUntilContinued(int Signal) {
    BackendSuspend();
    struct sigaction Default = {};
    Default.sa_handler = SIG_DFL;
    sigemptyset(&Default.sa_mask);
    struct sigaction Ours = {};
    sigaction(Signal, &Default, &Ours);
    raise(Signal);  // returns once continued
    sigaction(Signal, &Ours, nullptr);
    // The continue's own SIGCONT has been noted by now.
    if (PendingSignal == SIGCONT) PendingSignal = 0;
}

void CheckBreak() {
    for (;;) {
        int Signal = PendingSignal;
        if (Signal == 0) return;
        if (!StopsOrContinues(Signal)) break;
        PendingSignal = 0;
        if (Signal != SIGCONT && !StopCanBeContinued()) continue;
        if (Signal != SIGCONT) StopUntilContinued(Signal);
        // An ending signal that came while stopped is acted on without taking the terminal again.
        if (PendingSignal == 0) BackendResume();
    }
    int Signal = PendingSignal;
    if (Signal == SIGINT || Signal == SIGQUIT) {
        // Break: "^C" and a line break on the screen, then on the terminal once it is restored.
        PendingSignal = 0;
        WriteText("^C");
        WriteLine();
        BackendStop(false);
        static const char Text[] = "^C\n";
        if (write(STDOUT_FILENO, Text, sizeof Text - 1) < 0) {
        }
        std::_Exit(128 + Signal);
    }
    BackendStop(false);
    std::_Exit(128 + Signal);
}

// Outside a field a paste is ignored: its keys go unread.
static void DropPastedKeys() {
    while (!KeyQueue.empty() && KeyQueue.front().Source != KeySource::Typed) KeyQueue.pop_front();
}

bool KeyPressed() {
    CheckBreak();
    DropPastedKeys();
    if (KeyQueue.empty()) {
        BackendPresent();
        BackendFetchKeys(false);
        CheckBreak();
        DropPastedKeys();
    }
    return !KeyQueue.empty();
}

// Waits until the queue holds a key; with TakePasted false pasted ones do not count.
static QueuedKey TakeKey(bool TakePasted) {
    CheckBreak();
    for (;;) {
        if (!TakePasted) DropPastedKeys();
        if (!KeyQueue.empty()) break;
        BackendPresent();
        BackendFetchKeys(true);
        CheckBreak();
    }
    QueuedKey Key = KeyQueue.front();
    KeyQueue.pop_front();
    return Key;
}

uint8_t ReadKey() { return TakeKey(false).Char; }

uint8_t ReadKeyOrPasted(KeySource& Source) {
    QueuedKey Key = TakeKey(true);
    Source = Key.Source;
    return Key.Char;
}

void DiscardQueuedKeys() { KeyQueue.clear(); }

std::string ReadLine() {
    static constexpr std::size_t MaxLine = 126;
    std::string Line;
    for (;;) {
        uint8_t Char = ReadKey();
        if (Char == 0) {
            ReadKey();  // the scan code of an extended key: no meaning here
            continue;
        }
        if (Char == 13) {
            WriteLine();
            return Line;
        }
        if (Char == 8) {
            if (!Line.empty()) {
                Line.pop_back();
                WriteText("\b \b");
            }
            continue;
        }
        if (Char == 27) {
            while (!Line.empty()) {
                Line.pop_back();
                WriteText("\b \b");
            }
            continue;
        }
        if (Char < 32 || Line.size() >= MaxLine) continue;
        Line += static_cast<char>(Char);
        WriteChar(Char);
    }
}
