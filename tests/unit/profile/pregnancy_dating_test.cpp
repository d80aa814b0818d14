// Dating from maternity care, against the published check figures: Robinson's
// formula rounded to the nearest day, the redating limits ("more than"), and
// the start each kind of date gives.
#include <gtest/gtest.h>

#include "calendar/iso_date.h"
#include "profile/pregnancy_dating.h"
#include "profile/pregnancy_record.h"

static DateSerial Day(int Year, int Month, int Date) { return IsoDateSerial(Year, Month, Date); }

// In the first four cases cutting off the fraction would give one day less, such as 77 for 77.7.
// The last case would fail if the age were always rounded up.
TEST(PregnancyDating, CrownRumpLengthGivesTheAgeRoundedToTheNearestDay) {
    EXPECT_EQ(CrownRumpGestationalDays(45), 78);  // 77.7
    EXPECT_EQ(CrownRumpGestationalDays(52), 82);  // 81.8
    EXPECT_EQ(CrownRumpGestationalDays(84), 98);  // 97.5
    EXPECT_EQ(CrownRumpGestationalDays(3), 38);   // 37.7
    EXPECT_EQ(CrownRumpGestationalDays(10), 49);  // 49.2: rounded down, not up
}

TEST(PregnancyDating, RedatingLimitFollowsTheAgeAtTheScan) {
    // The pairs stand on either side of each step: 62 and 63 days are 8+6 and 9+0, 111 and 112 are
    // 15+6 and 16+0, 153 and 154 are 21+6 and 22+0, 195 and 196 are 27+6 and 28+0. A negative age
    // falls into the lowest band.
    const struct {
        int32_t Days, Limit;
    } Cases[] = {{0, 5},    {62, 5},   {63, 7},   {97, 7},   {111, 7},  {112, 10},
                 {153, 10}, {154, 14}, {195, 14}, {196, 21}, {300, 21}, {-20, 5}};
    for (const auto& Case : Cases) EXPECT_EQ(RedatingLimitDays(Case.Days), Case.Limit) << Case.Days;
}

TEST(PregnancyDating, ScanRedatesOnlyWhenTheDifferenceIsMoreThanTheLimit) {
    const DateSerial Lmp = Day(2026, 2, 1), Scan = Day(2026, 5, 1);  // 12+5 by the LMP
    // The difference has no sign: scan ages of 82 and 96 are both 7 days from 89 and keep the LMP
    // date, while 81 and 97 are 8 days away and redate.
    const struct {
        int32_t ScanDays, Difference;
        bool Redate;
    } Cases[] = {{78, 11, true}, {82, 7, false}, {81, 8, true}, {96, 7, false}, {97, 8, true}, {89, 0, false}};
    for (const auto& Case : Cases) {
        ScanDatingDecision Decision = DecideScanDating(Lmp, Scan, Case.ScanDays);
        EXPECT_EQ(Decision.LmpDays, 89);
        EXPECT_EQ(Decision.LimitDays, 7);
        EXPECT_EQ(Decision.Difference, Case.Difference) << Case.ScanDays;
        EXPECT_EQ(Decision.Redate, Case.Redate) << Case.ScanDays;
    }
    // At 8+6 by the LMP the limit is 5 days.
    EXPECT_FALSE(DecideScanDating(Day(2026, 2, 1), Day(2026, 4, 4), 57).Redate);
    EXPECT_TRUE(DecideScanDating(Day(2026, 2, 1), Day(2026, 4, 4), 56).Redate);
}

TEST(PregnancyDating, EachKindOfDateGivesItsStart) {
    // The start is the transfer day less the age of the embryo.
    EXPECT_EQ(StartFromTransfer(Day(2026, 3, 20), 5), Day(2026, 3, 15));  // due 2026-12-06
    EXPECT_EQ(StartFromTransfer(Day(2026, 3, 20), 3), Day(2026, 3, 17));  // due 2026-12-08
    EXPECT_EQ(StartFromTransfer(Day(2026, 3, 20), 6), Day(2026, 3, 14));
    EXPECT_EQ(StartFromDueDate(Day(2026, 11, 19)), Day(2026, 2, 26));
    EXPECT_EQ(DueDateFromStart(Day(2026, 2, 26)), Day(2026, 11, 19));
    // The scan day less 78 days is 12 February, and the start lies 14 days after that.
    EXPECT_EQ(StartFromScan(Day(2026, 5, 1), 78), Day(2026, 2, 26));  // LMP-equivalent 2026-02-12
    EXPECT_TRUE(IsEmbryoAge(3) && IsEmbryoAge(5) && IsEmbryoAge(6));
    EXPECT_FALSE(IsEmbryoAge(4) || IsEmbryoAge(2) || IsEmbryoAge(7) || IsEmbryoAge(0));
}

TEST(PregnancyDating, CareStartIsAConceptionDateAloneByNaegelesRule) {
    PregnancyRecord Record = DefaultPregnancyRecord();
    // Both dates are filled in first, so the checks show one being replaced and the other cleared.
    SetRecordDate(Record.LmpDate, Day(2026, 2, 1));
    SetRecordDate(Record.ConceptionDate, Day(2026, 2, 20));
    StoreCareStart(Record, Day(2026, 2, 26));
    EXPECT_EQ(RecordDate(Record.ConceptionDate), Day(2026, 2, 26));
    EXPECT_EQ(RecordDate(Record.LmpDate), 0);
    EXPECT_EQ(Record.UseNaegele, 1);

    // The call above emptied the LMP date and set the rule, so both are put back to values that
    // KeepLmpDating has to keep or change itself.
    SetRecordDate(Record.LmpDate, Day(2026, 2, 1));
    Record.UseNaegele = 0;
    KeepLmpDating(Record);
    EXPECT_EQ(RecordDate(Record.LmpDate), Day(2026, 2, 1));
    EXPECT_EQ(RecordDate(Record.ConceptionDate), 0);
    EXPECT_EQ(Record.UseNaegele, 1);
}
