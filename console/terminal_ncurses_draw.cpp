// The ncursesw back end's drawing: the 80 x 25 page at the top left of the
// terminal, only the cells that changed since the last update, with runs of
// blanks erased where that is shorter, then the cursor; on a terminal of
// fewer rows, the page without some of its empty rows (row_fit.h); or, on a
// terminal too small for the page, the request to enlarge it. Terminal rows
// and columns are 0-based; the cell page's are 1-based.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/code_page_437.h"
#include "console/row_fit.h"
#include "console/terminal_backend.h"
#include "console/terminal_ncurses_state.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>  // last: it defines many lower-case macros

static bool IsBlank(uint8_t Char) { return CodePage437Glyphs[Char] == U' '; }

// Erased cells look like blanks in Attr: the terminal erases in the pen's
// colour, or Attr has no colour (bold and blink do not change how a blank
// looks). Reverse video never: terminals erase in the background colour
// alone, so a reverse blank must be written.
static bool ErasesAs(uint8_t Attr) {
    Pen Look = PenOf(Attr);
    if (Look.Reverse) return false;
    if (Terminal.BackColourErase) return true;
    return Look.Foreground < 0 && Look.Background < 0;
}

// The page rows the terminal shows, top to bottom: all 25, or on a terminal
// of fewer rows the page without some of its empty rows. Page row
// ShownRows.Rows[M] is drawn on terminal row M, and Shown.Page holds what
// each terminal row shows.
static RowFit ShownRows;

// The page's cell at PageOffset is what the terminal shows at ShownOffset.
static bool CellShown(int PageOffset, int ShownOffset) {
    return Shown.PageValid && Shown.Page[ShownOffset] == ScreenPage[PageOffset] &&
           Shown.Page[ShownOffset + 1] == ScreenPage[PageOffset + 1];
}

// Blanks in one colour from Column on, up to the first cell that differs.
static int BlankRun(int PageRow, int Column) {
    int Offset = CellOffset(Column + 1, PageRow + 1);
    uint8_t Attr = ScreenPage[Offset + 1];
    int Length = 0;
    while (Column + Length < ScreenWidth) {
        int At = Offset + Length * 2;
        if (!IsBlank(ScreenPage[At]) || ScreenPage[At + 1] != Attr) break;
        ++Length;
    }
    return Length;
}

// Up to four unchanged cells before the next changed one, each a plain ASCII
// character in the pen's colour: writing them again is shorter than a cursor move.
static bool GapIsCheap(int PageRow, int Row, int Column) {
    for (int Gap = 0; Gap < 4 && Column + Gap < ScreenWidth; ++Gap) {
        int Offset = CellOffset(Column + Gap + 1, PageRow + 1);
        if (!CellShown(Offset, CellOffset(Column + Gap + 1, Row + 1))) return Gap > 0;
        uint8_t Char = ScreenPage[Offset];
        if (ScreenPage[Offset + 1] != Shown.PenAttr || GlyphOf(Char).Length == 0 || CodePage437Glyphs[Char] >= 0x80)
            return false;
    }
    return false;
}

static void WriteGlyph(uint8_t Char) {
    SendGlyph(Char);
    Shown.Cursor = CursorAfterGlyph(Shown.Cursor);
}

// The changed cells of page row PageRow on terminal row Row, left to right;
// long runs of blanks are erased rather than written, where the terminal
// erases in the current colour.
static void DrawRow(int PageRow, int Row) {
    const CursorTerminal& Cursor = Terminal.Cursor;
    for (int Column = 0; Column < ScreenWidth;) {
        int Offset = CellOffset(Column + 1, PageRow + 1);
        if (CellScrollsTerminal(Cursor, Row, Column)) break;
        if (CellShown(Offset, CellOffset(Column + 1, Row + 1))) {
            if (Shown.Cursor == CursorPlace{Row, Column} && !Shown.LineDrawing && GapIsCheap(PageRow, Row, Column))
                WriteGlyph(ScreenPage[Offset]);
            ++Column;
            continue;
        }
        uint8_t Char = ScreenPage[Offset];
        uint8_t Attr = ScreenPage[Offset + 1];
        int Blanks = IsBlank(Char) ? BlankRun(PageRow, Column) : 0;
        MoveCursorTo(Row, Column);
        SetPen(Attr);
        bool Erasable = Blanks > 0 && ErasesAs(Attr);
        if (Erasable && Column + Blanks == ScreenWidth && Terminal.EraseToLineEnd && TerminalFitsPage(Cursor)) {
            SendString(Terminal.EraseToLineEnd);
            Column = ScreenWidth;
            continue;
        }
        if (Erasable && Blanks >= 8 && Terminal.EraseCharacters) {
            SendWithParameter(Terminal.EraseCharacters, Blanks);
            Column += Blanks;
            continue;
        }
        WriteGlyph(Char);
        ++Column;
    }
}

