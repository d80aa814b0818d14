// Conversion between doubles and the six-byte real format, and the rounding
// operations on reals.
#include "calendar/real48.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>

// Every operation here works on the bits of the IEEE double: the conversions
// and roundings are exact, and the program needs no maths library.
static constexpr uint64_t SignBit = uint64_t{1} << 63;
static constexpr int MantissaBits = 52;
static constexpr uint64_t MantissaMask = (uint64_t{1} << MantissaBits) - 1;
static constexpr int DoubleBias = 1023, AllOnesExponent = 0x7FF;
// Real48: a 40-bit significand (39 stored fraction bits), exponent biased by 129.
static constexpr int Real48FractionBits = 39, Real48Bias = 129;
static constexpr int DroppedBits = MantissaBits - Real48FractionBits;

static uint64_t BitsOf(double X) { return std::bit_cast<uint64_t>(X); }
static double DoubleOf(uint64_t Bits) { return std::bit_cast<double>(Bits); }
static int BiasedExponent(uint64_t Bits) { return static_cast<int>((Bits >> MantissaBits) & AllOnesExponent); }
static bool IsNaN(double X) {
    uint64_t Bits = BitsOf(X);
    return BiasedExponent(Bits) == AllOnesExponent && (Bits & MantissaMask) != 0;
}
static bool IsInfinite(double X) { return (BitsOf(X) & ~SignBit) == (uint64_t{AllOnesExponent} << MantissaBits); }
static double Magnitude(double X) { return DoubleOf(BitsOf(X) & ~SignBit); }

// The whole part towards zero: the fraction bits below the binary point are
// cleared. Infinities and NaN come back as they are; a magnitude below 1
// gives zero with the sign of X.
static double WholePart(double X) {
    uint64_t Bits = BitsOf(X);
    int Exponent = BiasedExponent(Bits) - DoubleBias;
    if (Exponent >= MantissaBits) return X;
    if (Exponent < 0) return DoubleOf(Bits & SignBit);
    return DoubleOf(Bits & ~(MantissaMask >> Exponent));
}

// The magnitude of X rounded to a whole number, halves away from zero. The
// half is compared after taking the whole part, so that a value just below
// one half (0.49999999999999994) is not carried up by the addition.
static double RoundedMagnitude(double X) {
    double Unsigned = Magnitude(X);
    double Whole = WholePart(Unsigned);
    if (Unsigned - Whole >= 0.5) Whole += 1.0;
    return Whole;
}

static Real48 LargestReal48(bool Negative) {
    Real48 Result = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}};
    if (Negative) Result.Bytes[5] |= 0x80;
    return Result;
}

// Every Real48 exponent (2^-128 to 2^126) is a normal double exponent, and the
// 39 fraction bits fit the double's 52: the bits are moved, not computed.
double Real48ToDouble(const Real48& Value) {
    const uint8_t* B = Value.Bytes;
    if (B[0] == 0) return 0.0;
    uint64_t Fraction = static_cast<uint64_t>(B[1]) | static_cast<uint64_t>(B[2]) << 8 |
                        static_cast<uint64_t>(B[3]) << 16 | static_cast<uint64_t>(B[4]) << 24 |
                        static_cast<uint64_t>(B[5] & 0x7F) << 32;
    uint64_t Exponent = static_cast<uint64_t>(B[0] - Real48Bias + DoubleBias);
    uint64_t Bits = Exponent << MantissaBits | Fraction << DroppedBits;
    if (B[5] & 0x80) Bits |= SignBit;
    return DoubleOf(Bits);
}

Real48 DoubleToReal48(double Value) {
    Real48 Result = {{0, 0, 0, 0, 0, 0}};
    if (IsNaN(Value)) return Result;
    uint64_t Bits = BitsOf(Value);
    bool Negative = (Bits & SignBit) != 0;
    if (IsInfinite(Value)) return LargestReal48(Negative);
    // Zero and the subnormal doubles lie below 2^-128 as well.
    int Exponent = BiasedExponent(Bits) - DoubleBias;
    if (BiasedExponent(Bits) == 0 || Exponent < -128) return Result;

    // The 53-bit significand 1.m cut to 40 bits, rounded to nearest, a tie to
    // the even significand.
    uint64_t Significand = (uint64_t{1} << MantissaBits | (Bits & MantissaMask)) >> DroppedBits;
    uint64_t Rest = Bits & ((uint64_t{1} << DroppedBits) - 1);
    const uint64_t Half = uint64_t{1} << (DroppedBits - 1);
    if (Rest > Half || (Rest == Half && (Significand & 1) != 0)) ++Significand;
    if (Significand == uint64_t{1} << (Real48FractionBits + 1)) {
        Significand >>= 1;
        ++Exponent;
    }
    int Biased = Exponent + Real48Bias;
    if (Biased > 255) return LargestReal48(Negative);
    uint64_t Fraction = Significand - (uint64_t{1} << Real48FractionBits);
    Result.Bytes[0] = static_cast<uint8_t>(Biased);
    for (int I = 1; I <= 5; ++I) Result.Bytes[I] = static_cast<uint8_t>(Fraction >> (8 * (I - 1)));
    Result.Bytes[5] &= 0x7F;
    if (Negative) Result.Bytes[5] |= 0x80;
    return Result;
}

double Int(double X) { return WholePart(X); }

double Frac(double X) {
    if (IsNaN(X) || IsInfinite(X)) return 0.0;
    return X - WholePart(X);
}

static int32_t SaturatedInt32(double WholeNumber) {
    if (IsNaN(WholeNumber)) return 0;
    if (WholeNumber >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (WholeNumber <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(WholeNumber);
}

int32_t Trunc(double X) { return SaturatedInt32(WholePart(X)); }

int32_t Round(double X) {
    if (IsNaN(X)) return 0;
    double Rounded = RoundedMagnitude(X);
    return SaturatedInt32(X < 0 ? -Rounded : Rounded);
}

std::string RealToText(double X, int Width) {
    double Rounded = IsNaN(X) ? 0.0 : RoundedMagnitude(X);
    if (IsInfinite(Rounded)) Rounded = std::numeric_limits<double>::max();
    char Digits[400];  // the largest double has 309 digits
    std::snprintf(Digits, sizeof Digits, "%.0f", Rounded);
    bool Negative = X < 0 && Rounded != 0.0;
    std::size_t Length = std::strlen(Digits) + (Negative ? 1 : 0);
    std::size_t Padding = Width > 0 && Length < static_cast<std::size_t>(Width) ? static_cast<std::size_t>(Width) - Length : 0;
    std::string Text(Padding, ' ');
    if (Negative) Text.push_back('-');
    Text.append(Digits);
    return Text;
}
