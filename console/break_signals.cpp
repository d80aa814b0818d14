// Break and the signal policy: the handlers only note the signal; the key
// reads and the screen writes act on it through CheckBreak, where the terminal
// can be given back safely. Faults are the exception: they cannot wait.
#include "console/break_signals.h"

#include <cstdlib>
#include <unistd.h>

#include "console/terminal_backend.h"
#include "system/exit_statuses.h"

volatile std::sig_atomic_t CaughtSignal = 0;

// A stop or a continue asks only for the terminal to be given back or taken
// again; every other signal handled here ends the program.
static bool StopsOrContinues(int Signal) {
    return Signal == SIGTSTP || Signal == SIGTTIN || Signal == SIGTTOU || Signal == SIGCONT;
}

// An ending signal already noted is never displaced by a later signal; a
// stop or continue not yet acted on gives way to whatever comes after it.
static void OnSignal(int Signal) {
    if (CaughtSignal == 0 || StopsOrContinues(CaughtSignal)) CaughtSignal = Signal;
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

// The system sets one signal's action per call, so each signal takes one:
// the handler goes in and the action it replaces comes back in the same call.
// A signal ignored when the program started (by the shell, or a caller that
// wants a full disk reported as an error rather than by SIGXFSZ) stays
// ignored: its action is put back, a second call for those few. Curses
// installs its handlers only where none was, so an ignored one still shows
// as such when this runs after the terminal is taken over. A fault's handler
// goes only where the default was: a sanitizer's or a debugger's own is put
// back.
static void Catch(int Signal, const struct sigaction& Action, bool OnlyOverDefault) {
    struct sigaction Previous = {};
    if (sigaction(Signal, &Action, &Previous) != 0) return;
    bool Plain = !(Previous.sa_flags & SA_SIGINFO);
    bool Keep = OnlyOverDefault ? !(Plain && Previous.sa_handler == SIG_DFL) : (Plain && Previous.sa_handler == SIG_IGN);
    if (Keep) sigaction(Signal, &Previous, nullptr);
}

void InstallBreakHandlers() {
    // Every signal waits while the actions change, so that none meets a
    // handler of ours that is about to give way to the action it replaced:
    // one still pending when an ignored action is put back is discarded, as
    // it would have been.
    sigset_t Everything;
    sigset_t Before;
    sigfillset(&Everything);
    sigprocmask(SIG_BLOCK, &Everything, &Before);

    struct sigaction Action = {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    // While one handler runs the others wait, so that each sees CaughtSignal whole.
    for (int Signal : EndingSignals) sigaddset(&Action.sa_mask, Signal);
    for (int Signal : StopSignals) sigaddset(&Action.sa_mask, Signal);
    sigaddset(&Action.sa_mask, SIGCONT);
    Action.sa_flags = 0;  // no SA_RESTART: a blocked read returns and the signal is seen
    for (int Signal : EndingSignals) Catch(Signal, Action, false);
    for (int Signal = SIGRTMIN; Signal <= SIGRTMAX; ++Signal) Catch(Signal, Action, false);
    for (int Signal : StopSignals) Catch(Signal, Action, false);
    // A continue without a stop of ours (after SIGSTOP, which cannot be caught)
    // still redraws the page: the terminal may have been used meanwhile.
    sigaction(SIGCONT, &Action, nullptr);

    struct sigaction Fault = {};
    Fault.sa_handler = OnFault;
    sigemptyset(&Fault.sa_mask);
    Fault.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int Signal : FaultSignals) Catch(Signal, Fault, true);

    sigprocmask(SIG_SETMASK, &Before, nullptr);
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
    if (CaughtSignal == SIGCONT) CaughtSignal = 0;
}

void CheckBreak() {
    for (;;) {
        int Signal = CaughtSignal;
        if (Signal == 0) return;
        if (!StopsOrContinues(Signal)) break;
        CaughtSignal = 0;
        if (Signal != SIGCONT && !StopCanBeContinued()) continue;
        if (Signal != SIGCONT) StopUntilContinued(Signal);
        // An ending signal that came while stopped is acted on without taking the terminal again.
        if (CaughtSignal == 0) BackendResume();
    }
    int Signal = CaughtSignal;
    if (Signal == SIGINT || Signal == SIGQUIT) {
        // Break: "^C" and a line break on the terminal once it is restored.
        CaughtSignal = 0;
        BackendStop(false);
        static const char Text[] = "^C\n";
        if (write(STDOUT_FILENO, Text, sizeof Text - 1) < 0) {
        }
        std::_Exit(SignalExitCode(Signal));
    }
    BackendStop(false);
    std::_Exit(SignalExitCode(Signal));
}
