// Which rows of the 80 x 25 cell page a terminal of fewer rows shows. Most
// terminals open at 80 x 24, so a page is shown there with some of its empty
// rows left out: rows that show nothing of their own, so that leaving one out
// only makes a blank stretch or a window's inside one row shorter. The choice
// depends on nothing but the page, the cursor and the terminal's height.
// Rows are 1-based, as on the page.
#pragma once
#include <array>
#include <cstdint>

// The cell page's shape (cell_screen.h, whose cursor and page this header
// leaves out, so that tests of the real terminal can use the rule too).
inline constexpr int FitPageWidth = 80;
inline constexpr int FitPageHeight = 25;
inline constexpr int FitPageBytes = FitPageWidth * FitPageHeight * 2;

struct RowFit {
    bool Fits = false;  // false: the page has too few empty rows for the terminal
    int Count = 0;      // rows shown: the terminal's height, at most the page's
    std::array<int, FitPageHeight> Rows{};  // the page row shown on each terminal row, top to bottom
};

// True when the page row shows nothing of its own, with the rows above and
// below it in place (see row_fit.cpp for the rule).
bool PageRowIsEmpty(const uint8_t (&Page)[FitPageBytes], int Row);

// The page rows to show on a terminal of TerminalRows rows. With 25 rows or
// more every row is shown as it is. With fewer, the lowest empty rows are
// left out, as many as needed, never the row of a visible cursor.
RowFit FitPageRows(const uint8_t (&Page)[FitPageBytes], int CursorRow, bool CursorVisible, int TerminalRows);

// The terminal row (1-based) that shows PageRow; for a row left out (only
// ever one without a visible cursor), the terminal row of the nearest shown
// row above it, or 1.
int TerminalRowOf(const RowFit& Fit, int PageRow);
