// The six-byte real number of the profile file, and the whole-number
// operations the date library and the report use on reals.
//
// Dates and day counts are computed in doubles; a Real48 exists only where a
// value is stored in or read from a file. Every value the program forms (whole
// numbers up to 2^40, a few simple quotients) survives the round trip exactly.
#pragma once
#include <cstdint>
#include <string>

// Byte 0: exponent biased by 129 (0 means the value is zero, whatever the
// other bytes hold). Bytes 1 to 5: the 39-bit fraction, least significant
// byte first, behind an implicit leading 1; bit 7 of byte 5 is the sign.
struct Real48 {
    uint8_t Bytes[6];
};

// Exact: every Real48 is a double.
double Real48ToDouble(const Real48& Value);
// Rounds the significand to the nearest 40 bits (a tie goes to the even
// significand). A magnitude below 2^-128 becomes 0; a magnitude beyond the
// largest Real48 (and an infinity) becomes the largest magnitude with its
// sign; NaN becomes 0.
Real48 DoubleToReal48(double Value);

// The whole part towards zero, and what is left (with the sign of X).
// Frac of an infinity or NaN is 0.
double Int(double X);
double Frac(double X);
// The whole part towards zero / the nearest whole number with halves away
// from zero, as 32-bit integers. Out of range they saturate at INT32_MIN or
// INT32_MAX; NaN gives 0.
int32_t Trunc(double X);
int32_t Round(double X);

// X rounded like Round (but without the 32-bit limit), in decimal with a
// leading "-" when negative, padded with blanks on the left to at least Width
// characters. NaN is written as 0.
std::string RealToText(double X, int Width);
