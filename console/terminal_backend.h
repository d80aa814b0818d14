// The small set of functions that a terminal back end provides. Two back ends
// implement them: the ncursesw one (terminal_ncurses_*.cpp), linked into the
// program, and terminal_headless.cpp, linked into the unit tests. The choice
// is made at link time.
#pragma once

// Takes over the terminal. A terminal that cannot run a full-screen program is
// refused before anything is drawn: one line on standard error says why, and
// the answer is false.
bool BackendStart();
// Gives the terminal back. With ShowFinalPage the text of the final page (its
// rows up to the last one that is not blank) is written after leaving
// full-screen mode, in the terminal's own colours. Safe to call twice.
void BackendStop(bool ShowFinalPage);
// Before the process stops: gives the terminal back as BackendStop does (the
// curses state is kept). Does nothing where the terminal is another job's.
void BackendSuspend();
// After the process continued (from a stop of ours, or any other): takes the
// terminal again and draws the whole page afresh, forgetting what it showed.
void BackendResume();
// From the handler of a fault signal, with async-signal-safe calls only:
// leaves full-screen mode and puts the terminal's modes back as they were at
// the start, so that the shell is usable after a crash.
void BackendRestoreAfterFault();
// Draws the cell page, the cursor position and the cursor shape on the terminal.
void BackendPresent();
// Reads what the terminal has typed, translated to PC key codes and handed to
// PushKey / PushExtendedKey (keyboard.h). With Wait it blocks until at least
// one key arrived or a signal wants attention; without, it only takes what is
// already there.
void BackendFetchKeys(bool Wait);
void BackendBell();
