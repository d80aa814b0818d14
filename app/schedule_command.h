// The schedule of care on the command line: `kivora schedule` and the
// options that choose a schedule for it and for `kivora calendar`
// (--schedule, --rhesus-negative, --remind).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "profile/pregnancy_record.h"
#include "report/report_calendar.h"

struct ScheduleRequest {
    std::optional<CareScheduleName> Schedule;  // --schedule; none: from the locale
    bool RhesusNegative = false;
    std::optional<int> RemindDays;  // --remind
};

// --schedule's value; false, with the reason in Problem, for a name it does
// not know.
bool ReadScheduleOption(std::string_view Value, ScheduleRequest& Request, std::string& Problem);
// --remind's value: a whole number of days, 0 to 99.
bool ReadRemindOption(std::string_view Value, ScheduleRequest& Request, std::string& Problem);

// The schedule asked for, else the one of the locale (LC_ALL, else
// LC_MESSAGES, else LANG); Chosen says which, and how to choose another, in
// two lines.
CareOptions ChooseCareOptions(const ScheduleRequest& Request, std::string& Chosen);
// The calendar's options: the schedule as above and the reminder's day.
CareCalendarOptions CalendarCareOptions(const ScheduleRequest& Request);
// What `kivora schedule` writes for the record, as of today.
std::string ScheduleCommandText(const PregnancyRecord& Record, const ScheduleRequest& Request);
