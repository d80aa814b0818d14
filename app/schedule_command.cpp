// Reading the schedule options and choosing a schedule: an explicit
// --schedule wins, otherwise the territory of the locale that messages are
// shown in decides, as the C library would look it up.
#include "app/schedule_command.h"

#include <cstdlib>

#include "calendar/date_format.h"
#include "report/care_schedule.h"

// Goes with the two-character limit in ReadRemindOption: a larger maximum needs that limit raised
// too.
static constexpr int MostRemindDays = 99;

static const char ChooseAnother[] = "Choose another with --schedule uk, us, who or none.";

// Request changes only on success, so a refused name leaves the earlier choice, or none, in place.
bool ReadScheduleOption(std::string_view Value, ScheduleRequest& Request, std::string& Problem) {
    CareScheduleName Name;
    if (!ReadCareScheduleName(Value, Name)) {
        Problem = "give uk, us, who or none";
        return false;
    }
    Request.Schedule = Name;
    return true;
}

bool ReadRemindOption(std::string_view Value, ScheduleRequest& Request, std::string& Problem) {
    int Days = 0;
    // Without the empty test an empty value would pass as 0 days. "07" reads as 7; "+5" and "100"
    // are refused.
    bool Digits = !Value.empty() && Value.size() <= 2;
    for (char Char : Value) {
        Digits = Digits && Char >= '0' && Char <= '9';
        Days = Days * 10 + (Char - '0');
    }
    if (!Digits || Days > MostRemindDays) {
        Problem = "give the days before each item, 0 to " + std::to_string(MostRemindDays);
        return false;
    }
    Request.RemindDays = Days;
    return true;
}

// The first of the variables that is set and not empty, as "NAME=value";
// empty when none is.
static std::string MessagesLocale() {
    // A variable set to nothing counts as unset: with LC_ALL empty and LANG=en_GB.UTF-8 the result
    // is "LANG=en_GB.UTF-8".
    for (const char* Name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* Value = std::getenv(Name);
        if (Value != nullptr && Value[0] != '\0') return std::string(Name) + "=" + Value;
    }
    return "";
}

CareOptions ChooseCareOptions(const ScheduleRequest& Request, std::string& Chosen) {
    CareOptions Options;
    Options.RhesusNegative = Request.RhesusNegative;
    const CareScheduleTable* Table = nullptr;
    // An explicit schedule returns before the environment is read, so the locale cannot override
    // it.
    if (Request.Schedule) {
        Options.Schedule = *Request.Schedule;
        Table = FindCareSchedule(Options.Schedule);
        // A schedule without a table is reported as "none".
        Chosen = std::string("Chosen with --schedule ") + (Table ? Table->Option : "none") + ".\n" + ChooseAnother;
        return Options;
    }
    const std::string Locale = MessagesLocale();
    // Drops the variable's name, "LANG=en_GB" giving "en_GB". With no locale, find returns npos,
    // adding 1 wraps to 0, and the empty text is passed on whole.
    Options.Schedule = CareScheduleOfLocale(Locale.substr(Locale.find('=') + 1));
    Chosen = Locale.empty() ? "Chosen as no locale is set (LC_ALL, LC_MESSAGES, LANG).\n"
                            : "Chosen from the locale (" + Locale + ").\n";
    Chosen += ChooseAnother;
    return Options;
}

CareCalendarOptions CalendarCareOptions(const ScheduleRequest& Request) {
    CareCalendarOptions Options;
    Options.Care = ChooseCareOptions(Request, Options.Chosen);
    // One day before unless --remind was given; an explicit 0 stays 0, as the optional tells it
    // from absent.
    Options.RemindDays = Request.RemindDays.value_or(1);
    return Options;
}

std::string ScheduleCommandText(const PregnancyRecord& Record, const ScheduleRequest& Request) {
    std::string Chosen;
    const CareOptions Options = ChooseCareOptions(Request, Chosen);
    return CareScheduleText(Record, Options, TodaySerial(), Chosen);
}
