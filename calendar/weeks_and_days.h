// Gestational age in the clinical notation "w+d": completed weeks, a plus
// sign and the days since (0 to 6), so that 13+0 is the first day of the
// fourteenth week.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Days as "w+d". A negative count (a day before the counting began) is its
// size in w+d with a minus sign in front: -8 days read "-1+1".
std::string WeeksAndDaysText(int32_t Days);
// The days of "W" (W+0) or "W+D": one or two digits of weeks, one digit of
// days from 0 to 6, nothing else; false for any other text.
bool ReadWeeksAndDays(std::string_view Text, int32_t& Days);