// The most common colour of the page: a cleared screen starts in it.
static uint8_t CommonAttr() {
    int Counts[256] = {};
    for (int Offset = 1; Offset < ScreenPageBytes; Offset += 2) ++Counts[ScreenPage[Offset]];
    return static_cast<uint8_t>(std::max_element(Counts, Counts + 256) - Counts);
}

// Clears the screen. On a terminal the size of the page that clears in the
// pen's colour, the shown page becomes blanks in the page's most common
// colour; otherwise the screen is cleared in the terminal's own colours (what
// lies beyond the page stays so) and every cell is drawn afresh.
static void ClearTerminal() {
    bool InPageColour = TerminalFitsPage(Terminal.Cursor);
    uint8_t Attr = CommonAttr();
    if (InPageColour) {
        SetPen(Attr);
    } else {
        SendString(Terminal.ResetAttributes);
        Shown.PenAttr = -1;
    }
    if (Shown.LineDrawing) SendString(Terminal.LineDrawingOff);
    Shown.LineDrawing = false;
    SendString(Terminal.Clear);
    Shown.Cursor = {0, 0};
    Shown.PageValid = InPageColour && ErasesAs(Attr);
    for (int Offset = 0; Offset < ScreenPageBytes; Offset += 2) {
        Shown.Page[Offset] = ' ';
        Shown.Page[Offset + 1] = Attr;
    }
}

// 0 hidden, 1 normal, 2 block (the insert-mode shape, scan lines 4 to 7).
static int CursorVisibility() {
    if (ConsoleCursorShape & 0x2000) return 0;
    return (ConsoleCursorShape & 0x1F1F) == 0x0407 ? 2 : 1;
}

static void ShowCursor() {
    SetCursorVisibility(CursorVisibility());
    MoveCursorTo(TerminalRowOf(ShownRows, std::clamp(CursorRow, 1, ScreenHeight)) - 1,
                 std::clamp(CursorColumn, 1, ScreenWidth) - 1);
}

static void ShowEnlargeRequest() {
    char Text[96];
    std::snprintf(Text, sizeof Text, "Please enlarge the terminal to %d x %d (now %d x %d).", ScreenWidth, ScreenHeight,
                  COLS, LINES);
    ResetPen();
    SendString(Terminal.Clear);
    TerminalOutput += Text;  // wraps on a narrow terminal
    Shown.Cursor = {};
    Shown.EnlargeRequest = true;
    Shown.PageValid = false;
    FlushTerminalOutput();
}

void BackendPresent() {
    if (!Session.Started || Session.Suspended) return;
    Terminal.Cursor.Lines = LINES;
    Terminal.Cursor.Columns = COLS;
    if (COLS >= ScreenWidth) ShownRows = FitPageRows(ScreenPage, CursorRow, CursorVisibility() != 0, LINES);
    if (COLS < ScreenWidth || !ShownRows.Fits) {
        ShowEnlargeRequest();
        return;
    }
    Terminal.Cursor.PageRows = ShownRows.Count;
    Shown.EnlargeRequest = false;
    if (!Shown.PageValid) ClearTerminal();  // also clears what lies beyond the page
    constexpr int RowBytes = ScreenWidth * 2;
    for (int Row = 0; Row < ShownRows.Count; ++Row) {
        int PageRow = ShownRows.Rows[Row] - 1;
        DrawRow(PageRow, Row);
        std::memcpy(Shown.Page + Row * RowBytes, ScreenPage + PageRow * RowBytes, RowBytes);
    }
    Shown.PageValid = true;
    ShowCursor();
    FlushTerminalOutput();
}
