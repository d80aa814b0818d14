#include <gtest/gtest.h>

#include "tests/unit/ui/ui_fixture.h"

using MessageWindowTest = UiTest;

namespace {
struct WindowCase {
    const char* Name;
    int Width, Height;
    const char* Title;
    int X1, Y1, X2, Y2;                          // the cleared window
    int TextLeft, TextTop, TextRight, TextBottom;  // the text area
    int ShadowRight;                             // last shadow column, 0 for no shadow
};

// A nine-column frame row, built by appending (GCC 12 at -O3 sees a false
// overlap in inserting a literal in front of a string).
std::string FrameRow(char Left, char Inside, char Right) {
    std::string Row(1, Left);
    Row.append(9, Inside);
    Row += Right;
    return Row;
}
}  // namespace

// Geometry of a window and of everything around it, on a screen filled with a
// pattern in a blinking colour (the shadow keeps the blink and foreground bits).
TEST_F(MessageWindowTest, WindowGeometry) {
    const WindowCase Cases[] = {
        {"main menu", 61, 3, "[ MAIN MENU ]", 6, 10, 73, 18, 9, 13, 70, 16, 75},
        {"help reaches row 25", 70, 19, "[ Help ]", 2, 1, 78, 25, 5, 4, 75, 23, 0},
        {"height 4 is lowered", 40, 4, "T", 17, 9, 63, 18, 20, 12, 60, 16, 65},
        {"height 5 is not lowered", 40, 5, "T", 17, 8, 63, 18, 20, 11, 60, 16, 65},
        {"narrow text is shifted", 10, 2, "Tiny", 24, 10, 55, 17, 34, 13, 52, 15, 57},
        {"right edge 79: one shadow column", 72, 3, "", 1, 10, 79, 18, 4, 13, 76, 16, 80},
        {"right edge 78: one shadow column", 70, 3, "", 2, 10, 78, 18, 5, 13, 75, 16, 79},
        {"right edge 77: two shadow columns", 69, 3, "", 2, 10, 77, 18, 5, 13, 74, 16, 79},
    };
    const uint8_t Before = 0x9E;  // blink, blue background, yellow
    const uint8_t Shadow = 0x8E;
    for (const WindowCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        HeadlessReset();
        FillScreenPattern(Before);
        OpenMessageWindow(static_cast<uint8_t>(C.Width), static_cast<uint8_t>(C.Height), 0, 15, C.Title);

        EXPECT_EQ(OutputWindow.Left, C.TextLeft);
        EXPECT_EQ(OutputWindow.Top, C.TextTop);
        EXPECT_EQ(OutputWindow.Right, C.TextRight);
        EXPECT_EQ(OutputWindow.Bottom, C.TextBottom);
        EXPECT_EQ(CursorColumn, C.TextLeft);
        EXPECT_EQ(CursorRow, C.TextTop);
        EXPECT_EQ(TextAttr, 112);

        // The cleared rectangle: blank corners in the window colour, the pattern just outside.
        EXPECT_EQ(CellChar(C.X1, C.Y1), ' ');
        EXPECT_EQ(CellAttr(C.X1, C.Y1), 112);
        EXPECT_EQ(CellChar(C.X2, C.Y2), ' ');
        EXPECT_EQ(CellAttr(C.X2, C.Y2), 112);
        if (C.X1 > 1) {
            EXPECT_EQ(CellChar(C.X1 - 1, C.Y1), PatternChar(C.Y1));
        }
        if (C.Y1 > 1) {
            EXPECT_EQ(CellChar(C.X1, C.Y1 - 1), PatternChar(C.Y1 - 1));
        }

        // The frame, one cell inside the rectangle.
        int FrameTop = C.Y1 + 1, FrameBottom = C.Y2 - 1, FrameLeft = C.X1 + 1, FrameRight = C.X2 - 1;
        EXPECT_EQ(CellChar(FrameLeft, FrameBottom), 200);
        EXPECT_EQ(CellChar(FrameRight, FrameBottom), 188);
        EXPECT_EQ(CellChar(FrameLeft, FrameTop), 201);
        EXPECT_EQ(CellChar(FrameRight, FrameTop), 187);
        EXPECT_EQ(CellChar(FrameLeft, FrameTop + 1), 186);
        EXPECT_EQ(CellChar(FrameRight, FrameBottom - 1), 186);
        EXPECT_EQ(ScreenRowText(FrameBottom, FrameLeft + 1, FrameRight - 1), std::string(FrameRight - FrameLeft - 1, '\xCD'));
        EXPECT_EQ(CellAttr(FrameLeft, FrameTop), 112);

        // The title, with a blank each side, centred on the top line; an empty one leaves the line whole.
        std::string TopLine = ScreenRowText(FrameTop, FrameLeft + 1, FrameRight - 1);
        std::string Title = C.Title;
        if (Title.empty()) {
            EXPECT_EQ(TopLine, std::string(FrameRight - FrameLeft - 1, '\xCD'));
        } else {
            int W = C.X2 - C.X1;
            int TitleColumn = C.X1 + (W - static_cast<int>(Title.size())) / 2 - 1;
            EXPECT_EQ(ScreenRowText(FrameTop, TitleColumn, TitleColumn + static_cast<int>(Title.size()) + 1),
                      " " + Title + " ");
            EXPECT_EQ(CellChar(TitleColumn - 1, FrameTop), 205);
            EXPECT_EQ(CellChar(TitleColumn + static_cast<int>(Title.size()) + 2, FrameTop), 205);
        }

        // The shadow: a blank band right of the window from one row down, and the row below it.
        if (C.ShadowRight == 0) {
            if (C.X2 < 80) {
            EXPECT_EQ(CellChar(C.X2 + 1, C.Y1 + 1), PatternChar(C.Y1 + 1));
        }
            if (C.Y2 < 25) {
            EXPECT_EQ(CellChar(C.X1 + 1, C.Y2 + 1), PatternChar(C.Y2 + 1));
        }
        } else {
            for (int Column = C.X2 + 1; Column <= C.ShadowRight; ++Column) {
                EXPECT_EQ(CellChar(Column, C.Y1 + 1), ' ');
                EXPECT_EQ(CellAttr(Column, C.Y2 + 1), Shadow);
            }
            EXPECT_EQ(CellChar(C.X2 + 1, C.Y1), PatternChar(C.Y1));  // starts one row below the top
            EXPECT_EQ(ScreenRowText(C.Y2 + 1, C.X1 + 1, C.ShadowRight), std::string(C.ShadowRight - C.X1, ' '));
            EXPECT_EQ(CellChar(C.X1, C.Y2 + 1), PatternChar(C.Y2 + 1));  // and one column right of the left edge
            if (C.ShadowRight < 80) {
            EXPECT_EQ(CellChar(C.ShadowRight + 1, C.Y1 + 1), PatternChar(C.Y1 + 1));
        }
            EXPECT_EQ(CellChar(C.X1 + 1, C.Y2 + 2), PatternChar(C.Y2 + 2));
        }
    }
}

