// "w+d" written and read: completed weeks, never weeks counted from 1.
#include <gtest/gtest.h>

#include "calendar/weeks_and_days.h"

// Checks the conversion between a day count and its "w+d" text one direction at a time: fixed
// counts to text, then a table of texts to counts or refusals.
TEST(WeeksAndDays, WritesCompletedWeeksAndDays) {
    EXPECT_EQ(WeeksAndDaysText(91), "13+0");
    EXPECT_EQ(WeeksAndDaysText(89), "12+5");
    EXPECT_EQ(WeeksAndDaysText(280), "40+0");
    EXPECT_EQ(WeeksAndDaysText(6), "0+6");
    // The minus covers both parts: -(1 * 7 + 1) = -8, where rounding the weeks down would give
    // "-2+6".
    EXPECT_EQ(WeeksAndDaysText(-8), "-1+1");
}

TEST(WeeksAndDays, ReadsWeeksWithOrWithoutDays) {
    const struct {
        const char* Text;
        bool Read;
        int32_t Days;
    } Cases[] = {{"13+0", true, 91}, {"26+4", true, 186}, {"30", true, 210}, {"0+6", true, 6},
                 {"07+1", true, 50}, {"13+7", false, 0},  {"13+", false, 0}, {"+3", false, 0},
                 {"13+04", false, 0}, {"130", false, 0},  {"13w", false, 0}, {"", false, 0},
                 {"-1+2", false, 0}, {"1 3", false, 0}};
    for (const auto& Case : Cases) {
        int32_t Days = -1;
        EXPECT_EQ(ReadWeeksAndDays(Case.Text, Days), Case.Read) << Case.Text;
        // A refused text is judged by the return value alone; what the call leaves in Days is not
        // checked.
        if (Case.Read) {
            EXPECT_EQ(Days, Case.Days) << Case.Text;
        }
    }
}
