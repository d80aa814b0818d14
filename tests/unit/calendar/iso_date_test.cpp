// YYYY-MM-DD as the command line reads it: only real calendar days, the
// Gregorian leap years included, and the serial and text of the day read.
#include <gtest/gtest.h>

#include <string>

#include "calendar/iso_date.h"
#include "system/system_date.h"
#include "tests/case_names.h"

struct IsoDateCase {
    const char* Name;
    const char* Text;
    bool Real;
};
static void PrintTo(const IsoDateCase& Case, std::ostream* Out) { *Out << Case.Name; }

const IsoDateCase IsoDateCases[] = {
    {"Plain", "1991-03-04", true},
    {"LeapDayOfAFourthYear", "1992-02-29", true},
    {"LeapDayOfACommonYear", "1991-02-29", false},
    {"LeapDayOfACentury", "1900-02-29", false},
    {"LeapDayOfTheFourHundredthYear", "2000-02-29", true},
    {"LastDayOfAThirtyDayMonth", "1991-04-30", true},
    {"PastTheEndOfAThirtyDayMonth", "1991-04-31", false},
    {"MonthThirteen", "1991-13-01", false},
    {"DayZero", "1991-03-00", false},
    {"ShortFields", "91-3-4", false},
    {"SignInAField", "1991-+3-04", false},
};

class IsoDateRead : public testing::TestWithParam<IsoDateCase> {
protected:
    void SetUp() override { ASSERT_TRUE(SetSystemDate(1991, 3, 4)); }
};

// A real day reads back as the same text through its serial.
TEST_P(IsoDateRead, TakesRealDaysOnly) {
    const IsoDateCase& Case = GetParam();
    int Year = 0, Month = 0, Day = 0;
    ASSERT_EQ(ReadIsoDate(Case.Text, Year, Month, Day), Case.Real);
    if (Case.Real) {
        EXPECT_EQ(IsoDateText(IsoDateSerial(Year, Month, Day)), Case.Text);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, IsoDateRead, testing::ValuesIn(IsoDateCases), NamedAfterCase());
