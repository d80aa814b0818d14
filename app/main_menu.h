// The title screen with its banner, and the main menu window.
#pragma once
#include <cstdint>

// KIVORA_VERSION comes from the build (CMakeLists.txt).
inline constexpr const char* ProgramVersion = KIVORA_VERSION;

// Draws the title screen and the menu; returns the key pressed, upper-cased
// (an extended key comes back as its scan code).
uint8_t MainMenu();
// Writes the logo, the version line and the credits from row 2 of the screen.
void ShowBanner();
