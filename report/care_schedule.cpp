// Choosing a schedule of care, dating its items for a pregnancy and writing
// them as a text table. Dates are counted from the LMP-equivalent date (the
// pregnancy start minus 14 days), as the report's weeks are.
#include "report/care_schedule.h"

#include <algorithm>
#include <cstdio>

#include "calendar/ascii_case.h"
#include "calendar/date_names.h"
#include "calendar/iso_date.h"
#include "calendar/weeks_and_days.h"
#include "profile/gestational_age.h"

namespace {

constexpr std::size_t LineColumns = 80;

struct Season {
    int FirstMonth, LastMonth;  // 1 to 12; a season may run over the new year
};

bool IsSeasonal(CareCondition Condition) {
    return Condition == CareCondition::FluSeason || Condition == CareCondition::RsvSeason;
}

Season SeasonOf(CareCondition Condition) {
    return Condition == CareCondition::RsvSeason ? Season{9, 1} : Season{9, 3};
}

DateSerial FirstDayOfMonth(int Year, int Month) { return IsoDateSerial(Year, Month, 1); }

// The day before the first of the next month.
DateSerial LastDayOfMonth(int Year, int Month) {
    return AddDays(Month == 12 ? FirstDayOfMonth(Year + 1, 1) : FirstDayOfMonth(Year, Month + 1), -1);
}

bool IsTerritory(std::string_view Territory, std::string_view Code) {
    if (Territory.size() != Code.size()) return false;
    for (std::size_t At = 0; At < Code.size(); ++At)
        if (AsciiUpperCase(static_cast<uint8_t>(Territory[At])) != static_cast<uint8_t>(Code[At])) return false;
    return true;
}

DateSerial LmpEquivalentOf(const PregnancyRecord& Record) {
    return AddDays(RecordDate(Record.PregnancyStart), -DaysLmpToConception);
}

int YearOf(DateSerial Date) { return static_cast<int>(Date / 1000); }

// The parts of From..To that fall in the season, one for each stretch of
// it (a pregnancy may meet the end of one flu season and the start of the
// next), in date order.
std::vector<std::pair<DateSerial, DateSerial>> SeasonParts(Season Within, DateSerial From, DateSerial To) {
    std::vector<std::pair<DateSerial, DateSerial>> Parts;
    for (int Year = YearOf(From) - 1; Year <= YearOf(To); ++Year) {
        int EndYear = Within.LastMonth < Within.FirstMonth ? Year + 1 : Year;
        DateSerial Start = std::max(From, FirstDayOfMonth(Year, Within.FirstMonth));
        DateSerial End = std::min(To, LastDayOfMonth(EndYear, Within.LastMonth));
        if (DaysBetween(End, Start) >= 0) Parts.emplace_back(Start, End);
    }
    return Parts;
}

// "14 May 1991", or "14 May".
std::string DayText(DateSerial Date, bool WithYear) {
    SerialToYear(Date);
    SetMonthAndDay(Date);
    char Text[32];
    const char* Month = ShortMonthNames[std::clamp<int>(CalendarMonth, 1, 12) - 1];
    if (WithYear)
        std::snprintf(Text, sizeof Text, "%d %s %d", CalendarDay, Month, CalendarYear);
    else
        std::snprintf(Text, sizeof Text, "%d %s", CalendarDay, Month);
    return Text;
}

std::string DatesText(const ScheduledCare& Care) {
    if (!Care.InSeason) return "not in season";
    if (Care.Item->Window == CareWindow::FromDay) return "from " + DayText(Care.From, true);
    // A window is shorter than a year: the year of its last day dates it,
    // unless the window runs over the new year, when its first day needs its
    // own ("20 Dec 2026 to 9 Jan 2027", never a December of the wrong year).
    return DayText(Care.From, YearOf(Care.From) != YearOf(Care.To)) + " to " + DayText(Care.To, true);
}

int DaysSinceLmp(DateSerial Date, DateSerial Lmp) { return static_cast<int>(DaysBetween(Date, Lmp)); }

std::string WeeksText(const ScheduledCare& Care, DateSerial Lmp) {
    std::string From = WeeksAndDaysText(DaysSinceLmp(Care.From, Lmp));
    if (Care.Item->Window == CareWindow::FromDay) return "from " + From;
    return From + " to " + WeeksAndDaysText(DaysSinceLmp(Care.To, Lmp));
}

// Text as lines of at most Width columns, broken at blanks and at its own
// line ends; a word longer than Width is cut.
std::vector<std::string> WrappedLines(std::string_view Text, std::size_t Width) {
    std::vector<std::string> Lines;
    for (;;) {
        const std::size_t End = Text.find('\n');
        std::string_view Line = Text.substr(0, End);
        while (Line.size() > Width) {
            std::size_t Cut = Line.rfind(' ', Width);
            if (Cut == std::string_view::npos || Cut == 0) Cut = Width;
            Lines.emplace_back(Line.substr(0, Cut));
            Line.remove_prefix(Cut + (Line[Cut] == ' ' ? 1 : 0));
        }
        Lines.emplace_back(Line);
        if (End == std::string_view::npos) return Lines;
        Text.remove_prefix(End + 1);
    }
}

// Text as lines of at most 80 columns, each with its line end.
std::string Wrapped(std::string_view Text) {
    std::string Lines;
    for (const std::string& Line : WrappedLines(Text, LineColumns)) Lines += Line + "\n";
    return Lines;
}

std::string Padded(std::string Text, std::size_t Width) {
    if (Text.size() < Width) Text.append(Width - Text.size(), ' ');
    return Text;
}

}  // namespace

