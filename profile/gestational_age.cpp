// Counting the gestational age in weeks and days from the estimated day of
// conception or the LMP-equivalent date.
#include "profile/gestational_age.h"

#include "calendar/real48.h"

void GestationalAge(DateSerial Today, DateSerial& LmpEquivalent, DateSerial& Start, int16_t& Week, int16_t& Day) {
    if (IsValidSerial(Start)) {
        LmpEquivalent = AddDays(Start, -DaysLmpToConception);
    } else if (IsValidSerial(LmpEquivalent)) {
        Start = AddDays(LmpEquivalent, DaysLmpToConception);
    } else {
        Week = 0;
        Day = 0;
        return;
    }
    // Widened before the 14 days are added, so that no count can overflow.
    int64_t N = static_cast<int64_t>(Round(DaysBetween(Today, Start))) + DaysLmpToConception;
    int64_t Weeks = N / 7;
    Week = static_cast<int16_t>(Weeks);
    Day = static_cast<int16_t>(N - 7 * Weeks);
}
