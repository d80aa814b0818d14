// The title screen with its banner, and the main menu window.
#pragma once
#include <cstdint>

inline constexpr const char* ProgramVersion = "2.30";

// Draws the title screen and the menu; returns the key pressed, upper-cased
// (an extended key comes back as its scan code).
uint8_t MainMenu();
// Writes the logo, the version line and the credits from row 2 of the screen.
void ShowBanner();
