// Set-up shared by the profile tests: the interface services started once per
// test program, and today's date set from a serial.
#pragma once
#include <gtest/gtest.h>

#include "calendar/date_serial.h"
#include "system/system_date.h"
#include "ui/interface_services.h"

inline void StartInterfaceServicesOnce() {
    static bool Started = false;
    if (!Started) StartInterfaceServices();
    Started = true;
}

inline void SetToday(DateSerial Day) {
    SerialToYear(Day);
    SetMonthAndDay(Day);
    ASSERT_TRUE(SetSystemDate(static_cast<uint16_t>(CalendarYear), static_cast<uint16_t>(CalendarMonth),
                              static_cast<uint16_t>(CalendarDay)));
}
