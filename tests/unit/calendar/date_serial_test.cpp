// Calendar arithmetic on date serials: the two-digit window, leap years, day
// counts, adding and subtracting days, validity and the day index.
#include <gtest/gtest.h>

#include "calendar/date_serial.h"
#include "calendar_fixture.h"
#include "system/system_date.h"

using DateSerialTest = CalendarTest;

TEST_F(DateSerialTest, TwoDigitYearsReadIntoTheWindow) {
    // The fixture's date in 1991 gives the window 1930 to 2029, so the change of century lies
    // between 29 and 30.
    struct Case {
        int16_t In, Out;
    } Cases[] = {{0, 2000}, {29, 2029}, {30, 1930}, {99, 1999}, {5, 2005}};
    for (const Case& C : Cases) EXPECT_EQ(ExpandTwoDigitYear(C.In), C.Out) << C.In;
}

TEST_F(DateSerialTest, TheWindowMovesWithTodayFrom2029On) {
    // From 2029 on the window ends one year after today and still spans 100 years. In 2099 that
    // makes 0 the year 2100, while 1 goes back to 2001.
    struct Case {
        uint16_t Today;
        int16_t In, Out;
    } Cases[] = {
        {2028, 29, 2029}, {2028, 30, 1930},  // until 2028: 1930 to 2029
        {2029, 30, 2030}, {2029, 31, 1931},  // 1931 to 2030
        {2031, 31, 2031}, {2031, 32, 2032}, {2031, 33, 1933}, {2031, 0, 2000},
        {2099, 0, 2100},  {2099, 1, 2001},   // 2001 to 2100
    };
    for (const Case& C : Cases) {
        ASSERT_TRUE(SetSystemDate(C.Today, 6, 1));
        EXPECT_EQ(ExpandTwoDigitYear(C.In), C.Out) << C.Today << " " << C.In;
    }
    // Only the reading of two-digit years moves. BaseYear stays put, because day counts are
    // measured from it and would shift with it.
    EXPECT_EQ(BaseYear, 1930);
}

TEST_F(DateSerialTest, LeapYears) {
    // A century year is a leap year only if 400 divides it, hence 1600, 2000 and 2400 but not
    // 1700, 1900 or 2100. Year 0 counts as one too.
    struct Case {
        int16_t Year;
        bool Leap;
    } Cases[] = {{1992, true}, {2000, true}, {1991, false}, {0, true},     {4, true},    {2028, true},
                 {2030, false}, {1900, false}, {2100, false}, {1600, true}, {2400, true}, {1700, false}};
    for (const Case& C : Cases) EXPECT_EQ(IsLeapYear(C.Year), C.Leap) << C.Year;
}

TEST_F(DateSerialTest, DayCountsFromBaseYearAndBack) {
    // Day 0 is 1 January 1930 and earlier dates are negative. 1926 to 1929 hold 4 × 365 + 1 = 1461
    // days because 1928 is a leap year, so 1 January 1926 is -1461.
    struct Case {
        int16_t Year, Month, Day;
        double Count;
    } Cases[] = {
        {1930, 1, 1, 0},       {1929, 12, 31, -1},    {1926, 1, 1, -1461},    {1925, 12, 31, -1462},
        {1991, 1, 15, 22294},  {2000, 2, 29, 25626},  {1901, 1, 1, -10592},   {2099, 12, 31, 62091},
    };
    for (const Case& C : Cases) {
        SetCalendar(C.Year, C.Month, C.Day);
        EXPECT_EQ(DayCount(), C.Count) << C.Year << "-" << C.Month << "-" << C.Day;
        // Clears the registers, so the values checked below must come from DayCountToCalendar and
        // not from the line that set them.
        SetCalendar(0, 0, 0);
        DayCountToCalendar(C.Count);
        EXPECT_EQ(CalendarYear, C.Year) << C.Count;
        EXPECT_EQ(CalendarMonth, C.Month) << C.Count;
        EXPECT_EQ(CalendarDay, C.Day) << C.Count;
    }
}

