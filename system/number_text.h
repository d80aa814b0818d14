// The program's one reading of a whole number from text: after leading blanks,
// an optional "+" or "-", then decimal digits or "$" and hexadecimal digits,
// with nothing after them. The value is formed in 32 bits (wrapping); callers
// that hold 16 bits keep the low 16 bits.
#pragma once
#include <cstdint>
#include <string_view>

// On failure ErrorPosition is the 1-based position of the first offending
// character (1 for an empty text) and Value is 0.
bool ParseWholeNumber(std::string_view Text, int32_t& Value, int& ErrorPosition);
