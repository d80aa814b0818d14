// Dates on the command line, written YYYY-MM-DD as ISO 8601 has them.
#pragma once
#include <string_view>

#include "calendar/date_serial.h"

// The year, month and day of Text when it is a real calendar day written
// YYYY-MM-DD (four, two and two digits); false otherwise.
bool ReadIsoDate(std::string_view Text, int& Year, int& Month, int& Day);
// The date serial of a real calendar day.
DateSerial IsoDateSerial(int Year, int Month, int Day);
