// Writing dates in the short and long styles, weekday names, and today's date
// from the system date service.
#include <gtest/gtest.h>

#include <string>

#include "calendar/date_format.h"
#include "calendar/date_parse.h"
#include "calendar/date_style.h"
#include "calendar_fixture.h"
#include "system/system_date.h"

using DateFormatTest = CalendarTest;

TEST_F(DateFormatTest, DatesInBothStylesAndTheirWeekdays) {
    // A serial is the year times 1000 plus the day of the year: 4 March 1991 is day 31 + 28 + 4 =
    // 63, so 1991063. The row 100015 is the year 100, which the short style writes as "00", just
    // like 2000, and the long style as "0100".
    struct Case {
        DateSerial Serial;
        const char *Short, *Long, *Weekday;
    } Cases[] = {
        {1991015, "01/15/91", "January 15,1991", "Tuesday"},    {1991063, "03/04/91", "March 04,1991", "Monday"},
        {1991124, "05/04/91", "May 04,1991", "Saturday"},       {1930001, "01/01/30", "January 01,1930", "Wednesday"},
        {1929365, "12/31/29", "December 31,1929", "Tuesday"},   {1999365, "12/31/99", "December 31,1999", "Friday"},
        {2000366, "12/31/00", "December 31,2000", "Sunday"},    {2005001, "01/01/05", "January 01,2005", "Saturday"},
        {2029273, "09/30/29", "September 30,2029", "Sunday"},   {100015, "01/15/00", "January 15,0100", "Friday"},
    };
    for (const Case& C : Cases) {
        // The style is global state, so both styles are chosen anew for each row. The weekday is
        // asked for under both because it must not depend on the style.
        UseShortDateStyle();
        EXPECT_EQ(SerialToDateText(C.Serial), C.Short) << C.Serial;
        EXPECT_EQ(WeekdayName(C.Serial), C.Weekday) << C.Serial;
        UseLongDateStyle();
        EXPECT_EQ(SerialToDateText(C.Serial), C.Long) << C.Serial;
        EXPECT_EQ(WeekdayName(C.Serial), C.Weekday) << C.Serial;
    }
    // "September 30,2029" has 9 + 1 + 2 + 1 + 4 = 17 characters. The long style is still set from
    // the loop, and this call also fills the three part texts checked next.
    EXPECT_EQ(SerialToDateText(2029273).size(), 17u);
    EXPECT_EQ(YearText, "2029");
    EXPECT_EQ(MonthText, "September");
    EXPECT_EQ(DayText, "30");
}

TEST_F(DateFormatTest, StyleSettings) {
    UseLongDateStyle();
    EXPECT_EQ(YearDigits, 4);
    EXPECT_EQ(MonthStyle, 9);
    EXPECT_EQ(DateOrder, "MDY");
    EXPECT_EQ(FirstSeparator, " ");
    EXPECT_EQ(SecondSeparator, ",");
    UseShortDateStyle();
    EXPECT_EQ(YearDigits, 2);
    EXPECT_EQ(MonthStyle, 2);
    EXPECT_EQ(FirstSeparator, "/");
    EXPECT_EQ(SecondSeparator, "/");
    // The order decides where each part goes; anything but Y, M, D adds nothing.
    DateOrder = "YxD";
    // Y gives "91", x gives nothing and D gives "15", but both separators are still written, so
    // two slashes meet.
    EXPECT_EQ(SerialToDateText(1991015), "91//15");
    UseShortDateStyle();
    // Choosing a style also restores the order, so a changed DateOrder doesn't survive it.
    EXPECT_EQ(DateOrder, "MDY");
}

TEST_F(DateFormatTest, WeekdayNumbers) {
    EXPECT_EQ(WeekdayNumberName(1), "Sunday");
    EXPECT_EQ(WeekdayNumberName(4), "Wednesday");
    EXPECT_EQ(WeekdayNumberName(7), "Saturday");
    // Numbers outside 1 to 7 give an empty name.
    EXPECT_EQ(WeekdayNumberName(0), "");
    EXPECT_EQ(WeekdayNumberName(8), "");
}

TEST_F(DateFormatTest, TodayFromTheSystemDate) {
    ASSERT_TRUE(SetSystemDate(1991, 3, 5));
    // Year, month and day without padding, the same form that ReorderDateText takes with the order
    // "YMD".
    EXPECT_EQ(SystemDateText(), "1991 3 5");
    EXPECT_EQ(TodayText(), "03/05/91");
    EXPECT_EQ(TodaySerial(), 1991064);
    UseLongDateStyle();
    EXPECT_EQ(TodayText(), "March 05,1991");
    // The serial is the same under the long style: 31 + 28 + 5 = 64.
    EXPECT_EQ(TodaySerial(), 1991064);

    ASSERT_TRUE(SetSystemDate(2029, 12, 31));
    EXPECT_EQ(SystemDateText(), "2029 12 31");
    EXPECT_EQ(TodayText(), "December 31,2029");
    EXPECT_EQ(TodaySerial(), 2029365);
}

TEST_F(DateFormatTest, TodayAfter2029KeepsItsCentury) {
    ASSERT_TRUE(SetSystemDate(2031, 1, 15));
    EXPECT_EQ(SystemDateText(), "2031 1 15");
    EXPECT_EQ(TodayText(), "01/15/31");
    EXPECT_EQ(TodaySerial(), 2031015);
    // The short text holds only "31", so it comes back as 2031 only because the two-digit window
    // follows the system date. Under the fixture's 1991 date it would be read as 1931.
    EXPECT_EQ(DateTextToSerial(TodayText()), 2031015);
    UseLongDateStyle();
    EXPECT_EQ(TodayText(), "January 15,2031");
    EXPECT_EQ(TodaySerial(), 2031015);

    ASSERT_TRUE(SetSystemDate(2099, 12, 31));
    UseShortDateStyle();
    EXPECT_EQ(TodayText(), "12/31/99");
    EXPECT_EQ(TodaySerial(), 2099365);
    EXPECT_EQ(DateTextToSerial(TodayText()), 2099365);
}

TEST_F(DateFormatTest, ReorderingDateText) {
    EXPECT_EQ(ReorderDateText("1991 1 15", "YMD"), "01/15/91");
    EXPECT_EQ(ReorderDateText("15.1.1991", "DMY"), "01/15/91");
    // 1991 has no 29 February. Text that is no date gives a single space, not an empty string.
    EXPECT_EQ(ReorderDateText("1991 2 29", "YMD"), " ");
    EXPECT_EQ(ReorderDateText("", "YMD"), " ");
}
