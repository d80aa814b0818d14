// Title screen and main menu. The logo is drawn with full blocks (code 219)
// from column 15; strokes are two blocks wide.
#include "app/main_menu.h"

#include <string>

#include "calendar/ascii_case.h"
#include "calendar/date_format.h"
#include "calendar/date_style.h"
#include "console/cell_screen.h"
#include "ui/key_waits.h"
#include "ui/message_window.h"
#include "ui/settings.h"

// '#' marks a block. Seven rows of letters and an empty descender row; the
// first row carries "TM" at columns 60-61.
static const char* const LogoRows[8] = {
    "##   ## ##                                   TM",
    "##  ##",
    "## ##   ## ##    ##  ######  ## ###  ######",
    "####    ## ##    ## ##    ## ####         ##",
    "## ##   ##  ##  ##  ##    ## ##      #######",
    "##  ##  ##   ####   ##    ## ##     ##    ##",
    "##   ## ##    ##     ######  ##      #######",
    "",
};

static const char* const CreditLines[3] = {
    "A month-by-month companion for expectant parents",
    "Every report is an estimate: your doctor or midwife knows best",
    "Made with care by the Kivora team",
};

// The text must not be longer than ScreenWidth, or the unsigned subtraction wraps round. At a
// width of 80, a text of 33 characters gets 23 blanks, and the odd one is left over on the right.
static std::string Centred(const char* Text) {
    std::string Line(Text);
    return std::string((ScreenWidth - Line.size()) / 2, ' ') + Line;
}

void ShowBanner() {
    for (const char* Row : LogoRows) {
        std::string Line(14, ' ');
        // Characters other than '#' are copied as they are, which lets "TM" through. The empty
        // last row is trimmed to an empty line.
        for (const char* C = Row; *C; ++C) Line += (*C == '#') ? static_cast<char>(219) : *C;
        while (!Line.empty() && Line.back() == ' ') Line.pop_back();
        WriteLine(Line);
    }
    WriteLine(Centred((std::string("Version ") + ProgramVersion).c_str()));
    // A fixed row keeps the credits in place whatever the number of lines written above.
    GotoXY(1, 21);
    for (const char* Credit : CreditLines) WriteLine(Centred(Credit));
}

uint8_t MainMenu() {
    // The cast keeps the low eight bits of the setting, so a stored 300 would become 44.
    TextAttr = static_cast<uint8_t>(Settings.PrimaryColour);
    SetWindow(1, 1, ScreenWidth, ScreenHeight);
    ClearWindow();
    WriteLine();
    ShowBanner();
    WriteLine();
    // Must precede TodayText: the fixed words of that menu line take 53 of the window's 61
    // columns, which leaves 8 for the date.
    UseShortDateStyle();
    OpenMessageWindow(61, 3, 0, 15, "[ MAIN MENU ]");
    WriteLine("(T)oday is " + TodayText() + "     (P)rint pregnancy report       (H)elp");
    WriteLine();
    WriteLine("(I)nstall Kivora        (V)iew report on screen        (E)nd");
    HideCursor();
    uint8_t Key = WaitForKey();
    ShowCursor();
    // Lets "t" and "T" choose the same command; a key that is not on the menu is returned as well,
    // for the caller to sort out.
    return AsciiUpperCase(Key);
}
