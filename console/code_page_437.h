// Code page 437, the program's character set, and its meeting point with the
// terminal: the Unicode glyph of every byte, the way back from a typed Unicode
// character to its byte, and plain look-alikes for a terminal whose locale
// cannot show Unicode.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The glyph of each byte. Codes 1-31 and 127 are their picture glyphs
// (smileys, card suits, arrows, the house), never control codes; code 0 is a blank.
extern const char32_t CodePage437Glyphs[256];

// The byte whose glyph is Glyph, or -1 where code page 437 has none.
// The blank maps to 32 (not 0), and a few common stand-ins map to the byte of
// the glyph they look like (Greek small beta to the sharp s, for instance).
int CodePage437Byte(char32_t Glyph);

// What to show for a byte when the glyph itself cannot be shown: an ASCII
// look-alike, and for line and block pieces also the letter of the terminal's
// line-drawing set (the VT100 alternate characters 'q' '-', 'x' '|', 'l' ...,
// as curses ACS_* uses them), 0 where the set has nothing fitting.
struct CodePage437LookAlike {
    char Ascii;
    char LineDrawing;
};
extern const CodePage437LookAlike CodePage437LookAlikes[256];

// The text as UTF-8: every byte becomes its glyph.
std::string CodePage437ToUtf8(std::string_view Text);

// Hands these glyphs and their ASCII look-alikes to the printer, whose text
// jobs then print every byte as the screen shows it.
void GiveCodePage437ToPrinter();
