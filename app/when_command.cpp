// The lines of `kivora when`: w+d beside the report's own words ("the first
// day of Week 13"), which parents read in different ways, and dates both as
// YYYY-MM-DD and as the report writes them.
#include "app/when_command.h"

#include "calendar/date_format.h"
#include "calendar/iso_date.h"
#include "calendar/real48.h"
#include "calendar/weeks_and_days.h"
#include "profile/gestational_age.h"
#include "report/report_body.h"
#include "report/report_figures.h"

bool ReadWhenArgument(std::string_view Text, int32_t& Days, std::string& Problem) {
    if (!ReadWeeksAndDays(Text, Days) || Days > LastWhenWeek * 7 + 6) {
        Problem = "is not a week of pregnancy: give completed weeks and days as W+D, from 0+0 to " +
                  std::to_string(LastWhenWeek) + "+6 (13+0 is the first day of Week 13), or weeks alone (30)";
        return false;
    }
    return true;
}

// "13+0, the first day of Week 13".
static std::string AgeWords(int32_t Days) {
    return WeeksAndDaysText(Days) + ", " +
           DayOfWeekWords(static_cast<int16_t>(Days % 7), static_cast<int16_t>(Days / 7));
}

static std::string DateWords(DateSerial Date) { return IsoDateText(Date) + ", " + LongDateWords(Date); }

std::string WhenText(const PregnancyRecord& Record, const std::vector<int32_t>& Days) {
    const DateSerial Start = RecordDate(Record.PregnancyStart);
    const DateSerial LmpEquivalent = AddDays(Start, -DaysLmpToConception);
    std::string Text;
    if (Days.empty()) {
        const DateSerial Today = TodaySerial();
        const auto Age = static_cast<int32_t>(Round(DaysBetween(Today, LmpEquivalent)));
        Text = "Today, " + IsoDateText(Today) + ", is " + AgeWords(Age) + ".\n";
        Text += "Due date: " + DateWords(EstimateDueDate(Record)) + ".\n";
        return Text;
    }
    for (int32_t Age : Days)
        Text += AgeWords(Age) + ": " + DateWords(AddDays(LmpEquivalent, static_cast<int16_t>(Age))) + "\n";
    return Text;
}
