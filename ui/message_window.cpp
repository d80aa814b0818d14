// Message windows, the double-line frame and the beep. Window arithmetic is
// in screen cells, 1-based, column first; frame corners are relative to the
// output window.
#include "ui/message_window.h"

#include <algorithm>

#include "console/cell_screen.h"
#include "ui/settings.h"

static constexpr int MinimumWindowWidth = 25;

// Code page 437 double-line frame characters.
static constexpr uint8_t FrameTopLeft = 201, FrameTopRight = 187, FrameBottomLeft = 200, FrameBottomRight = 188;
static constexpr uint8_t FrameHorizontal = 205, FrameVertical = 186;

// Foreground above 15 keeps its low four bits and sets blink; background takes three bits.
static void SetColours(int Foreground, int Background) {
    SetForeground(Foreground);
    SetBackground(Background);
}

// Half of a whole number, halves rounded up (8.5 gives 9, -0.5 gives 0).
static int HalfRoundedUp(int Value) {
    int Shifted = Value + 1;
    return Shifted >= 0 ? Shifted / 2 : -((-Shifted + 1) / 2);
}

// One frame cell at a window-relative position, put into the cell rather
// than written: a corner in the window's last cell must not wrap or scroll it.
static void PutFrameChar(int Column, int Row, uint8_t Char) {
    const char Cell = static_cast<char>(Char);
    PutCells(Column, Row, std::string_view(&Cell, 1), TextAttr);
}

void DrawFrame(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t Foreground, int16_t Background) {
    uint8_t Remembered = TextAttr;
    if (Foreground + Background > 0) SetColours(Foreground, Background);
    PutFrameChar(X1, Y1, FrameTopLeft);
    for (int Column = X1 + 1; Column < X2; ++Column) PutFrameChar(Column, Y1, FrameHorizontal);
    PutFrameChar(X2, Y1, FrameTopRight);
    for (int Row = Y1 + 1; Row < Y2; ++Row) {
        PutFrameChar(X1, Row, FrameVertical);
        PutFrameChar(X2, Row, FrameVertical);
    }
    PutFrameChar(X1, Y2, FrameBottomLeft);
    for (int Column = X1 + 1; Column < X2; ++Column) PutFrameChar(Column, Y2, FrameHorizontal);
    PutFrameChar(X2, Y2, FrameBottomRight);
    TextAttr = Remembered;
}

void OpenMessageWindow(uint8_t Width, uint8_t Height, uint8_t Foreground, uint8_t Background, std::string_view Title) {
    SaveScreen();

    int TextWidth = Width;
    int TextShift = 0;
    if (TextWidth < MinimumWindowWidth) {
        TextShift = (MinimumWindowWidth - TextWidth) / 2;
        TextWidth = MinimumWindowWidth;
    }
    int W = TextWidth + 6;
    int H = Height + 5;
    int X1 = (ScreenWidth - W) / 2;
    int Y1 = HalfRoundedUp(ScreenHeight - H);
    int X2 = X1 + W;
    int Y2 = Y1 + H;
    if (H < 10) {  // small windows sit one row lower
        ++Y1;
        ++Y2;
    }

    // The shadow: a black band right of and below the window once it is drawn over.
    if (X2 < ScreenWidth && Y2 < ScreenHeight) {
        TextAttr &= 0x8F;
        int ShadowRight = (X2 == 78 || X2 == 79) ? X2 + 1 : X2 + 2;
        SetWindow(X1 + 1, Y1 + 1, ShadowRight, Y2 + 1);
        ClearWindow();
    }

    if (Foreground + Background == 0)
        TextAttr = static_cast<uint8_t>(Settings.PrimaryColour & 0xFF);
    else if (Foreground == 0 && Background == 15)
        TextAttr = static_cast<uint8_t>(Settings.SecondaryColour & 0xFF);
    else
        SetColours(Foreground, Background);

    SetWindow(X1, Y1, X2, Y2);
    ClearWindow();
    DrawFrame(2, 2, static_cast<int16_t>(W), static_cast<int16_t>(H), 0, 0);

    if (!Title.empty()) {
        // A title wider than the frame is not shortened; it then starts at the window's left edge.
        int Column = std::max(1, (W - static_cast<int>(Title.size())) / 2);
        GotoXY(Column, 2);
        WriteChar(' ');
        WriteText(Title);
        WriteChar(' ');
    }

    SetWindow(X1 + 3 + TextShift, Y1 + 3, X2 - 3, Y2 - 2);
}

// On a PC this is a sweep of fifty 2 ms tones from 100 Hz to 5000 Hz; a
// terminal has one sound, its bell.
void Beep() { SoundBell(); }
