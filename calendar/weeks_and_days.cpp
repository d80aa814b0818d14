// w+d text. Day counts before the LMP-equivalent date have no clinical
// meaning; they are written as "-" and the days back, so that they can never
// be mistaken for a gestational age.
#include "calendar/weeks_and_days.h"

std::string WeeksAndDaysText(int Days) {
    if (Days < 0) return "-" + std::to_string(-Days) + "d";
    return std::to_string(Days / 7) + "+" + std::to_string(Days % 7);
}
