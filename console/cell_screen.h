// The 80 x 25 page of cells that every screen operation works on, laid out as
// PC display memory: for each cell a code page 437 character byte followed by
// its TextAttr byte, row by row. Screen coordinates are 1-based, column first.
// The output window is a rectangle of the page; writing, clearing and cursor
// positioning are relative to it and confined to it. Nothing here talks to the
// terminal: the back end draws the page when the program waits for the user.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int ScreenWidth = 80;
inline constexpr int ScreenHeight = 25;
inline constexpr int ScreenPageBytes = ScreenWidth * ScreenHeight * 2;
// Offset of a cell's character byte in ScreenPage; its TextAttr byte follows.
inline constexpr int CellOffset(int Column, int Row) { return ((Row - 1) * ScreenWidth + (Column - 1)) * 2; }

struct TextWindow {
    int Left, Top, Right, Bottom;  // screen columns and rows, inclusive
};

extern uint8_t ScreenPage[ScreenPageBytes];
extern uint8_t TextAttr;
extern TextWindow OutputWindow;
extern int CursorColumn;  // screen column of the cursor
extern int CursorRow;     // screen row of the cursor
// Cursor shape as the PC firmware keeps it: high byte first scan line, low
// byte last; bit 5 of the high byte hides the cursor.
extern uint16_t ConsoleCursorShape;

inline constexpr uint16_t StartCursorShape = 0x0607;

// Puts the page, window, cursor and colour in their start state.
void ResetCellScreen();

// A window outside the screen (or inverted) is ignored; a valid one becomes
// current and the cursor goes to its top-left cell.
void SetWindow(int Left, int Top, int Right, int Bottom);
// Sets the window corners without moving the cursor (used to restore a saved screen).
void RestoreWindowCorners(const TextWindow& Window);
void ClearWindow();
// Column and row relative to the output window; positions outside it are ignored.
void GotoXY(int Column, int Row);
int WhereX();
int WhereY();
// Values above 15 keep their low four bits and set the blink bit.
void SetForeground(int Colour);
void SetBackground(int Colour);

// Writes one byte: 7 bell, 8 backspace, 10 line feed, 13 carriage return;
// every other byte is shown as its code page 437 glyph.
void WriteChar(uint8_t Char);
void WriteText(std::string_view Text);
// Text followed by a line end (carriage return and line feed).
void WriteLine(std::string_view Text = {});
// Puts Chars in Attr into the cells from Column, Row of the output window
// rightwards, one byte a cell, without control characters, wrapping or
// scrolling; the cursor stays where it is. Cells outside the window are left
// alone, so a frame corner or a field in the window's last cell stays put.
void PutCells(int Column, int Row, std::string_view Chars, uint8_t Attr);

inline uint8_t CellChar(int Column, int Row) { return ScreenPage[CellOffset(Column, Row)]; }
inline uint8_t CellAttr(int Column, int Row) { return ScreenPage[CellOffset(Column, Row) + 1]; }
// The characters of one screen row, columns First to Last, as a string.
std::string ScreenRowText(int Row, int First = 1, int Last = ScreenWidth);

void SetCursorShape(uint16_t Shape);
// Sounds the bell once (the page is drawn first, so the user sees what the bell is about).
void SoundBell();