TEST_F(DateSerialTest, AddingDays) {
    // A fraction in the serial is dropped, and a small year is expanded first: 5001 is day 1 of
    // 2005. A result past 9999 or before the year 100 gives 0.
    struct Case {
        DateSerial S;
        int16_t N;
        DateSerial Result;
    } Cases[] = {
        {1999365, 1, 2000001},    {2000059, 1, 2000060}, {1930001, -1, 1929365}, {1930001, -1461, 1926001},
        {1991015, 266, 1991281},  {2000366, -366, 1999365}, {1991015, 0, 1991015}, {1991015.5, 1, 1991016},
        {5001, 1, 2005002},       {1900059, 1, 1900060},   {2100365, 1, 2101001},   {9999365, 1, 0},
        {100001, -1, 0},  // the year 99 cannot be held as a serial
    };
    for (const Case& C : Cases) EXPECT_EQ(AddDays(C.S, C.N), C.Result) << C.S << " + " << C.N;
}

TEST_F(DateSerialTest, DaysBetweenTwoDates) {
    // The result is A minus B and keeps its sign. Subtracting the serials themselves would be
    // wrong across years: 2000001 - 1999001 is 1000, but the dates are 365 days apart.
    struct Case {
        DateSerial A, B;
        double Days;
    } Cases[] = {{1991032, 1991015, 17}, {1991015, 1991032, -17}, {2000001, 1999001, 365},
                 {1901001, 1900001, 365}, {2101001, 2100001, 365}, {9999365, 100001, 3615899}};
    for (const Case& C : Cases) EXPECT_EQ(DaysBetween(C.A, C.B), C.Days) << C.A << " - " << C.B;
}

TEST_F(DateSerialTest, ValidSerials) {
    // Day 366 is valid only in leap years and day 0 in none. The serial 1 is valid: it is year 0,
    // read as 2000, and day 1. The last entry divides by zero to get an infinite value, which must
    // be refused too.
    struct Case {
        DateSerial S;
        bool Valid;
    } Cases[] = {{0, false},      {1991000, false},  {1991366, false},  {1999366, false}, {9999366, false},
                 {1992366, true}, {2000366, true},   {9999365, true},   {1991015.5, true}, {1, true},
                 {1900366, false}, {2100366, false}, {1600366, true},   {-1991015, false}, {1991015.0 / 0.0, false}};
    for (const Case& C : Cases) EXPECT_EQ(IsValidSerial(C.S), C.Valid) << C.S;

    // The two calls together fill the registers, the year first and then the month and day.
    SerialToYear(1);
    SetMonthAndDay(1);
    EXPECT_EQ(CalendarYear, 2000);
    EXPECT_EQ(CalendarMonth, 1);
    EXPECT_EQ(CalendarDay, 1);
}

TEST_F(DateSerialTest, DayIndexes) {
    // An index is the day count less 32765: 15 January 1991 has the count 22294 and so the index
    // -10471. Dates before 1930 give NoDayIndex.
    struct Case {
        DateSerial S;
        int16_t Index;
    } Cases[] = {{1930001, -32765}, {1929365, NoDayIndex}, {2019259, 0}, {1991015, -10471}, {0, NoDayIndex}};
    for (const Case& C : Cases) EXPECT_EQ(SerialToDayIndex(C.S), C.Index) << C.S;

    EXPECT_EQ(DayIndexToSerial(0), 2019259);
    EXPECT_EQ(DayIndexToSerial(-32765), 1930001);
    EXPECT_EQ(DayIndexToSerial(NoDayIndex), 0);
    EXPECT_FALSE(IsValidDayIndex(NoDayIndex));
    EXPECT_TRUE(IsValidDayIndex(0));
}

TEST_F(DateSerialTest, EveryDayIndexMapsToAValidSerialAndBack) {
    // The counter is an int because a 16-bit one could never exceed 32767, and the loop would not
    // end.
    for (int I = -32768; I <= 32767; ++I) {
        int16_t Index = static_cast<int16_t>(I);
        DateSerial S = DayIndexToSerial(Index);
        if (Index == NoDayIndex) {
            ASSERT_EQ(S, 0);
            continue;
        }
        // The serial is checked before it is converted back, and ASSERT stops at the first bad
        // index instead of reporting thousands.
        ASSERT_TRUE(IsValidSerial(S)) << I;
        // -32768 and -32767 fall in December 1929, which has no index.
        ASSERT_EQ(SerialToDayIndex(S), I < -32766 ? NoDayIndex : Index) << I;
    }
    EXPECT_EQ(DayIndexToSerial(32767), 2109154);  // day count 65532
}
