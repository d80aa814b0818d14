// Gestational age written as clinicians write it: completed weeks, a plus
// sign and the days into the next week ("18+0", "20+6").
#pragma once
#include <string>

// Days since the LMP-equivalent date as w+d; a count below 0 as "-" and the
// days ("-3d"), which no gestational age is written as.
std::string WeeksAndDaysText(int Days);
