/*
 * Runs the program's interactive screens on a headless terminal and compares what they draw and
 * return with fixed expectations. Keys are queued before a screen is called, because the screen
 * reads them while it runs. What is left on the screen after the call is read cell by cell, while
 * a window that has already closed is checked through HeadlessWaitPages, the pages kept from the
 * wait for a key. Terminal, colours and system date are shared globals, so SetUp sets them again
 * for the next test.
 */
#include <gtest/gtest.h>

#include "app/help_screens.h"
#include "app/main_menu.h"
#include "app/set_today.h"
#include "console/cell_screen.h"
#include "system/system_date.h"
#include "console/terminal_headless.h"
#include "ui/interface_services.h"
#include "ui/settings.h"

class AppScreens : public testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        // The function-local static outlives the fixture object, so the services start once per
        // process while the rest of SetUp repeats for each test.
        static bool Started = false;
        if (!Started) StartInterfaceServices();
        Started = true;
        Settings.PrimaryColour = 31;
        Settings.SecondaryColour = 112;
        ASSERT_TRUE(SetSystemDate(1991, 3, 4));
    }
};

TEST_F(AppScreens, MainMenuDrawsTitleScreenAndMenuAndUpperCasesTheKey) {
    HeadlessKeys("p");
    // Look at the screen while the menu waits: the last key comes from a second batch.
    EXPECT_EQ(MainMenu(), 'P');
    // After the key the menu window is gone and the title screen is back.
    EXPECT_EQ(CellAttr(40, 14), 31);
    EXPECT_EQ(CellChar(15, 2), 219);
    EXPECT_EQ(ScreenRowText(2, 60, 61), "TM");
    EXPECT_NE(ScreenRowText(10).find("Version " KIVORA_VERSION), std::string::npos);
    EXPECT_EQ(OutputWindow.Left, 1);
    EXPECT_EQ(OutputWindow.Bottom, 25);
    EXPECT_EQ(TextAttr, 31);
}

TEST_F(AppScreens, MainMenuWindowAsTheUserSeesIt) {
    HeadlessKeys("x");
    MainMenu();
    ASSERT_EQ(HeadlessWaitPages.size(), 1u);
    const std::string& Page = HeadlessWaitPages[0];
    // The cast matters where char is signed: 201 would otherwise compare as -55.
    EXPECT_EQ(static_cast<uint8_t>(PageRowText(Page, 11, 7, 7)[0]), 201);
    EXPECT_EQ(PageRowText(Page, 11, 32, 46), " [ MAIN MENU ] ");
    EXPECT_EQ(PageRowText(Page, 13, 9, 69), "(T)oday is 03/04/91     (P)rint pregnancy report       (H)elp");
    EXPECT_EQ(PageRowText(Page, 15, 9, 68), "(I)nstall Kivora        (V)iew report on screen        (E)nd");
    EXPECT_EQ(PageRowText(Page, 17, 28, 52), " press a key to continue ");
    EXPECT_EQ(PageCellAttr(Page, 40, 13), 112);
    // 31 is 0x1F, and masking with 0x8F clears bits 4 to 6, which leaves 15.
    EXPECT_EQ(PageCellAttr(Page, 75, 15), 31 & 0x8F);  // shadow: the title colour on black
    EXPECT_EQ(PageCellAttr(Page, 5, 14), 31);
}

TEST_F(AppScreens, ExtendedKeyComesBackAsItsScanCode) {
    // 80 is also the character code of 'P', so the caller can't tell this key from a typed P.
    HeadlessExtendedKey(80);
    EXPECT_EQ(MainMenu(), 'P');
}

TEST_F(AppScreens, HelpShowsItsLinesAndDiscardsTypedAheadKeys) {
    HeadlessTypeAhead("zz");  // typed before the window opens: must not close it
    HeadlessKeys("k");
    ShowHelp();
    EXPECT_TRUE(HeadlessScriptEmpty());
    ASSERT_EQ(HeadlessWaitPages.size(), 1u);
    const std::string& Page = HeadlessWaitPages[0];
    EXPECT_EQ(PageRowText(Page, 4, 5, 74), "Kivora generates educational, entertaining reports describing prenatal");
    EXPECT_EQ(PageRowText(Page, 13, 5, 74),
              "        \"know\" the date; if yours doesn`t, use this command to set it.");
    EXPECT_EQ(PageRowText(Page, 22, 5, 28), "(E)nd terminates Kivora.");
    EXPECT_EQ(PageRowText(Page, 24, 28, 52), " press a key to continue ");
    EXPECT_EQ(PageRowText(Page, 2, 35, 44), " [ Help ] ");
}

TEST_F(AppScreens, CannotDetermineNotice) {
    HeadlessKeys(" ");
    ShowCannotDetermineNotice();
    const std::string& Page = HeadlessWaitPages.at(0);
    EXPECT_EQ(PageRowText(Page, 12, 12, 65), "Before generating a pregnancy report, you must use the");
    EXPECT_EQ(PageRowText(Page, 15, 12, 44), "in the installation instructions.");
    EXPECT_EQ(PageRowText(Page, 17, 28, 52), " press a key to continue ");
}

TEST_F(AppScreens, SetTodaysDateAcceptsAndRefusesAnswers) {
    // An empty or refused month or day leaves that part of 4 March 1991 in place: "13" and "x"
    // with year 1995 give 1995-03-04. A year of 5 becomes 2005 and 120 becomes 2020.
    struct Case {
        const char* Month;
        const char* Day;
        const char* Year;
        int Y, M, D;
    } Cases[] = {
        {"12\r", "25\r", "\r", 1991, 12, 25},
        {"\r", "\r", "5\r", 2005, 3, 4},
        {"\r", "\r", "60\r", 1991, 3, 4},    // year 60 is refused by the system
        {"13\r", "x\r", "1995\r", 1995, 3, 4},
        {"4\r", "31\r", "\r", 1991, 3, 4},   // 31 April: the whole date is refused
        {"\r", "\r", "120\r", 2020, 3, 4},
    };
    for (const Case& C : Cases) {
        // SetTodaysDate changes the system date, so without this line an accepted answer would
        // become the starting date of the next case.
        ASSERT_TRUE(SetSystemDate(1991, 3, 4));
        HeadlessReset();
        HeadlessKeys(C.Month);
        HeadlessKeys(C.Day);
        HeadlessKeys(C.Year);
        SetTodaysDate();
        uint16_t Y, M, D, W;
        GetSystemDate(Y, M, D, W);
        EXPECT_EQ(Y, C.Y) << C.Month << C.Day << C.Year;
        EXPECT_EQ(M, C.M) << C.Month << C.Day << C.Year;
        EXPECT_EQ(D, C.D) << C.Month << C.Day << C.Year;
        EXPECT_EQ(HeadlessScriptExhausted, 0);
    }
}