TEST_F(MessageWindowTest, ColourRules) {
    Settings.PrimaryColour = 0x11F;  // only the low byte counts
    Settings.SecondaryColour = 0x170;
    struct ColourCase {
        uint8_t Foreground, Background, Expected;
    } Cases[] = {{0, 0, 0x1F}, {0, 15, 0x70}, {14, 4, 0x4E}, {30, 9, 0x9E}};  // 30: low bits 14, blink; 9 and 7 is 1
    for (const ColourCase& C : Cases) {
        HeadlessReset();
        OpenMessageWindow(30, 2, C.Foreground, C.Background, "");
        EXPECT_EQ(TextAttr, C.Expected) << int(C.Foreground) << "," << int(C.Background);
        EXPECT_EQ(CellAttr(OutputWindow.Left, OutputWindow.Top - 2), C.Expected);  // the frame's top line
    }
}

TEST_F(MessageWindowTest, DrawFrameInItsOwnColourDoesNotScrollTheWindow) {
    SetWindow(10, 5, 20, 8);
    TextAttr = 0x07;
    DrawFrame(1, 1, 11, 4, 14, 1);  // the bottom-right corner in the window's very last cell
    EXPECT_EQ(ScreenRowText(5, 10, 20), FrameRow('\xC9', '\xCD', '\xBB'));
    EXPECT_EQ(ScreenRowText(6, 10, 20), FrameRow('\xBA', ' ', '\xBA'));
    EXPECT_EQ(ScreenRowText(8, 10, 20), FrameRow('\xC8', '\xCD', '\xBC'));
    EXPECT_EQ(CellAttr(20, 8), 0x1E);
    EXPECT_EQ(CellAttr(15, 6), 0x07);  // inside the frame nothing is drawn
    EXPECT_EQ(TextAttr, 0x07);
    EXPECT_EQ(CellChar(21, 8), ' ');
}

TEST_F(MessageWindowTest, ClosingRestoresScreenWindowAndColourButNotTheCursor) {
    FillScreenPattern(0x2A);
    SetWindow(3, 4, 50, 20);
    GotoXY(5, 6);
    std::string Before = PageNow();
    OpenMessageWindow(61, 3, 0, 15, "[ MAIN MENU ]");
    WriteText("hello");
    RestoreScreen();
    EXPECT_EQ(PageNow(), Before);
    EXPECT_EQ(OutputWindow.Left, 3);
    EXPECT_EQ(OutputWindow.Top, 4);
    EXPECT_EQ(OutputWindow.Right, 50);
    EXPECT_EQ(OutputWindow.Bottom, 20);
    EXPECT_EQ(TextAttr, 0x2A);
    EXPECT_EQ(CursorColumn, 14);  // after "hello" in the text area
    EXPECT_EQ(CursorRow, 13);
    // The buffer's tail: corners 0-based, then the colour.
    EXPECT_EQ(ScreenSave[4000], 2);
    EXPECT_EQ(ScreenSave[4001], 3);
    EXPECT_EQ(ScreenSave[4002], 49);
    EXPECT_EQ(ScreenSave[4003], 19);
    EXPECT_EQ(ScreenSave[4004], 0x2A);
}

TEST_F(MessageWindowTest, SecondWindowOverwritesTheOnlySave) {
    FillScreenPattern(0x2A);
    OpenMessageWindow(61, 3, 0, 15, "[ MAIN MENU ]");
    WriteText("first");
    std::string WithFirst = PageNow();
    TextWindow FirstArea = OutputWindow;
    OpenMessageWindow(30, 2, 0, 15, "Second");
    RestoreScreen();
    EXPECT_EQ(PageNow(), WithFirst);
    EXPECT_EQ(OutputWindow.Left, FirstArea.Left);
    EXPECT_EQ(OutputWindow.Bottom, FirstArea.Bottom);
    EXPECT_EQ(TextAttr, 112);
    RestoreScreen();  // the picture under the first window is gone; restoring again changes nothing
    EXPECT_EQ(PageNow(), WithFirst);
}

TEST_F(MessageWindowTest, BeepRingsTheBellOnce) {
    Beep();
    EXPECT_EQ(HeadlessBellCount, 1);
}
