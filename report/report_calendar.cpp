// Writing the iCalendar file: the events from the report's figures, their
// properties, and the text escaping and line folding that iCalendar asks for.
#include "report/report_calendar.h"

#include <algorithm>
#include <vector>

#include "calendar/date_serial.h"
#include "calendar/iso_date.h"
#include "console/code_page_437.h"
#include "report/report_figures.h"
#include "report/report_texts.h"
#include "report/timeline.h"
#include "system/utf8.h"

// Octets in one folded line, not counting the CRLF; the blank that opens a continuation line does
// count.
static constexpr std::size_t LineOctets = 75;
// Four whole weeks, in step with the report's own month figure (Week / 4 + 1).
static constexpr int DaysPerMonthOfPregnancy = 28;

static constexpr int ReminderHour = 9;

// Filled by position in brace lists, so the order of the fields matters. Key must differ between
// the events of one calendar, because the rest of the UID is the same for all of them.
struct CalendarEvent {
    DateSerial Date;
    std::string Key;  // the event's part of its UID
    std::string Summary;
    std::string Description;
    DateSerial LastDate = 0;  // an item of care: its last day; 0 for one day
    bool Reminder = false;
};

// Works on the bare value, before the property name is put in front and before folding. A carriage
// return is passed through as it is.
std::string EscapeCalendarText(std::string_view Text) {
    std::string Escaped;
    for (char Char : Text) {
        if (Char == '\\' || Char == ';' || Char == ',') {
            Escaped += '\\';
            Escaped += Char;
        } else if (Char == '\n') {
            // Two characters, a backslash and an n, so the value stays on one content line.
            Escaped += "\\n";
        } else {
            Escaped += Char;
        }
    }
    return Escaped;
}

// How much of Line fits in Room octets without splitting a character: every
// whole character that fits; where not even the first does, Room octets.
static std::size_t CutWithin(std::string_view Line, std::size_t Room) {
    std::size_t Cut = 0;
    while (Cut < Line.size()) {
        std::size_t Length = DecodeUtf8Character(Line.substr(Cut)).Length;
        if (Cut + Length > Room) break;
        Cut += Length;
    }
    // Cut is 0 when the first character alone is longer than Room. Returning Room then makes the
    // caller's loop move on instead of cutting nothing forever.
    return Cut == 0 ? Room : Cut;
}

std::string FoldCalendarLine(std::string_view Line) {
    std::string Folded;
    // The first line holds 75 octets, every continuation line a blank and 74.
    std::size_t Room = LineOctets;
    // A line of 200 ASCII octets comes out as pieces of 75, 74 and 51. One of exactly 75 is not
    // folded.
    while (Line.size() > Room) {
        std::size_t Cut = CutWithin(Line, Room);
        Folded.append(Line.substr(0, Cut));
        Folded += "\r\n ";
        Line.remove_prefix(Cut);
        Room = LineOctets - 1;
    }
    Folded.append(Line);
    Folded += "\r\n";
    return Folded;
}

// Joins the month's lines with blanks up to the first empty one, which ends the paragraph, then
// cuts after the first sentence. A month outside the table takes the nearest one in it.
std::string FirstSentenceOfMonth(int Month) {
    const char* const* Lines = MonthTexts[std::clamp(Month, 1, MonthTextMonths) - 1];
    std::string Paragraph;
    for (int Line = 0; Line < MonthTextLines && Lines[Line][0] != '\0'; ++Line) {
        if (!Paragraph.empty()) Paragraph += ' ';
        Paragraph += Lines[Line];
    }
    Paragraph = WithApostrophes(Paragraph);
    for (std::size_t At = 0; At < Paragraph.size(); ++At) {
        char Char = Paragraph[At];
        // A mark inside a number, as in "2.5", has no blank after it and does not end the
        // sentence.
        bool AtEnd = At + 1 == Paragraph.size() || Paragraph[At + 1] == ' ';
        if ((Char == '.' || Char == '!' || Char == '?') && AtEnd) return Paragraph.substr(0, At + 1);
    }
    // Without a sentence end the whole paragraph is the answer.
    return Paragraph;
}

// Refills the shared ReportFigures for this record first, since the dates below are read from
// there.
static std::vector<CalendarEvent> PregnancyEvents(const PregnancyRecord& Record) {
    ComputeReportFigures(Record);
    const DateSerial Start = ReportFigures.Trimesters[0].Start;
    std::vector<CalendarEvent> Events;
    Events.push_back({Start, "start", "Pregnancy week 0 begins (LMP-equivalent date)",
                      "The weeks of the pregnancy are counted from this day: the first day of a "
                      "28-day cycle whose conception day is the estimated day of conception."});
    static const char* const TrimesterWeeks[3] = {"Weeks 0 to 13.", "Weeks 14 to 27.", "Week 28 to the birth."};
    for (int Trimester = 1; Trimester <= 3; ++Trimester)
        Events.push_back({ReportFigures.Trimesters[Trimester - 1].Start, "trimester-" + std::to_string(Trimester),
                          "Trimester " + std::to_string(Trimester) + " begins", TrimesterWeeks[Trimester - 1]});
    for (int Month = 1; Month <= MonthTextMonths; ++Month) {
        // Completed weeks at the month's start: month 4 begins at week 12, 84 days after Start,
        // and month 10 at week 36, 252 days after it.
        int Week = 4 * (Month - 1);
        Events.push_back({AddDays(Start, static_cast<int16_t>(DaysPerMonthOfPregnancy * (Month - 1))),
                          "month-" + std::to_string(Month),
                          "Month " + std::to_string(Month) + " of pregnancy begins (week " + std::to_string(Week) + ")",
                          FirstSentenceOfMonth(Month)});
    }
    // The label brings the closing parenthesis with it: "Baby due (Naegele estimate)".
    Events.push_back({ReportFigures.DueDate, "due",
                      std::string("Baby due (") + DueRuleLabel(Record.UseNaegele),
                      "The estimated due date: most babies are born within a week of their due date."});
    // The start, trimester 1 and month 1 fall on the same day; a stable sort keeps them in the
    // order they were added.
    std::stable_sort(Events.begin(), Events.end(),
                     [](const CalendarEvent& A, const CalendarEvent& B) { return A.Date < B.Date; });
    return Events;
}

