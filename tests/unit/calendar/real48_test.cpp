// The six-byte real format: byte layout both ways, rounding into 40 bits,
// saturation, and the whole-number operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "calendar/real48.h"

// Takes the bytes in storage order: exponent first, then the fraction from its lowest byte up,
// with the sign in the top bit of the last. This allows patterns that the tests of DoubleToReal48
// don't get from it, such as a zero exponent with other bits set.
static Real48 Bytes(uint8_t B0, uint8_t B1, uint8_t B2, uint8_t B3, uint8_t B4, uint8_t B5) {
    return Real48{{B0, B1, B2, B3, B4, B5}};
}

static std::string Hex(const Real48& R) {
    char Text[32];
    // Six pairs of digits and five spaces take 17 characters, so the buffer has room for the
    // terminator.
    std::snprintf(Text, sizeof Text, "%02X %02X %02X %02X %02X %02X", R.Bytes[0], R.Bytes[1], R.Bytes[2], R.Bytes[3],
                  R.Bytes[4], R.Bytes[5]);
    return Text;
}

// The exponent byte is the power of two plus 129, and the leading 1 of the significand is not
// stored. 100 is 1.5625 * 2^6, so the first byte is 135 (87 hex) and the fraction 0.5625 gives 48
// hex in the last byte.
TEST(Real48Test, ExamplesConvertBothWays) {
    struct Case {
        double Value;
        const char* Bytes;
    } Cases[] = {
        {0, "00 00 00 00 00 00"},        {0.5, "80 00 00 00 00 00"},     {1, "81 00 00 00 00 00"},
        {-1, "81 00 00 00 00 80"},       {100, "87 00 00 00 00 48"},     {65532, "90 00 00 00 FC 7F"},
        {1991015, "95 00 00 38 0B 73"},  {9999365, "98 00 00 05 94 18"},
    };
    for (const Case& C : Cases) {
        Real48 R = DoubleToReal48(C.Value);
        EXPECT_EQ(Hex(R), C.Bytes) << C.Value;
        EXPECT_EQ(Real48ToDouble(R), C.Value) << C.Bytes;
    }
    // 7.001 is held as its nearest value.
    Real48 Seven = DoubleToReal48(7.001);
    EXPECT_EQ(Hex(Seven), "83 E9 26 31 08 60");
    // Near 7 neighbouring values are 2^-37 apart, about 7.3e-12, so an error of 3.4e-12 is within
    // half a step. The tolerance allows only about one step of a double.
    EXPECT_NEAR(Real48ToDouble(Seven), 7.000999999996566, 1e-15);
    EXPECT_NE(Real48ToDouble(Seven), 7.001);
}

TEST(Real48Test, ZeroExponentIsZeroWhateverTheOtherBytes) {
    EXPECT_EQ(Real48ToDouble(Bytes(0, 0x12, 0x34, 0x56, 0x78, 0xFF)), 0.0);
    EXPECT_EQ(Real48ToDouble(Bytes(0, 0, 0, 0, 0, 0x80)), 0.0);
    // Negative zero loses its sign: the sign bit in the last byte stays clear.
    EXPECT_EQ(Hex(DoubleToReal48(-0.0)), "00 00 00 00 00 00");
}

TEST(Real48Test, SignificandRoundsToNearest40Bits) {
    // All the inputs built from this unit fit a double exactly, so the ties are true ties. In
    // units of Ulp, 1 + Ulp / 2 lies between 2^39 and 2^39 + 1 and goes down to the even one; 1 +
    // 3 * Ulp / 2 lies between 2^39 + 1 and 2^39 + 2 and goes up.
    const double Ulp = std::ldexp(1.0, -39);  // one unit of the fraction at 1
    struct Case {
        double In, Out;
    } Cases[] = {
        {1 + Ulp / 2, 1},                       // halfway: to the even significand
        {1 + 3 * Ulp / 2, 1 + 2 * Ulp},         // halfway: to the even significand
        {1 + Ulp / 2 + Ulp / 1024, 1 + Ulp},    // above halfway: up
        {1 + Ulp / 2 - Ulp / 1024, 1},          // below halfway: down
        {2 - Ulp / 4, 2},                       // carries into the exponent
        {1099511627775.0, 1099511627775.0},     // 2^40 - 1 is exact
        {1099511627777.0, 1099511627776.0},     // 2^40 + 1 is not
        {-1 - 3 * Ulp / 2, -1 - 2 * Ulp},
    };
    for (const Case& C : Cases) EXPECT_EQ(Real48ToDouble(DoubleToReal48(C.In)), C.Out) << C.In;
}

