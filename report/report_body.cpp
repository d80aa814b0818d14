// The report body, section by section, with a checkpoint between the sections.
#include "report/report_body.h"

#include <algorithm>
#include <string>

#include "calendar/date_format.h"
#include "calendar/date_serial.h"
#include "calendar/date_style.h"
#include "calendar/real48.h"
#include "report/month_text.h"
#include "report/report_device.h"
#include "report/report_figures.h"
#include "report/timeline.h"
#include "ui/key_waits.h"

static const char* const OrdinalWords[7] = {"first", "second", "third", "fourth", "fifth", "sixth", "seventh"};
static const char BornWithinAWeek[] = " (most babies are born within a week of their due date).";

std::string IntToText(int32_t Value) { return std::to_string(Value); }

std::string DuePhrase(int32_t Days) {
    // Days before -100 cannot occur in a report; they read like the other past days.
    if (Days <= -2) return std::to_string(-static_cast<int64_t>(Days)) + " days ago";
    if (Days == -1) return "Yesterday ";
    if (Days == 0) return "T O D A Y !";
    if (Days == 1) return "Tomorrow !";
    return IntToText(Days) + " days from today";
}

void WriteCentred(std::string_view Text) {
    if (ReportMustStop()) return;
    long Blanks = (78 - static_cast<long>(Text.size())) / 2 + Margin;
    if (Blanks < 1) Blanks = 1;
    WriteToReport(std::string(static_cast<std::size_t>(Blanks), ' '));
    WriteReportLine(Text);
}

// Puts Insert into Text just before the first occurrence of Mark (or just
// after it); a text without the mark stays as it is. The pieces are single
// characters, inserted and appended as characters: GCC 12 at -O3 reports a
// false overlap (-Wrestrict) when a short literal is copied into a string.
static void InsertAtMark(std::string& Text, char Mark, char Insert, bool After) {
    std::size_t At = Text.find(Mark);
    if (At == std::string::npos) return;
    Text.insert(After ? At + 1 : At, 1, Insert);
}

// "Monday, March 04, 1991." and five blanks: the long date gets a blank after
// its comma and the weekday a comma before the first blank.
static std::string DateLine() {
    UseShortDateStyle();
    std::string Line = WeekdayName(TodaySerial());
    UseLongDateStyle();
    Line += ' ';
    Line += TodayText();
    Line += ".     ";
    InsertAtMark(Line, ',', ' ', true);
    InsertAtMark(Line, ' ', ',', false);
    return Line;
}

static void WriteMarginLine(const std::string& Text) {
    WriteReportMargin();
    WriteReportLine(Text);
}

std::string DayOfWeekWords(int16_t DayInWeek, int16_t Week) {
    int Day = std::clamp<int>(DayInWeek, 0, 6);
    return "the " + std::string(OrdinalWords[Day]) + " day of Week " + IntToText(Week);
}

std::string LongDateWords(DateSerial Date) {
    std::string Line = WeekdayName(Date) + ", ";
    UseLongDateStyle();
    std::string DateText = SerialToDateText(Date);
    UseShortDateStyle();
    InsertAtMark(DateText, ',', ' ', true);
    return Line + DateText;
}

static std::string WeekLine() {
    return "This is " + DayOfWeekWords(ReportFigures.DayInWeek, ReportFigures.Week) + ", during Month " + IntToText(ReportFigures.Month) + ", Trimester " + IntToText(ReportFigures.Trimester) +
           " of your";
}

static std::string AgeLine(const PregnancyRecord& Record) {
    int32_t DaysOld = Round(DaysBetween(TodaySerial(), RecordDate(Record.PregnancyStart)));
    return "pregnancy. Baby is " + IntToText(DaysOld) + " days old," + " and is due " +
           LongDateWords(ReportFigures.DueDate) + ", ";
}

static std::string CountdownLine() {
    int32_t Days = Round(DaysBetween(ReportFigures.DueDate, TodaySerial()));
    return DuePhrase(Days) + BornWithinAWeek;
}

void WriteReportBody(const PregnancyRecord& Record, bool ToScreen) {
    if (!ToScreen) WriteNoticeBox();
    if (ReportMustStop()) return;

    std::string Date = DateLine();
    WriteReportLine();
    WriteCentred("Kivora (tm) report for " + MotherNameText(Record) + "     ");
    WriteCentred(Date);
    if (ToScreen) WriteReportLine();
    if (ReportMustStop()) return;

    WriteReportLine();
    WriteMarginLine(WeekLine());
    UseShortDateStyle();
    if (ReportMustStop()) return;

    WriteMarginLine(AgeLine(Record));
    WriteMarginLine(CountdownLine());
    if (ReportMustStop()) return;

    UseShortDateStyle();
    WriteReportLine();
    DrawTimeline(ReportFigures.Week, Record.UseNaegele, Record.FirstChild);
    if (ReportMustStop()) return;

    if (ToScreen)
        PausePage();
    else
        WriteReportLine();
    if (ReportMustStop()) return;

    WriteMonthText(ToScreen);
    if (ReportMustStop()) return;

    if (!ToScreen) WriteReportLine("\f");
}
