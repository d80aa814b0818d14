// Key waits and cursor control. Both waits throw away everything typed while
// they wait: the last character read is the answer.
#include "ui/key_waits.h"

#include "console/cell_screen.h"
#include "console/keyboard.h"
#include "ui/message_window.h"
#include "ui/settings.h"

uint16_t CursorShape = StartCursorShape;

static constexpr uint16_t HiddenCursorBit = 0x2000;
static constexpr int KeyPromptColumn = 28;
static constexpr uint8_t BlinkBit = 0x80;

// Waits for a key, then reads every character already waiting; gives the last one.
static uint8_t ReadKeysUntilNoneWaits() {
    uint8_t Char = ReadKey();
    while (KeyPressed()) Char = ReadKey();
    return Char;
}

uint8_t WaitForKey() {
    // The row just below the text area: the open window's bottom border. The
    // whole-screen window has no row below it, and then no prompt is written.
    int PromptRow = OutputWindow.Bottom + 1;
    SetWindow(1, 1, ScreenWidth, ScreenHeight);
    if (PromptRow <= ScreenHeight) {
        GotoXY(KeyPromptColumn, PromptRow);
        WriteText(" press a key to continue ");
    }
    HideCursor();
    uint8_t Char = ReadKeysUntilNoneWaits();
    RestoreScreen();
    ShowCursor();
    return Char;
}

void PausePage() {
    HideCursor();
    uint8_t Remembered = TextAttr;
    if (Remembered == Settings.PrimaryColour)
        TextAttr = static_cast<uint8_t>(Settings.SecondaryColour & 0xFF);
    else
        TextAttr = Remembered ^ BlinkBit;
    // The window's corners counted from 0 give a position inside it: for the
    // whole screen column 24 of row 24, the screen's second-last row.
    int Left = OutputWindow.Left - 1, Right = OutputWindow.Right - 1, Bottom = OutputWindow.Bottom - 1;
    GotoXY((Left + Right - 30) / 2, Bottom);
    WriteText("   Press a key to continue   ");
    ReadKeysUntilNoneWaits();
    TextAttr = Remembered;
    ShowCursor();
}

void SaveCursorShape(uint16_t& Shape) { Shape = ConsoleCursorShape; }

void HideCursor() { SetCursorShape(static_cast<uint16_t>(HiddenCursorBit | (CursorShape & 0xFF))); }

void ShowCursor() { SetCursorShape(CursorShape); }
