// Dates written as ISO 8601 has them: YYYY-MM-DD on the command line,
// YYYYMMDD in the calendar export.
#pragma once
#include <string>
#include <string_view>

#include "calendar/date_serial.h"

// The year, month and day of Text when it is a real calendar day written
// YYYY-MM-DD (four, two and two digits); false otherwise.
bool ReadIsoDate(std::string_view Text, int& Year, int& Month, int& Day);
// The date serial of a real calendar day.
DateSerial IsoDateSerial(int Year, int Month, int Day);
// The serial's day as YYYY, the separator, MM, the separator, DD.
std::string IsoDateText(DateSerial Date, std::string_view Separator = "-");
