// The English names of the months and weekdays, as dates are written and read.
#pragma once

// Index 0 is January / Sunday.
extern const char* const ShortMonthNames[12];
extern const char* const LongMonthNames[12];
extern const char* const LongWeekdayNames[7];
