// Code page 437 glyph table, the reverse lookup and the look-alikes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/code_page_437.h"

// The table is indexed by the byte itself. Bytes 0 and 32 both show a space, while 255 is the
// separate no-break space.
TEST(CodePage437Test, GlyphsOfKnownBytes) {
    struct Case {
        int Byte;
        char32_t Glyph;
    } Cases[] = {
        {0, U' '},      {1, U'☺'},   {2, U'☻'},   {3, U'♥'},    {7, U'•'},   {10, U'◙'},  {13, U'♪'},
        {16, U'►'},     {19, U'‼'},  {20, U'¶'},  {21, U'§'},   {24, U'↑'},  {27, U'←'},  {28, U'∟'},
        {31, U'▼'},     {32, U' '},  {65, U'A'},  {96, U'`'},   {126, U'~'}, {127, U'⌂'}, {128, U'Ç'},
        {130, U'é'},    {154, U'Ü'}, {158, U'₧'}, {176, U'░'},  {179, U'│'}, {186, U'║'}, {187, U'╗'},
        {188, U'╝'},    {200, U'╚'}, {201, U'╔'}, {205, U'═'},  {219, U'█'}, {220, U'▄'}, {223, U'▀'},
        {224, U'α'},    {225, U'ß'}, {227, U'π'}, {230, U'µ'},  {236, U'∞'}, {241, U'±'}, {248, U'°'},
        {249, U'∙'},    {250, U'·'}, {253, U'²'}, {254, U'■'},  {255, U'\u00A0'},
    };
    for (const Case& C : Cases) EXPECT_EQ(CodePage437Glyphs[C.Byte], C.Glyph) << "byte " << C.Byte;
}

TEST(CodePage437Test, NoByteIsShownAsAControlCode) {
    for (int Byte = 0; Byte < 256; ++Byte) {
        char32_t Glyph = CodePage437Glyphs[Byte];
        // The excluded ranges are the control codes below 32, delete, and 0x80 to 0x9F, which a
        // terminal could act on instead of drawing. Byte 255 gives 0xA0, just outside.
        EXPECT_FALSE(Glyph < 0x20 || (Glyph >= 0x7F && Glyph < 0xA0)) << "byte " << Byte;
    }
}

TEST(CodePage437Test, ReverseLookupFindsEveryByteExceptTheBlankZero) {
    std::set<char32_t> Seen;
    // Starts at 1 because byte 0 shares its glyph with byte 32, and the lookup answers 32 for a
    // space.
    for (int Byte = 1; Byte < 256; ++Byte) {
        EXPECT_EQ(CodePage437Byte(CodePage437Glyphs[Byte]), Byte) << "byte " << Byte;
        // A repeated glyph would leave the reverse lookup with two possible bytes.
        EXPECT_TRUE(Seen.insert(CodePage437Glyphs[Byte]).second) << "glyph of byte " << Byte << " repeats";
    }
    EXPECT_EQ(CodePage437Byte(U' '), 32);
}

// Greek beta and mu are accepted for the bytes drawn as sharp s and the micro sign. 0x80 is a code
// point here, not byte 128, so it gives -1 like the other characters without a byte.
TEST(CodePage437Test, ReverseLookupOfOtherCharacters) {
    struct Case {
        char32_t Glyph;
        int Byte;
    } Cases[] = {
        {U'é', 130}, {U'β', 225}, {U'μ', 230}, {U'Ω', 234}, {U'€', -1}, {U'ő', -1}, {U'中', -1},
        {0x80, -1},  {0x9F, -1},  {0, -1},     {U'\t', -1},
    };
    for (const Case& C : Cases) EXPECT_EQ(CodePage437Byte(C.Glyph), C.Byte) << "U+" << std::hex << int(C.Glyph);
}

TEST(CodePage437Test, LookAlikesArePrintableAsciiAndFramesUseLineDrawing) {
    for (int Byte = 0; Byte < 256; ++Byte) {
        char Ascii = CodePage437LookAlikes[Byte].Ascii;
        EXPECT_TRUE(Ascii >= 32 && Ascii < 127) << "byte " << Byte;
        if (Byte >= 32 && Byte < 127) {
            EXPECT_EQ(Ascii, Byte);
        }
    }
    struct Case {
        int Byte;
        // LineDrawing holds a VT100 line drawing letter, or 0 if the byte has none. Double and
        // single corners share one: 201 and 218 both give 'l'.
        char Ascii, LineDrawing;
    } Cases[] = {
        {201, '+', 'l'}, {187, '+', 'k'}, {200, '+', 'm'}, {188, '+', 'j'}, {205, '=', 'q'}, {186, '|', 'x'},
        {218, '+', 'l'}, {196, '-', 'q'}, {179, '|', 'x'}, {197, '+', 'n'}, {219, '#', '0'}, {130, 'e', 0},
        {1, 'o', 0},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(CodePage437LookAlikes[C.Byte].Ascii, C.Ascii) << "byte " << C.Byte;
        EXPECT_EQ(CodePage437LookAlikes[C.Byte].LineDrawing, C.LineDrawing) << "byte " << C.Byte;
    }
}

TEST(CodePage437Test, TextToUtf8) {
    EXPECT_EQ(CodePage437ToUtf8("Caf\x82 \xC9\xCD\xBB"), "Café ╔═╗");
    // The explicit length keeps the leading zero byte, which would otherwise end the string; it
    // comes out as a space.
    EXPECT_EQ(CodePage437ToUtf8(std::string("\x00\x01\x7F", 3)), " ☺⌂");
    // Where char is signed these bytes are negative, so they must become unsigned before they
    // index the table.
    EXPECT_EQ(CodePage437ToUtf8("\xFF\xE0"), "\u00A0α");
    EXPECT_EQ(CodePage437ToUtf8(""), "");
}
