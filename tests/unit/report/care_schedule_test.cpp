// The schedules of care dated for one pregnancy (start 15 January 1991, so
// week 0 begins on 1 January): which items each schedule holds for a first
// and a later baby, in date order, the dates of the items that matter most,
// the rhesus and seasonal conditions, the choice by locale, and the text
// table with its marks and its 80 columns.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "calendar/iso_date.h"
#include "report/care_schedule.h"
#include "report/report_calendar.h"
#include "tests/case_names.h"
#include "tests/unit/report/report_fixture.h"

namespace {

// Start is the pregnancy start, 14 days after the first day of week 0. The default, day 15 of
// 1991, therefore puts week 0 on 1 January, and an item at 8+0 falls 56 days later, on 26
// February.
PregnancyRecord Pregnancy(bool FirstBaby, DateSerial Start = 1991015) {
    PregnancyRecord Record = WorkedExampleRecord();
    SetRecordDate(Record.PregnancyStart, Start);
    Record.FirstChild = FirstBaby ? 1 : 0;
    return Record;
}

// Repeated keys are kept and the order is left as it is, so comparing the result also checks the
// date order and an item such as the flu vaccine that occurs twice.
std::vector<std::string> Keys(const std::vector<ScheduledCare>& Schedule) {
    std::vector<std::string> Keys;
    for (const ScheduledCare& Care : Schedule) Keys.push_back(Care.Item->Key);
    return Keys;
}

// "from to" of the Stretch-th entry of the item, as ISO dates; "" when absent.
std::string DatesOf(const std::vector<ScheduledCare>& Schedule, const std::string& Key, int Stretch = 1) {
    // An item whose season misses the pregnancy stays in the schedule with InSeason false. It is
    // reported in words, which keeps it apart from an item that is absent, and its dates are not
    // read.
    for (const ScheduledCare& Care : Schedule)
        if (Care.Item->Key == Key && Care.Stretch == Stretch)
            return Care.InSeason ? IsoDateText(Care.From) + " " + IsoDateText(Care.To) : "not in season";
    return "";
}

// Keys is compared as a whole, so a missing, extra or misplaced item fails. Dates names just the
// items whose days are checked, and may be empty.
struct ScheduleCase {
    const char* Name;
    CareScheduleName Schedule;
    bool FirstBaby;
    std::vector<std::string> Keys;  // in date order
    std::vector<std::pair<std::string, std::string>> Dates;  // key, "from to"
};
// Googletest finds this overload through the type's namespace and prints the case name in
// messages; without it a failure would show the raw bytes of the struct.
void PrintTo(const ScheduleCase& Case, std::ostream* Out) { *Out << Case.Name; }

// An age of w+d is 7w+d days after 1 January: 18+0 is 126 days, so 7 May. An appointment named
// after a week spans all of it, 25+0 to 25+6. In the UK schedule a later baby has no appointments
// at 25, 31 and 40 weeks, while the US list is the same for both. The second flu vaccine entry
// starts on 1 September, which places it between the visits at 34 and 36 weeks.
const ScheduleCase ScheduleCases[] = {
    {"UkFirstBaby",
     CareScheduleName::Uk,
     true,
     {"flu-vaccine", "booking", "dating-scan", "appointment-16", "whooping-cough-vaccine", "anomaly-scan",
      "glucose-test", "appointment-25", "appointment-28", "anti-d", "rsv-vaccine", "appointment-31", "appointment-34",
      "flu-vaccine", "appointment-36", "appointment-38", "appointment-40", "appointment-41"},
     {{"booking", "1991-02-26 1991-03-12"},         // 8+0 to 10+0
      {"dating-scan", "1991-03-21 1991-04-10"},     // 11+2 to 14+1
      {"anomaly-scan", "1991-05-07 1991-05-27"},    // 18+0 to 20+6
      {"glucose-test", "1991-06-18 1991-07-16"},    // 24+0 to 28+0
      {"appointment-25", "1991-06-25 1991-07-01"},  // the week of 25 weeks
      {"anti-d", "1991-07-16 1991-07-30"},          // 28+0 to 30+0
      {"rsv-vaccine", "1991-07-16 1991-07-16"},     // from 28+0
      {"appointment-40", "1991-10-08 1991-10-14"}}},
    {"UkLaterBaby",
     CareScheduleName::Uk,
     false,
     {"flu-vaccine", "booking", "dating-scan", "appointment-16", "whooping-cough-vaccine", "anomaly-scan",
      "glucose-test", "appointment-28", "anti-d", "rsv-vaccine", "appointment-34", "flu-vaccine", "appointment-36",
      "appointment-38", "appointment-41"},
     {{"anomaly-scan", "1991-05-07 1991-05-27"}, {"appointment-41", "1991-10-15 1991-10-21"}}},
    {"Us",
     CareScheduleName::Us,
     true,
     {"flu-vaccine", "first-visit", "first-trimester-screening", "visit-16", "anatomy-scan", "visit-20", "visit-24",
      "glucose-screening", "tdap-vaccine", "visit-28", "rh-immune-globulin", "visit-30", "visit-32", "visit-34",
      "rsv-vaccine", "flu-vaccine", "visit-36", "group-b-strep-swab", "visit-37", "visit-38", "visit-39", "visit-40",
      "visit-41"},
     {{"first-trimester-screening", "1991-03-12 1991-04-08"},  // 10+0 to 13+6
      {"anatomy-scan", "1991-05-07 1991-06-04"},               // 18+0 to 22+0
      {"tdap-vaccine", "1991-07-09 1991-09-10"},               // 27+0 to 36+0
      {"group-b-strep-swab", "1991-09-10 1991-09-23"},         // 36+0 to 37+6
      // 32+0 to 36+6, from 13 August: only its days from 1 September are in season.
      {"rsv-vaccine", "1991-09-01 1991-09-16"}}},
    {"UsLaterBabyIsTheSame",
     CareScheduleName::Us,
     false,
     {"flu-vaccine", "first-visit", "first-trimester-screening", "visit-16", "anatomy-scan", "visit-20", "visit-24",
      "glucose-screening", "tdap-vaccine", "visit-28", "rh-immune-globulin", "visit-30", "visit-32", "visit-34",
      "rsv-vaccine", "flu-vaccine", "visit-36", "group-b-strep-swab", "visit-37", "visit-38", "visit-39", "visit-40",
      "visit-41"},
     {}},
    {"WhoEightContacts",
     CareScheduleName::Who,
     true,
     {"contact-1", "ultrasound", "contact-2", "contact-3", "contact-4", "contact-5", "contact-6", "contact-7",
      "contact-8"},
     {{"contact-1", "1991-02-26 1991-03-26"},  // by 12 weeks
      {"ultrasound", "1991-02-26 1991-06-17"},  // before 24 weeks
      {"contact-2", "1991-05-21 1991-05-27"},
      {"contact-8", "1991-10-08 1991-10-14"}}},
};

class CareScheduleItems : public testing::TestWithParam<ScheduleCase> {};

TEST_P(CareScheduleItems, HoldsItsItemsOnTheirDates) {
    const ScheduleCase& Case = GetParam();
    // The second value says whether the parent is rhesus negative. It is false here, and the
    // rhesus items are still expected in the lists.
    const auto Schedule = ScheduleOfCare(Pregnancy(Case.FirstBaby), {Case.Schedule, false});
    EXPECT_EQ(Keys(Schedule), Case.Keys);
    // DatesOf is asked for the first stretch, so a later one, such as the autumn flu vaccine,
    // needs a test of its own.
    for (const auto& [Key, Dates] : Case.Dates) EXPECT_EQ(DatesOf(Schedule, Key), Dates) << Key;
}

INSTANTIATE_TEST_SUITE_P(Schedules, CareScheduleItems, testing::ValuesIn(ScheduleCases), NamedAfterCase());

TEST(CareSchedule, NoneHasNoItems) {
    // Being rhesus negative adds nothing either when no schedule is chosen.
    EXPECT_TRUE(ScheduleOfCare(Pregnancy(true), {CareScheduleName::None, true}).empty());
}

TEST(CareSchedule, TheFluVaccineFallsInEachFluSeasonThePregnancyMeets) {
    const auto Schedule = ScheduleOfCare(Pregnancy(true), {CareScheduleName::Uk, false});
    // The first stretch is cut at its beginning by week 0 and ends with the season on 31 March.
    // The second begins with the next season on 1 September and is cut at 40+0, which is 280 days
    // after 1 January.
    EXPECT_EQ(DatesOf(Schedule, "flu-vaccine", 1), "1991-01-01 1991-03-31");
    EXPECT_EQ(DatesOf(Schedule, "flu-vaccine", 2), "1991-09-01 1991-10-08");  // to 40+0
}

// A seasonal item's dates are cut to its season, so its title must say
// which season that is.
TEST(CareSchedule, ASeasonalItemNamesItsSeasonInItsTitle) {
    // The wording follows the country, autumn in the UK titles and fall in the US ones, so the
    // expected text goes with the schedule.
    const std::pair<CareScheduleName, const char*> Seasons[] = {
        {CareScheduleName::Uk, "autumn and winter"}, {CareScheduleName::Us, "fall and winter"}};
    for (const auto& [Name, Season] : Seasons)
        for (const ScheduledCare& Care : ScheduleOfCare(Pregnancy(true), {Name, false})) {
            if (Care.Item->Condition == CareCondition::FluSeason) {
                EXPECT_NE(Care.Title.find(Season), std::string::npos) << Care.Title;
            }
            // This concerns the US vaccine. The UK one is dated from 16 July, outside these
            // months, and so is not bound to the season.
            if (Care.Item->Condition == CareCondition::RsvSeason) {
                EXPECT_NE(Care.Title.find("September to January"), std::string::npos) << Care.Title;
            }
        }
}

TEST(CareSchedule, TheUsRsvVaccineOutsideSeptemberToJanuaryHasNoDates) {
    // Week 0 on 1 July 1990: 32+0 to 36+6 is 10 February to 16 March 1991.
    const auto Schedule = ScheduleOfCare(Pregnancy(true, 1990196), {CareScheduleName::Us, false});
    EXPECT_EQ(DatesOf(Schedule, "rsv-vaccine"), "not in season");
    // An item of the same schedule without a season keeps its dates, here across the new year:
    // 27+0 is 189 days after 1 July 1990, so 6 January 1991.
    EXPECT_EQ(DatesOf(Schedule, "tdap-vaccine"), "1991-01-06 1991-03-10");
}

TEST(CareSchedule, RhesusItemsSayTheirConditionUntilTheParentSaysItHolds) {
    for (CareScheduleName Name : {CareScheduleName::Uk, CareScheduleName::Us}) {
        const char* Key = Name == CareScheduleName::Uk ? "anti-d" : "rh-immune-globulin";
        for (bool Negative : {false, true}) {
            // Counting the matches makes the test fail when the item is missing, since the checks
            // inside the loop would then not run at all.
            int Found = 0;
            for (const ScheduledCare& Care : ScheduleOfCare(Pregnancy(true), {Name, Negative})) {
                // One side is made a std::string so that the texts are compared, not the addresses
                // of two character arrays.
                if (Care.Item->Key != std::string(Key)) continue;
                ++Found;
                // The item is listed in both cases. Until the parent is known to be rhesus
                // negative it is marked as not being for them, and the title states the condition.
                EXPECT_EQ(Care.ForThisParent, Negative);
                const std::string Title = Name == CareScheduleName::Uk ? "Anti-D" : "Rh immune globulin";
                EXPECT_EQ(Care.Title, Negative ? Title : Title + ", if you are rhesus negative");
            }
            EXPECT_EQ(Found, 1) << Key;
        }
    }
}

struct LocaleCase {
    const char* Name;
    const char* Locale;
    CareScheduleName Schedule;
};
void PrintTo(const LocaleCase& Case, std::ostream* Out) { *Out << Case.Name; }

class CareScheduleLocale : public testing::TestWithParam<LocaleCase> {};

// The territory decides and the language does not: Welsh in the UK gets the UK schedule and
// Spanish in the US the US one, while English in Ireland gets the WHO contacts. Encodings and
// modifiers after the territory make no difference, and a locale without a territory, such as C or
// an empty one, also leads to WHO.
TEST_P(CareScheduleLocale, PicksTheTerritorysSchedule) {
    EXPECT_EQ(CareScheduleOfLocale(GetParam().Locale), GetParam().Schedule);
}

INSTANTIATE_TEST_SUITE_P(Locales, CareScheduleLocale,
                         testing::Values(LocaleCase{"British", "en_GB.UTF-8", CareScheduleName::Uk},
                                         LocaleCase{"American", "en_US.UTF-8", CareScheduleName::Us},
                                         LocaleCase{"C", "C", CareScheduleName::Who},
                                         LocaleCase{"CUtf8", "C.UTF-8", CareScheduleName::Who},
                                         LocaleCase{"Empty", "", CareScheduleName::Who},
                                         LocaleCase{"WelshInTheUk", "cy_GB", CareScheduleName::Uk},
                                         LocaleCase{"SpanishInTheUs", "es_US@x", CareScheduleName::Us},
                                         LocaleCase{"German", "de_DE.UTF-8", CareScheduleName::Who},
                                         LocaleCase{"Irish", "en_IE.UTF-8", CareScheduleName::Who}),
                         NamedAfterCase());

TEST(CareScheduleNames, AreReadAsTheOptionTakesThem) {
    // Starts at a value that neither successful read below produces, so each change is seen to
    // come from the call.
    CareScheduleName Name = CareScheduleName::Who;
    EXPECT_TRUE(ReadCareScheduleName("uk", Name));
    EXPECT_EQ(Name, CareScheduleName::Uk);
    EXPECT_TRUE(ReadCareScheduleName("none", Name));
    EXPECT_EQ(Name, CareScheduleName::None);
    // The territory code of a locale is not an option name: the UK schedule is asked for as "uk".
    EXPECT_FALSE(ReadCareScheduleName("gb", Name));
    EXPECT_FALSE(ReadCareScheduleName("", Name));
}

// The trigger is an iCalendar duration counted from the start of the item's day, and the reminder
// is due at nine in the morning. On the day itself that is 9 hours after midnight. One day before
// it is 24 less 9, so 15 hours before midnight, and each further day adds a whole day: 14 days
// before gives 13 days and 15 hours.
TEST(CalendarReminder, TriggersAtNineTheDaysBefore) {
    EXPECT_EQ(ReminderTrigger(0), "PT9H");
    EXPECT_EQ(ReminderTrigger(1), "-PT15H");
    EXPECT_EQ(ReminderTrigger(2), "-P1DT15H");
    EXPECT_EQ(ReminderTrigger(14), "-P13DT15H");
}

// Empty lines are kept, and a newline at the very end does not produce an extra one.
std::vector<std::string> Lines(const std::string& Text) {
    std::vector<std::string> Lines;
    std::istringstream Stream(Text);
    for (std::string Line; std::getline(Stream, Line);) Lines.push_back(Line);
    return Lines;
}

// At 20+0 (21 May 1991), a UK first baby.
TEST(CareScheduleText, MarksThePastTheCurrentAndTheNextItem) {
    const std::string Text =
        CareScheduleText(Pregnancy(true), {CareScheduleName::Uk, false}, 1991141, "Chosen with --schedule uk.");
    // The variable hides the function of the same name already within its own initializer, so the
    // call needs the leading colons.
    const std::vector<std::string> Lines = ::Lines(Text);
    ASSERT_GE(Lines.size(), 3u);
    EXPECT_EQ(Lines[0], "Schedule of care: UK (NICE), first baby. Today: 20+0, 21 May 1991.");
    EXPECT_EQ(Lines[1], "Chosen with --schedule uk.");
    // Gives the first line containing the text, or an empty string, so that a missing item fails
    // the comparison and not the lookup.
    auto LineOf = [&Lines](const std::string& Title) {
        for (const std::string& Line : Lines)
            if (Line.find(Title) != std::string::npos) return Line;
        return std::string();
    };
    // Whole lines are compared, which fixes the columns too: the mark takes 6 characters, the ages
    // 14 and the dates 23, each padded with blanks before the next part.
    EXPECT_EQ(LineOf("Booking"), "past  8+0 to 10+0   26 Feb to 12 Mar 1991  Booking appointment");
    EXPECT_EQ(LineOf("Anomaly"), "now   18+0 to 20+6  7 May to 27 May 1991   Anomaly scan");
    EXPECT_EQ(LineOf("Glucose"), "next  24+0 to 28+0  18 Jun to 16 Jul 1991  Glucose tolerance test, if offered");
    // The RSV vaccine also lies ahead, but the glucose test comes earlier and has the mark, so
    // this line begins with six blanks.
    EXPECT_EQ(LineOf("RSV"), "      from 28+0     from 16 Jul 1991       RSV vaccine");
    EXPECT_NE(Text.find("say so with --rhesus-negative"), std::string::npos);
    EXPECT_NE(Text.find("follows national guidance"), std::string::npos);
    int Next = 0;
    // Each line that starts with the mark adds one, so the sum shows that a single item is next
    // even though many are still to come.
    for (const std::string& Line : Lines) Next += Line.starts_with("next ");
    EXPECT_EQ(Next, 1);
}

// A window that runs over the new year gives its first day's year too: the
// dating scan of an LMP on 2 October 1990 runs from 20 December 1990 to
// 9 January 1991.
TEST(CareScheduleText, AWindowOverTheNewYearNamesBothYears) {
    // Day 289 of 1990 is 16 October, 14 days after the LMP date. Today, day 300, only has to be
    // some day of the pregnancy, as the marks are not looked at here.
    const std::string Text =
        CareScheduleText(Pregnancy(true, 1990289), {CareScheduleName::Uk, false}, 1990300, "");
    std::string Line;
    for (const std::string& Each : Lines(Text))
        if (Each.find("Dating scan") != std::string::npos) Line = Each;
    EXPECT_NE(Line.find("  20 Dec 1990 to 9 Jan 1991  "), std::string::npos) << Line;
    // The booking window, 8+0 to 10+0, lies wholly in 1990 and gives its year once, at the end.
    EXPECT_NE(Text.find(" 27 Nov to 11 Dec 1990 "), std::string::npos) << Text;
}

// "From 28 weeks" has no end: it is under way after its first day, not past,
// until the last item of the schedule (41+6, 21 October 1991) is.
TEST(CareScheduleText, AnItemWithNoEndIsUnderWayAfterItsFirstDay) {
    const struct {
        DateSerial Today;
        const char* Mark;
    } Days[] = {{1991196, "      "}, {1991197, "now   "}, {1991220, "now   "},  // 27+6, 28+0, 31+2
                {1991294, "now   "}, {1991295, "past  "}};                          // 41+6, 42+0
    for (const auto& Day : Days) {
        const std::string Text = CareScheduleText(Pregnancy(true), {CareScheduleName::Uk, false}, Day.Today, "");
        std::string Line;
        for (const std::string& Each : Lines(Text))
            if (Each.find("RSV vaccine") != std::string::npos) Line = Each;
        // The first six characters are the whole mark column with its padding, so the blank mark
        // of the day before 28+0 is compared as strictly as the others.
        EXPECT_EQ(Line.substr(0, 6), Day.Mark) << IsoDateText(Day.Today);
    }
}

TEST(CareScheduleText, EveryLineOfEveryScheduleFitsEightyColumns) {
    for (CareScheduleName Name : {CareScheduleName::Uk, CareScheduleName::Us, CareScheduleName::Who})
        for (bool FirstBaby : {false, true})
            for (bool Negative : {false, true})
                // Week 0 on 20 December 1990: items run over the new year, the longest dates.
                for (DateSerial Start : {DateSerial(1991015), DateSerial(1991003), DateSerial(1990196)}) {
                    // Today is set 100 days after the start, which is 16+2, so the tables have
                    // items both behind and ahead. The explanation passed in has two lines, and
                    // these are measured along with the table.
                    const std::string Text =
                        CareScheduleText(Pregnancy(FirstBaby, Start), {Name, Negative}, AddDays(Start, 100),
                                         "Chosen from the locale (LC_ALL=en_GB.UTF-8).\n"
                                         "Choose another with --schedule uk, us, who or none.");
                    for (const std::string& Line : Lines(Text)) EXPECT_LE(Line.size(), 80u) << Line;
                }
}

}  // namespace
