// Where a terminal's cursor is and how to move it, worked out from the
// terminal's strings alone: the place after a glyph is written, the cell a
// terminal with automatic margins cannot be written without scrolling, and
// the shortest string that moves the cursor from one cell to another. Nothing
// here talks to the terminal; the back end passes the strings in, and with
// them the function that expands a parameterised string (with its padding).
// Terminal rows and columns are 0-based here, row first.
#pragma once
#include <string>

#include "console/cell_screen.h"

struct CursorPlace {
    int Row = -1;  // -1: not known
    int Column = -1;
    bool operator==(const CursorPlace&) const = default;
};

inline bool CursorKnown(CursorPlace Place) { return Place.Row >= 0 && Place.Column >= 0; }

// A string with up to two parameters filled in and its padding expanded; with
// ParameterCount 0 only the padding.
using ExpandTerminalString = std::string (*)(const char* String, int ParameterCount, int First, int Second);

// What the terminal offers for cursor moves; a null string where it lacks one.
struct CursorTerminal {
    const char* Address = nullptr;  // cup: row and column
    const char* Home = nullptr;
    const char* CarriageReturn = nullptr;
    const char* LeftOne = nullptr;
    const char* LeftMany = nullptr;
    const char* RightOne = nullptr;
    const char* RightMany = nullptr;
    const char* UpOne = nullptr;
    const char* UpMany = nullptr;
    const char* DownOne = nullptr;  // null where the line feed would also return to the first column
    const char* DownMany = nullptr;
    const char* ColumnAddress = nullptr;
    bool AutomaticMargins = false;  // am: writing the last column wraps to the next row
    bool DelaysWrap = false;        // xenl: the wrap waits for the next character
    int Lines = 0;                  // the terminal's size
    int Columns = 0;
    int PageRows = ScreenHeight;    // the page's rows drawn on it: fewer on a terminal of fewer rows (row_fit.h)
    ExpandTerminalString Expand = nullptr;
};

// The terminal is exactly as large as the page's rows drawn on it.
bool TerminalFitsPage(const CursorTerminal& Terminal);
// Writing this cell would scroll the whole terminal: the bottom-right cell of
// a terminal the size of the page's rows that wraps at once at the margin.
bool CellScrollsTerminal(const CursorTerminal& Terminal, int Row, int Column);
// The cursor's place after a glyph one column wide is written at At. Past the
// page's last column it depends on the terminal's wrapping, so it is not known.
CursorPlace CursorAfterGlyph(CursorPlace At);
// The shortest string the terminal offers from From (possibly not known) to
// To: the absolute address, a relative move, or one from the start of the row
// or from the home position. Empty when the cursor is already there.
std::string CursorMove(const CursorTerminal& Terminal, CursorPlace From, CursorPlace To);
