// Dates as text in the current date style (short: 01/15/91, long:
// January 15,1991), weekday names, and today's date from the system date.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/date_serial.h"

// The parts of the last formatted date (at most 9 characters each).
extern std::string YearText, MonthText, DayText;

// The date in the calendar registers in the current style, at most 21
// characters. A month or day outside its range gives text that means nothing
// (never a read outside the name tables).
std::string FormatCalendarDate();
std::string SerialToDateText(DateSerial S);
// The name of the weekday on which S falls.
std::string WeekdayName(DateSerial S);
// W from 1 (Sunday) to 7 (Saturday); an empty text for any other W.
std::string WeekdayNumberName(int W);
// The system date as year, month and day in decimal, single blanks between:
// "1991 1 15".
std::string SystemDateText();
// The date Text in field order Order, written in the current style; " " when
// Text is not a date in that order.
std::string ReorderDateText(std::string_view Text, std::string_view Order);
// Today's date in the current style.
std::string TodayText();
// Today's date as a serial, with its full year.
DateSerial TodaySerial();