std::string WithApostrophes(std::string_view Text) {
    std::string Plain(Text);
    std::replace(Plain.begin(), Plain.end(), '`', '\'');
    return Plain;
}

const CareScheduleTable* FindCareSchedule(CareScheduleName Name) {
    for (const CareScheduleTable& Table : CareScheduleTables)
        if (Table.Name == Name) return &Table;
    return nullptr;
}

bool ReadCareScheduleName(std::string_view Text, CareScheduleName& Name) {
    if (Text == "none") {
        Name = CareScheduleName::None;
        return true;
    }
    for (const CareScheduleTable& Table : CareScheduleTables) {
        if (Text == Table.Option) {
            Name = Table.Name;
            return true;
        }
    }
    return false;
}

CareScheduleName CareScheduleOfLocale(std::string_view Locale) {
    // language[_territory][.codeset][@modifier]
    std::size_t Underscore = Locale.find('_');
    if (Underscore == std::string_view::npos) return CareScheduleName::Who;
    std::string_view Territory = Locale.substr(Underscore + 1);
    Territory = Territory.substr(0, Territory.find_first_of(".@"));
    if (IsTerritory(Territory, "GB")) return CareScheduleName::Uk;
    if (IsTerritory(Territory, "US")) return CareScheduleName::Us;
    return CareScheduleName::Who;
}

std::vector<ScheduledCare> ScheduleOfCare(const PregnancyRecord& Record, const CareOptions& Options) {
    std::vector<ScheduledCare> Schedule;
    const CareScheduleTable* Table = FindCareSchedule(Options.Schedule);
    const DateSerial Lmp = LmpEquivalentOf(Record);
    if (Table == nullptr || !IsValidSerial(Lmp)) return Schedule;
    for (int Index = 0; Index < Table->ItemCount; ++Index) {
        const CareItem& Item = Table->Items[Index];
        if (Item.Condition == CareCondition::FirstBaby && Record.FirstChild != 1) continue;
        ScheduledCare Care{&Item, AddDays(Lmp, static_cast<int16_t>(Item.FromDay)),
                           AddDays(Lmp, static_cast<int16_t>(Item.ToDay)), 1, true, true, WithApostrophes(Item.Title)};
        if (Item.Condition == CareCondition::RhesusNegative && !Options.RhesusNegative) {
            Care.ForThisParent = false;
            Care.Title += Table->RhesusTitle;
        }
        if (!IsSeasonal(Item.Condition)) {
            Schedule.push_back(Care);
            continue;
        }
        const auto Parts = SeasonParts(SeasonOf(Item.Condition), Care.From, Care.To);
        Care.InSeason = !Parts.empty();
        if (Parts.empty()) Schedule.push_back(Care);
        for (const auto& [From, To] : Parts) {
            Care.From = From;
            Care.To = To;
            Schedule.push_back(Care);
            ++Care.Stretch;
        }
    }
    std::stable_sort(Schedule.begin(), Schedule.end(), [](const ScheduledCare& A, const ScheduledCare& B) {
        return A.From < B.From;
    });
    return Schedule;
}

