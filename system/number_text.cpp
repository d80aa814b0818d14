/*
 * One left-to-right scan with a single index: each optional part moves Pos on, and the place where
 * the digit loop stops decides between a value and an error.
 */
#include "system/number_text.h"

bool ParseWholeNumber(std::string_view Text, int32_t& Value, int& ErrorPosition) {
    Value = 0;
    std::size_t Pos = 0;
    const std::size_t Length = Text.size();
    while (Pos < Length && Text[Pos] == ' ') ++Pos;
    bool Negative = false;
    if (Pos < Length && (Text[Pos] == '+' || Text[Pos] == '-')) Negative = Text[Pos++] == '-';
    bool Hex = false;
    if (Pos < Length && Text[Pos] == '$') {
        Hex = true;
        ++Pos;
    }
    uint32_t Number = 0;  // unsigned: overflow wraps instead of being undefined
    std::size_t FirstDigit = Pos;
    for (; Pos < Length; ++Pos) {
        char C = Text[Pos];
        uint32_t Digit;
        if (C >= '0' && C <= '9')
            Digit = static_cast<uint32_t>(C - '0');
        else if (Hex && C >= 'a' && C <= 'f')
            Digit = static_cast<uint32_t>(C - 'a' + 10);
        else if (Hex && C >= 'A' && C <= 'F')
            Digit = static_cast<uint32_t>(C - 'A' + 10);
        else
            break;
        Number = Number * (Hex ? 16u : 10u) + Digit;
    }
    // Fails without a digit ("-" gives position 2) or with anything left over, a trailing blank
    // included: "12x" stops at index 2 and reports 3.
    if (Pos == FirstDigit || Pos < Length) {
        ErrorPosition = static_cast<int>(Pos) + 1;
        return false;
    }
    // Negating while unsigned keeps "-2147483648" defined, which has no positive int32_t
    // counterpart.
    if (Negative) Number = 0u - Number;
    Value = static_cast<int32_t>(Number);
    ErrorPosition = 0;
    return true;
}
