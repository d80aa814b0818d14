// Calendar arithmetic on date serials: conversions to and from the calendar
// registers, day counts, validity and the day index. No heap is used here.
#include "calendar/date_serial.h"

#include <cmath>

#include "calendar/real48.h"
#include "system/system_date.h"

int16_t BaseYear = 1930;
int16_t CalendarYear = 0;
int16_t CalendarMonth = 0;
int16_t CalendarDay = 0;

const int16_t DaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
const int16_t MonthSplitTable[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
const double DayIndexLimit = 65532.0;

// The offset between a day count and its day index: day count 32765
// (16 September 2019) has index 0.
static constexpr double DayIndexOffset = 32765.0;

static int64_t FloorDivide(int64_t A, int64_t B) {
    int64_t Quotient = A / B;
    if (A % B != 0 && (A < 0) != (B < 0)) --Quotient;
    return Quotient;
}

// Days from 1 January of year 1 to 1 January of year Y, counting leap years by
// the Gregorian rule.
static int64_t DaysBeforeYear(int64_t Y) {
    int64_t Years = Y - 1;
    return 365 * Years + FloorDivide(Years, 4) - FloorDivide(Years, 100) + FloorDivide(Years, 400);
}

// Month and day from a day of the year D of CalendarYear.
static void SplitDayOfYear(int32_t D) {
    if (D < 1 || D > 366) {
        CalendarMonth = 0;
        CalendarDay = 0;
        return;
    }
    int16_t Entries[12];
    bool Leap = IsLeapYear(CalendarYear);
    for (int M = 0; M < 12; ++M) Entries[M] = static_cast<int16_t>(MonthSplitTable[M] + (Leap && M >= 2 ? 1 : 0));
    int Month = 0;  // the last month that starts before day D
    for (int M = 0; M < 12; ++M)
        if (Entries[M] < D) Month = M;
    CalendarMonth = static_cast<int16_t>(Month + 1);
    CalendarDay = static_cast<int16_t>(D - Entries[Month]);
}

int16_t ExpandTwoDigitYear(int16_t YY) {
    // The window starts at BaseYear, or 98 years before today once that is
    // later: a fixed window would read this year and the next as a century
    // ago from 2030 on, so it moves with the calendar from then on.
    uint16_t Year, Month, Day, DayOfWeek;
    GetSystemDate(Year, Month, Day, DayOfWeek);
    int32_t Start = BaseYear;
    if (static_cast<int32_t>(Year) - 98 > Start) Start = static_cast<int32_t>(Year) - 98;
    int32_t Century = 100 * (Start / 100);
    int32_t Result = Start - Century > YY ? Century + 100 + YY : Century + YY;
    return static_cast<int16_t>(Result);
}

bool IsLeapYear(int16_t Y) {
    if (Y < 100) Y = ExpandTwoDigitYear(Y);
    return (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0;
}

int16_t DayOfYear() {
    if (CalendarMonth < 1 || CalendarMonth > 12 || CalendarDay < 1 || CalendarDay > 31) return 0;
    int32_t Day = DaysBeforeMonth[CalendarMonth - 1] + CalendarDay;
    if (CalendarMonth > 2 && IsLeapYear(CalendarYear)) ++Day;
    return static_cast<int16_t>(Day);
}

double DayCount() {
    int16_t Day = DayOfYear();
    if (Day == 0 || CalendarYear < 1 || CalendarYear > 9999) return InvalidDayCount;
    return static_cast<double>(DaysBeforeYear(CalendarYear) - DaysBeforeYear(BaseYear) + Day - 1);
}

void DayCountToCalendar(double N) {
    CalendarYear = 0;
    CalendarMonth = 0;
    CalendarDay = 0;
    if (!std::isfinite(N)) return;
    // Days since 1 January of year 1; the range test comes before any
    // conversion to an integer.
    double Whole = Int(N);  // towards minus infinity: a negative fraction counts the day before
    if (Whole > N) Whole -= 1.0;
    double Absolute = Whole + static_cast<double>(DaysBeforeYear(BaseYear));
    if (Absolute < 0 || Absolute >= static_cast<double>(DaysBeforeYear(10000))) return;
    int64_t Days = static_cast<int64_t>(Absolute);
    int64_t Year = Days * 400 / 146097 + 1;  // 146097 days in 400 years; at most one off
    while (DaysBeforeYear(Year) > Days) --Year;
    while (DaysBeforeYear(Year + 1) <= Days) ++Year;
    CalendarYear = static_cast<int16_t>(Year);
    SplitDayOfYear(static_cast<int32_t>(Days - DaysBeforeYear(Year) + 1));
}

void SerialToYear(DateSerial S) {
    // A year part beyond 16 bits (only in a serial that is not valid) is held
    // at the nearest end, so it can never wrap round into a real year.
    int32_t Year = Trunc(S / 1000);
    CalendarYear = static_cast<int16_t>(Year > INT16_MAX ? INT16_MAX : Year < INT16_MIN ? INT16_MIN : Year);
    if (CalendarYear < 100) CalendarYear = ExpandTwoDigitYear(CalendarYear);
}

void SetMonthAndDay(DateSerial S) { SplitDayOfYear(Trunc(S - Int(Trunc(S / 1000)) * 1000)); }

DateSerial CalendarToSerial() { return Int(CalendarYear) * 1000 + DayOfYear(); }

bool IsValidSerial(DateSerial S) {
    if (!(S >= 1 && S <= 9999365)) return false;  // NaN fails here too
    int32_t Y = Trunc(S / 1000);
    int32_t D = Trunc(S - Int(Y) * 1000);
    if (D < 1 || D > 366) return false;
    if (D == 366 && !IsLeapYear(static_cast<int16_t>(Y))) return false;
    return true;
}

DateSerial AddDays(DateSerial S, int16_t N) {
    if (!IsValidSerial(S)) return 0;
    SerialToYear(S);
    SetMonthAndDay(S);
    DayCountToCalendar(DayCount() + N);
    // A year below 100 would be read back as a two-digit year.
    if (CalendarYear < 100) return 0;
    return CalendarToSerial();
}

double DaysBetween(DateSerial A, DateSerial B) {
    if (!IsValidSerial(A) || !IsValidSerial(B)) return InvalidDayCount;
    SerialToYear(A);
    SetMonthAndDay(A);
    double T1 = DayCount();
    SerialToYear(B);
    SetMonthAndDay(B);
    double T2 = DayCount();
    return T1 - T2;
}

int16_t CalendarToDayIndex() {
    double N = DayCount();
    if (N >= 0 && N <= DayIndexLimit) return static_cast<int16_t>(Trunc(N - DayIndexOffset));
    return NoDayIndex;
}

int16_t SerialToDayIndex(DateSerial S) {
    if (!IsValidSerial(S)) return NoDayIndex;
    SerialToYear(S);
    SetMonthAndDay(S);
    return CalendarToDayIndex();
}

DateSerial DayIndexToSerial(int16_t I) {
    if (!IsValidDayIndex(I)) return 0;
    DayCountToCalendar(Int(I) + DayIndexOffset);
    return CalendarToSerial();
}

bool IsValidDayIndex(int16_t I) { return I != NoDayIndex; }
