// Key waits that close the program's screens (a message window's prompt, a
// report page's pause) and the text cursor's shape: saved at start-up, hidden
// while waiting, given back afterwards.
#pragma once
#include <cstdint>

// The cursor shape in force when the program started (high byte first scan
// line, low byte last); set once by SaveCursorShape.
extern uint16_t CursorShape;

// Writes " press a key to continue " on the bottom border of the open message
// window, waits, drops keys typed ahead, closes the window (RestoreScreen) and
// returns the last character read (an extended key gives its scan code).
uint8_t WaitForKey();
// Writes the page prompt on the screen's second-last row, waits and drops the
// keys; the prompt stays on the screen.
void PausePage();
void SaveCursorShape(uint16_t& Shape);
void HideCursor();
void ShowCursor();
