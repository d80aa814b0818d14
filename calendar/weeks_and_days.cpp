// Writing and reading "w+d".
#include "calendar/weeks_and_days.h"

static bool IsDigit(char Char) { return Char >= '0' && Char <= '9'; }

std::string WeeksAndDaysText(int32_t Days) {
    // Widened before negating, as the size of INT32_MIN does not fit in 32 bits.
    const int64_t Whole = Days < 0 ? -static_cast<int64_t>(Days) : Days;
    return std::string(Days < 0 ? "-" : "") + std::to_string(Whole / 7) + "+" + std::to_string(Whole % 7);
}

bool ReadWeeksAndDays(std::string_view Text, int32_t& Days) {
    const std::size_t Plus = Text.find('+');
    // Without a plus, npos makes this the whole text.
    const std::string_view Weeks = Text.substr(0, Plus);
    // Front and back cover all of at most two characters; the empty test must precede them.
    if (Weeks.empty() || Weeks.size() > 2 || !IsDigit(Weeks.front()) || !IsDigit(Weeks.back())) return false;
    int32_t Day = 0;
    if (Plus != std::string_view::npos) {
        const std::string_view DayText = Text.substr(Plus + 1);
        if (DayText.size() != 1 || DayText[0] < '0' || DayText[0] > '6') return false;
        Day = DayText[0] - '0';
    }
    int32_t Week = 0;
    for (char Char : Weeks) Week = Week * 10 + (Char - '0');
    // Set only on success, so rejected text leaves Days untouched; "13+6" gives 97.
    Days = Week * 7 + Day;
    return true;
}
