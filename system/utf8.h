// UTF-8, strictly: the one decoder and encoder of the program and its tests.
// Only the shortest form of a Unicode scalar value is a character: overlong
// forms, the surrogates U+D800-U+DFFF, values above U+10FFFF and sequences
// cut short are refused, on the way in and on the way out.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

enum class Utf8Result {
    Character,   // Length bytes hold Point
    Unfinished,  // the whole text is the correct start of a character
    Broken,      // the first Length bytes are refused together
};

// Length: the bytes taken. A Broken run ends before the first byte that
// cannot continue it, so that byte starts the next character: a key typed
// after a broken character still counts. Point is 0 unless Result is Character.
struct Utf8Character {
    Utf8Result Result;
    std::size_t Length;
    char32_t Point;
};

// The character at the front of Text, which must not be empty.
Utf8Character DecodeUtf8Character(std::string_view Text);

// Every character of Text; false (Points then undefined) when Text holds a
// broken or unfinished one.
bool DecodeUtf8(std::string_view Text, std::u32string& Points);

// Point's bytes added to Text; false, and nothing added, for a surrogate or a
// value above U+10FFFF.
bool AppendUtf8(std::string& Text, char32_t Point);
