// Cell page, output window and cursor. All positions here are screen columns
// and rows (1-based); the window-relative forms are converted at the edges.
#include "console/cell_screen.h"

#include <cstring>

#include "console/break_signals.h"
#include "console/terminal_backend.h"

// Keeps the page of character and attribute cells in memory and applies writes, scrolling and
// colours to it. WriteChar and WriteText let CheckBreak act on a caught signal, then feed PutChar,
// which pulls the cursor back into the window, handles four control codes and wraps or scrolls.
// PutCells stores cells directly and leaves the cursor alone. The cursor is held in screen
// coordinates, so GotoXY, WhereX and WhereY convert by the window's corner.
uint8_t ScreenPage[ScreenPageBytes];
uint8_t TextAttr = 7;
TextWindow OutputWindow = {1, 1, ScreenWidth, ScreenHeight};
int CursorColumn = 1;
int CursorRow = 1;
uint16_t ConsoleCursorShape = StartCursorShape;

// The corners are inclusive and unchecked, so they must lie on the page.
static void FillCells(int Left, int Top, int Right, int Bottom) {
    for (int Row = Top; Row <= Bottom; ++Row)
        for (int Column = Left; Column <= Right; ++Column) {
            uint8_t* Cell = &ScreenPage[CellOffset(Column, Row)];
            Cell[0] = ' ';
            Cell[1] = TextAttr;
        }
}

void ResetCellScreen() {
    // Set before FillCells, which paints the blanks with TextAttr.
    TextAttr = 7;
    OutputWindow = {1, 1, ScreenWidth, ScreenHeight};
    FillCells(1, 1, ScreenWidth, ScreenHeight);
    CursorColumn = 1;
    CursorRow = 1;
    ConsoleCursorShape = StartCursorShape;
}

void SetWindow(int Left, int Top, int Right, int Bottom) {
    if (Left < 1 || Top < 1 || Right > ScreenWidth || Bottom > ScreenHeight || Left > Right || Top > Bottom)
        return;
    OutputWindow = {Left, Top, Right, Bottom};
    CursorColumn = Left;
    CursorRow = Top;
}

void RestoreWindowCorners(const TextWindow& Window) {
    if (Window.Left < 1 || Window.Top < 1 || Window.Right > ScreenWidth || Window.Bottom > ScreenHeight ||
        Window.Left > Window.Right || Window.Top > Window.Bottom)
        return;
    // The cursor may now lie outside the window; the next PutChar brings it back.
    OutputWindow = Window;
}

void ClearWindow() {
    FillCells(OutputWindow.Left, OutputWindow.Top, OutputWindow.Right, OutputWindow.Bottom);
    CursorColumn = OutputWindow.Left;
    CursorRow = OutputWindow.Top;
}

void GotoXY(int Column, int Row) {
    int X = OutputWindow.Left + Column - 1;
    int Y = OutputWindow.Top + Row - 1;
    if (Column < 1 || Row < 1 || X > OutputWindow.Right || Y > OutputWindow.Bottom)
        return;
    CursorColumn = X;
    CursorRow = Y;
}

int WhereX() { return CursorColumn - OutputWindow.Left + 1; }
int WhereY() { return CursorRow - OutputWindow.Top + 1; }

void SetForeground(int Colour) {
    // Any of bits 4 to 7 turns blink on: 20 (0x14) gives colour 4 with bit 7 set. The background
    // bits stay.
    uint8_t Blink = (Colour & 0xF0) ? 0x80 : 0;
    TextAttr = static_cast<uint8_t>((TextAttr & 0x70) | (Colour & 0x0F) | Blink);
}

void SetBackground(int Colour) {
    TextAttr = static_cast<uint8_t>((TextAttr & 0x8F) | ((Colour & 7) << 4));
}

static void ScrollWindowUp() {
    const TextWindow& W = OutputWindow;
    int Bytes = (W.Right - W.Left + 1) * 2;
    // Going top down, each row is read before it is overwritten. A one-row window skips the loop
    // and is only blanked.
    for (int Row = W.Top; Row < W.Bottom; ++Row)
        std::memmove(&ScreenPage[CellOffset(W.Left, Row)], &ScreenPage[CellOffset(W.Left, Row + 1)], Bytes);
    FillCells(W.Left, W.Bottom, W.Right, W.Bottom);
}

// A cursor left outside the window (after the window changed under it) is
// brought back inside before anything is written.
static void KeepCursorInWindow() {
    // A column off either side goes to the left edge, while a row goes to the nearer edge.
    if (CursorColumn < OutputWindow.Left || CursorColumn > OutputWindow.Right) CursorColumn = OutputWindow.Left;
    if (CursorRow < OutputWindow.Top) CursorRow = OutputWindow.Top;
    if (CursorRow > OutputWindow.Bottom) CursorRow = OutputWindow.Bottom;
}

static void LineFeed() {
    if (CursorRow >= OutputWindow.Bottom) {
        CursorRow = OutputWindow.Bottom;
        ScrollWindowUp();
    } else {
        ++CursorRow;
    }
}

static void PutChar(uint8_t Char) {
    KeepCursorInWindow();
    switch (Char) {
    case 7:
        SoundBell();
        return;
    case 8:
        // Backspace only moves the cursor; the cell keeps its character.
        if (CursorColumn > OutputWindow.Left) --CursorColumn;
        return;
    case 10:
        LineFeed();
        return;
    case 13:
        CursorColumn = OutputWindow.Left;
        return;
    default:
        break;
    }
    uint8_t* Cell = &ScreenPage[CellOffset(CursorColumn, CursorRow)];
    Cell[0] = Char;
    Cell[1] = TextAttr;
    // The wrap comes at once, so filling the window's bottom right cell scrolls it.
    if (++CursorColumn > OutputWindow.Right) {
        CursorColumn = OutputWindow.Left;
        LineFeed();
    }
}

void WriteChar(uint8_t Char) {
    CheckBreak();
    PutChar(Char);
}

void WriteText(std::string_view Text) {
    CheckBreak();
    for (char C : Text) PutChar(static_cast<uint8_t>(C));
}

void WriteLine(std::string_view Text) {
    WriteText(Text);
    // Text that ends exactly in the last column has already wrapped, so this line end moves down
    // one more row.
    PutChar(13);
    PutChar(10);
}

void PutCells(int Column, int Row, std::string_view Chars, uint8_t Attr) {
    CheckBreak();
    int Y = OutputWindow.Top + Row - 1;
    if (Row < 1 || Y > OutputWindow.Bottom) return;
    for (std::size_t I = 0; I < Chars.size(); ++I) {
        int X = OutputWindow.Left + Column - 1 + static_cast<int>(I);
        // Each cell is tested by itself, so clipped text keeps its visible part: with Column 0 the
        // second character lands on the left edge.
        if (X < OutputWindow.Left || X > OutputWindow.Right) continue;
        uint8_t* Cell = &ScreenPage[CellOffset(X, Y)];
        Cell[0] = static_cast<uint8_t>(Chars[I]);
        Cell[1] = Attr;
    }
}

std::string ScreenRowText(int Row, int First, int Last) {
    std::string Text;
    if (Row < 1 || Row > ScreenHeight) return Text;
    for (int Column = First < 1 ? 1 : First; Column <= Last && Column <= ScreenWidth; ++Column)
        Text += static_cast<char>(CellChar(Column, Row));
    return Text;
}

void SetCursorShape(uint16_t Shape) { ConsoleCursorShape = Shape; }

void SoundBell() {
    BackendPresent();
    BackendBell();
}
