// The three schedules of care as data. Weeks count from the LMP-equivalent
// date, as the report's weeks do; each entry is 7 * weeks + days. Where the
// guidance gives only a latest week ("by 10 weeks") the window opens at
// 8 weeks, when a first visit is usually made. The grave accent stands for
// the apostrophe.
#include "report/care_schedule.h"

#include <iterator>

namespace {

// Days is the day within the week, 0 to 6, and nothing checks it: W(11, 2) is 79 and W(16, 6) is
// 118, the last day of the week that starts on 112. As a last day, W(32) means only the first day
// of week 32, day 224; a window that takes in the whole week needs W(32, 6). Being constexpr, it
// lets the tables be filled before any code runs.
constexpr int W(int Weeks, int Days = 0) { return 7 * Weeks + Days; }

using enum CareWindow;
using enum CareCondition;

// Shared by the routine UK visits, so only the key and the week tell those rows apart. The booking
// visit and the one at 41 weeks carry titles of their own.
const char UkAppointment[] = "Antenatal appointment";

// Rows are filled by position in the order of CareItem's fields, so two swapped days would still
// compile. A lost comma between title and text would join the two literals and leave Text null.
// The array is not in date order: the flu vaccine stands last though its window opens on day 0, so
// a reader must sort. FirstBaby marks the extra visits at 25, 31 and 40 weeks. The RSV row has the
// same day, 196, twice, as FromDay windows require. Keys are unique only within one table:
// "rsv-vaccine" and "flu-vaccine" are in the US table too.
const CareItem UkCareItems[] = {
    {"booking", W(8), W(10), Days, Everyone, "Booking appointment",
     "Your first appointment with a midwife, ideally before 10 weeks: your health and history, blood and urine "
     "tests, and the plan for your care."},
    {"dating-scan", W(11, 2), W(14, 1), Days, Everyone, "Dating scan and screening",
     "An ultrasound scan dates the pregnancy and counts the babies. The combined screening test for Down`s, "
     "Edwards` and Patau`s syndromes is done with it, if you choose it."},
    {"appointment-16", W(16), W(16, 6), AppointmentWeek, Everyone, UkAppointment,
     "Blood pressure and urine are checked, and you hear the results of your screening tests."},
    {"whooping-cough-vaccine", W(16), W(32), Days, Everyone, "Whooping cough vaccine",
     "One dose in every pregnancy, ideally by 32 weeks. Your antibodies pass to the baby and protect them in "
     "their first weeks, before their own vaccines."},
    {"anomaly-scan", W(18), W(20, 6), Days, Everyone, "Anomaly scan",
     "An ultrasound scan, if you choose it, that looks closely at how the baby`s body and organs are forming "
     "and where the placenta lies."},
    {"glucose-test", W(24), W(28), Days, Everyone, "Glucose tolerance test, if offered",
     "A blood test for gestational diabetes, offered if you have a risk factor such as a high BMI or diabetes in "
     "the family. After diabetes in an earlier pregnancy it is offered soon after booking as well."},
    {"appointment-25", W(25), W(25, 6), AppointmentWeek, FirstBaby, UkAppointment,
     "Blood pressure and urine are checked and your bump is measured to follow the baby`s growth."},
    {"appointment-28", W(28), W(28, 6), AppointmentWeek, Everyone, UkAppointment,
     "Blood pressure, urine and the size of your bump are checked, with blood tests for anaemia and antibodies."},
    {"anti-d", W(28), W(30), Days, RhesusNegative, "Anti-D",
     "An injection that stops your blood making antibodies against a rhesus-positive baby: one dose between 28 "
     "and 30 weeks, or two doses, at 28 and 34 weeks."},
    {"rsv-vaccine", W(28), W(28), FromDay, Everyone, "RSV vaccine",
     "One dose from 28 weeks. It protects the baby in their first months against RSV, a virus that causes "
     "serious chest infections in babies."},
    {"appointment-31", W(31), W(31, 6), AppointmentWeek, FirstBaby, UkAppointment,
     "Blood pressure, urine and the size of your bump are checked, and the results of the 28-week tests given."},
    {"appointment-34", W(34), W(34, 6), AppointmentWeek, Everyone, UkAppointment,
     "Blood pressure, urine and the size of your bump are checked; a time to talk about labour and your birth "
     "plan."},
    {"appointment-36", W(36), W(36, 6), AppointmentWeek, Everyone, UkAppointment,
     "The midwife checks which way the baby is lying, and talks with you about feeding and the first days."},
    {"appointment-38", W(38), W(38, 6), AppointmentWeek, Everyone, UkAppointment,
     "Blood pressure, urine and the size of your bump are checked, and you talk about what happens if the baby "
     "comes late."},
    {"appointment-40", W(40), W(40, 6), AppointmentWeek, FirstBaby, UkAppointment,
     "Blood pressure, urine and the size of your bump are checked, with more about what happens if the baby "
     "comes late."},
    {"appointment-41", W(41), W(41, 6), AppointmentWeek, Everyone, "Appointment, if not yet born",
     "If the baby has not arrived, a membrane sweep and induction of labour are offered from 41 weeks; if you "
     "wait, you are offered extra checks from 42 weeks."},
    {"flu-vaccine", W(0), W(40), Days, FluSeason, "Flu vaccine, autumn and winter",
     "Safe at any stage of pregnancy, in the flu season (autumn and winter). Flu can be serious in pregnancy, "
     "and the vaccine protects the baby in their first months too."},
};

// Title of the routine US visits from 16 to 40 weeks; the first visit and the one at 41 weeks have
// their own.
const char UsVisit[] = "Prenatal visit";
// The rhythm told here is the one the visit rows below follow: 16, 20, 24 and 28, then 30 to 36 in
// steps of two, then 37 to 41 one by one. Adding or moving a visit row means checking this
// sentence as well, since the rows that use it all point to this one text.
const char UsVisitText[] =
    "Blood pressure, weight and urine, the baby`s heartbeat and growth. Visits are every 4 weeks to 28 weeks, "
    "every 2 weeks to 36, then every week.";

// No row here depends on a first baby, so the visits are the same for every parent. The RSV
// vaccine differs from the UK row of the same key: it has a closed window, days 224 to 258, and
// its own season, which ends in January where the flu season runs on to March. The Rh injection is
// a single appointment in week 28, days 196 to 202, not a span of days as in the UK table. The flu
// row again comes last, out of date order.
const CareItem UsCareItems[] = {
    {"first-visit", W(8), W(12), Days, Everyone, "First prenatal visit",
     "Your health and history, your due date, blood and urine tests, and a talk about screening for the baby."},
    {"first-trimester-screening", W(10), W(13, 6), Days, Everyone, "Early screening, if you choose it",
     "A nuchal translucency scan with blood tests, or a cell-free DNA blood test from 10 weeks, screens for "
     "chromosome conditions such as Down syndrome."},
    {"visit-16", W(16), W(16, 6), AppointmentWeek, Everyone, UsVisit, UsVisitText},
    {"anatomy-scan", W(18), W(22), Days, Everyone, "Anatomy scan",
     "An ultrasound scan that looks closely at how the baby`s body and organs are forming and where the placenta "
     "lies."},
    {"visit-20", W(20), W(20, 6), AppointmentWeek, Everyone, UsVisit, UsVisitText},
    {"visit-24", W(24), W(24, 6), AppointmentWeek, Everyone, UsVisit, UsVisitText},
    {"glucose-screening", W(24), W(28), Days, Everyone, "Glucose screening",
     "A sugar drink and a blood test an hour later screen for gestational diabetes, which can be treated once "
     "it is found."},
    {"tdap-vaccine", W(27), W(36), Days, Everyone, "Tdap vaccine (whooping cough)",
     "In every pregnancy, best early in this window. Your antibodies pass to the baby and protect them against "
     "whooping cough before their own vaccines."},
    {"visit-28", W(28), W(28, 6), AppointmentWeek, Everyone, UsVisit, UsVisitText},
    {"rh-immune-globulin", W(28), W(28, 6), AppointmentWeek, RhesusNegative, "Rh immune globulin",
     "An injection at 28 weeks that stops your blood making antibodies against an Rh-positive baby."},
    {"visit-30", W(30), W(30, 6), AppointmentWeek, Everyone, UsVisit, UsVisitText},
    {"visit-32", W(32), W(32, 6), AppointmentWeek, Everyone, UsVisit, UsVisitText},
    {"rsv-vaccine", W(32), W(36, 6), Days, RsvSeason, "RSV vaccine, September to January",
     "One dose, given only from September to January, protects the baby in their first months against RSV, a "
     "virus that causes serious chest infections in babies."},
    {"visit-34", W(34), W(34, 6), AppointmentWeek, Everyone, UsVisit, UsVisitText},
    {"visit-36", W(36), W(36, 6), AppointmentWeek, Everyone, UsVisit, UsVisitText},
    {"group-b-strep-swab", W(36), W(37, 6), Days, Everyone, "Group B strep swab",
     "A swab of the vagina and rectum checks for group B streptococcus; if it is found, antibiotics in labor "
     "protect the baby."},
    {"visit-37", W(37), W(37, 6), AppointmentWeek, Everyone, UsVisit, UsVisitText},
    {"visit-38", W(38), W(38, 6), AppointmentWeek, Everyone, UsVisit, UsVisitText},
    {"visit-39", W(39), W(39, 6), AppointmentWeek, Everyone, UsVisit, UsVisitText},
    {"visit-40", W(40), W(40, 6), AppointmentWeek, Everyone, UsVisit, UsVisitText},
    {"visit-41", W(41), W(41, 6), AppointmentWeek, Everyone, "Prenatal visit, if not yet born",
     "From 41 weeks the pregnancy is late term: the baby is checked more often, and you talk about inducing "
     "labor."},
    {"flu-vaccine", W(0), W(40), Days, FluSeason, "Flu vaccine, fall and winter",
     "Safe in any trimester, in the flu season (fall and winter). Flu can be serious in pregnancy, and the "
     "vaccine protects the baby in their first months too."},
};

// Text of contacts 2 to 8; the first contact has its own. The eight named here must agree with the
// "of 8" in the titles and with the number of contact rows.
const char WhoContactText[] =
    "Your health and the baby`s growth are checked, with advice and support; the model has eight contacts in "
    "all.";

// Every row is for everyone, so neither a first child, the rhesus option nor a season changes this
// schedule. The ultrasound is a row of its own and not one of the eight contacts. Its window ends
// on W(23, 6), day 167, because "before 24 weeks" leaves out day 168.
const CareItem WhoCareItems[] = {
    {"contact-1", W(8), W(12), Days, Everyone, "Antenatal contact 1 of 8",
     "The first contact, by 12 weeks: your health, tests and a plan. Iron and folic acid every day throughout, "
     "and tetanus vaccine as your country`s schedule says."},
    {"ultrasound", W(8), W(23, 6), Days, Everyone, "Ultrasound scan, if offered",
     "One scan before 24 weeks dates the pregnancy, counts the babies and finds some problems early."},
    {"contact-2", W(20), W(20, 6), AppointmentWeek, Everyone, "Antenatal contact 2 of 8", WhoContactText},
    {"contact-3", W(26), W(26, 6), AppointmentWeek, Everyone, "Antenatal contact 3 of 8", WhoContactText},
    {"contact-4", W(30), W(30, 6), AppointmentWeek, Everyone, "Antenatal contact 4 of 8", WhoContactText},
    {"contact-5", W(34), W(34, 6), AppointmentWeek, Everyone, "Antenatal contact 5 of 8", WhoContactText},
    {"contact-6", W(36), W(36, 6), AppointmentWeek, Everyone, "Antenatal contact 6 of 8", WhoContactText},
    {"contact-7", W(38), W(38, 6), AppointmentWeek, Everyone, "Antenatal contact 7 of 8", WhoContactText},
    {"contact-8", W(40), W(40, 6), AppointmentWeek, Everyone, "Antenatal contact 8 of 8", WhoContactText},
};

}  // namespace

// One row for each schedule but None, which has no table. The item arrays are private to this file
// and are reached from outside only through these pointers. A pointer does not carry the array's
// length, so std::size takes it here, and a row added above is counted by itself. RhesusTitle
// begins with its own comma and blank because it is added straight to a title: "Anti-D" becomes
// "Anti-D, if you are rhesus negative". It is empty for the WHO, whose table has no rhesus item.
const CareScheduleTable CareScheduleTables[3] = {
    {CareScheduleName::Uk, "uk", "UK (NICE)", ", if you are rhesus negative", UkCareItems,
     static_cast<int>(std::size(UkCareItems))},
    {CareScheduleName::Us, "us", "US (ACOG and CDC)", ", if you are rhesus negative", UsCareItems,
     static_cast<int>(std::size(UsCareItems))},
    {CareScheduleName::Who, "who", "WHO 2016 model", "", WhoCareItems, static_cast<int>(std::size(WhoCareItems))},
};

// A const at namespace scope is private to its file by default; the extern declaration in the
// header is what lets other files link to this text, as it does for the table above.
const char CareGuidanceNote[] =
    "The schedule follows national guidance; the plan of your own maternity team may differ.";
