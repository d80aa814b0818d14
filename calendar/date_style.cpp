// The two date styles and the settings they switch between.
#include "calendar/date_style.h"

uint8_t YearDigits = 2;
uint8_t MonthStyle = 2;
std::string DateOrder = "MDY";
std::string FirstSeparator = "/";
std::string SecondSeparator = "/";

// The one-character separators are assigned as characters: GCC 12 at -O3
// falsely warns (-Wrestrict) that copying a one-character literal into a
// string may overlap, and assigning a character copies nothing.
void UseShortDateStyle() {
    YearDigits = 2;
    MonthStyle = 2;
    DateOrder = "MDY";
    FirstSeparator = '/';
    SecondSeparator = '/';
}

void UseLongDateStyle() {
    YearDigits = 4;
    MonthStyle = 9;
    FirstSeparator = ' ';
    SecondSeparator = ',';
}
