// Framed, shadowed message windows centred on the screen, the double-line
// frame and the beep. A window is closed with RestoreScreen, so its
// declaration (ui/screen_save.h) comes with this header.
#pragma once
#include <cstdint>
#include <string_view>

#include "ui/screen_save.h"

// Saves the screen, draws the shadow, the window, its frame and title, and
// leaves the output window set to the text area (Width + 1 columns by Height
// + 1 rows) with the cursor at its top left and TextAttr the window colour.
// Foreground 0 with Background 15 selects the secondary colour, 0 with 0 the primary one.
void OpenMessageWindow(uint8_t Width, uint8_t Height, uint8_t Foreground, uint8_t Background, std::string_view Title);
// A double-line box with corners (X1, Y1) and (X2, Y2) of the output window,
// in the given colours, or in the colour in force when both are 0.
void DrawFrame(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t Foreground, int16_t Background);
// The short rising tone that goes with errors and confirmations.
void Beep();
