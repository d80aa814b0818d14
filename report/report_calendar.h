// The pregnancy's key dates as an iCalendar file (RFC 5545): the LMP-equivalent
// start, the start of each trimester and of each month of development (with
// the first sentence of that month's text), and the due date, each an all-day
// event. The dates are the report's figures. With a schedule of care, its
// items follow as all-day events over their windows, each with a reminder.
#pragma once
#include <string>
#include <string_view>

#include "profile/pregnancy_record.h"
#include "report/care_schedule.h"

struct CareCalendarOptions {
    CareOptions Care;    // Schedule None: the key dates alone
    int RemindDays = 1;  // each reminder at 9:00 this many days before the item's first day
    std::string Chosen;  // how the schedule was chosen, for the calendar's description
};

// The calendar of the record: CRLF line ends, lines folded at 75 octets.
// Stamp is the DTSTAMP value, a UTC time as YYYYMMDDTHHMMSSZ. The UIDs
// depend only on the record's pregnancy start, so exporting the same profile
// again updates the same events in a calendar application; a schedule's
// events add the schedule and the item, so they too stay the same.
std::string PregnancyCalendar(const PregnancyRecord& Record, std::string_view Stamp,
                              const CareCalendarOptions& Options = {});

// The TRIGGER value of a reminder at 9:00, Days days before the start of an
// all-day event (0: on the day): "-PT15H" for one day.
std::string ReminderTrigger(int Days);

// A TEXT value with backslash, semicolon, comma and line end escaped.
std::string EscapeCalendarText(std::string_view Text);
// One content line folded into lines of at most 75 octets, each ended by
// CRLF, continuation lines starting with a blank; a UTF-8 sequence is never
// split.
std::string FoldCalendarLine(std::string_view Line);
// The first sentence of the month's development text (month 1 to 10), the
// grave accent written as the apostrophe it stands for.
std::string FirstSentenceOfMonth(int Month);
