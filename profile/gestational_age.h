// The gestational age: whole weeks and days counted from the LMP-equivalent
// date (the first day of a standard cycle), which lies a fixed 14 days before
// the estimated day of conception. Both the pregnancy start estimate and the
// report count with it.
#pragma once
#include <cstdint>

#include "calendar/date_serial.h"

// Conception is counted 14 days after the LMP-equivalent date.
inline constexpr int16_t DaysLmpToConception = 14;

// Completes whichever of LmpEquivalent and Start is missing (Start wins when
// both are valid; Start = LmpEquivalent + 14 days) and counts Today - Start
// + 14 days as whole weeks and remaining days. With neither date valid both
// counts are 0 and the dates are left alone. The date style is left alone.
void GestationalAge(DateSerial Today, DateSerial& LmpEquivalent, DateSerial& Start, int16_t& Week, int16_t& Day);
