// The decoder follows the table of well-formed byte sequences: the lead byte
// fixes how many continuation bytes follow and the range of the first of
// them, which is what rules out overlong forms (E0, F0), surrogates (ED) and
// values above U+10FFFF (F4); C0, C1 and F5-FF never occur.
#include "system/utf8.h"

#include <cstdint>

namespace {
struct LeadByte {
    int Following;            // continuation bytes after it; 0 for a byte that cannot lead
    uint8_t Lowest, Highest;  // the range of the first of them
    char32_t Bits;            // the lead byte's share of the value
};
}  // namespace

static LeadByte LeadOf(uint8_t Byte) {
    if (Byte >= 0xC2 && Byte <= 0xDF) return {1, 0x80, 0xBF, static_cast<char32_t>(Byte & 0x1F)};
    if (Byte == 0xE0) return {2, 0xA0, 0xBF, 0};
    if (Byte == 0xED) return {2, 0x80, 0x9F, 0xD};
    if (Byte >= 0xE1 && Byte <= 0xEF) return {2, 0x80, 0xBF, static_cast<char32_t>(Byte & 0x0F)};
    if (Byte == 0xF0) return {3, 0x90, 0xBF, 0};
    if (Byte >= 0xF1 && Byte <= 0xF3) return {3, 0x80, 0xBF, static_cast<char32_t>(Byte & 0x07)};
    if (Byte == 0xF4) return {3, 0x80, 0x8F, 4};
    return {0, 0, 0, 0};
}

Utf8Character DecodeUtf8Character(std::string_view Text) {
    auto First = static_cast<uint8_t>(Text[0]);
    if (First < 0x80) return {Utf8Result::Character, 1, First};
    LeadByte Lead = LeadOf(First);
    if (Lead.Following == 0) return {Utf8Result::Broken, 1, 0};  // a lone continuation byte, or one that never occurs
    char32_t Point = Lead.Bits;
    for (std::size_t At = 1; At <= static_cast<std::size_t>(Lead.Following); ++At) {
        if (At == Text.size()) return {Utf8Result::Unfinished, At, 0};
        auto Byte = static_cast<uint8_t>(Text[At]);
        uint8_t Lowest = At == 1 ? Lead.Lowest : 0x80, Highest = At == 1 ? Lead.Highest : 0xBF;
        if (Byte < Lowest || Byte > Highest) return {Utf8Result::Broken, At, 0};
        Point = (Point << 6) | (Byte & 0x3F);
    }
    return {Utf8Result::Character, static_cast<std::size_t>(Lead.Following) + 1, Point};
}

bool DecodeUtf8(std::string_view Text, std::u32string& Points) {
    Points.clear();
    while (!Text.empty()) {
        Utf8Character Next = DecodeUtf8Character(Text);
        if (Next.Result != Utf8Result::Character) return false;
        Points += Next.Point;
        Text.remove_prefix(Next.Length);
    }
    return true;
}

bool AppendUtf8(std::string& Text, char32_t Point) {
    if ((Point >= 0xD800 && Point <= 0xDFFF) || Point > 0x10FFFF) return false;
    if (Point < 0x80) {
        Text += static_cast<char>(Point);
    } else if (Point < 0x800) {
        Text += static_cast<char>(0xC0 | (Point >> 6));
        Text += static_cast<char>(0x80 | (Point & 0x3F));
    } else if (Point < 0x10000) {
        Text += static_cast<char>(0xE0 | (Point >> 12));
        Text += static_cast<char>(0x80 | ((Point >> 6) & 0x3F));
        Text += static_cast<char>(0x80 | (Point & 0x3F));
    } else {
        Text += static_cast<char>(0xF0 | (Point >> 18));
        Text += static_cast<char>(0x80 | ((Point >> 12) & 0x3F));
        Text += static_cast<char>(0x80 | ((Point >> 6) & 0x3F));
        Text += static_cast<char>(0x80 | (Point & 0x3F));
    }
    return true;
}
