// Reading typed dates: separators, month names, two-digit years, the calendar
// checks, the 21-character limit, and fields that are no numbers.
#include <gtest/gtest.h>

#include <string>

#include "calendar/date_parse.h"
#include "calendar_fixture.h"

using DateParseTest = CalendarTest;

TEST_F(DateParseTest, TypedDatesInMonthDayYearOrder) {
    // Fields are read as month, day, year. A month name counts in full or as its first three
    // letters, so "Sep" passes while "Sept" and "Janu" don't. "Sep 9 99" is day 243 + 9 = 252 of
    // 1999. A three-digit year is taken as it stands: 100 stays the year 100.
    struct Case {
        const char* Text;
        DateSerial Serial;  // 0: not a date
    } Cases[] = {
        {"1/15/91", 1991015},         {"01/15/1991", 1991015},      {"1-15-91", 1991015},
        {"1.15.91", 1991015},         {"1:15:91", 1991015},         {"1;15;91", 1991015},
        {"1 15 91", 1991015},         {"1-15.91", 1991015},         {"1,15,91", 1991015},
        {"(1)(15)(91)", 1991015},     {"Jan 15 91", 1991015},       {"january 15, 1991", 1991015},
        {"JANUARY-15-91", 1991015},   {"+1/+15/+91", 1991015},      {"Sep 9 99", 1999252},
        {"Sept 9 99", 0},             {"15/1/91", 0},               {"2/29/00", 2000060},
        {"2/29/91", 0},               {"2/30/92", 0},               {"4/31/91", 0},
        {"1/32/91", 0},               {"1/15/29", 2029015},         {"1/15/30", 1930015},
        {"1/1/0", 2000001},           {"1/15/100", 100015},         {"1/15", 0},
        {"1/15/91 2", 0},             {"", 0},                      {" ,-./:;()", 0},
        {"1st/15/91", 0},             {"Janu 15 91", 0},            {"13/15/91", 0},
        {"  12/31/1999  ", 1999365},  {"2/29/1900", 0},             {"2/29/2000", 2000060},
        {"1/0/91", 0},                {"0/15/91", 0},               {"1/15/", 0},
    };
    for (const Case& C : Cases) {
        // No date has the serial 0, so it can mark failure, and the two functions must agree on
        // which texts are dates.
        EXPECT_EQ(IsDateText(C.Text), C.Serial != 0) << C.Text;
        EXPECT_EQ(DateTextToSerial(C.Text), C.Serial) << C.Text;
    }
}

TEST_F(DateParseTest, OnlyTheFirst21CharactersCount) {
    // The date takes 18 characters and the spaces fill it up to 21, so "and more" lies wholly
    // beyond the limit.
    const std::string Text = std::string("September 15, 1991") + "   " + "and more";
    EXPECT_TRUE(IsDateText(Text));
    EXPECT_EQ(DateTextToSerial(Text), 1991258);
    EXPECT_FALSE(IsDateText("September 15, 1991 x"));  // 20 characters: x is a fourth field
    EXPECT_EQ(DateTextToSerial("September 15,    19911"), 1991258);  // the 22nd character is cut off
    // The 7 is the 22nd character; were it read, it would make a fourth field and the text would
    // be refused.
    EXPECT_EQ(DateTextToSerial("September 15,   1991 7"), 1991258);
}

// IsDateText is more than a question: on success it overwrites the shared calendar registers, so a
// caller that still needs their old values must save them first.
TEST_F(DateParseTest, ASuccessfulParseLeavesTheDateInTheRegisters) {
    ASSERT_TRUE(IsDateText("2/29/00"));
    EXPECT_EQ(CalendarYear, 2000);
    EXPECT_EQ(CalendarMonth, 2);
    EXPECT_EQ(CalendarDay, 29);
    EXPECT_FALSE(IsDateText("13/1/91"));  // a field that is no month: registers untouched
    EXPECT_EQ(CalendarYear, 2000);
    EXPECT_EQ(CalendarMonth, 2);
    EXPECT_EQ(CalendarDay, 29);
}

