// The one screen save buffer: a copy of the cell page with the output window
// and the colour in force, taken when a message window opens and put back to
// close it.
#pragma once
#include <cstdint>

// The 4000 bytes of the cell page, then the output window's top-left and
// bottom-right corners (column byte, row byte, both 0-based), then TextAttr.
inline constexpr int ScreenSaveBytes = 4005;
extern uint8_t* ScreenSave;

// Allocates the save buffer once, at start-up; running out of memory is a run-time error.
void AllocateScreenSave();
// Copies the page, the output window and TextAttr into ScreenSave (overwriting the last save).
void SaveScreen();
// Copies them back; the cursor stays where it is.
void RestoreScreen();
