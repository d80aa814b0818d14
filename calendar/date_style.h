// The current date style: how dates are written (year digits, month as a
// number or a name, separators) and the order of the fields, in which entered
// dates are read as well. Formatting and parsing both follow it.
#pragma once
#include <cstdint>
#include <string>

// YearDigits 2 writes the last two digits of the year, any other value the
// full year in four characters; MonthStyle 2 writes the month number, 9 its
// long name. DateOrder (three of the letters Y, M, D) is also the order in
// which entered dates are read.
extern uint8_t YearDigits, MonthStyle;
extern std::string DateOrder, FirstSeparator, SecondSeparator;

// 01/15/91, fields in the order month, day, year.
void UseShortDateStyle();
// January 15,1991; the field order is left as it is.
void UseLongDateStyle();
