// The one-line field editor used by the installation dialogue: edits a text
// or a whole number in place at the cursor, in a highlight colour, and tells
// which key ended the edit.
#pragma once
#include <cstdint>
#include <string>

// Insert (true) or overwrite mode; every edit starts and ends in overwrite mode.
extern bool InsertMode;

// ExitKey: 0 Esc; 1 Enter, Ctrl-N or Ctrl-Q; 2 a character typed into the
// last cell; 3 Ctrl-C; otherwise the scan code of an extended key that the
// editor does not handle (72 Up, 80 Down, 59-68 F1-F10, ...).
// A text comes back as exactly Width characters, blank-padded at the end.
void EditField(std::string& Value, int16_t Width, int16_t& ExitKey);
// A number comes back as a 16-bit value, 0 for an empty or unreadable entry.
void EditField(int16_t& Value, int16_t Width, int16_t& ExitKey);
