// Computing the report figures from the profile's start date and today's date.
#include "report/report_figures.h"

#include "calendar/date_format.h"
#include "profile/gestational_age.h"

ReportFiguresRecord ReportFigures = {};

// A trimester's last day lies 97 days after its first; the due date lies one
// of the last three counts after conception.
static constexpr int16_t TrimesterLastDay = 97;
static constexpr int16_t NaegeleDays = 266;
static constexpr int16_t FirstChildDays = 274;
static constexpr int16_t LaterChildDays = 269;

DateSerial EstimateDueDate(const PregnancyRecord& Record) {
    DateSerial Start = RecordDate(Record.PregnancyStart);
    if (!IsValidSerial(Start)) return 0;
    if (Record.UseNaegele != 0) return AddDays(Start, NaegeleDays);
    // Only 0 means a later child: any other byte (a damaged file) counts as a
    // first child, as the timeline reads it.
    if (Record.FirstChild == 0) return AddDays(Start, LaterChildDays);
    return AddDays(Start, FirstChildDays);
}

// Today is on or after Day, counted in days (a Day that is no date never is).
static bool OnOrAfter(DateSerial Today, DateSerial Day) {
    return IsValidSerial(Day) && IsValidSerial(Today) && DaysBetween(Today, Day) >= 0;
}

void ComputeReportFigures(const PregnancyRecord& Record) {
    for (TrimesterSpan& Span : ReportFigures.Trimesters) Span = {0, 0};
    // Straight from the system date with its full year: reading back the
    // two-digit text of today's date would put every day from 2030 on a
    // century early.
    ReportFigures.Today = TodaySerial();
    DateSerial Start = RecordDate(Record.PregnancyStart);
    GestationalAge(ReportFigures.Today, ReportFigures.Trimesters[0].Start, Start, ReportFigures.Week,
                   ReportFigures.DayInWeek);
    ReportFigures.Month = static_cast<uint8_t>(ReportFigures.Week / 4 + 1);
    ReportFigures.Trimesters[0].End = AddDays(ReportFigures.Trimesters[0].Start, TrimesterLastDay);
    ReportFigures.DueDate = EstimateDueDate(Record);
    for (int K = 1; K < 3; ++K) {
        ReportFigures.Trimesters[K].Start = AddDays(ReportFigures.Trimesters[K - 1].End, 1);
        ReportFigures.Trimesters[K].End = AddDays(ReportFigures.Trimesters[K].Start, TrimesterLastDay);
    }
    ReportFigures.Trimesters[2].End = ReportFigures.DueDate;

    ReportFigures.Trimester = 0;
    for (int K = 3; K >= 1; --K) {
        if (OnOrAfter(ReportFigures.Today, ReportFigures.Trimesters[K - 1].Start)) {
            ReportFigures.Trimester = static_cast<uint8_t>(K);
            break;
        }
    }
}
