/*
 * Drives the console's key waits with scripted keys and checks the page as it stood when a wait
 * began, the page left afterwards, and which keys were consumed. The headless hooks queue input up
 * front, so the waiting call returns without a user. Most tests then compare the captured page,
 * colours or cursor with the state before the wait, or read one more key to see what is left in
 * the queue.
 */
#include <gtest/gtest.h>

#include "console/keyboard.h"
#include "tests/unit/ui/ui_fixture.h"

using KeyWaitsTest = UiTest;

TEST_F(KeyWaitsTest, WaitForKeyPromptsOnTheBorderAndClosesTheWindow) {
    FillScreenPattern(31);
    std::string Before = PageNow();
    OpenMessageWindow(61, 3, 0, 15, "[ MAIN MENU ]");
    HeadlessKeys("x");
    EXPECT_EQ(WaitForKey(), 'x');
    ASSERT_EQ(HeadlessWaitPages.size(), 1u);
    const std::string& Asked = HeadlessWaitPages[0];
    // A 61 by 3 window clears rows 10 to 18 and its frame lies one cell inside, so row 17 is the
    // bottom border; the 0xCD at each end is border line left beside the prompt.
    EXPECT_EQ(PageRowText(Asked, 17, 27, 53), "\xCD press a key to continue \xCD");
    EXPECT_EQ(PageCellAttr(Asked, 28, 17), 112);
    EXPECT_EQ(PageNow(), Before);
    EXPECT_EQ(OutputWindow.Left, 1);
    EXPECT_EQ(OutputWindow.Bottom, 25);
    EXPECT_EQ(TextAttr, 31);
    EXPECT_EQ(ConsoleCursorShape, CursorShape);
}

TEST_F(KeyWaitsTest, KeysTypedAheadAreAllReadAndTheLastCounts) {
    OpenMessageWindow(30, 2, 0, 15, "");
    HeadlessBurst("abc");
    HeadlessKeys("z");
    EXPECT_EQ(WaitForKey(), 'c');
    EXPECT_EQ(ReadKey(), 'z');  // nothing of the burst is left over
}

TEST_F(KeyWaitsTest, ExtendedKeyGivesItsScanCode) {
    for (uint8_t ScanCode : {80, 72, 59}) {
        OpenMessageWindow(30, 2, 0, 15, "");
        HeadlessExtendedKey(ScanCode);
        EXPECT_EQ(WaitForKey(), ScanCode);
        // Nothing of the extended key may stay queued, or the next wait would end at once.
        EXPECT_FALSE(KeyPressed());
    }
}

TEST_F(KeyWaitsTest, WaitForKeyOnTheWholeScreenWritesNoPrompt) {
    FillScreenPattern(31);
    GotoXY(10, 3);
    std::string Before = PageNow();
    // Stands in for the save that opening a window makes, so a restore has this same page to
    // return to.
    SaveScreen();
    HeadlessKeys("q");
    EXPECT_EQ(WaitForKey(), 'q');
    ASSERT_EQ(HeadlessWaitPages.size(), 1u);
    EXPECT_EQ(HeadlessWaitPages[0], Before);
}

TEST_F(KeyWaitsTest, PausePagePromptColourAndPosition) {
    struct PauseCase {
        uint8_t InForce;
        int16_t Primary;
        uint8_t Expected;
    } Cases[] = {
        {31, 31, 112},       // the primary colour: the secondary one
        {0x1E, 31, 0x9E},    // any other: blinking switched on
        {0x9E, 31, 0x1E},    // or off
        {31, 0x11F, 0x9F},   // compared as numbers, not by the low byte
    };
    for (const PauseCase& C : Cases) {
        HeadlessReset();
        Settings.PrimaryColour = C.Primary;
        FillScreenPattern(C.InForce);
        HeadlessBurst("xyz");
        HeadlessKeys("n");
        PausePage();
        ASSERT_EQ(HeadlessWaitPages.size(), 1u);
        const std::string& Asked = HeadlessWaitPages[0];
        // The outer x cells are row 24's fill pattern, showing that the prompt covers only columns
        // 24 to 52.
        EXPECT_EQ(PageRowText(Asked, 24, 23, 53), "x   Press a key to continue   x");
        EXPECT_EQ(PageCellAttr(Asked, 24, 24), C.Expected);
        EXPECT_EQ(PageCellAttr(Asked, 52, 24), C.Expected);
        EXPECT_EQ(PageCellAttr(Asked, 53, 24), C.InForce);
        EXPECT_EQ(TextAttr, C.InForce);
        EXPECT_EQ(ScreenRowText(24, 24, 52), "   Press a key to continue   ");  // the prompt stays
        EXPECT_EQ(ScreenRowText(25, 1, 80), std::string(80, 'y'));       // and nothing scrolled
        EXPECT_EQ(ReadKey(), 'n');
    }
}

TEST_F(KeyWaitsTest, CursorHiddenWhileWaitingAndGivenBackAfter) {
    ConsoleCursorShape = 0x0B0C;
    SaveCursorShape(CursorShape);
    EXPECT_EQ(CursorShape, 0x0B0C);
    HideCursor();
    EXPECT_EQ(ConsoleCursorShape, 0x200C);
    SetCursorShape(0x0407);  // as the field editor leaves it in insert mode
    ShowCursor();
    // The shape comes back from CursorShape, not from the 0x0407 set while hidden.
    EXPECT_EQ(ConsoleCursorShape, 0x0B0C);
}

namespace {
int WorkRuns = 0;
int PresentsBeforeWork = -1;
bool KeysUnreadAtWork = false;
void NoteWork() {
    ++WorkRuns;
    PresentsBeforeWork = HeadlessPresentCount;
    KeysUnreadAtWork = !HeadlessScriptEmpty();
}
}  // namespace

TEST_F(KeyWaitsTest, WorkWaitingForThePageRunsOnceAfterItIsDrawnAndBeforeAnyKeyIsTaken) {
    for (bool Polling : {false, true}) {
        HeadlessReset();
        WorkRuns = 0;
        RunOnceThePageIsShown(NoteWork);
        if (Polling) {
            HeadlessTypeAhead("a");
            EXPECT_TRUE(KeyPressed());
        }
        HeadlessKeys("b");
        EXPECT_EQ(ReadKey(), Polling ? 'a' : 'b');
        ReadKey();
        // Checked after a second read, so work that stayed registered would be counted twice.
        EXPECT_EQ(WorkRuns, 1) << Polling;
        EXPECT_EQ(PresentsBeforeWork, 1) << Polling;
        EXPECT_TRUE(KeysUnreadAtWork) << Polling;
    }
}
