// The rows of the cell page that a terminal of fewer than 25 rows shows.
//
// A row is empty, and may be left out, when each of its cells shows nothing
// that the rows around it do not already show:
//   - a blank (character 0, 32 or 255) whose background goes on up or down:
//     the cell directly above or below has the same background and is not
//     part of a horizontal frame line (a box-drawing character with a
//     horizontal stroke: a window's top or bottom line, its corners). So a
//     row between the text lines of a window, inside its frame, or of the
//     title screen's plain background is empty; a window's margin outside
//     its frame, the bottom row of its shadow, or a stripe in a colour of its
//     own is not, since leaving it out would change the window's look;
//   - a vertical frame bar (179 or 186) with the same character in the same
//     attribute directly above or below, so that only the frame's height
//     changes.
// A row blank in one background from edge to edge at the top or bottom of
// what is shown is empty too: nothing lies beyond it that it would part.
// Only backgrounds are compared for blanks (bits 4-6 of the attribute): a
// blank's foreground and blink do not show.
//
// Which rows go: the lowest empty rows, as many as the terminal lacks, never
// the row of a visible cursor; each judged against the rows that will stand
// next to it. Taking them from the bottom keeps the top of every screen where
// it is at 80 x 25, so that the program's screens, which are laid out from
// the top, do not jump when one follows another.
#include "console/row_fit.h"

#include "console/cell_screen.h"

static_assert(FitPageWidth == ScreenWidth && FitPageHeight == ScreenHeight && FitPageBytes == ScreenPageBytes);

static uint8_t CharOf(const uint8_t (&Page)[ScreenPageBytes], int Column, int Row) {
    return Page[CellOffset(Column, Row)];
}

static uint8_t AttrOf(const uint8_t (&Page)[ScreenPageBytes], int Column, int Row) {
    return Page[CellOffset(Column, Row) + 1];
}

static int BackgroundOf(uint8_t Attr) { return (Attr >> 4) & 7; }

static bool IsBlank(uint8_t Char) { return Char == 0 || Char == ' ' || Char == 0xFF; }

static bool IsVerticalBar(uint8_t Char) { return Char == 179 || Char == 186; }

// Code page 437's box-drawing characters run from 179 to 218; all but the two
// vertical bars have a horizontal stroke.
static bool IsHorizontalFramePart(uint8_t Char) { return Char >= 179 && Char <= 218 && !IsVerticalBar(Char); }

// The cell at (Column, Row) goes on into the same column of row Other (0 or
// 26: beyond the page, where nothing goes on).
static bool Continues(const uint8_t (&Page)[ScreenPageBytes], int Column, int Row, int Other) {
    if (Other < 1 || Other > ScreenHeight) return false;
    uint8_t Char = CharOf(Page, Column, Row), Attr = AttrOf(Page, Column, Row);
    uint8_t OtherChar = CharOf(Page, Column, Other), OtherAttr = AttrOf(Page, Column, Other);
    if (IsVerticalBar(Char)) return OtherChar == Char && OtherAttr == Attr;
    return BackgroundOf(OtherAttr) == BackgroundOf(Attr) && !IsHorizontalFramePart(OtherChar);
}

static bool IsPlainRow(const uint8_t (&Page)[ScreenPageBytes], int Row) {
    for (int Column = 1; Column <= ScreenWidth; ++Column)
        if (!IsBlank(CharOf(Page, Column, Row)) ||
            BackgroundOf(AttrOf(Page, Column, Row)) != BackgroundOf(AttrOf(Page, 1, Row)))
            return false;
    return true;
}

// Row is empty between the rows shown next to it, Above and Below.
static bool EmptyBetween(const uint8_t (&Page)[ScreenPageBytes], int Row, int Above, int Below) {
    bool AtEdge = Above < 1 || Below > ScreenHeight;
    if (AtEdge && IsPlainRow(Page, Row)) return true;
    for (int Column = 1; Column <= ScreenWidth; ++Column) {
        uint8_t Char = CharOf(Page, Column, Row);
        if (!IsBlank(Char) && !IsVerticalBar(Char)) return false;
        if (!Continues(Page, Column, Row, Above) && !Continues(Page, Column, Row, Below)) return false;
    }
    return true;
}

bool PageRowIsEmpty(const uint8_t (&Page)[ScreenPageBytes], int Row) {
    return Row >= 1 && Row <= ScreenHeight && EmptyBetween(Page, Row, Row - 1, Row + 1);
}

// From the bottom up, each row is judged against the rows that will stand
// next to it: the one above, and the nearest one below that stays. Two rows
// that only go on into each other (a stripe two rows high) thus lose one row,
// never both.
RowFit FitPageRows(const uint8_t (&Page)[ScreenPageBytes], int CursorRow, bool CursorVisible, int TerminalRows) {
    RowFit Fit;
    if (TerminalRows < 1) return Fit;
    bool LeftOut[ScreenHeight + 1] = {};
    int Missing = ScreenHeight - TerminalRows;
    int Below = ScreenHeight + 1;  // the nearest row below that stays
    for (int Row = ScreenHeight; Row >= 1 && Missing > 0; --Row) {
        if (!(CursorVisible && Row == CursorRow) && EmptyBetween(Page, Row, Row - 1, Below)) {
            LeftOut[Row] = true;
            --Missing;
        } else {
            Below = Row;
        }
    }
    if (Missing > 0) return Fit;
    Fit.Fits = true;
    for (int Row = 1; Row <= ScreenHeight; ++Row)
        if (!LeftOut[Row]) Fit.Rows[Fit.Count++] = Row;
    return Fit;
}

int TerminalRowOf(const RowFit& Fit, int PageRow) {
    int Shown = 1;
    for (int Index = 0; Index < Fit.Count && Fit.Rows[Index] <= PageRow; ++Index) Shown = Index + 1;
    return Shown;
}
