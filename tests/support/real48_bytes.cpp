/*
 * Encodes a double as the six-byte real by splitting it with frexp and rounding the fraction to 39
 * bits.
 */
#include "tests/support/real48_bytes.h"

#include <cmath>
#include <cstdint>

std::string Real48Bytes(double Value) {
    std::string Bytes(6, '\0');
    if (Value == 0) return Bytes;
    int Exponent = 0;
    double Mantissa = 2 * std::frexp(std::fabs(Value), &Exponent);  // in [1, 2)
    --Exponent;
    auto Fraction = static_cast<uint64_t>(std::llround((Mantissa - 1) * std::ldexp(1.0, 39)));
    if (Fraction >> 39) {  // rounded up to the next power of two
        Fraction = 0;
        ++Exponent;
    }
    // For 1.0 frexp gives 0.5 and exponent 1, so this byte is 129 and the rest stay 0.
    Bytes[0] = static_cast<char>(Exponent + 129);
    for (int Index = 0; Index < 5; ++Index) Bytes[1 + Index] = static_cast<char>((Fraction >> (8 * Index)) & 0xFF);
    if (Value < 0) Bytes[5] = static_cast<char>(Bytes[5] | 0x80);
    return Bytes;
}
