// Filling in a terminal description's parameterised string without the
// terminal library, for the strings written in the plain part of its
// language: literal bytes, "%%", "%i" (the first two parameters counted from
// one) and "%pN%d" (parameter N in decimal). Most terminals' cursor moves are
// written so, and come out here byte for byte as the library writes them, at
// a small part of the cost; every other string (arithmetic, conditions,
// characters, implicit parameters, padding) is the library's to expand.
#pragma once
#include <string>

// Appends String with its parameters (ParameterCount of them: none, First,
// or First and Second) filled in. False, with Out unchanged, where the string
// is not of the plain kind or names a parameter that is not given.
bool FillPlainParameters(const char* String, int ParameterCount, int First, int Second, std::string& Out);
