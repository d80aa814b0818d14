// The rows a terminal of fewer than 25 rows shows: pages built like the
// program's screens (the title screen with a window, the help window that
// fills the screen, a window with a field, a shadow, stripes of colour), each
// shown on terminals of several heights, with the rows expected to be left out.
#include <algorithm>
#include <ostream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/row_fit.h"
#include "tests/case_names.h"

namespace {

constexpr uint8_t Blue = 0x1F, Grey = 0x70, Black = 0x07, Field = 0x4E;

struct TestPage {
    uint8_t Bytes[FitPageBytes];
};

void Put(TestPage& Page, int Column, int Row, uint8_t Char, uint8_t Attr) {
    int Offset = ((Row - 1) * FitPageWidth + (Column - 1)) * 2;
    Page.Bytes[Offset] = Char;
    Page.Bytes[Offset + 1] = Attr;
}

void Fill(TestPage& Page, int Left, int Top, int Right, int Bottom, uint8_t Attr, uint8_t Char = ' ') {
    for (int Row = Top; Row <= Bottom; ++Row)
        for (int Column = Left; Column <= Right; ++Column) Put(Page, Column, Row, Char, Attr);
}

void Text(TestPage& Page, int Column, int Row, std::string_view Chars, uint8_t Attr) {
    for (char Char : Chars) Put(Page, Column++, Row, static_cast<uint8_t>(Char), Attr);
}

// A message window as the program draws one: the shadow (where it fits),
// the cleared rectangle, the double frame one cell inside it.
void Window(TestPage& Page, int Left, int Top, int Right, int Bottom, uint8_t Attr) {
    if (Right < 80 && Bottom < 25) Fill(Page, Left + 1, Top + 1, std::min(Right + 2, 80), Bottom + 1, Black);
    Fill(Page, Left, Top, Right, Bottom, Attr);
    int L = Left + 1, T = Top + 1, R = Right - 1, B = Bottom - 1;
    Fill(Page, L + 1, T, R - 1, T, Attr, 205);
    Fill(Page, L + 1, B, R - 1, B, Attr, 205);
    Fill(Page, L, T + 1, L, B - 1, Attr, 186);
    Fill(Page, R, T + 1, R, B - 1, Attr, 186);
    Put(Page, L, T, 201, Attr);
    Put(Page, R, T, 187, Attr);
    Put(Page, L, B, 200, Attr);
    Put(Page, R, B, 188, Attr);
}

// The title screen: blue, a logo on rows 2-8, credits on rows 21-23.
TestPage TitleScreen() {
    TestPage Page;
    Fill(Page, 1, 1, 80, 25, Blue);
    for (int Row = 2; Row <= 8; ++Row) Text(Page, 15, Row, "\xDB\xDB  \xDB\xDB", Blue);
    for (int Row = 21; Row <= 23; ++Row) Text(Page, 18, Row, "credits", Blue);
    return Page;
}

// The main menu: the title screen with the menu window (rows 10-18, shadow to 19).
TestPage MenuScreen() {
    TestPage Page = TitleScreen();
    Window(Page, 6, 10, 73, 18, Grey);
    Text(Page, 9, 13, "(T)oday is 01/15/24", Grey);
    Text(Page, 9, 15, "(I)nstall Kivora", Grey);
    Text(Page, 28, 17, " press a key to continue ", Grey);
    return Page;
}

// The help window: the whole height, no shadow, text on rows 4-22 with empty lines.
TestPage HelpScreen() {
    TestPage Page = TitleScreen();
    Window(Page, 2, 1, 78, 25, Grey);
    for (int Row = 4; Row <= 22; ++Row)
        if (Row != 8 && Row != 11 && Row != 14 && Row != 18 && Row != 21) Text(Page, 5, Row, "help text", Grey);
    return Page;
}

// A question window whose first text row holds a field of another colour.
TestPage FieldScreen() {
    TestPage Page = TitleScreen();
    Window(Page, 8, 5, 72, 20, Grey);
    Text(Page, 11, 8, "Your Name= ", Grey);
    Fill(Page, 22, 8, 51, 8, Field);
    Text(Page, 11, 10, "Type your first and last name.", Grey);
    for (int Row = 11; Row <= 17; ++Row) Text(Page, 11, Row, "text", Grey);
    return Page;
}

// Every row holds text but the given ones, which are blank in the screen colour.
TestPage FullScreen(std::vector<int> BlankRows) {
    TestPage Page;
    Fill(Page, 1, 1, 80, 25, Blue);
    for (int Row = 1; Row <= 25; ++Row)
        if (std::find(BlankRows.begin(), BlankRows.end(), Row) == BlankRows.end()) Text(Page, 2, Row, "line", Blue);
    return Page;
}

struct FitCase {
    const char* Name;
    std::function<TestPage()> Page;
    int TerminalRows;
    std::vector<int> LeftOut;  // the page rows not shown
    bool Fits = true;
    int CursorRow = 1;
    bool CursorVisible = false;
};

void PrintTo(const FitCase& Case, std::ostream* Stream) { *Stream << Case.Name; }

class RowFitTable : public testing::TestWithParam<FitCase> {};

TEST_P(RowFitTable, LeavesOutTheLowestEmptyRows) {
    const FitCase& Case = GetParam();
    TestPage Page = Case.Page();
    RowFit Fit = FitPageRows(Page.Bytes, Case.CursorRow, Case.CursorVisible, Case.TerminalRows);
    ASSERT_EQ(Fit.Fits, Case.Fits);
    if (!Case.Fits) return;
    std::vector<int> LeftOut;
    for (int Row = 1, Index = 0; Row <= FitPageHeight; ++Row) {
        if (Index < Fit.Count && Fit.Rows[Index] == Row)
            ++Index;
        else
            LeftOut.push_back(Row);
    }
    EXPECT_EQ(Fit.Count, std::min(Case.TerminalRows, FitPageHeight));
    EXPECT_EQ(LeftOut, Case.LeftOut);
}

// A stripe: blank rows in black across the title screen's blue.
TestPage StripeScreen(int Top, int Bottom) {
    TestPage Page = FullScreen({});
    Fill(Page, 1, Top, 80, Bottom, Black);
    return Page;
}

// Row 12 blank, every other row with text; at column 40 of row 12 the blank
// lies between a black cell and Below (when true, Neighbour is on row 13 and
// the black cell on row 11; otherwise the other way round). A single-line
// corner is a part of a frame line, as much as the line beside it: a blank
// does not go on into it, so row 12 shows the frame's edge and stays.
TestPage NextToCorner(uint8_t Neighbour, bool Below) {
    TestPage Page = FullScreen({12});
    const int NeighbourRow = Below ? 13 : 11, OtherRow = Below ? 11 : 13;
    Fill(Page, 30, NeighbourRow, 50, NeighbourRow, Blue, ' ');
    Put(Page, 40, NeighbourRow, Neighbour, Blue);
    // The frame line runs on from the corner: right of an opening corner, left of a closing one.
    if (Neighbour == 218 || Neighbour == 192) Fill(Page, 41, NeighbourRow, 50, NeighbourRow, Blue, 196);
    if (Neighbour == 191 || Neighbour == 217) Fill(Page, 30, NeighbourRow, 39, NeighbourRow, Blue, 196);
    Put(Page, 40, OtherRow, ' ', Black);
    return Page;
}

INSTANTIATE_TEST_SUITE_P(
    RowFit, RowFitTable,
    testing::Values(
        FitCase{"FullHeightShowsEveryRow", [] { return FullScreen({}); }, 25, {}},
        FitCase{"TallerTerminalShowsEveryRow", MenuScreen, 40, {}},
        // The menu's empty rows: 1, 9 and 20 of the plain background, 12, 14
        // and 16 inside the frame, 24 and 25. Not the window's margins (10,
        // 18), nor the shadow's bottom row (19).
        FitCase{"MenuAt24LosesTheBottomRow", MenuScreen, 24, {25}},
        FitCase{"MenuAt23", MenuScreen, 23, {24, 25}},
        FitCase{"MenuAt17LosesEveryEmptyRow", MenuScreen, 17, {1, 9, 12, 14, 16, 20, 24, 25}},
        FitCase{"MenuAt16DoesNotFit", MenuScreen, 16, {}, false},
        // The help window's margins on rows 1 and 25 stay; its empty lines go, lowest first.
        FitCase{"HelpAt24LosesItsLastTextRow", HelpScreen, 24, {23}},
        FitCase{"HelpAt22", HelpScreen, 22, {18, 21, 23}},
        FitCase{"HelpAt18LosesEveryEmptyLine", HelpScreen, 18, {3, 8, 11, 14, 18, 21, 23}},
        FitCase{"HelpAt17DoesNotFit", HelpScreen, 17, {}, false},
        // The row between the frame's top and the field row goes on into
        // neither (a frame line above, the field's colour below); the row
        // after the field row goes on into the text row below it.
        FitCase{"FieldKeepsTheRowAboveIt", FieldScreen, 20, {1, 9, 18, 24, 25}},
        FitCase{"FieldScreenAt19DoesNotFit", FieldScreen, 19, {}, false},
        FitCase{"VisibleCursorRowStays", [] { return FullScreen({3, 25}); }, 24, {3}, true, 25, true},
        FitCase{"HiddenCursorRowMayGo", [] { return FullScreen({3, 25}); }, 24, {25}, true, 25, false},
        FitCase{"TooFewEmptyRows", [] { return FullScreen({3, 25}); }, 22, {}, false},
        FitCase{"NoEmptyRowDoesNotFitAt24", [] { return FullScreen({}); }, 24, {}, false},
        // A blank row of its own colour between rows of another is kept; a
        // stripe two rows high loses one row of its two.
        FitCase{"StripeRowStays", [] { return StripeScreen(10, 10); }, 24, {}, false},
        FitCase{"TallStripeLosesOneRow", [] { return StripeScreen(10, 11); }, 23, {}, false},
        FitCase{"TallStripeAt24", [] { return StripeScreen(10, 11); }, 24, {11}},
        // At the page's bottom edge a plain row in its own colour parts nothing.
        FitCase{"PlainStripeAtTheBottomEdgeGoes", [] { return StripeScreen(25, 25); }, 24, {25}},
        // Single-line frame corners, each on its own, stop a blank going on; text does not.
        FitCase{"BlankAboveAnUpperLeftCornerStays", [] { return NextToCorner(218, true); }, 24, {}, false},
        FitCase{"BlankAboveAnUpperRightCornerStays", [] { return NextToCorner(191, true); }, 24, {}, false},
        FitCase{"BlankBelowALowerLeftCornerStays", [] { return NextToCorner(192, false); }, 24, {}, false},
        FitCase{"BlankBelowALowerRightCornerStays", [] { return NextToCorner(217, false); }, 24, {}, false},
        FitCase{"BlankAboveTextGoes", [] { return NextToCorner('x', true); }, 24, {12}}),
    NamedAfterCase());

// A blank's foreground and blink do not show; its background and a frame bar's colour do.
TEST(RowFit, BlanksCompareOnlyTheirBackground) {
    TestPage Page = FullScreen({12});
    for (int Column = 1; Column <= 80; Column += 2) Put(Page, Column, 12, ' ', 0x9E);  // blink, yellow, on blue
    EXPECT_TRUE(PageRowIsEmpty(Page.Bytes, 12));
    Put(Page, 40, 12, ' ', 0x2F);  // one green cell
    EXPECT_FALSE(PageRowIsEmpty(Page.Bytes, 12));
}

TEST(RowFit, AFrameBarMustGoOnInItsOwnColour) {
    TestPage Page = MenuScreen();
    EXPECT_TRUE(PageRowIsEmpty(Page.Bytes, 14));
    Put(Page, 7, 14, 186, 0x74);  // red bar on grey
    EXPECT_FALSE(PageRowIsEmpty(Page.Bytes, 14));
    Put(Page, 7, 14, 179, Grey);  // a single-line bar between double ones
    EXPECT_FALSE(PageRowIsEmpty(Page.Bytes, 14));
    Put(Page, 7, 14, '|', Grey);  // text, not a frame
    EXPECT_FALSE(PageRowIsEmpty(Page.Bytes, 14));
}

TEST(RowFit, TerminalRowOfARowShownOrLeftOut) {
    TestPage Page = MenuScreen();
    RowFit Fit = FitPageRows(Page.Bytes, 1, false, 22);  // rows 20, 24 and 25 left out
    ASSERT_TRUE(Fit.Fits);
    EXPECT_EQ(TerminalRowOf(Fit, 1), 1);
    EXPECT_EQ(TerminalRowOf(Fit, 19), 19);
    EXPECT_EQ(TerminalRowOf(Fit, 20), 19);  // left out: the row shown above it
    EXPECT_EQ(TerminalRowOf(Fit, 21), 20);
    EXPECT_EQ(TerminalRowOf(Fit, 23), 22);
    EXPECT_EQ(TerminalRowOf(Fit, 25), 22);
    RowFit Whole = FitPageRows(Page.Bytes, 1, false, 25);
    for (int Row = 1; Row <= 25; ++Row) EXPECT_EQ(TerminalRowOf(Whole, Row), Row);
}

}  // namespace
