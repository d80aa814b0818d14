// The code page 437 tables: the Unicode glyph of every byte, ASCII and
// line-drawing look-alikes, and the conversion of a cp437 text to UTF-8.
// The tables run in rows of eight bytes; each row's comment gives the code of
// its first byte and the glyphs.
#include "console/code_page_437.h"

#include "system/printer.h"

const char32_t CodePage437Glyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00  ☺☻♥♦♣♠•
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08 ◘○◙♂♀♪♫☼
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10 ►◄↕‼¶§▬↨
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18 ↑↓→←∟↔▲▼
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20  !"#$%&'
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28 ()*+,-./
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30 01234567
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38 89:;<=>?
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40 @ABCDEFG
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48 HIJKLMNO
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50 PQRSTUVW
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58 XYZ[\]^_
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60 `abcdefg
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68 hijklmno
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70 pqrstuvw
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78 xyz{|}~⌂
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80 Çüéâäàåç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88 êëèïîìÄÅ
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90 ÉæÆôöòûù
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98 ÿÖÜ¢£¥₧ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0 áíóúñÑªº
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8 ¿⌐¬½¼¡«»
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0 ░▒▓│┤╡╢╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8 ╕╣║╗╝╜╛┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0 └┴┬├─┼╞╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8 ╚╔╩╦╠═╬╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0 ╨╤╥╙╘╒╓╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8 ╪┘┌█▄▌▐▀
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0 αßΓπΣσµτ
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8 ΦΘΩδ∞φε∩
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0 ≡±≥≤⌠⌡÷≈
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8 °∙·√ⁿ²■ 
};

const CodePage437LookAlike CodePage437LookAlikes[256] = {
    {' ', 0}, {'o', 0}, {'O', 0}, {'v', 0}, {'*', '`'}, {'*', 0}, {'*', 0}, {'.', '~'},  // 00  ☺☻♥♦♣♠•
    {'#', 0}, {'o', 0}, {'#', 0}, {'m', 0}, {'f', 0}, {'d', 0}, {'d', 0}, {'*', 0},  // 08 ◘○◙♂♀♪♫☼
    {'>', 0}, {'<', 0}, {'|', 0}, {'!', 0}, {'P', 0}, {'S', 0}, {'-', 0}, {'|', 0},  // 10 ►◄↕‼¶§▬↨
    {'^', '-'}, {'v', '.'}, {'>', '+'}, {'<', ','}, {'L', 0}, {'-', 0}, {'^', 0}, {'v', 0},  // 18 ↑↓→←∟↔▲▼
    {' ', 0}, {'!', 0}, {'"', 0}, {'#', 0}, {'$', 0}, {'%', 0}, {'&', 0}, {'\'', 0},  // 20  !"#$%&'
    {'(', 0}, {')', 0}, {'*', 0}, {'+', 0}, {',', 0}, {'-', 0}, {'.', 0}, {'/', 0},  // 28 ()*+,-./
    {'0', 0}, {'1', 0}, {'2', 0}, {'3', 0}, {'4', 0}, {'5', 0}, {'6', 0}, {'7', 0},  // 30 01234567
    {'8', 0}, {'9', 0}, {':', 0}, {';', 0}, {'<', 0}, {'=', 0}, {'>', 0}, {'?', 0},  // 38 89:;<=>?
    {'@', 0}, {'A', 0}, {'B', 0}, {'C', 0}, {'D', 0}, {'E', 0}, {'F', 0}, {'G', 0},  // 40 @ABCDEFG
    {'H', 0}, {'I', 0}, {'J', 0}, {'K', 0}, {'L', 0}, {'M', 0}, {'N', 0}, {'O', 0},  // 48 HIJKLMNO
    {'P', 0}, {'Q', 0}, {'R', 0}, {'S', 0}, {'T', 0}, {'U', 0}, {'V', 0}, {'W', 0},  // 50 PQRSTUVW
    {'X', 0}, {'Y', 0}, {'Z', 0}, {'[', 0}, {'\\', 0}, {']', 0}, {'^', 0}, {'_', 0},  // 58 XYZ[\]^_
    {'`', 0}, {'a', 0}, {'b', 0}, {'c', 0}, {'d', 0}, {'e', 0}, {'f', 0}, {'g', 0},  // 60 `abcdefg
    {'h', 0}, {'i', 0}, {'j', 0}, {'k', 0}, {'l', 0}, {'m', 0}, {'n', 0}, {'o', 0},  // 68 hijklmno
    {'p', 0}, {'q', 0}, {'r', 0}, {'s', 0}, {'t', 0}, {'u', 0}, {'v', 0}, {'w', 0},  // 70 pqrstuvw
    {'x', 0}, {'y', 0}, {'z', 0}, {'{', 0}, {'|', 0}, {'}', 0}, {'~', 0}, {'^', 0},  // 78 xyz{|}~⌂
    {'C', 0}, {'u', 0}, {'e', 0}, {'a', 0}, {'a', 0}, {'a', 0}, {'a', 0}, {'c', 0},  // 80 Çüéâäàåç
    {'e', 0}, {'e', 0}, {'e', 0}, {'i', 0}, {'i', 0}, {'i', 0}, {'A', 0}, {'A', 0},  // 88 êëèïîìÄÅ
    {'E', 0}, {'a', 0}, {'A', 0}, {'o', 0}, {'o', 0}, {'o', 0}, {'u', 0}, {'u', 0},  // 90 ÉæÆôöòûù
    {'y', 0}, {'O', 0}, {'U', 0}, {'c', 0}, {'L', '}'}, {'Y', 0}, {'P', 0}, {'f', 0},  // 98 ÿÖÜ¢£¥₧ƒ
    {'a', 0}, {'i', 0}, {'o', 0}, {'u', 0}, {'n', 0}, {'N', 0}, {'a', 0}, {'o', 0},  // A0 áíóúñÑªº
    {'?', 0}, {'-', 0}, {'-', 0}, {'/', 0}, {'/', 0}, {'!', 0}, {'<', 0}, {'>', 0},  // A8 ¿⌐¬½¼¡«»
    {'#', 'a'}, {'#', 'a'}, {'#', 'a'}, {'|', 'x'}, {'+', 'u'}, {'+', 'u'}, {'+', 'u'}, {'+', 'k'},  // B0 ░▒▓│┤╡╢╖
    {'+', 'k'}, {'+', 'u'}, {'|', 'x'}, {'+', 'k'}, {'+', 'j'}, {'+', 'j'}, {'+', 'j'}, {'+', 'k'},  // B8 ╕╣║╗╝╜╛┐
    {'+', 'm'}, {'+', 'v'}, {'+', 'w'}, {'+', 't'}, {'-', 'q'}, {'+', 'n'}, {'+', 't'}, {'+', 't'},  // C0 └┴┬├─┼╞╟
    {'+', 'm'}, {'+', 'l'}, {'+', 'v'}, {'+', 'w'}, {'+', 't'}, {'=', 'q'}, {'+', 'n'}, {'+', 'v'},  // C8 ╚╔╩╦╠═╬╧
    {'+', 'v'}, {'+', 'w'}, {'+', 'w'}, {'+', 'm'}, {'+', 'm'}, {'+', 'l'}, {'+', 'l'}, {'+', 'n'},  // D0 ╨╤╥╙╘╒╓╫
    {'+', 'n'}, {'+', 'j'}, {'+', 'l'}, {'#', '0'}, {'#', 0}, {'#', 0}, {'#', 0}, {'#', 0},  // D8 ╪┘┌█▄▌▐▀
    {'a', 0}, {'B', 0}, {'G', 0}, {'p', '{'}, {'S', 0}, {'s', 0}, {'u', 0}, {'t', 0},  // E0 αßΓπΣσµτ
    {'F', 0}, {'O', 0}, {'O', 0}, {'d', 0}, {'8', 0}, {'f', 0}, {'e', 0}, {'n', 0},  // E8 ΦΘΩδ∞φε∩
    {'=', 0}, {'+', 'g'}, {'>', 'z'}, {'<', 'y'}, {'(', 0}, {')', 0}, {'/', 0}, {'~', 0},  // F0 ≡±≥≤⌠⌡÷≈
    {'o', 'f'}, {'.', '~'}, {'.', '~'}, {'v', 0}, {'n', 0}, {'2', 0}, {'#', 0}, {' ', 0},  // F8 °∙·√ⁿ²■ 
};

