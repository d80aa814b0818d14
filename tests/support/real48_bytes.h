// The six-byte real of the program's files, encoded here on its own (not by
// the program's conversion): byte 0 is the exponent biased by 129 (0 for
// zero), bytes 1-5 the 39-bit fraction below the implicit leading 1,
// little-endian, and the sign in bit 7 of byte 5.
#pragma once
#include <string>

// Value rounded to the nearest 39-bit fraction; exact for every date serial.
std::string Real48Bytes(double Value);
