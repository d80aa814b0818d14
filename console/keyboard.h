// PC-style keyboard over the back end: one read gives one character, an
// extended key gives character 0 and then its scan code. Also line input with
// echo. Every read acts first on a signal caught meanwhile (break_signals.h),
// and Ctrl-\ is taken as Break.
#pragma once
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
