// Serials that are not valid dates, as a damaged file may hold them, and
// calendar registers out of range: every operation gives a defined, harmless
// result.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "calendar/date_format.h"
#include "calendar/date_serial.h"
#include "calendar/date_style.h"
#include "calendar/real48.h"
#include "calendar_fixture.h"

using InvalidSerialTest = CalendarTest;

// Today is 4 March 1991 in the fixture.
static constexpr DateSerial Today = 1991063;

// Checks one bad serial against each calendar operation used here. An ASSERT in a void helper
// leaves only this helper, so the caller's loop goes on to its next serial, and the trace puts the
// serial into each failure message.
static void ExpectHarmless(DateSerial S) {
    SCOPED_TRACE(testing::Message() << "serial " << S);
    ASSERT_FALSE(IsValidSerial(S));
    EXPECT_EQ(AddDays(S, 1), 0);
    EXPECT_EQ(AddDays(S, -32768), 0);
    double Elapsed = DaysBetween(Today, S);
    EXPECT_EQ(Elapsed, InvalidDayCount);
    // Pins the sentinel's own value: changing InvalidDayCount to a number from 0 to 320 would
    // still pass the equality above but fail here.
    EXPECT_FALSE(Elapsed >= 0 && Elapsed <= 320);  // never a usable pregnancy start
    EXPECT_EQ(DaysBetween(S, Today), InvalidDayCount);
    EXPECT_EQ(DaysBetween(S, S), InvalidDayCount);
    EXPECT_EQ(SerialToDayIndex(S), NoDayIndex);
    // These two calls load the calendar registers from the serial, and DayCount then reads the
    // registers, so they have to come first.
    SerialToYear(S);
    SetMonthAndDay(S);
    EXPECT_EQ(DayCount(), InvalidDayCount);
    for (int Style = 0; Style < 2; ++Style) {
        if (Style == 0)
            UseShortDateStyle();
        else
            UseLongDateStyle();
        EXPECT_LE(SerialToDateText(S).size(), 21u);
        EXPECT_LE(WeekdayName(S).size(), 9u);
    }
    // The loop ends in the long style, and the style is a shared setting that outlasts this call.
    UseShortDateStyle();
}

TEST_F(InvalidSerialTest, GarbageSerialsGiveDefinedResults) {
    const double Inf = std::numeric_limits<double>::infinity();
    // Day 0, day 366 of a common year and years past 9999 sit beside values that strain a
    // narrowing conversion. 32768001 has year 32768, one more than int16_t holds. 65636001 has
    // year 65636, which cut to 16 bits is 100 and would pass for a real date.
    const DateSerial Cases[] = {0,        -1,      0.5,      -0.5,     1991000,  1991366,   9999366,
                                1e7,      1e38,    -1e38,    1.7e38,   Inf,      -Inf,      std::nan(""),
                                32768001, 65636001, -32000000, 2147483648000.0, 1991999.9999999998, 1e-30};
    for (DateSerial S : Cases) ExpectHarmless(S);
}

TEST_F(InvalidSerialTest, ConversionsOfAnInvalidDayPartLeaveNoDate) {
    // 1991000 has a plausible year but day 0, so a good year alone must not leave a month or day
    // behind.
    for (DateSerial S : {0.0, 1991000.0, -5.0, 1e38, std::nan("")}) {
        SerialToYear(S);
        SetMonthAndDay(S);
        EXPECT_EQ(CalendarMonth, 0) << S;
        EXPECT_EQ(CalendarDay, 0) << S;
        EXPECT_EQ(DayCount(), InvalidDayCount) << S;
        EXPECT_FALSE(IsValidSerial(CalendarToSerial())) << S;
    }
}

TEST_F(InvalidSerialTest, RegistersOutOfRange) {
    struct Case {
        int16_t Year, Month, Day;
    } Cases[] = {{1991, 0, 1},  {1991, 13, 1},    {1991, -1, 15},  {1991, 32767, 1}, {1991, 1, 0},
                 {1991, 1, 32}, {1991, 12, 32767}, {1991, 3, -32768}, {0, 1, 1},       {-32768, 6, 15},
                 {10000, 1, 1}, {32767, 12, 31}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Year << "-" << C.Month << "-" << C.Day);
        SetCalendar(C.Year, C.Month, C.Day);
        EXPECT_EQ(DayCount(), InvalidDayCount);
        EXPECT_EQ(CalendarToDayIndex(), NoDayIndex);
        // The last four cases have only the year out of range; their month and day are usable, so
        // no result of DayOfYear is required for them.
        if (C.Month < 1 || C.Month > 12 || C.Day < 1 || C.Day > 31) {
            EXPECT_EQ(DayOfYear(), 0);
        }
        UseLongDateStyle();
        EXPECT_LE(FormatCalendarDate().size(), 21u);
        UseShortDateStyle();
        EXPECT_LE(FormatCalendarDate().size(), 21u);
    }
    // Needed again because the loop left the registers at its last case.
    SetCalendar(1991, 13, 1);
    UseLongDateStyle();
    EXPECT_EQ(FormatCalendarDate(), " 01,1991");  // no month name for month 13
}

TEST_F(InvalidSerialTest, DayCountsOutsideTheCalendarLeaveNoDate) {
    const double Inf = std::numeric_limits<double>::infinity();
    for (double N : {InvalidDayCount, -704553.0, 2947507.0, 1e300, -1e300, Inf, -Inf, std::nan("")}) {
        // Starts from a real date, so the zeros below show that the call cleared the registers.
        SetCalendar(1991, 1, 15);
        DayCountToCalendar(N);
        EXPECT_EQ(CalendarYear, 0) << N;
        EXPECT_EQ(CalendarMonth, 0) << N;
        EXPECT_EQ(CalendarDay, 0) << N;
        EXPECT_EQ(CalendarToSerial(), 0) << N;
    }
    DayCountToCalendar(-704552);  // the first day that has a date
    EXPECT_EQ(CalendarToSerial(), 1001);
    DayCountToCalendar(2947506);  // the last
    EXPECT_EQ(CalendarToSerial(), 9999365);
}

TEST_F(InvalidSerialTest, RandomFileBytes) {
    // The fixed seed repeats the same bytes on each run with one standard library; the
    // distribution's algorithm may differ in another.
    std::mt19937 Random(1991);
    std::uniform_int_distribution<int> Byte(0, 255);
    for (int I = 0; I < 20000; ++I) {
        Real48 R;
        for (uint8_t& B : R.Bytes) B = static_cast<uint8_t>(Byte(Random));
        DateSerial S = Real48ToDouble(R);
        // Whichever way IsValidSerial decides, the other operations must agree with it.
        if (IsValidSerial(S)) {
            double Elapsed = DaysBetween(Today, S);
            EXPECT_NE(Elapsed, InvalidDayCount);
            EXPECT_TRUE(IsValidSerial(AddDays(S, 0))) << S;
        } else {
            ExpectHarmless(S);
        }
    }
}
