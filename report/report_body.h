// The body of a pregnancy report: title, date, the age and countdown lines,
// the timeline and the month text; on paper the notice box first and a form
// feed last.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/date_serial.h"

#include "profile/pregnancy_record.h"

// Decimal text, "-" in front of negative values, no padding. Takes 32 bits so
// that a figure from a damaged profile is written as it is, never wrapped.
std::string IntToText(int32_t Value);
// "the first day of Week 13": the report's words for a day of the pregnancy
// (DayInWeek 0 to 6; others are taken as the nearest of them).
std::string DayOfWeekWords(int16_t DayInWeek, int16_t Week);
// "Sunday, November 08, 2026": a date as the report writes the due date.
// Leaves the short date style.
std::string LongDateWords(DateSerial Date);
// The countdown phrase for a due date Days days away (negative: past).
std::string DuePhrase(int32_t Days);
// Writes the text as one line, centred on 78 columns after the margin, with
// at least one blank in front.
void WriteCentred(std::string_view Text);
// Writes the whole body to the ReportDevice from the record and ReportFigures.
void WriteReportBody(const PregnancyRecord& Record, bool ToScreen);
