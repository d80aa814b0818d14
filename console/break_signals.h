// Break and the signal policy: Ctrl-\, SIGINT and SIGQUIT act as Break; SIGTERM,
// SIGHUP and the other signals whose default action ends the process end the
// program the same way without the "^C"; a stop (SIGTSTP, SIGTTIN, SIGTTOU)
// gives the terminal back and SIGCONT takes it again; a fault restores the
// terminal at once. The back end installs the handlers and ends its waits when
// a signal is caught; the key reads and the screen writes act on it.
#pragma once
#include <csignal>

// 0 none, or the signal caught and not yet acted on: one that asks the program
// to end, a stop or SIGCONT. A wait for keys ends as soon as it is non-zero.
extern volatile std::sig_atomic_t CaughtSignal;
// Acts on a caught signal: a stop gives the terminal back, stops the process
// and takes the terminal again when continued (the whole page is drawn
// afresh); Break and the ending signals restore the terminal and end the
// process with 128 + the signal number.
void CheckBreak();
// Installs the handlers for Break, the ending signals, the stops and SIGCONT;
// a signal ignored at the start stays ignored.
void InstallBreakHandlers();
