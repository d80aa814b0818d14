// The date arithmetic checked day by day against the standard library's civil
// calendar: every day of 1901 to 2099, and a sample of the other years.
#include <gtest/gtest.h>

#include <chrono>

#include "calendar/date_format.h"
#include "calendar/date_names.h"
#include "calendar/date_serial.h"
#include "calendar_fixture.h"

using CalendarCrossCheckTest = CalendarTest;
using namespace std::chrono;

static const sys_days BaseDay = sys_days(year(1930) / January / 1);

// Checks one day; the message names the date when a check fails.
static testing::AssertionResult MatchesCivilCalendar(sys_days Day) {
    year_month_day Date(Day);
    const int Y = static_cast<int>(Date.year());
    const int M = static_cast<int>(static_cast<unsigned>(Date.month()));
    const int D = static_cast<int>(static_cast<unsigned>(Date.day()));
    const int OfYear = static_cast<int>((Day - sys_days(Date.year() / January / 1)).count()) + 1;
    const double Count = static_cast<double>((Day - BaseDay).count());
    auto Fail = [&](const char* What) {
        return testing::AssertionFailure() << What << " on " << Y << "-" << M << "-" << D;
    };

    CalendarYear = static_cast<int16_t>(Y);
    CalendarMonth = static_cast<int16_t>(M);
    CalendarDay = static_cast<int16_t>(D);
    if (DayOfYear() != OfYear) return Fail("DayOfYear");
    if (DayCount() != Count) return Fail("DayCount");
    const double Serial = Y * 1000.0 + OfYear;
    if (CalendarToSerial() != Serial) return Fail("CalendarToSerial");

    CalendarYear = CalendarMonth = CalendarDay = 0;
    DayCountToCalendar(Count);
    if (CalendarYear != Y || CalendarMonth != M || CalendarDay != D) return Fail("DayCountToCalendar");

    if (Y >= 100) {  // a serial holds only years from 100 on
        if (!IsValidSerial(Serial)) return Fail("IsValidSerial");
        CalendarYear = CalendarMonth = CalendarDay = 0;
        SerialToYear(Serial);
        SetMonthAndDay(Serial);
        if (CalendarYear != Y || CalendarMonth != M || CalendarDay != D) return Fail("SetMonthAndDay");
        const unsigned Weekday = weekday(Day).c_encoding();  // 0 is Sunday
        if (WeekdayName(Serial) != LongWeekdayNames[Weekday]) return Fail("WeekdayName");
    }
    return testing::AssertionSuccess();
}

TEST_F(CalendarCrossCheckTest, EveryDayFrom1901To2099) {
    const sys_days Last = sys_days(year(2099) / December / 31);
    int Days = 0;
    for (sys_days Day = sys_days(year(1901) / January / 1); Day <= Last; Day += days(1), ++Days)
        ASSERT_TRUE(MatchesCivilCalendar(Day));
    EXPECT_EQ(Days, 72684);
}

TEST_F(CalendarCrossCheckTest, GregorianOutsideThatSpan) {
    // Every 13th day, which meets every weekday and every day of the year.
    for (sys_days Day = sys_days(year(1) / January / 1); Day < sys_days(year(1901) / January / 1); Day += days(13))
        ASSERT_TRUE(MatchesCivilCalendar(Day));
    for (sys_days Day = sys_days(year(2100) / January / 1); Day <= sys_days(year(9999) / December / 31); Day += days(13))
        ASSERT_TRUE(MatchesCivilCalendar(Day));
    // The turns of the centuries and both ends of the range, day by day.
    for (int Y : {1, 100, 400, 1600, 1700, 1800, 1900, 2100, 2400, 9900, 9999})
        for (sys_days Day = sys_days(year(Y) / January / 1); Day <= sys_days(year(Y) / December / 31); Day += days(1))
            ASSERT_TRUE(MatchesCivilCalendar(Day));
}
