/*
 * Both functions count from the computer's local day plus one day offset shared by the whole
 * program, so a date that was set still moves on at midnight.
 */
#include "system/system_date.h"

#include <chrono>
#include <ctime>

static long DateOffsetDays = 0;

static std::chrono::sys_days LocalToday() {
    std::time_t Now = std::time(nullptr);
    std::tm Local = {};
    localtime_r(&Now, &Local);
    return std::chrono::sys_days(std::chrono::year(Local.tm_year + 1900) / (Local.tm_mon + 1) / Local.tm_mday);
}

void GetSystemDate(uint16_t& Year, uint16_t& Month, uint16_t& Day, uint16_t& DayOfWeek) {
    std::chrono::sys_days Today = LocalToday() + std::chrono::days(DateOffsetDays);
    std::chrono::year_month_day Date(Today);
    Year = static_cast<uint16_t>(static_cast<int>(Date.year()));
    Month = static_cast<uint16_t>(static_cast<unsigned>(Date.month()));
    Day = static_cast<uint16_t>(static_cast<unsigned>(Date.day()));
    DayOfWeek = static_cast<uint16_t>(std::chrono::weekday(Today).c_encoding());
}

bool SetSystemDate(uint16_t Year, uint16_t Month, uint16_t Day) {
    if (Year < 1980 || Year > 2099) return false;
    std::chrono::year_month_day Date{std::chrono::year{Year}, std::chrono::month{Month}, std::chrono::day{Day}};
    if (!Date.ok()) return false;
    // Measured from the computer's own day, not the shifted one, so a second call replaces the
    // first: 4 March asked for on 10 March gives -6.
    DateOffsetDays = (std::chrono::sys_days(Date) - LocalToday()).count();
    return true;
}
