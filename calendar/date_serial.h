// Date serials (year * 1000 + day of the year, full year; 0 is no date), the
// calendar registers they are converted through, day counts from 1 January
// of BaseYear, two-digit years, and the 16-bit day index.
//
// Leap years follow the Gregorian rule throughout (1900 and 2100 are common
// years, 2000 is a leap year), and the day counts are true Gregorian counts for
// every year from 1 to 9999.
//
// A serial that IsValidSerial rejects (0, negative, a day part of 0 or past
// the end of its year, a year past 9999, huge, NaN) never causes undefined
// behaviour, and never passes for a date: AddDays gives 0, DaysBetween gives
// InvalidDayCount, SerialToDayIndex gives NoDayIndex, and its conversions
// leave registers whose DayCount is InvalidDayCount (month and day 0 for a day
// part outside 1 to 366).
#pragma once
#include <cstdint>

// Computed in doubles; stored as a Real48 only in files.
using DateSerial = double;

// First year of the two-digit-year window and day 0 of DayCount. Nothing
// assigns it.
extern int16_t BaseYear;

// The date that the last conversion, parse or format handled.
extern int16_t CalendarYear, CalendarMonth, CalendarDay;

// The days of a common year before each month; index 0 is January.
extern const int16_t DaysBeforeMonth[12];
// The same values, copied and adjusted for leap years when a day of the
// year is split into month and day; index 0 is January.
extern const int16_t MonthSplitTable[12];
// The largest day count that has a day index.
extern const double DayIndexLimit;

// What DayCount gives for registers that hold no date, and DaysBetween for a
// serial that is not valid: far below the difference of any two real dates.
inline constexpr double InvalidDayCount = -10000000.0;
// The day index of a date that has none.
inline constexpr int16_t NoDayIndex = -32766;

bool IsValidSerial(DateSerial S);
// The date N days after S (before it when N < 0); 0 when S is not valid or the
// result falls outside the years 100 to 9999 that a serial can hold.
DateSerial AddDays(DateSerial S, int16_t N);
// A minus B in days; InvalidDayCount when either is not valid.
double DaysBetween(DateSerial A, DateSerial B);

// DayCount - 32765 for day counts 0 to 65532 (1 January 1930 to 2109);
// NoDayIndex for other dates and for serials that are not valid.
int16_t SerialToDayIndex(DateSerial S);
// The serial of a day index; 0 for NoDayIndex.
DateSerial DayIndexToSerial(int16_t I);
bool IsValidDayIndex(int16_t I);

// Widens a two-digit year into the hundred-year window (1930 to 2029 until
// 2028; after that the window moves with today's date).
int16_t ExpandTwoDigitYear(int16_t YY);
// Years below 100 are widened first.
bool IsLeapYear(int16_t Y);
// Day of the year of the registers, 1 to 366; 0 when month or day is out of
// range (month not 1 to 12, day not 1 to 31).
int16_t DayOfYear();
// Days from 1 January of BaseYear to the date in the registers;
// InvalidDayCount when they hold no date of the years 1 to 9999.
double DayCount();
// Sets the registers to the date N days after 1 January of BaseYear (N is
// rounded down to a whole day); to 0, 0, 0 when N is not finite or the date
// lies outside the years 1 to 9999.
void DayCountToCalendar(double N);
// Sets CalendarYear from the year part of S, widening a year below 100.
void SerialToYear(DateSerial S);
// Sets CalendarMonth and CalendarDay from the day part of S; needs
// CalendarYear set first. A day part outside 1 to 366 gives month and day 0.
void SetMonthAndDay(DateSerial S);
DateSerial CalendarToSerial();
// The day index of the date in the registers, or NoDayIndex.
int16_t CalendarToDayIndex();
