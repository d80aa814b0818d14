// Dates from maternity care turned into a pregnancy start: a due date from
// the team, an IVF embryo transfer, and a dating scan (a crown-rump length or
// the age the scan report gives), with the rule for when a scan replaces the
// LMP date. All of them count by Naegele's rule, 280 days from the
// LMP-equivalent date to the due date, so the start they give is stored as a
// conception date alone with that rule set.
#pragma once
#include <cstdint>

#include "calendar/date_serial.h"
#include "profile/pregnancy_record.h"

// The crown-rump lengths that the formula is made for.
inline constexpr double SmallestCrownRumpMm = 3;
inline constexpr double LargestCrownRumpMm = 84;
// The ages a scan report may give: 6+0 to 42+0.
inline constexpr int32_t SmallestScanAgeDays = 6 * 7;
inline constexpr int32_t LargestScanAgeDays = 42 * 7;

// The estimated day of conception for a due date from the team (266 days
// before it).
DateSerial StartFromDueDate(DateSerial DueDate);
// The due date of such a start, 266 days after it.
DateSerial DueDateFromStart(DateSerial Start);
// An embryo of 3, 5 or 6 days.
bool IsEmbryoAge(int32_t Days);
// The estimated day of conception for an embryo of EmbryoDays days
// transferred on Transfer: the embryo was conceived that many days before.
DateSerial StartFromTransfer(DateSerial Transfer, int32_t EmbryoDays);
// The estimated day of conception for a scan on Scan that found a
// gestational age of Days days.
DateSerial StartFromScan(DateSerial Scan, int32_t Days);
// The gestational age in days for a crown-rump length in millimetres,
// rounded to the nearest day (Robinson and Fleming's formula); the caller
// keeps the length within the formula's range.
int32_t CrownRumpGestationalDays(double Millimetres);
// How many days a scan's gestational age may differ from the LMP's before
// the scan dates the pregnancy, for the age at the scan in days.
int32_t RedatingLimitDays(int32_t GestationalDays);

// What a scan decides against an LMP date.
struct ScanDatingDecision {
    int32_t ScanDays;    // the gestational age the scan found
    int32_t LmpDays;     // the gestational age by the LMP on the scan's day
    int32_t Difference;  // days between the two, never negative
    int32_t LimitDays;   // the limit for LmpDays
    bool Redate;         // Difference is more than LimitDays
};
// Compares a scan on Scan that found ScanDays with the LMP-equivalent date.
ScanDatingDecision DecideScanDating(DateSerial LmpEquivalent, DateSerial Scan, int32_t ScanDays);

// Stores a start from maternity care: the conception date alone (no LMP
// date), Naegele's rule set.
void StoreCareStart(PregnancyRecord& Record, DateSerial Start);
// Keeps the LMP date as the one the pregnancy is dated by: the conception
// date is cleared so that it is not averaged in, Naegele's rule set.
void KeepLmpDating(PregnancyRecord& Record);