// Used before escaping, so that a line end becomes a blank and not an escaped line break.
static std::string OneLine(std::string Text) {
    std::replace(Text.begin(), Text.end(), '\n', ' ');
    return Text;
}

// Days 0 gives 9 hours, "PT9H"; 1 gives -15, "-PT15H"; 2 gives -39, "-P1DT15H". The day part is
// written only from 24 hours back.
std::string ReminderTrigger(int Days) {
    // Counted from the midnight that starts the event's first day.
    int Hours = ReminderHour - 24 * Days;
    if (Hours >= 0) return "PT" + std::to_string(Hours) + "H";
    int Back = -Hours;
    std::string Trigger = "-P";
    if (Back >= 24) Trigger += std::to_string(Back / 24) + "D";
    return Trigger + "T" + std::to_string(Back % 24) + "H";
}

// The items of care for this parent that have dates, after the key dates.
// An appointment week or an item with no end is one day, its first.
static void AddCareEvents(const PregnancyRecord& Record, const CareOptions& Options,
                          std::vector<CalendarEvent>& Events) {
    const CareScheduleTable* Table = FindCareSchedule(Options.Schedule);
    if (Table == nullptr) return;
    for (const ScheduledCare& Care : ScheduleOfCare(Record, Options)) {
        if (!Care.InSeason || !Care.ForThisParent) continue;
        std::string Key = std::string(Table->Option) + "-" + Care.Item->Key;
        // Later stretches of the same item add their number, so their UIDs differ; the first keeps
        // the plain key.
        if (Care.Stretch > 1) {
            Key += '-';
            Key += std::to_string(Care.Stretch);
        }
        CalendarEvent Event{Care.From, Key, Care.Title, WithApostrophes(Care.Item->Text)};
        // Other kinds of window leave LastDate at 0, which the writer takes as a single day.
        if (Care.Item->Window == CareWindow::Days) Event.LastDate = Care.To;
        Event.Reminder = true;
        Events.push_back(Event);
    }
}

// Care events are appended after the key dates have been sorted, so they keep the order
// ScheduleOfCare gives them.
std::string PregnancyCalendar(const PregnancyRecord& Record, std::string_view Stamp,
                              const CareCalendarOptions& Options) {
    std::vector<CalendarEvent> Events = PregnancyEvents(Record);
    AddCareEvents(Record, Options.Care, Events);
    const CareScheduleTable* Table = FindCareSchedule(Options.Care.Schedule);
    const std::string Pregnancy = IsoDateText(RecordDate(Record.PregnancyStart), "");
    std::string Text;
    // Folding adds the CRLF, so the lines passed in carry none.
    auto Property = [&Text](const std::string& Line) { Text += FoldCalendarLine(Line); };
    Property("BEGIN:VCALENDAR");
    Property("VERSION:2.0");
    Property("PRODID:-//Kivora//Pregnancy calendar//EN");
    Property("CALSCALE:GREGORIAN");
    // Converted to UTF-8 before folding, which counts octets and finds character ends in UTF-8.
    // With no name, both title properties are left out.
    std::string Name = CodePage437ToUtf8(MotherNameText(Record));
    if (!Name.empty()) {
        std::string Title = EscapeCalendarText("Pregnancy of " + Name);
        Property("NAME:" + Title);
        Property("X-WR-CALNAME:" + Title);
    }
    if (Table != nullptr)
        Property("DESCRIPTION:" + EscapeCalendarText("Key dates and the schedule of care: " +
                                                     std::string(Table->Label) + ". " + OneLine(Options.Chosen) + " " +
                                                     CareGuidanceNote));
    for (const CalendarEvent& Event : Events) {
        Property("BEGIN:VEVENT");
        Property("UID:kivora-" + Pregnancy + "-" + Event.Key + "@kivora");
        Property("DTSTAMP:" + std::string(Stamp));
        Property("DTSTART;VALUE=DATE:" + IsoDateText(Event.Date, ""));
        // DTEND is exclusive, hence the extra day: an event on the 10th alone ends on the 11th, a
        // window from the 10th to the 12th on the 13th.
        Property("DTEND;VALUE=DATE:" + IsoDateText(AddDays(Event.LastDate != 0 ? Event.LastDate : Event.Date, 1), ""));
        Property("SUMMARY:" + EscapeCalendarText(Event.Summary));
        Property("DESCRIPTION:" + EscapeCalendarText(Event.Description));
        Property("TRANSP:TRANSPARENT");
        // Only items of care set Reminder; the key dates get no alarm. The alarm has to stand
        // inside its event, before END:VEVENT.
        if (Event.Reminder) {
            Property("BEGIN:VALARM");
            Property("ACTION:DISPLAY");
            Property("DESCRIPTION:" + EscapeCalendarText(Event.Summary));
            Property("TRIGGER:" + ReminderTrigger(Options.RemindDays));
            Property("END:VALARM");
        }
        Property("END:VEVENT");
    }
    Property("END:VCALENDAR");
    return Text;
}
