// Conversion between doubles and the six-byte real format, and the rounding
// operations on reals.
#include "calendar/real48.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

static constexpr double TwoTo40 = 1099511627776.0;  // 2^40
static constexpr double TwoTo39 = 549755813888.0;   // 2^39

// The magnitude of X rounded to a whole number, halves away from zero. The
// half is compared after taking the whole part, so that a value just below
// one half (0.49999999999999994) is not carried up by the addition.
static double RoundedMagnitude(double X) {
    double Magnitude = std::fabs(X);
    double Whole = std::trunc(Magnitude);
    if (Magnitude - Whole >= 0.5) Whole += 1.0;
    return Whole;
}

static Real48 LargestReal48(bool Negative) {
    Real48 Result = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}};
    if (Negative) Result.Bytes[5] |= 0x80;
    return Result;
}

double Real48ToDouble(const Real48& Value) {
    const uint8_t* B = Value.Bytes;
    if (B[0] == 0) return 0.0;
    uint64_t Fraction = static_cast<uint64_t>(B[1]) | static_cast<uint64_t>(B[2]) << 8 |
                        static_cast<uint64_t>(B[3]) << 16 | static_cast<uint64_t>(B[4]) << 24 |
                        static_cast<uint64_t>(B[5] & 0x7F) << 32;
    // 40-bit significand 1.f as a whole number, scaled by 2^(e - 129 - 39).
    double Magnitude = std::ldexp(TwoTo39 + static_cast<double>(Fraction), static_cast<int>(B[0]) - 168);
    return (B[5] & 0x80) ? -Magnitude : Magnitude;
}

Real48 DoubleToReal48(double Value) {
    Real48 Result = {{0, 0, 0, 0, 0, 0}};
    if (std::isnan(Value)) return Result;
    bool Negative = std::signbit(Value);
    if (std::isinf(Value)) return LargestReal48(Negative);
    double Magnitude = std::fabs(Value);
    if (Magnitude < std::ldexp(1.0, -128)) return Result;

    int Exponent = 0;
    double Mantissa = std::frexp(Magnitude, &Exponent);  // in [0.5, 1)
    double Scaled = std::ldexp(Mantissa, 40);            // in [2^39, 2^40), exact
    double Significand = std::floor(Scaled);
    double Rest = Scaled - Significand;
    if (Rest > 0.5 || (Rest == 0.5 && std::fmod(Significand, 2.0) != 0.0)) Significand += 1.0;
    if (Significand == TwoTo40) {
        Significand = TwoTo39;
        ++Exponent;
    }
    // Magnitude = Significand * 2^(Exponent - 40) = 2^(e - 129) * (1 + f / 2^39).
    int Biased = Exponent + 128;
    if (Biased > 255) return LargestReal48(Negative);
    uint64_t Fraction = static_cast<uint64_t>(Significand - TwoTo39);
    Result.Bytes[0] = static_cast<uint8_t>(Biased);
    for (int I = 1; I <= 5; ++I) Result.Bytes[I] = static_cast<uint8_t>(Fraction >> (8 * (I - 1)));
    Result.Bytes[5] &= 0x7F;
    if (Negative) Result.Bytes[5] |= 0x80;
    return Result;
}

double Int(double X) { return std::trunc(X); }

double Frac(double X) {
    if (!std::isfinite(X)) return 0.0;
    return X - std::trunc(X);
}

static int32_t SaturatedInt32(double WholeNumber) {
    if (std::isnan(WholeNumber)) return 0;
    if (WholeNumber >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (WholeNumber <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(WholeNumber);
}

int32_t Trunc(double X) { return SaturatedInt32(std::trunc(X)); }

int32_t Round(double X) {
    if (std::isnan(X)) return 0;
    double Magnitude = RoundedMagnitude(X);
    return SaturatedInt32(X < 0 ? -Magnitude : Magnitude);
}

std::string RealToText(double X, int Width) {
    double Magnitude = std::isnan(X) ? 0.0 : RoundedMagnitude(X);
    if (std::isinf(Magnitude)) Magnitude = std::numeric_limits<double>::max();
    char Digits[400];  // the largest double has 309 digits
    std::snprintf(Digits, sizeof Digits, "%.0f", Magnitude);
    bool Negative = X < 0 && Magnitude != 0.0;
    std::size_t Length = std::strlen(Digits) + (Negative ? 1 : 0);
    std::size_t Padding = Width > 0 && Length < static_cast<std::size_t>(Width) ? static_cast<std::size_t>(Width) - Length : 0;
    std::string Text(Padding, ' ');
    if (Negative) Text.push_back('-');
    Text.append(Digits);
    return Text;
}
