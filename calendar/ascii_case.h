// Upper case for the letters a to z only, as month names are compared and
// menu keys, halt answers and yes or no answers are read. Locale-free on
// purpose: every other byte, the code page 437 letters among them, stays as
// it is.
#pragma once
#include <cstdint>

inline constexpr uint8_t AsciiUpperCase(uint8_t Char) {
    return Char >= 'a' && Char <= 'z' ? static_cast<uint8_t>(Char - 'a' + 'A') : Char;
}
