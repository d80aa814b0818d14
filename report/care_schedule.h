// The schedule of care: the scans, tests, vaccines and appointments that
// national guidance offers in a pregnancy, by week, for the UK (NICE), the US
// (ACOG and CDC) and the WHO's 2016 model of antenatal care. The tables are
// data (care_schedules.cpp); this module picks a table, dates its items for a
// pregnancy and writes them as the text table of `kivora schedule`.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "calendar/date_serial.h"
#include "profile/pregnancy_record.h"

enum class CareScheduleName { None, Uk, Us, Who };

// How an item's weeks become days in a calendar.
enum class CareWindow {
    Days,             // from FromDay to ToDay, both included
    AppointmentWeek,  // one appointment in the week that starts on FromDay; ToDay ends that week
    FromDay,          // from FromDay on, with no end that the guidance gives; ToDay is FromDay
};

// Who or when an item is for.
enum class CareCondition {
    Everyone,
    FirstBaby,       // only when the profile says this is the first child
    RhesusNegative,  // only for a rhesus-negative mother: --rhesus-negative
    FluSeason,       // September to March
    RsvSeason,       // September to January (the US RSV vaccine)
};

struct CareItem {
    const char* Key;  // the item's part of its calendar UID; never changes once released
    int FromDay;      // days since the LMP-equivalent date: 7 * weeks + days
    int ToDay;
    CareWindow Window;
    CareCondition Condition;
    const char* Title;  // a few words; the grave accent stands for the apostrophe
    const char* Text;   // one or two sentences of what and why
};

struct CareScheduleTable {
    CareScheduleName Name;
    const char* Option;       // as --schedule takes it: "uk"
    const char* Label;        // "UK (NICE)"
    const char* RhesusTitle;  // the rhesus item's condition, added to its title without --rhesus-negative
    const CareItem* Items;
    int ItemCount;
};

extern const CareScheduleTable CareScheduleTables[3];

// What a schedule is chosen by.
struct CareOptions {
    CareScheduleName Schedule = CareScheduleName::None;
    bool RhesusNegative = false;
};

// One item dated for a pregnancy.
struct ScheduledCare {
    const CareItem* Item;
    DateSerial From;  // its first day
    DateSerial To;    // its last day (From for a single day)
    int Stretch;      // a seasonal item: 1 in the first season the pregnancy meets, 2 in the next
    bool InSeason;    // false: a seasonal item whose weeks miss its season; it has no dates
    bool ForThisParent;  // false: it depends on something the parent has not said (rhesus negative)
    std::string Title;   // the title, with its condition when that is not known to hold
};

// The table of a schedule; nullptr for None.
const CareScheduleTable* FindCareSchedule(CareScheduleName Name);
// "uk", "us", "who" or "none" as a schedule; false for anything else.
bool ReadCareScheduleName(std::string_view Text, CareScheduleName& Name);
// The schedule of a locale name such as "en_GB.UTF-8": its territory GB is
// the UK's, US the US's, any other (and none, as in "C") the WHO's.
CareScheduleName CareScheduleOfLocale(std::string_view Locale);

// The items of the chosen schedule that apply to the record (a first baby's
// appointments only for a first child), in date order.
std::vector<ScheduledCare> ScheduleOfCare(const PregnancyRecord& Record, const CareOptions& Options);

// The schedule as a text table for standard output, one item a line in date
// order, every line at most 80 columns: the weeks, the dates and the title,
// items before Today marked "past", the first one after it "next" and those
// under way "now". Chosen says how the schedule was chosen (a line of its own
// under the heading).
std::string CareScheduleText(const PregnancyRecord& Record, const CareOptions& Options, DateSerial Today,
                             std::string_view Chosen);

// The sentence that every listing of the schedule carries.
extern const char CareGuidanceNote[];

// Text with the grave accent written as the apostrophe it stands for.
std::string WithApostrophes(std::string_view Text);
