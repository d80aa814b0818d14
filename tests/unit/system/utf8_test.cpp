// The UTF-8 codec: every form of a character from one to four bytes with the
// edges of each length, and every form it refuses (overlong, surrogate, above
// U+10FFFF, a lone continuation byte, a byte that never occurs, a character
// cut short or broken off), each with the bytes taken.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "system/utf8.h"
#include "tests/case_names.h"

struct Utf8Case {
    const char* Name;
    std::string Bytes;
    Utf8Result Result;  // of the first character
    std::size_t Length;
    char32_t Point;
};

static void PrintTo(const Utf8Case& Case, std::ostream* Stream) { *Stream << Case.Name; }

class Utf8Codec : public testing::TestWithParam<Utf8Case> {};

constexpr Utf8Result Character = Utf8Result::Character, Broken = Utf8Result::Broken,
                     Unfinished = Utf8Result::Unfinished;

TEST_P(Utf8Codec, DecodesTheFirstCharacter) {
    const Utf8Case& Case = GetParam();
    Utf8Character Decoded = DecodeUtf8Character(Case.Bytes);
    EXPECT_EQ(Decoded.Result, Case.Result);
    EXPECT_EQ(Decoded.Length, Case.Length);
    EXPECT_EQ(static_cast<uint32_t>(Decoded.Point), static_cast<uint32_t>(Case.Point));
}

TEST_P(Utf8Codec, TakesTheWholeTextOnlyWhenItIsOneCharacter) {
    const Utf8Case& Case = GetParam();
    std::u32string Points;
    const bool Whole = Case.Result == Character && Case.Length == Case.Bytes.size();
    EXPECT_EQ(DecodeUtf8(Case.Bytes, Points), Whole);
    if (Whole) {
        EXPECT_EQ(Points, std::u32string(1, Case.Point));
    }
}

static const Utf8Case Utf8Cases[] = {
        // One to four bytes, the first and last value of each length, and
        // the values either side of the surrogates.
        Utf8Case{"Nul", std::string(1, '\0'), Character, 1, 0},
        Utf8Case{"Ascii", "a", Character, 1, U'a'},
        Utf8Case{"Last1Byte7F", "\x7F", Character, 1, 0x7F},
        Utf8Case{"First2Byte80", "\xC2\x80", Character, 2, 0x80},
        Utf8Case{"TwoBytes", "\xC3\xA9", Character, 2, 0xE9},
        Utf8Case{"Last2Byte7FF", "\xDF\xBF", Character, 2, 0x7FF},
        Utf8Case{"First3Byte800", "\xE0\xA0\x80", Character, 3, 0x800},
        Utf8Case{"ThreeBytes", "\xE2\x82\xAC", Character, 3, 0x20AC},
        Utf8Case{"BeforeSurrogatesD7FF", "\xED\x9F\xBF", Character, 3, 0xD7FF},
        Utf8Case{"AfterSurrogatesE000", "\xEE\x80\x80", Character, 3, 0xE000},
        Utf8Case{"Last3ByteFFFF", "\xEF\xBF\xBF", Character, 3, 0xFFFF},
        Utf8Case{"First4Byte10000", "\xF0\x90\x80\x80", Character, 4, 0x10000},
        Utf8Case{"FourBytes", "\xF0\x9F\x98\x80", Character, 4, 0x1F600},
        Utf8Case{"Largest10FFFF", "\xF4\x8F\xBF\xBF", Character, 4, 0x10FFFF},
        Utf8Case{"CharacterThenBrokenByte", "\xC3\xA9\xFF", Character, 2, 0xE9},
        // Overlong forms: the lead byte alone is refused, and each byte after
        // it in turn (a lone continuation byte).
        Utf8Case{"Overlong2ByteNul", "\xC0\x80", Broken, 1, 0},
        Utf8Case{"Overlong2Byte7F", "\xC1\xBF", Broken, 1, 0},
        Utf8Case{"Overlong3Byte7FF", "\xE0\x9F\xBF", Broken, 1, 0},
        Utf8Case{"Overlong3ByteSlash", "\xE0\x80\xAF", Broken, 1, 0},
        Utf8Case{"Overlong4ByteFFFF", "\xF0\x8F\xBF\xBF", Broken, 1, 0},
        Utf8Case{"Overlong4ByteNul", "\xF0\x80\x80\x80", Broken, 1, 0},
        Utf8Case{"SurrogateD800", "\xED\xA0\x80", Broken, 1, 0},
        Utf8Case{"SurrogateDFFF", "\xED\xBF\xBF", Broken, 1, 0},
        Utf8Case{"Above10FFFF", "\xF4\x90\x80\x80", Broken, 1, 0},
        Utf8Case{"LeadF5", "\xF5\x80\x80\x80", Broken, 1, 0},
        Utf8Case{"ByteFF", "\xFF", Broken, 1, 0},
        Utf8Case{"LoneContinuation80", "\x80", Broken, 1, 0},
        Utf8Case{"LoneContinuationBF", "\xBF" "a", Broken, 1, 0},
        // Cut short: at the end of the text more may come; before a byte
        // that cannot continue it, the bytes so far are refused.
        Utf8Case{"Truncated2Byte", "\xC3", Unfinished, 1, 0},
        Utf8Case{"Truncated3Byte", "\xE2\x82", Unfinished, 2, 0},
        Utf8Case{"Truncated4Byte", "\xF0\x9F\x98", Unfinished, 3, 0},
        Utf8Case{"BrokenOffByAscii", "\xE2\x82" "A", Broken, 2, 0},
        Utf8Case{"BrokenOffByALead", "\xC3\xC3\xA9", Broken, 1, 0},
        Utf8Case{"BrokenOffLate", "\xF0\x9F\x98" "A", Broken, 3, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Codec, testing::ValuesIn(Utf8Cases), NamedAfterCase());

TEST(Utf8Text, EncodesEveryCharacterOfTheTableBackToItsBytes) {
    for (const Utf8Case& Case : Utf8Cases) {
        if (Case.Result != Character) continue;
        SCOPED_TRACE(Case.Name);
        std::string Text = "<";
        EXPECT_TRUE(AppendUtf8(Text, Case.Point));
        std::string Expected = "<";
        Expected.append(Case.Bytes, 0, Case.Length);
        EXPECT_EQ(Text, Expected);
    }
}

TEST(Utf8Text, DecodesEveryCharacterOrRefusesTheText) {
    std::u32string Points;
    EXPECT_TRUE(DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", Points));
    EXPECT_EQ(Points, (std::u32string{U'a', 0xE9, 0x20AC, 0x1F600}));
    EXPECT_TRUE(DecodeUtf8("", Points));
    EXPECT_TRUE(Points.empty());
    // The overlong a and blank of a name given on the command line.
    EXPECT_FALSE(DecodeUtf8("x\xC1\xA1\xE0\x80\xA0y", Points));
    EXPECT_FALSE(DecodeUtf8("ends cut short \xE2\x82", Points));
}

TEST(Utf8Text, EncodesNoSurrogateAndNothingAbove10FFFF) {
    for (char32_t Point : {char32_t{0xD800}, char32_t{0xDBFF}, char32_t{0xDC00}, char32_t{0xDFFF}, char32_t{0x110000},
                           char32_t{0xFFFFFFFF}}) {
        std::string Text = "kept";
        EXPECT_FALSE(AppendUtf8(Text, Point)) << std::hex << static_cast<uint32_t>(Point);
        EXPECT_EQ(Text, "kept");
    }
}
