// The six-byte real conversions and roundings, which work on the bits of the
// double, against the same operations written with the C maths library
// (frexp, ldexp, floor, fmod, trunc) over random bit patterns of every kind.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>

#include "calendar/real48.h"

namespace {

Real48 ReferenceToReal48(double Value) {
    Real48 Result = {{0, 0, 0, 0, 0, 0}};
    if (std::isnan(Value)) return Result;
    bool Negative = std::signbit(Value);
    Real48 Largest = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, static_cast<uint8_t>(Negative ? 0xFF : 0x7F)}};
    if (std::isinf(Value)) return Largest;
    double Magnitude = std::fabs(Value);
    if (Magnitude < std::ldexp(1.0, -128)) return Result;
    int Exponent = 0;
    double Scaled = std::ldexp(std::frexp(Magnitude, &Exponent), 40);
    double Significand = std::floor(Scaled);
    double Rest = Scaled - Significand;
    if (Rest > 0.5 || (Rest == 0.5 && std::fmod(Significand, 2.0) != 0.0)) Significand += 1.0;
    if (Significand == std::ldexp(1.0, 40)) {
        Significand = std::ldexp(1.0, 39);
        ++Exponent;
    }
    if (Exponent + 128 > 255) return Largest;
    uint64_t Fraction = static_cast<uint64_t>(Significand - std::ldexp(1.0, 39));
    Result.Bytes[0] = static_cast<uint8_t>(Exponent + 128);
    for (int I = 1; I <= 5; ++I) Result.Bytes[I] = static_cast<uint8_t>(Fraction >> (8 * (I - 1)));
    Result.Bytes[5] = static_cast<uint8_t>((Result.Bytes[5] & 0x7F) | (Negative ? 0x80 : 0));
    return Result;
}

double ReferenceToDouble(const Real48& Value) {
    const uint8_t* B = Value.Bytes;
    if (B[0] == 0) return 0.0;
    uint64_t Fraction = 0;
    for (int I = 5; I >= 1; --I) Fraction = Fraction << 8 | (I == 5 ? B[I] & 0x7F : B[I]);
    double Magnitude = std::ldexp(std::ldexp(1.0, 39) + static_cast<double>(Fraction), B[0] - 168);
    return (B[5] & 0x80) ? -Magnitude : Magnitude;
}

// Bit patterns spread over every exponent: random bits, then the exponent
// field drawn on its own so that subnormals, the Real48 range's ends,
// integers near 2^52 and infinities and NaNs all come up.
double RandomDouble(std::mt19937_64& Random) {
    uint64_t Bits = Random();
    uint64_t Exponent = Random() % 4 == 0 ? Random() % 2048 : 1023 - 140 + Random() % 300;
    Bits = (Bits & ~(uint64_t{0x7FF} << 52)) | Exponent << 52;
    if (Random() % 8 == 0) Bits &= ~uint64_t{0xFFF};  // ties and exact values
    return std::bit_cast<double>(Bits);
}

uint64_t BitsOf(double X) { return std::bit_cast<uint64_t>(X); }

}  // namespace

TEST(Real48BitsTest, ConversionsMatchTheMathsLibraryForAnyBits) {
    std::mt19937_64 Random(20261222);
    for (int Round = 0; Round < 200000; ++Round) {
        double Value = RandomDouble(Random);
        Real48 Got = DoubleToReal48(Value), Want = ReferenceToReal48(Value);
        ASSERT_EQ(std::memcmp(Got.Bytes, Want.Bytes, 6), 0) << std::hexfloat << Value;
        Real48 Any;
        uint64_t Bytes = Random();
        std::memcpy(Any.Bytes, &Bytes, 6);
        ASSERT_EQ(BitsOf(Real48ToDouble(Any)), BitsOf(ReferenceToDouble(Any))) << std::hex << Bytes;
    }
}

TEST(Real48BitsTest, RoundingsMatchTheMathsLibraryForAnyBits) {
    std::mt19937_64 Random(1991);
    for (int Round = 0; Round < 200000; ++Round) {
        double Value = RandomDouble(Random);
        if (std::isnan(Value)) {
            EXPECT_TRUE(std::isnan(Int(Value)));
        } else {
            ASSERT_EQ(BitsOf(Int(Value)), BitsOf(std::trunc(Value))) << std::hexfloat << Value;
        }
        double WantFrac = std::isfinite(Value) ? Value - std::trunc(Value) : 0.0;
        ASSERT_EQ(BitsOf(Frac(Value)), BitsOf(WantFrac)) << std::hexfloat << Value;
        double Whole = std::trunc(Value);
        int32_t WantTrunc = std::isnan(Value) ? 0 : Whole >= 2147483647.0 ? INT32_MAX
                            : Whole <= -2147483648.0                   ? INT32_MIN
                                                                       : static_cast<int32_t>(Whole);
        ASSERT_EQ(Trunc(Value), WantTrunc) << std::hexfloat << Value;
    }
}
