// The estimated day of conception: derived from the LMP date (with the cycle
// length), the conception date, or the mean of both; whether today lies in the
// span a report can describe; and the installation's check of the two dates.
#pragma once
#include <cstdint>

#include "calendar/date_serial.h"
#include "profile/pregnancy_record.h"

// The LMP-equivalent date (first day of a 28-day cycle whose conception day,
// 14 days later, is the estimated conception) from the LMP date (BasisLmp),
// the conception date (BasisConception) or the mean of both (BasisBoth); 0
// when the basis has no valid date.
DateSerial EstimatePregnancyStart(PregnancyRecord Record, uint8_t Basis);
// Stores PregnancyStart and StartBasis (and AveragedLmpDate when both dates
// are given); false, with PregnancyStart 0 and StartBasis unchanged, when
// neither date is valid.
bool ResolvePregnancyStart(PregnancyRecord& Record);
// The days after the start that a report can describe.
inline constexpr int PregnancyUsableDays = 320;
// Today is the start day or at most PregnancyUsableDays after it. Selects the
// short date style.
bool PregnancyStartIsUsable(DateSerial Start);
// When the start rests on both dates (StartBasis BasisBoth) and the
// LMP-equivalent dates from each lie more than ten days apart, how many days
// apart they lie; 0 otherwise.
double IncongruentDatesDays(const PregnancyRecord& Record);
// Resolves the start of the program-wide profile. Unusable dates: a notice,
// the profile saved at once, InstallExitKey 0 to end the installation, and
// false. Both dates given and more than ten days apart: a warning.
bool CheckDateConsistency();
