#include <gtest/gtest.h>

#include "console/break_signals.h"
#include "console/cell_screen.h"
#include "console/keyboard.h"
#include "console/terminal_headless.h"

class CellScreenTest : public testing::Test {
protected:
    void SetUp() override { HeadlessReset(); }
};

TEST_F(CellScreenTest, WritingIntoTheLastColumnWrapsAtOnce) {
    SetWindow(10, 5, 14, 7);  // five columns, three rows
    WriteText("abcde");
    EXPECT_EQ(ScreenRowText(5, 10, 14), "abcde");
    EXPECT_EQ(CursorColumn, 10);
    EXPECT_EQ(CursorRow, 6);
    WriteLine();  // a full line followed by a line end leaves an empty row
    EXPECT_EQ(CursorRow, 7);
    EXPECT_EQ(ScreenRowText(6, 10, 14), "     ");
}

TEST_F(CellScreenTest, PassingTheBottomScrollsOnlyTheWindow) {
    WriteText("outside");
    SetWindow(3, 2, 6, 3);
    TextAttr = 0x1F;
    WriteLine("ab");
    WriteLine("cd");
    WriteLine("ef");
    EXPECT_EQ(ScreenRowText(2, 3, 6), "ef  ");  // the last line end scrolled once more
    EXPECT_EQ(ScreenRowText(3, 3, 6), "    ");
    EXPECT_EQ(ScreenRowText(1), "outside" + std::string(73, ' '));
    EXPECT_EQ(CellAttr(6, 3), 0x1F);
}

TEST_F(CellScreenTest, InvalidWindowsAndPositionsAreIgnored) {
    SetWindow(5, 5, 20, 10);
    struct Case { int L, T, R, B; } Cases[] = {{0, 1, 10, 10}, {1, 0, 10, 10}, {1, 1, 81, 10}, {1, 1, 10, 26}, {11, 1, 10, 10}, {1, 11, 10, 10}};
    for (const Case& C : Cases) {
        SetWindow(C.L, C.T, C.R, C.B);
        EXPECT_EQ(OutputWindow.Left, 5);
        EXPECT_EQ(OutputWindow.Bottom, 10);
    }
    GotoXY(3, 2);
    EXPECT_EQ(WhereX(), 3);
    EXPECT_EQ(WhereY(), 2);
    GotoXY(17, 1);  // one past the right edge
    GotoXY(1, 7);   // one past the bottom
    GotoXY(0, 1);
    EXPECT_EQ(WhereX(), 3);
    EXPECT_EQ(WhereY(), 2);
}

TEST_F(CellScreenTest, ControlCharacters) {
    WriteText("abc\b\bX");
    EXPECT_EQ(ScreenRowText(1, 1, 3), "aXc");
    WriteText("\rZ");
    EXPECT_EQ(ScreenRowText(1, 1, 3), "ZXc");
    WriteText("\nQ");  // line feed keeps the column
    EXPECT_EQ(CellChar(2, 2), 'Q');
    WriteChar(7);
    EXPECT_EQ(HeadlessBellCount, 1);
    WriteChar(0);
    WriteChar(219);
    EXPECT_EQ(CellChar(3, 2), 0);
    EXPECT_EQ(CellChar(4, 2), 219);
    WriteText("\b\b\b\b\b\b\b");  // backspace stops at the left edge
    EXPECT_EQ(CursorColumn, 1);
}

TEST_F(CellScreenTest, ColoursKeepTheOtherBits) {
    TextAttr = 0x07;
    SetBackground(1);
    EXPECT_EQ(TextAttr, 0x17);
    SetForeground(14);
    EXPECT_EQ(TextAttr, 0x1E);
    SetForeground(30);  // above 15: low four bits and blink
    EXPECT_EQ(TextAttr, 0x9E);
    SetBackground(15);
    EXPECT_EQ(TextAttr, 0xFE);
}

TEST_F(CellScreenTest, ClearFillsTheWindowInTheCurrentColour) {
    SetWindow(2, 2, 4, 3);
    TextAttr = 0x4E;
    WriteText("xyz");
    GotoXY(2, 2);
    ClearWindow();
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
    EXPECT_EQ(ScreenRowText(2, 2, 4), "   ");
    EXPECT_EQ(CellAttr(4, 3), 0x4E);
    EXPECT_EQ(CellAttr(5, 3), 0x07);
}

TEST_F(CellScreenTest, PutCellsStaysInTheWindowAndLeavesTheCursor) {
    SetWindow(10, 5, 14, 7);  // five columns, three rows
    GotoXY(2, 3);
    TextAttr = 0x1F;
    // From one column left of the window to one past its right edge: the
    // cells outside it keep what they had, the last one neither wraps nor scrolls.
    PutCells(0, 1, std::string("<abcde>"), 0x4E);
    EXPECT_EQ(ScreenRowText(5, 9, 15), " abcde ");
    EXPECT_EQ(CellAttr(10, 5), 0x4E);
    EXPECT_EQ(CellAttr(14, 5), 0x4E);
    EXPECT_EQ(CellAttr(9, 5), 0x07);
    EXPECT_EQ(CellAttr(15, 5), 0x07);
    EXPECT_EQ(ScreenRowText(6, 10, 14), "     ");
    EXPECT_EQ(WhereX(), 2);
    EXPECT_EQ(WhereY(), 3);
    EXPECT_EQ(TextAttr, 0x1F);
    // Control bytes are characters here: no bell, no line end, no backspace.
    PutCells(1, 3, std::string("\a\r\n\b", 4), 0x70);
    EXPECT_EQ(CellChar(10, 7), 7);
    EXPECT_EQ(CellChar(13, 7), 8);
    EXPECT_EQ(HeadlessBellCount, 0);
    EXPECT_EQ(WhereY(), 3);
    // Rows above and below the window are left alone.
    PutCells(1, 0, "x", 0x70);
    PutCells(1, 4, "x", 0x70);
    EXPECT_EQ(CellChar(10, 4), ' ');
    EXPECT_EQ(CellChar(10, 8), ' ');
}

