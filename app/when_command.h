// `kivora when [W[+D]]...`: today's gestational age in w+d and in the
// report's words with the due date, or the date on which each w+d given is
// reached.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "profile/pregnancy_record.h"

// The weeks a pregnancy report can describe: 0+0 to 47+6.
inline constexpr int32_t LastWhenWeek = 47;

// Reads one argument of when, in days since the LMP-equivalent date; false,
// with Problem saying why, for one that is not a w+d of those weeks.
bool ReadWhenArgument(std::string_view Text, int32_t& Days, std::string& Problem);
// The lines of when for a profile with a usable start, as of today (the
// system date): with no Days, today's age and the due date; otherwise one
// line per w+d, in the order given.
std::string WhenText(const PregnancyRecord& Record, const std::vector<int32_t>& Days);
