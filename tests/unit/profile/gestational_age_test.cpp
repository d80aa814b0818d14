#include <gtest/gtest.h>

#include "calendar/date_format.h"
#include "calendar/date_serial.h"
#include "calendar/date_style.h"
#include "profile/gestational_age.h"

TEST(GestationalAge, CompletesTheMissingDateAndCountsFromTheStart) {
    struct Case {
        DateSerial Lmp, Start;
        DateSerial ExpectedLmp, ExpectedStart;
        int16_t Week, Day;
    };
    const Case Cases[] = {
        {0, 1991015, 1991001, 1991015, 8, 6},        // start only
        {1990300, 1991015, 1991001, 1991015, 8, 6},  // the start wins over an LMP-equivalent date
        {1991001, 0, 1991001, 1991015, 8, 6},        // LMP-equivalent date only
        {1991001, 1991000, 1991001, 1991015, 8, 6},  // a start that is no date is replaced
        {0, 0, 0, 0, 0, 0},                          // neither: nothing counted, nothing changed
        {1991366, 1991000, 1991366, 1991000, 0, 0},
    };
    for (const Case& C : Cases) {
        UseLongDateStyle();
        DateSerial Lmp = C.Lmp, Start = C.Start;
        int16_t Week = 99, Day = 99;
        GestationalAge(1991063, Lmp, Start, Week, Day);
        EXPECT_EQ(Lmp, C.ExpectedLmp) << C.Lmp << " " << C.Start;
        EXPECT_EQ(Start, C.ExpectedStart) << C.Lmp << " " << C.Start;
        EXPECT_EQ(Week, C.Week) << C.Lmp << " " << C.Start;
        EXPECT_EQ(Day, C.Day) << C.Lmp << " " << C.Start;
        EXPECT_EQ(SerialToDateText(1991015), "January 15,1991");  // the caller's date style is left alone
    }
}