namespace {
// Characters that look like a code page 437 glyph and are typed in its place.
struct GlyphStandIn {
    char32_t Glyph;
    uint8_t Byte;
};
constexpr GlyphStandIn GlyphStandIns[] = {
    {0x03B2, 0xE1},  // Greek small beta, drawn like the sharp s
    {0x03BC, 0xE6},  // Greek small mu, the micro sign
    {0x2126, 0xEA},  // ohm sign, the capital omega
};
}  // namespace

int CodePage437Byte(char32_t Glyph) {
    if (Glyph >= 0x20 && Glyph < 0x7F) return static_cast<int>(Glyph);
    for (int Byte = 1; Byte < 256; ++Byte)
        if (CodePage437Glyphs[Byte] == Glyph) return Byte;
    for (const GlyphStandIn& StandIn : GlyphStandIns)
        if (StandIn.Glyph == Glyph) return StandIn.Byte;
    return -1;
}

static void AppendUtf8(std::string& Text, char32_t Glyph) {
    if (Glyph < 0x80) {
        Text += static_cast<char>(Glyph);
    } else if (Glyph < 0x800) {
        Text += static_cast<char>(0xC0 | (Glyph >> 6));
        Text += static_cast<char>(0x80 | (Glyph & 0x3F));
    } else {  // every glyph of the table lies in the basic multilingual plane
        Text += static_cast<char>(0xE0 | (Glyph >> 12));
        Text += static_cast<char>(0x80 | ((Glyph >> 6) & 0x3F));
        Text += static_cast<char>(0x80 | (Glyph & 0x3F));
    }
}

std::string CodePage437ToUtf8(std::string_view Text) {
    std::string Result;
    Result.reserve(Text.size());
    for (char Char : Text) AppendUtf8(Result, CodePage437Glyphs[static_cast<uint8_t>(Char)]);
    return Result;
}

void GiveCodePage437ToPrinter() {
    PrinterCharacterSet Characters;
    for (int Byte = 0; Byte < 256; ++Byte) {
        Characters.Glyphs[Byte] = CodePage437Glyphs[Byte];
        Characters.LookAlikes[Byte] = CodePage437LookAlikes[Byte].Ascii;
    }
    SetPrinterCharacterSet(Characters);
}
