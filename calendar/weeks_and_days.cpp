// w+d text. Day counts before the LMP-equivalent date have no clinical
// meaning; they are written as "-" and the days back, so that they can never
// be mistaken for a gestational age.
#include "calendar/weeks_and_days.h"

#include <cstdio>

std::string WeeksAndDaysText(int Days) {
    char Text[32];
    if (Days < 0)
        std::snprintf(Text, sizeof Text, "-%dd", -Days);
    else
        std::snprintf(Text, sizeof Text, "%d+%d", Days / 7, Days % 7);
    return Text;
}
