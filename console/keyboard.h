// PC-style keyboard over the back end: one read gives one character, an
// extended key gives character 0 and then its scan code. Also line input with
// echo and the Break handling (Ctrl-\, SIGINT, SIGQUIT; SIGTERM, SIGHUP and the
// other signals whose default action ends the process end the program the same
// way without the "^C"), and job control (a stop gives the terminal back, a
// continue takes it again).
#pragma once
#include <csignal>
#include <cstdint>
#include <string>

// True when a key is waiting (draws the page first and looks at the terminal).
bool KeyPressed();
// Waits for a key and returns its character (0 for an extended key; the next
// read gives its scan code).
uint8_t ReadKey();
// Line input with echo: Backspace deletes the last character, Esc the whole
// line, Enter ends it (the line end is echoed). At most 126 characters.
std::string ReadLine();
// Drops every key that is waiting, without looking at the terminal again.
void DiscardQueuedKeys();

// Called by the back ends for each key they translate.
void PushKey(uint8_t Char);
void PushExtendedKey(uint8_t ScanCode);

// Signal state: 0 none, or the signal number that wants attention: one that
// asks the program to end, a stop (SIGTSTP, SIGTTIN, SIGTTOU) or SIGCONT.
// A wait for keys ends as soon as it is non-zero.
extern volatile std::sig_atomic_t PendingSignal;
// Acts on a pending signal: a stop gives the terminal back, stops the process
// and takes the terminal again when continued (the whole page is drawn
// afresh); Break and the ending signals restore the terminal and end the
// process with 128 + the signal number.
void CheckBreak();
// Installs the handlers for Break, the ending signals, the stops and SIGCONT;
// a signal ignored at the start stays ignored.
void InstallBreakHandlers();
