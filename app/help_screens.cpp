/*
 * Shows two fixed texts, each in a message window that stays until a key is pressed. ShowHelp
 * discards waiting keys first and restores the screen afterwards, while ShowCannotDetermineNotice
 * does neither. The window sizes are plain numbers in the calls, so they have to be changed
 * together with the texts.
 */
#include "app/help_screens.h"

#include "console/cell_screen.h"
#include "console/keyboard.h"
#include "ui/key_waits.h"
#include "ui/message_window.h"

// The 19 lines and the longest line's 70 characters are the size ShowHelp asks for; a longer text
// needs a larger window.
static const char* const HelpLines[19] = {
    "Kivora generates educational, entertaining reports describing prenatal",
    "development and the progress of your pregnancy on the current date.",
    "It incorporates the latest medical research, and is quite easy to",
    "use. We hope and expect you will enjoy it.",
    "",
    "Each Kivora command begins with a capital letter in parentheses.",
    "Press that letter to activate the command.",
    "",
    "(T)oday sets the date your computer considers current.  Most computers",
    "        \"know\" the date; if yours doesn`t, use this command to set it.",
    "",
    "(I)nstall is used to inform Kivora about your pregnancy and computer",
    "        hardware.  The questions it asks must be answered once before",
    "        pregnancy reports can be generated.",
    "",
    "(V)iew shows your current pregnancy report on screen.",
    "(P)rint sends that report to your printer.",
    "",
    "(E)nd terminates Kivora.",
};

static const char* const CannotDetermineLines[4] = {
    "Before generating a pregnancy report, you must use the",
    "(I)nstall command to indicate when your pregnancy began;",
    "give a valid LMP and/or conception date as described",
    "in the installation instructions.",
};

void ShowHelp() {
    // Keys typed before the window opens must not close it.
    while (KeyPressed()) ReadKey();
    OpenMessageWindow(70, 19, 0, 15, "[ Help ]");
    for (const char* Line : HelpLines) WriteLine(Line);
    WaitForKey();
    RestoreScreen();
}

// Leaves its window open on return, so the caller has to deal with what is on the screen. Its
// longest line has 56 characters, the width asked for.
void ShowCannotDetermineNotice() {
    OpenMessageWindow(56, 4, 0, 15, "Cannot Determine when Pregnancy Began");
    for (const char* Line : CannotDetermineLines) WriteLine(Line);
    WaitForKey();
}
