// Today's date: the computer's local date plus a day offset held by the
// program. Setting the date changes only the offset, never the clock.
#pragma once
#include <cstdint>

// DayOfWeek: 0 Sunday to 6 Saturday.
void GetSystemDate(uint16_t& Year, uint16_t& Month, uint16_t& Day, uint16_t& DayOfWeek);
// Refuses (returns false, changes nothing) an invalid calendar date or a year
// outside 1980 to 2099.
bool SetSystemDate(uint16_t Year, uint16_t Month, uint16_t Day);
