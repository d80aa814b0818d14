// Splitting date text into fields, reading each field as a year, month or
// day, and checking the result against the calendar.
#include "calendar/date_parse.h"

#include <cstring>

#include "calendar/ascii_case.h"
#include "calendar/date_names.h"
#include "calendar/date_style.h"

// Date text becomes a year, month and day in three steps: it is split into DateFields, each field
// is converted according to the letter at its place in the field order, and the values go into the
// shared calendar registers, where the day is checked against the month and leap year. A field
// value of 0 means failure, and one such field rejects the whole text. Fields, values and
// registers are globals that a later parse overwrites, so use or copy a result before parsing
// again.
const char DateSeparators[] = " (),-./:;";
std::string DateFields[3];
int16_t FieldValues[3] = {0, 0, 0};

static constexpr std::size_t DateTextCapacity = 21;

static bool IsDateSeparator(char C) {
    // memchr over the nine characters only: the terminating zero is no separator.
    return std::memchr(DateSeparators, C, sizeof DateSeparators - 1) != nullptr;
}

void SplitDateFields(std::string_view Text, int16_t& Count) {
    Text = Text.substr(0, DateTextCapacity);
    std::size_t Pos = 0;
    const std::size_t Length = Text.size();
    for (int16_t Field = 0; Field < 3; ++Field) {
        while (Pos < Length && IsDateSeparator(Text[Pos])) ++Pos;
        std::size_t Start = Pos;
        while (Pos < Length && !IsDateSeparator(Text[Pos])) ++Pos;
        if (Pos > Start) {
            DateFields[Field].assign(Text.substr(Start, Pos - Start));
            // Set only when the field got characters, so an empty text leaves the caller's 0 and
            // "1/15" ends with 2.
            Count = static_cast<int16_t>(Field + 1);
        }
    }
    while (Pos < Length && IsDateSeparator(Text[Pos])) ++Pos;
    // Trailing separators are already skipped, so "1/15/91." still counts 3; only further text
    // makes it 4.
    if (Pos < Length) Count = 4;
}

// An optional "+" and one or more decimal digits, the whole field, with a
// value that fits 16 bits.
static bool ReadFieldNumber(std::string_view Field, int32_t& Value) {
    Value = 0;
    std::size_t Pos = 0;
    if (Pos < Field.size() && Field[Pos] == '+') ++Pos;
    if (Pos == Field.size()) return false;
    for (; Pos < Field.size(); ++Pos) {
        char C = Field[Pos];
        if (C < '0' || C > '9') return false;
        Value = Value * 10 + (C - '0');
        // Tested after each digit, so Value is at most 32767 before the next multiplication and
        // cannot overflow 32 bits.
        if (Value > 32767) return false;
    }
    return true;
}

static bool EqualsInCapitals(std::string_view Field, const char* Name) {
    std::size_t Length = std::strlen(Name);
    if (Field.size() != Length) return false;
    for (std::size_t I = 0; I < Length; ++I)
        if (AsciiUpperCase(static_cast<uint8_t>(Field[I])) != AsciiUpperCase(static_cast<uint8_t>(Name[I])))
            return false;
    return true;
}

int16_t DateFieldValue(char Letter, std::string_view Field) {
    int32_t Number = 0;
    bool IsNumber = ReadFieldNumber(Field, Number);
    switch (Letter) {
    case 'M':
        if (IsNumber && Number >= 1 && Number <= 12) return static_cast<int16_t>(Number);
        for (int M = 0; M < 12; ++M)
            if (EqualsInCapitals(Field, ShortMonthNames[M]) || EqualsInCapitals(Field, LongMonthNames[M]))
                return static_cast<int16_t>(M + 1);
        return 0;
    case 'D':
        return IsNumber && Number >= 1 && Number <= 31 ? static_cast<int16_t>(Number) : 0;
    case 'Y':
        if (!IsNumber) return 0;
        // With a window starting at 1930, 29 becomes 2029 and 30 becomes 1930; 100 and above stand
        // as written.
        return Number > 99 ? static_cast<int16_t>(Number) : ExpandTwoDigitYear(static_cast<int16_t>(Number));
    default:
        return 0;
    }
}

bool ParseDateText(std::string_view Text, std::string_view Order) {
    Text = Text.substr(0, DateTextCapacity);
    int16_t Count = 0;
    SplitDateFields(Text, Count);
    if (Count != 3) return false;
    bool AllRead = true;
    for (int I = 0; I < 3; ++I) {
        // An Order shorter than three letters yields a blank here, which reads as 0 and ends the
        // parse before Order[I] is used below.
        char Letter = I < static_cast<int>(Order.size()) ? Order[I] : ' ';
        FieldValues[I] = DateFieldValue(Letter, DateFields[I]);
        if (FieldValues[I] == 0) AllRead = false;
    }
    if (!AllRead) return false;
    // The registers change from here on, even when a calendar check below then returns false, as
    // for 30 February.
    for (int I = 0; I < 3; ++I) {
        if (Order[I] == 'Y') CalendarYear = FieldValues[I];
        if (Order[I] == 'M') CalendarMonth = FieldValues[I];
        if (Order[I] == 'D') CalendarDay = FieldValues[I];
    }
    bool LongMonth = CalendarMonth == 1 || CalendarMonth == 3 || CalendarMonth == 5 || CalendarMonth == 7 ||
                     CalendarMonth == 8 || CalendarMonth == 10 || CalendarMonth == 12;
    if (CalendarDay > 30 && !LongMonth) return false;
    if (CalendarDay > 29 && CalendarMonth == 2) return false;
    if (CalendarDay > 28 && CalendarMonth == 2 && !IsLeapYear(CalendarYear)) return false;
    return true;
}

bool IsDateText(std::string_view Text) { return ParseDateText(Text.substr(0, DateTextCapacity), DateOrder); }

DateSerial DateTextToSerial(std::string_view Text) {
    if (!ParseDateText(Text.substr(0, DateTextCapacity), DateOrder)) return 0;
    // Reads the registers just filled by the parse: 15 January 1991 gives 1991 * 1000 + 15 =
    // 1991015.
    return CalendarToSerial();
}
