// The figures of one pregnancy report: today's date, the gestational age in
// weeks and days, the month and trimester of the pregnancy, the span of each
// trimester and the estimated due date, all counted from the profile's
// estimated day of conception.
#pragma once
#include <cstdint>

#include "calendar/date_serial.h"
#include "profile/pregnancy_record.h"

struct TrimesterSpan {
    DateSerial Start;
    DateSerial End;
};

struct ReportFiguresRecord {
    DateSerial Today;
    int16_t Week;          // completed weeks since the LMP-equivalent date
    int16_t DayInWeek;     // days into the current week
    uint8_t Month;         // Week div 4 + 1, not capped
    uint8_t Trimester;     // 1 to 3, 0 before the first trimester
    TrimesterSpan Trimesters[3];  // the first starts on the LMP-equivalent date
    DateSerial DueDate;
};

// Filled once at the start of every report, read by the report's writers.
extern ReportFiguresRecord ReportFigures;

// The due date from PregnancyStart: Naegele's rule (266 days) when UseNaegele
// is set, otherwise 274 days for a first child and 269 for a later one; 0
// when the start is no date.
DateSerial EstimateDueDate(const PregnancyRecord& Record);
// Fills ReportFigures for today. The date style is left alone: the report's
// writers choose theirs.
void ComputeReportFigures(const PregnancyRecord& Record);