TEST_F(CellScreenTest, PutCellsNoticesBreak) {
    EXPECT_EXIT(
        {
            CaughtSignal = SIGINT;
            PutCells(1, 1, "x", 0x07);
        },
        testing::ExitedWithCode(130), "");
}

TEST(LineInput, EditsAndEchoes) {
    HeadlessReset();
    HeadlessKeys("12x");
    HeadlessKeys("\b");
    HeadlessExtendedKey(75);  // arrows mean nothing here
    HeadlessKeys("3\r");
    EXPECT_EQ(ReadLine(), "123");
    EXPECT_EQ(ScreenRowText(1, 1, 4), "123 ");
    EXPECT_EQ(CursorRow, 2);
    HeadlessKeys("abc\x1b" "d\r");
    EXPECT_EQ(ReadLine(), "d");
    HeadlessKeys(std::string(130, '7') + "\r");
    EXPECT_EQ(ReadLine().size(), 126u);
}

TEST(KeyReading, ExtendedKeysComeAsZeroAndScanCode) {
    HeadlessReset();
    HeadlessExtendedKey(80);
    HeadlessKeys("a");
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 80);
    EXPECT_FALSE(KeyPressed());  // a scripted key that is not typed ahead waits for a read
    EXPECT_EQ(ReadKey(), 'a');
    HeadlessTypeAhead("z");
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 'z');
}

// Keys between the paste marks are queued as pasted: a field reads them, every
// other reader passes over them. A pasted Ctrl-\ is text, not Break, and a
// character that could not be typed is kept as a pasted 0 for the field to drop.
TEST(KeyReading, PastedKeysAreMarkedAndPassedOverByOtherReaders) {
    HeadlessReset();
    const PcKey Start = {KeyAction::PasteStart, 0}, End = {KeyAction::PasteEnd, 0};
    for (bool FieldReads : {true, false}) {
        SCOPED_TRACE(FieldReads);
        EXPECT_FALSE(DeliverKey(Start));
        EXPECT_TRUE(PasteInProgress());
        EXPECT_TRUE(DeliverKey({KeyAction::Plain, 'a'}));
        EXPECT_TRUE(DeliverKey({KeyAction::Plain, 28}));
        EXPECT_TRUE(DeliverKey({KeyAction::Refuse, 0}));
        EXPECT_FALSE(DeliverKey(End));
        EXPECT_FALSE(PasteInProgress());
        EXPECT_TRUE(DeliverKey({KeyAction::Plain, 'b'}));
        EXPECT_EQ(CaughtSignal, 0);
        EXPECT_EQ(HeadlessBellCount, 0);
        if (FieldReads) {
            const std::pair<uint8_t, KeySource> Expected[] = {
                {'a', KeySource::PasteStart}, {28, KeySource::Pasted}, {0, KeySource::Pasted}, {'b', KeySource::Typed}};
            for (auto [Char, Source] : Expected) {
                KeySource Got = KeySource::Typed;
                EXPECT_EQ(ReadKeyOrPasted(Got), Char);
                EXPECT_EQ(Got, Source);
            }
        } else {
            EXPECT_TRUE(KeyPressed());
            EXPECT_EQ(ReadKey(), 'b');
        }
        EXPECT_FALSE(KeyPressed());
    }
    // Outside a paste a refused character beeps.
    EXPECT_FALSE(DeliverKey({KeyAction::Refuse, 0}));
    EXPECT_EQ(HeadlessBellCount, 1);
}

// While the page cannot be shown, keys are dropped, pasted ones too, but the
// paste marks still count: what follows the end mark is typed again.
TEST(KeyReading, KeysWhileThePageIsHiddenAreDropped) {
    HeadlessReset();
    EXPECT_FALSE(DeliverKey({KeyAction::Plain, 'x'}, false));
    EXPECT_FALSE(DeliverKey({KeyAction::Extended, 72}, false));
    EXPECT_FALSE(DeliverKey({KeyAction::PasteStart, 0}, false));
    EXPECT_FALSE(DeliverKey({KeyAction::Plain, 'y'}, false));
    EXPECT_FALSE(DeliverKey({KeyAction::PasteEnd, 0}, false));
    EXPECT_FALSE(PasteInProgress());
    EXPECT_FALSE(KeyPressed());
    EXPECT_TRUE(DeliverKey({KeyAction::Plain, 'z'}));
    KeySource Source = KeySource::Pasted;
    EXPECT_EQ(ReadKeyOrPasted(Source), 'z');
    EXPECT_EQ(Source, KeySource::Typed);
}
