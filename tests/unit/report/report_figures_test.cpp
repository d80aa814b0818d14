#include <gtest/gtest.h>

#include <cstring>

#include "calendar/date_format.h"
#include "calendar/date_serial.h"
#include "calendar/date_style.h"
#include "system/system_date.h"
#include "profile/pregnancy_record.h"
#include "report/report_figures.h"

// Sets the system date to the day of a serial.
static void SetToday(DateSerial Day) {
    SerialToYear(Day);
    SetMonthAndDay(Day);
    ASSERT_TRUE(SetSystemDate(static_cast<uint16_t>(CalendarYear), static_cast<uint16_t>(CalendarMonth),
                              static_cast<uint16_t>(CalendarDay)));
}

static PregnancyRecord RecordStarting(DateSerial Start, uint8_t UseNaegele = 1, uint8_t FirstChild = 0) {
    PregnancyRecord Record = DefaultPregnancyRecord();
    SetRecordDate(Record.PregnancyStart, Start);
    Record.UseNaegele = UseNaegele;
    Record.FirstChild = FirstChild;
    return Record;
}

TEST(ReportFigures, WorkedExample) {
    SetToday(1991063);  // Monday 4 March 1991
    std::memset(&ReportFigures, 0x55, sizeof ReportFigures);
    UseShortDateStyle();
    ComputeReportFigures(RecordStarting(1991015));
    EXPECT_EQ(ReportFigures.Today, 1991063);
    EXPECT_EQ(ReportFigures.Week, 8);
    EXPECT_EQ(ReportFigures.DayInWeek, 6);
    EXPECT_EQ(ReportFigures.Month, 3);
    EXPECT_EQ(ReportFigures.Trimester, 1);
    EXPECT_EQ(ReportFigures.Trimesters[0].Start, 1991001);  // 1 January
    EXPECT_EQ(ReportFigures.Trimesters[0].End, 1991098);
    EXPECT_EQ(ReportFigures.Trimesters[1].Start, 1991099);  // 9 April
    EXPECT_EQ(ReportFigures.Trimesters[1].End, 1991196);
    EXPECT_EQ(ReportFigures.Trimesters[2].Start, 1991197);  // 16 July
    EXPECT_EQ(ReportFigures.Trimesters[2].End, 1991281);    // the due date
    EXPECT_EQ(ReportFigures.DueDate, 1991281);              // Tuesday 8 October
    // The date style stays the caller's.
    EXPECT_EQ(SerialToDateText(ReportFigures.DueDate), "10/08/91");
}

TEST(ReportFigures, WeekMonthAndTrimesterBoundaries) {
    struct Case {
        int16_t DaysAfterLmpEquivalent;
        int16_t Week, DayInWeek;
        uint8_t Month, Trimester;
    };
    const Case Cases[] = {
        {-1, 0, -1, 1, 0},   // before the first trimester
        {0, 0, 0, 1, 1},
        {14, 2, 0, 1, 1},    // today is the start
        {62, 8, 6, 3, 1},    // last day of a week
        {63, 9, 0, 3, 1},    // the day that completes it
        {97, 13, 6, 4, 1},   // last day of the first trimester
        {98, 14, 0, 4, 2},   // first day of the second
        {195, 27, 6, 7, 2},
        {196, 28, 0, 8, 3},
        {279, 39, 6, 10, 3},
        {280, 40, 0, 11, 3},
        {308, 44, 0, 12, 3},
        {334, 47, 5, 12, 3}, // 320 days after the start
    };
    const DateSerial LmpEquivalent = 1991001;
    for (const Case& C : Cases) {
        SetToday(AddDays(LmpEquivalent, C.DaysAfterLmpEquivalent));
        ComputeReportFigures(RecordStarting(AddDays(LmpEquivalent, 14)));
        EXPECT_EQ(ReportFigures.Week, C.Week) << C.DaysAfterLmpEquivalent;
        EXPECT_EQ(ReportFigures.DayInWeek, C.DayInWeek) << C.DaysAfterLmpEquivalent;
        EXPECT_EQ(ReportFigures.Month, C.Month) << C.DaysAfterLmpEquivalent;
        EXPECT_EQ(ReportFigures.Trimester, C.Trimester) << C.DaysAfterLmpEquivalent;
        EXPECT_EQ(ReportFigures.Trimesters[0].Start, LmpEquivalent);
    }
}

TEST(ReportFigures, TodayKeepsItsFullYearAfter2029) {
    SetToday(2031015);
    ComputeReportFigures(RecordStarting(2031001));
    EXPECT_EQ(ReportFigures.Today, 2031015);
    EXPECT_EQ(ReportFigures.Week, 4);
    EXPECT_EQ(ReportFigures.DayInWeek, 0);
    EXPECT_EQ(ReportFigures.Trimester, 1);
    EXPECT_EQ(ReportFigures.Trimesters[0].Start, 2030352);
}

TEST(EstimateDueDate, RulesInOrder) {
    struct Case {
        DateSerial Start;
        uint8_t UseNaegele, FirstChild;
        DateSerial Due;
    };
    const Case Cases[] = {
        {0, 1, 1, 0},               // no start, no due date
        {1991000, 0, 0, 0},
        {1991015, 1, 0, 1991281},   // Naegele: 266 days, whatever FirstChild holds
        {1991015, 1, 1, 1991281},
        {1991015, 9, 0, 1991281},   // any non-zero byte means Naegele
        {1991015, 0, 1, 1991289},   // first child: 274 days
        {1991015, 0, 0, 1991284},   // later child: 269 days
        {1991015, 0, 2, 1991289},   // a damaged byte counts as a first child
        {1991015, 0, 255, 1991289},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(EstimateDueDate(RecordStarting(C.Start, C.UseNaegele, C.FirstChild)), C.Due)
            << C.Start << " " << int(C.UseNaegele) << " " << int(C.FirstChild);
}
