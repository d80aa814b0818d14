// The fixture of the date library tests: a fixed system date (4 March 1991,
// inside the original two-digit window) and the short date style.
#pragma once
#include <gtest/gtest.h>

#include "calendar/date_serial.h"
#include "calendar/date_style.h"
#include "system/system_date.h"

class CalendarTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SetSystemDate(1991, 3, 4));
        UseShortDateStyle();
    }
    static void SetCalendar(int16_t Year, int16_t Month, int16_t Day) {
        CalendarYear = Year;
        CalendarMonth = Month;
        CalendarDay = Day;
    }
};