TEST(Real48Test, RangeEndsUnderflowAndSaturation) {
    const double Smallest = std::ldexp(1.0, -128);
    // Exponent byte 255 stands for 2^126, and a fraction of all ones is one unit short of 2.
    const double Largest = (2 - std::ldexp(1.0, -39)) * std::ldexp(1.0, 126);
    EXPECT_EQ(Hex(DoubleToReal48(Smallest)), "01 00 00 00 00 00");
    EXPECT_EQ(Real48ToDouble(DoubleToReal48(Smallest)), Smallest);
    // Anything below the smallest magnitude becomes zero, even the nearest double, which rounding
    // would have brought back up to it.
    EXPECT_EQ(Hex(DoubleToReal48(std::nextafter(Smallest, 0.0))), "00 00 00 00 00 00");
    EXPECT_EQ(Hex(DoubleToReal48(-Smallest / 3)), "00 00 00 00 00 00");
    EXPECT_EQ(Hex(DoubleToReal48(Largest)), "FF FF FF FF FF 7F");
    EXPECT_EQ(Real48ToDouble(DoubleToReal48(Largest)), Largest);
    // Overflow keeps the sign and takes the largest magnitude. Adding 2^86 to Largest is exactly
    // half a unit; its significand is odd, so the tie goes up, carries into the exponent and
    // passes 255.
    struct Case {
        double In;
        const char* Bytes;
    } Cases[] = {
        {std::ldexp(1.0, 127), "FF FF FF FF FF 7F"},
        {Largest + std::ldexp(1.0, 126 - 40), "FF FF FF FF FF 7F"},  // rounds up past the largest
        {1e300, "FF FF FF FF FF 7F"},
        {-1e39, "FF FF FF FF FF FF"},
        {std::numeric_limits<double>::infinity(), "FF FF FF FF FF 7F"},
        {-std::numeric_limits<double>::infinity(), "FF FF FF FF FF FF"},
        {std::numeric_limits<double>::quiet_NaN(), "00 00 00 00 00 00"},
    };
    for (const Case& C : Cases) EXPECT_EQ(Hex(DoubleToReal48(C.In)), C.Bytes) << C.In;
}

// The largest serial here, 9999366, is below 2^24, so 40 bits hold each one exactly. Day 366 is
// tried in common years too, since only the number matters.
TEST(Real48Test, EveryDateSerialSurvivesTheRoundTrip) {
    for (int Year = 1; Year <= 9999; ++Year)
        for (int Day : {1, 59, 60, 365, 366}) {
            double Serial = Year * 1000.0 + Day;
            ASSERT_EQ(Real48ToDouble(DoubleToReal48(Serial)), Serial);
        }
    EXPECT_EQ(Real48ToDouble(DoubleToReal48(1991015.5)), 1991015.5);
}

TEST(Real48Test, WholePartsAndRounding) {
    EXPECT_EQ(Int(2.7), 2);
    EXPECT_EQ(Int(-2.7), -2);
    EXPECT_EQ(Int(-0.5), 0);
    EXPECT_EQ(Frac(-2.75), -0.75);
    EXPECT_EQ(Frac(14.0 / 7), 0);
    // Subtracting infinity from itself would give NaN, so Frac has to treat infinity separately.
    EXPECT_EQ(Frac(std::numeric_limits<double>::infinity()), 0);

    const double Nan = std::numeric_limits<double>::quiet_NaN();
    const double Inf = std::numeric_limits<double>::infinity();
    // Round takes halves away from zero, and both functions clamp to the int32_t range and turn
    // NaN into 0. 0.49999999999999994 guards against rounding by adding 0.5 and truncating: that
    // sum is 1.0 in double arithmetic.
    struct Case {
        double In;
        int32_t Trunc, Round;
    } Cases[] = {
        {0.5, 0, 1},
        {-0.5, 0, -1},
        {-0.4, 0, 0},
        {0.49999999999999994, 0, 0},
        {2.5, 2, 3},
        {-2.5, -2, -3},
        {2.4999, 2, 2},
        {-1.5, -1, -2},
        {-32000.5, -32000, -32001},
        {32000.5, 32000, 32001},
        {1991015.0, 1991015, 1991015},
        {2147483647.4, INT32_MAX, INT32_MAX},
        {2147483647.6, INT32_MAX, INT32_MAX},
        {-2147483648.6, INT32_MIN, INT32_MIN},
        {1e38, INT32_MAX, INT32_MAX},
        {-1e38, INT32_MIN, INT32_MIN},
        {Inf, INT32_MAX, INT32_MAX},
        {-Inf, INT32_MIN, INT32_MIN},
        {Nan, 0, 0},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(Trunc(C.In), C.Trunc) << C.In;
        EXPECT_EQ(Round(C.In), C.Round) << C.In;
    }
}

// Width is a minimum: shorter text is padded on the left, longer text is kept whole. -0.4 gives no
// minus sign, and 1e12 shows that the text is not limited to the int32_t range of Round.
TEST(Real48Test, DecimalTextRoundsAndPads) {
    struct Case {
        double Value;
        int Width;
        const char* Text;
    } Cases[] = {
        {7, 2, " 7"},         {2.5, 0, "3"},    {-2.5, 4, "  -3"},       {-0.4, 2, " 0"},
        {1991015, 3, "1991015"}, {-32000.5, 1, "-32001"}, {1e12, 0, "1000000000000"},
    };
    for (const Case& C : Cases) EXPECT_EQ(RealToText(C.Value, C.Width), C.Text) << C.Value;
}
