// Asks for month, day and year one after the other; Enter alone keeps a part.
// The answer is echoed over the typed text at column 14 of its line.
#include "app/set_today.h"

#include <cstdint>
#include <string>

#include "calendar/date_format.h"
#include "calendar/date_names.h"
#include "console/cell_screen.h"
#include "console/keyboard.h"
#include "system/number_text.h"
#include "system/system_date.h"
#include "ui/message_window.h"

static std::string RightAligned(int Value, std::size_t Width) {
    std::string Text = std::to_string(Value);
    return Text.size() < Width ? std::string(Width - Text.size(), ' ') + Text : Text;
}

// Reads one answer; true with its 16-bit value when it is a whole number.
static bool ReadNumberAnswer(int16_t& Value) {
    std::string Answer = ReadLine();
    int32_t Number;
    int ErrorPosition;
    if (!ParseWholeNumber(Answer, Number, ErrorPosition)) return false;
    Value = static_cast<int16_t>(Number);
    return true;
}

// Writes the accepted value over the answer's line, from column 14.
static void EchoAnswer(int Value) {
    GotoXY(14, WhereY() - 1);
    WriteText(std::to_string(Value));
    WriteLine("          ");
}

void SetTodaysDate() {
    uint16_t Year, Month, Day, DayOfWeek;
    GetSystemDate(Year, Month, Day, DayOfWeek);

    OpenMessageWindow(64, 13, 0, 15, "Set Today`s Date");
    WriteLine("Kivora calculates the progress of pregnancy on today`s date.");
    WriteLine("Most modern computers automatically keep track of today`s date,");
    WriteLine("so most users won`t have to set it.  However, if the date shown");
    WriteLine("below is wrong, you must correct it.");
    WriteLine();
    WriteLine("Today`s date is currently set to " + std::string(LongWeekdayNames[DayOfWeek % 7]) + " " +
              TodayText() + " (" + std::to_string(Month) + "/" + std::to_string(Day) + "/" +
              std::to_string(Year) + ")   ");
    WriteLine();
    WriteLine(" Type the correct number then press ENTER,");
    WriteLine(" or just press ENTER to leave unchanged.");
    WriteLine();

    int16_t Answer;
    WriteText("  Month [" + RightAligned(Month, 2) + "]: ");
    if (ReadNumberAnswer(Answer) && Answer >= 1 && Answer <= 12) Month = static_cast<uint16_t>(Answer);
    EchoAnswer(Month);

    WriteText("    Day [" + RightAligned(Day, 2) + "]: ");
    if (ReadNumberAnswer(Answer) && Answer >= 1 && Answer <= 31) Day = static_cast<uint16_t>(Answer);
    EchoAnswer(Day);

    WriteText("   Year [" + std::to_string(Year >= 2000 ? Year - 2000 : Year - 1900) + "]: ");
    if (ReadNumberAnswer(Answer)) {
        uint16_t Typed = static_cast<uint16_t>(Answer);  // a negative answer falls in the last case
        if (Typed >= 80 && Typed <= 1899)
            Year = static_cast<uint16_t>(Typed + 1900);
        else if (Typed <= 49)
            Year = static_cast<uint16_t>(Typed + 2000);
        else
            Year = Typed;
    }
    EchoAnswer(Year);

    // A date the system refuses leaves today's date as it was, silently.
    SetSystemDate(Year, Month, Day);
    RestoreScreen();
}
