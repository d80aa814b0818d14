// Reading and writing YYYY-MM-DD. The months' lengths follow the Gregorian rule, so
// 1991-02-29 is refused here rather than moved to 1 March somewhere later.
#include "calendar/iso_date.h"

#include <cstdio>

// Checks dates given as text and converts between calendar fields and date serials. ReadIsoDate
// tests the shape of the text before any digit is converted, so Number sees digits only, and the
// fields it accepts are what IsoDateSerial expects. IsoDateText goes the other way through the
// shared calendar registers and leaves them changed.
static bool IsDigits(std::string_view Text) {
    if (Text.empty()) return false;
    for (char Char : Text)
        if (Char < '0' || Char > '9') return false;
    return true;
}

static int Number(std::string_view Digits) {
    int Value = 0;
    for (char Char : Digits) Value = Value * 10 + (Char - '0');
    return Value;
}

bool ReadIsoDate(std::string_view Text, int& Year, int& Month, int& Day) {
    if (Text.size() != 10 || Text[4] != '-' || Text[7] != '-' || !IsDigits(Text.substr(0, 4)) ||
        !IsDigits(Text.substr(5, 2)) || !IsDigits(Text.substr(8, 2)))
        return false;
    static constexpr int MonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    Year = Number(Text.substr(0, 4));
    Month = Number(Text.substr(5, 2));
    Day = Number(Text.substr(8, 2));
    if (Year < 1 || Month < 1 || Month > 12 || Day < 1) return false;
    // Four digits reach 9999 at most, so the cast loses nothing.
    int Length = MonthLengths[Month - 1] + (Month == 2 && IsLeapYear(static_cast<int16_t>(Year)) ? 1 : 0);
    return Day <= Length;
}

DateSerial IsoDateSerial(int Year, int Month, int Day) {
    // Month must be 1 to 12, since it indexes the table unchecked. 1 March 1992 gives 59 + 1 + 1 =
    // 61, serial 1992061.
    int DayOfYear = DaysBeforeMonth[Month - 1] + Day + (Month > 2 && IsLeapYear(static_cast<int16_t>(Year)) ? 1 : 0);
    return Year * 1000.0 + DayOfYear;
}

std::string IsoDateText(DateSerial Date, std::string_view Separator) {
    SerialToYear(Date);
    SetMonthAndDay(Date);
    const std::string Between(Separator);
    char Text[32];
    std::snprintf(Text, sizeof Text, "%04d%s%02d%s%02d", CalendarYear, Between.c_str(), CalendarMonth,
                  Between.c_str(), CalendarDay);
    return Text;
}
