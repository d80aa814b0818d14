// Writing dates in the short and long styles, naming weekdays, and reading
// today's date from the system date service.
#include "calendar/date_format.h"

#include "calendar/date_names.h"
#include "calendar/date_parse.h"
#include "calendar/date_style.h"
#include "calendar/real48.h"
#include "system/system_date.h"

std::string YearText, MonthText, DayText;

static constexpr std::size_t DateTextCapacity = 21;
static constexpr std::size_t PartTextCapacity = 9;
static constexpr std::size_t SeparatorCapacity = 3;

// Value right-aligned in Width characters, a leading blank turned into "0".
static std::string ZeroLedNumber(int32_t Value, int Width) {
    std::string Text = RealToText(Value, Width);
    if (!Text.empty() && Text[0] == ' ') Text[0] = '0';
    return Text.substr(0, PartTextCapacity);
}

static void AppendCut(std::string& Text, std::string_view Part) {
    Text.append(Part.substr(0, DateTextCapacity - Text.size()));
}

std::string FormatCalendarDate() {
    if (YearDigits == 2)
        YearText = ZeroLedNumber(CalendarYear - 100 * (CalendarYear / 100), 2);
    else
        YearText = ZeroLedNumber(CalendarYear, 4);
    if (MonthStyle == 9)
        MonthText = CalendarMonth >= 1 && CalendarMonth <= 12 ? LongMonthNames[CalendarMonth - 1] : "";
    else
        MonthText = ZeroLedNumber(CalendarMonth, 2);
    DayText = ZeroLedNumber(CalendarDay, 2);

    std::string Text;
    for (std::size_t I = 0; I < 3 && I < DateOrder.size(); ++I) {
        char Letter = DateOrder[I];
        if (Letter == 'Y') AppendCut(Text, YearText);
        if (Letter == 'M') AppendCut(Text, MonthText);
        if (Letter == 'D') AppendCut(Text, DayText);
        if (I == 0) AppendCut(Text, std::string_view(FirstSeparator).substr(0, SeparatorCapacity));
        if (I == 1) AppendCut(Text, std::string_view(SecondSeparator).substr(0, SeparatorCapacity));
    }
    return Text;
}

std::string SerialToDateText(DateSerial S) {
    SerialToYear(S);
    SetMonthAndDay(S);
    return FormatCalendarDate();
}

std::string WeekdayName(DateSerial S) {
    SerialToYear(S);
    SetMonthAndDay(S);
    // Day count 0 (1 January 1930) is a Wednesday, so DayCount + 3 counts
    // the days from Sunday, 29 December 1929; the remainder is taken as a
    // floored one so that earlier dates count the same way.
    int64_t FromSunday = static_cast<int64_t>(DayCount()) + 3;
    int64_t Remainder = FromSunday % 7;
    if (Remainder < 0) Remainder += 7;
    return WeekdayNumberName(static_cast<int>(Remainder) + 1);
}

std::string WeekdayNumberName(int W) {
    if (W < 1 || W > 7) return "";
    return LongWeekdayNames[W - 1];
}

std::string SystemDateText() {
    uint16_t Year, Month, Day, DayOfWeek;
    GetSystemDate(Year, Month, Day, DayOfWeek);
    return std::to_string(Year) + " " + std::to_string(Month) + " " + std::to_string(Day);
}

std::string ReorderDateText(std::string_view Text, std::string_view Order) {
    if (!ParseDateText(Text, Order)) return " ";
    return FormatCalendarDate();
}

std::string TodayText() { return ReorderDateText(SystemDateText(), "YMD").substr(0, DateTextCapacity); }

DateSerial TodaySerial() {
    // Straight from the system date with its full year: reading back the
    // two-digit text of the short style would put every date from 2030 on
    // a century early.
    uint16_t Year, Month, Day, DayOfWeek;
    GetSystemDate(Year, Month, Day, DayOfWeek);
    CalendarYear = static_cast<int16_t>(Year);
    CalendarMonth = static_cast<int16_t>(Month);
    CalendarDay = static_cast<int16_t>(Day);
    return CalendarToSerial();
}