std::string CareScheduleText(const PregnancyRecord& Record, const CareOptions& Options, DateSerial Today,
                             std::string_view Chosen) {
    const CareScheduleTable* Table = FindCareSchedule(Options.Schedule);
    const DateSerial Lmp = LmpEquivalentOf(Record);
    std::string Text;
    if (Table == nullptr) {
        Text += "No schedule of care.\n";
        Text += Wrapped(Chosen);
        return Text;
    }
    const std::vector<ScheduledCare> Schedule = ScheduleOfCare(Record, Options);
    Text += "Schedule of care: " + std::string(Table->Label);
    if (Table->Name == CareScheduleName::Uk) Text += Record.FirstChild == 1 ? ", first baby" : ", not the first baby";
    Text += ". Today: " + WeeksAndDaysText(DaysSinceLmp(Today, Lmp)) + ", " + DayText(Today, true) + ".\n";
    Text += Wrapped(Chosen) + "\n";

    std::size_t WeeksWidth = 5, DatesWidth = 5;
    for (const ScheduledCare& Care : Schedule) {
        WeeksWidth = std::max(WeeksWidth, WeeksText(Care, Lmp).size());
        DatesWidth = std::max(DatesWidth, DatesText(Care).size());
    }
    const std::size_t TitleColumn = 4 + 2 + WeeksWidth + 2 + DatesWidth + 2;
    Text += Padded("", 6) + Padded("Weeks", WeeksWidth + 2) + "Dates\n";
    // An item with no end (a vaccine "from 28 weeks") stays open while any
    // other item of the schedule is: it is never past before the schedule is.
    DateSerial LastDay = Lmp;
    for (const ScheduledCare& Care : Schedule)
        if (Care.InSeason && DaysBetween(Care.To, LastDay) > 0) LastDay = Care.To;
    bool NextFound = false;
    for (const ScheduledCare& Care : Schedule) {
        const char* Mark = "";
        const DateSerial Until = Care.Item->Window == CareWindow::FromDay ? LastDay : Care.To;
        if (Care.InSeason && DaysBetween(Today, Until) > 0) {
            Mark = "past";
        } else if (Care.InSeason && DaysBetween(Today, Care.From) >= 0) {
            Mark = "now";
        } else if (Care.InSeason && !NextFound) {
            Mark = "next";
            NextFound = true;
        }
        std::string Line = Padded(Mark, 6) + Padded(WeeksText(Care, Lmp), WeeksWidth + 2) +
                           Padded(DatesText(Care), DatesWidth + 2);
        // A title too long for the line goes on under its column.
        const std::vector<std::string> Titles = TitleColumn < LineColumns
                                                    ? WrappedLines(Care.Title, LineColumns - TitleColumn)
                                                    : std::vector<std::string>{Care.Title};
        for (const std::string& Title : Titles) {
            Text += Line + Title + "\n";
            Line = Padded("", TitleColumn);
        }
    }
    Text += "\n";
    if (Table->RhesusTitle[0] != '\0' && !Options.RhesusNegative)
        Text += "If you are rhesus negative, say so with --rhesus-negative.\n";
    Text += Wrapped(CareGuidanceNote);
    return Text;
}