TEST_F(DateParseTest, SplittingKeepsUnfilledFieldsAndCountsExtraOnes) {
    int16_t Count = 0;
    SplitDateFields("aa bb cc", Count);
    EXPECT_EQ(Count, 3);
    // The count is passed by reference and is set to 0 before each call here.
    Count = 0;
    SplitDateFields("(x)", Count);
    EXPECT_EQ(Count, 1);
    EXPECT_EQ(DateFields[0], "x");
    // These two values are left over from "aa bb cc". Only the count tells which fields belong to
    // the latest text.
    EXPECT_EQ(DateFields[1], "bb");
    EXPECT_EQ(DateFields[2], "cc");
    Count = 0;
    SplitDateFields("1 2 3 4", Count);
    // A fourth field still raises the count, which lets a caller notice that there is too much
    // text.
    EXPECT_EQ(Count, 4);
    Count = 0;
    SplitDateFields("--", Count);
    EXPECT_EQ(Count, 0);
}

TEST_F(DateParseTest, FieldValues) {
    // The letter picks the rule and must be upper case, while month names match in any case. 0
    // means no value; that stays unambiguous for years because a typed 0 becomes 2000.
    struct Case {
        char Letter;
        const char* Field;
        int16_t Value;
    } Cases[] = {
        {'M', "jan", 1},    {'M', "JANUARY", 1}, {'M', "Dec", 12},  {'M', "sEPTEMBER", 9}, {'M', "12", 12},
        {'M', "Sept", 0},   {'M', "13", 0},      {'M', "0", 0},     {'M', "+", 0},         {'D', "Jan", 0},
        {'D', "31", 31},    {'D', "+07", 7},     {'D', "32", 0},    {'Y', "0", 2000},      {'Y', "00", 2000},
        {'Y', "99", 1999},  {'Y', "100", 100},   {'Y', "32767", 32767}, {'X', "12", 0},    {'m', "12", 0},
        // No hexadecimal fields, and numbers beyond 16 bits are none at all.
        {'M', "$C", 0},     {'D', "$1F", 0},     {'Y', "$7C7", 0},  {'Y', "32768", 0},     {'Y', "65627", 0},
        {'D', "65537", 0},  {'Y', "99999999999999999999", 0},
    };
    // Large numbers must be refused before they are narrowed to 16 bits: 65537 would wrap to day 1
    // and 65627 to year 91, both of which look valid.
    for (const Case& C : Cases) EXPECT_EQ(DateFieldValue(C.Letter, C.Field), C.Value) << C.Letter << " " << C.Field;
    EXPECT_FALSE(IsDateText("$C/15/91"));
    EXPECT_FALSE(IsDateText("1/15/65627"));
}

TEST_F(DateParseTest, FieldOrderYearMonthDay) {
    ASSERT_TRUE(ParseDateText("1991 1 15", "YMD"));
    EXPECT_EQ(CalendarToSerial(), 1991015);
    // With month first, 1991 is read as a month and fails.
    EXPECT_FALSE(ParseDateText("1991 1 15", "MDY"));
    EXPECT_FALSE(ParseDateText("1991 1 15", "YM"));  // an order of two letters reads no third field
}

// With today in 2031 the window runs from 1933 to 2032, so 32 is next year and 33 falls back a
// century. A four-digit year bypasses the window.
TEST_F(DateParseTest, TwoDigitYearsAfter2029ReadIntoTheMovedWindow) {
    ASSERT_TRUE(SetSystemDate(2031, 1, 15));
    EXPECT_EQ(DateTextToSerial("01/15/31"), 2031015);
    EXPECT_EQ(DateTextToSerial("12/31/32"), 2032366);
    EXPECT_EQ(DateTextToSerial("1/1/33"), 1933001);
    EXPECT_EQ(DateTextToSerial("1/15/2031"), 2031015);
}
