// Translation of the bytes a terminal sends into the PC codes the program
// reads: a character, or character 0 and a scan code. The bytes are taken one
// key at a time from the front of what has arrived: an escape sequence known
// from the tables below or from the terminal description is one key, any
// other well-formed escape sequence is an unknown function key and ignored, a
// lone Esc is Esc, and the rest is decoded as typed characters (UTF-8, or the
// locale's single-byte set). Mouse and focus reports are taken whole and
// ignored. Between the bracketed-paste marks every byte is text: the decoder
// is told whether a paste is in progress and gives the marks as keys of their
// own. Plain data and pure functions, so that it is tested without a terminal.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

enum class KeyAction {
    Ignore,    // no PC key: a function key without a meaning here, NUL
    Plain,     // the character Code
    Extended,  // character 0, then the scan code Code
    Refuse,    // a typed character that code page 437 lacks, or a broken one: dropped with a beep
    PasteStart,  // the terminal's mark before pasted text
    PasteEnd,    // and after it
};

struct PcKey {
    KeyAction Action;
    uint8_t Code;
};

// A typed character (a Unicode code point) as a PC key.
PcKey TranslateTypedCharacter(char32_t Char);

// The first key of Input. Length is how many bytes it took; 0 means that the
// bytes so far may be the start of a longer key and more are awaited. With
// MoreMayCome false (the escape delay has run out) nothing is awaited: an
// unfinished escape sequence is a lone Esc followed by keys of its own, an
// unfinished character is refused. A byte that cannot continue a character
// ends it: the unfinished character is refused and that byte starts the next
// key. Utf8: typed characters arrive as UTF-8; otherwise one byte each, in
// the locale's single-byte character set. Pasting: a paste is in progress, so
// that only its end mark is a sequence and every other byte (Esc and the
// control characters too) is a character of the text. Input must not be empty.
struct InputKey {
    std::size_t Length;
    PcKey Key;
};
InputKey ReadInputKey(std::string_view Input, bool MoreMayCome, bool Utf8, bool Pasting = false);

// The bracketed-paste marks a terminal puts around pasted text.
inline constexpr std::string_view PasteStartMark = "\033[200~";
inline constexpr std::string_view PasteEndMark = "\033[201~";

// Escape sequences that only the running terminal fixes (from its
// description), each with its key. The first sequence learned for a given
// string of bytes is kept; later ones with the same bytes are ignored.
void LearnKeySequence(std::string_view Sequence, PcKey Key);
void ForgetLearnedKeySequences();

// PC scan codes of the extended keys.
inline constexpr uint8_t ScanShiftTab = 15, ScanF1 = 59, ScanHome = 71, ScanUp = 72, ScanPageUp = 73,
                         ScanLeft = 75, ScanRight = 77, ScanEnd = 79, ScanDown = 80, ScanPageDown = 81,
                         ScanInsert = 82, ScanDelete = 83, ScanCtrlLeft = 115, ScanCtrlRight = 116;

struct KeySequence {
    const char* Sequence;
    PcKey Key;
};

// The keypad in application mode (as xterm, tmux, screen, rxvt and the Linux
// console send it once the program has switched that mode on): Enter, digits
// and operators come back as what is printed on them. Learned before the
// terminal description's other keys, so that they win over one that names
// the same sequence as a keypad corner (xterm's ka1 is the 7 key).
inline constexpr KeySequence KeypadSequences[] = {
    {"\033OM", {KeyAction::Plain, 13}},  {"\033Op", {KeyAction::Plain, '0'}}, {"\033Oq", {KeyAction::Plain, '1'}},
    {"\033Or", {KeyAction::Plain, '2'}}, {"\033Os", {KeyAction::Plain, '3'}}, {"\033Ot", {KeyAction::Plain, '4'}},
    {"\033Ou", {KeyAction::Plain, '5'}}, {"\033Ov", {KeyAction::Plain, '6'}}, {"\033Ow", {KeyAction::Plain, '7'}},
    {"\033Ox", {KeyAction::Plain, '8'}}, {"\033Oy", {KeyAction::Plain, '9'}}, {"\033On", {KeyAction::Plain, '.'}},
    {"\033Oo", {KeyAction::Plain, '/'}}, {"\033Oj", {KeyAction::Plain, '*'}}, {"\033Om", {KeyAction::Plain, '-'}},
    {"\033Ok", {KeyAction::Plain, '+'}}, {"\033Ol", {KeyAction::Plain, ','}}, {"\033OX", {KeyAction::Plain, '='}},
};

// Key capabilities of terminal descriptions and the key each stands for.
struct KeyCapability {
    const char* Capability;
    PcKey Key;
};
// The keypad's characters as a terminal description names them; learned
// before the keypad sequences, since a few terminals place them differently
// (PuTTY's keypad sends / * - from the PF2-PF4 keys and + from the comma key).
inline constexpr KeyCapability KeypadCapabilities[] = {
    {"kpADD", {KeyAction::Plain, '+'}}, {"kpSUB", {KeyAction::Plain, '-'}}, {"kpMUL", {KeyAction::Plain, '*'}},
    {"kpDIV", {KeyAction::Plain, '/'}}, {"kpDOT", {KeyAction::Plain, '.'}}, {"kpCMA", {KeyAction::Plain, ','}},
    {"kpZRO", {KeyAction::Plain, '0'}}, {"kpNUM", {KeyAction::Ignore, 0}},  // Num Lock
};
// The other keys, learned after the keypad sequences.
inline constexpr KeyCapability KeyCapabilities[] = {
    {"kent", {KeyAction::Plain, 13}},
    {"kbs", {KeyAction::Plain, 8}},
    {"kcbt", {KeyAction::Extended, ScanShiftTab}},
    {"kcuu1", {KeyAction::Extended, ScanUp}},
    {"kcud1", {KeyAction::Extended, ScanDown}},
    {"kcub1", {KeyAction::Extended, ScanLeft}},
    {"kcuf1", {KeyAction::Extended, ScanRight}},
    {"khome", {KeyAction::Extended, ScanHome}},
    {"ka1", {KeyAction::Extended, ScanHome}},  // keypad corners and the VT220 Find and Select keys
    {"kfnd", {KeyAction::Extended, ScanHome}},
    {"kend", {KeyAction::Extended, ScanEnd}},
    {"kc1", {KeyAction::Extended, ScanEnd}},
    {"kslt", {KeyAction::Extended, ScanEnd}},
    {"kpp", {KeyAction::Extended, ScanPageUp}},
    {"ka3", {KeyAction::Extended, ScanPageUp}},
    {"knp", {KeyAction::Extended, ScanPageDown}},
    {"kc3", {KeyAction::Extended, ScanPageDown}},
    {"kich1", {KeyAction::Extended, ScanInsert}},
    {"kdch1", {KeyAction::Extended, ScanDelete}},
    {"kb2", {KeyAction::Ignore, 0}},
    {"kf1", {KeyAction::Extended, ScanF1}},
    {"kf2", {KeyAction::Extended, ScanF1 + 1}},
    {"kf3", {KeyAction::Extended, ScanF1 + 2}},
    {"kf4", {KeyAction::Extended, ScanF1 + 3}},
    {"kf5", {KeyAction::Extended, ScanF1 + 4}},
    {"kf6", {KeyAction::Extended, ScanF1 + 5}},
    {"kf7", {KeyAction::Extended, ScanF1 + 6}},
    {"kf8", {KeyAction::Extended, ScanF1 + 7}},
    {"kf9", {KeyAction::Extended, ScanF1 + 8}},
    {"kf10", {KeyAction::Extended, ScanF1 + 9}},
    {"kLFT5", {KeyAction::Extended, ScanCtrlLeft}},  // extended capabilities
    {"kRIT5", {KeyAction::Extended, ScanCtrlRight}},
};

// Escape sequences that common terminals send whether or not their description
// lists them (xterm style, VT220 style, rxvt, the Linux console), learned after
// the terminal description's own.
inline constexpr KeySequence TerminalKeySequences[] = {
    {"\033[1;5D", {KeyAction::Extended, ScanCtrlLeft}}, {"\033Od", {KeyAction::Extended, ScanCtrlLeft}},
    {"\033[1;5C", {KeyAction::Extended, ScanCtrlRight}}, {"\033Oc", {KeyAction::Extended, ScanCtrlRight}},
    {"\033[A", {KeyAction::Extended, ScanUp}},          {"\033OA", {KeyAction::Extended, ScanUp}},
    {"\033[B", {KeyAction::Extended, ScanDown}},        {"\033OB", {KeyAction::Extended, ScanDown}},
    {"\033[C", {KeyAction::Extended, ScanRight}},       {"\033OC", {KeyAction::Extended, ScanRight}},
    {"\033[D", {KeyAction::Extended, ScanLeft}},        {"\033OD", {KeyAction::Extended, ScanLeft}},
    {"\033[H", {KeyAction::Extended, ScanHome}},        {"\033OH", {KeyAction::Extended, ScanHome}},
    {"\033[1~", {KeyAction::Extended, ScanHome}},       {"\033[7~", {KeyAction::Extended, ScanHome}},
    {"\033[F", {KeyAction::Extended, ScanEnd}},         {"\033OF", {KeyAction::Extended, ScanEnd}},
    {"\033[4~", {KeyAction::Extended, ScanEnd}},        {"\033[8~", {KeyAction::Extended, ScanEnd}},
    {"\033[2~", {KeyAction::Extended, ScanInsert}},     {"\033[3~", {KeyAction::Extended, ScanDelete}},
    {"\033[5~", {KeyAction::Extended, ScanPageUp}},     {"\033[6~", {KeyAction::Extended, ScanPageDown}},
    {"\033[Z", {KeyAction::Extended, ScanShiftTab}},    {"\033OP", {KeyAction::Extended, ScanF1}},
    {"\033OQ", {KeyAction::Extended, ScanF1 + 1}},      {"\033OR", {KeyAction::Extended, ScanF1 + 2}},
    {"\033OS", {KeyAction::Extended, ScanF1 + 3}},      {"\033[11~", {KeyAction::Extended, ScanF1}},
    {"\033[12~", {KeyAction::Extended, ScanF1 + 1}},    {"\033[13~", {KeyAction::Extended, ScanF1 + 2}},
    {"\033[14~", {KeyAction::Extended, ScanF1 + 3}},    {"\033[15~", {KeyAction::Extended, ScanF1 + 4}},
    {"\033[17~", {KeyAction::Extended, ScanF1 + 5}},    {"\033[18~", {KeyAction::Extended, ScanF1 + 6}},
    {"\033[19~", {KeyAction::Extended, ScanF1 + 7}},    {"\033[20~", {KeyAction::Extended, ScanF1 + 8}},
    {"\033[21~", {KeyAction::Extended, ScanF1 + 9}},    {"\033[[A", {KeyAction::Extended, ScanF1}},
    {"\033[[B", {KeyAction::Extended, ScanF1 + 1}},     {"\033[[C", {KeyAction::Extended, ScanF1 + 2}},
    {"\033[[D", {KeyAction::Extended, ScanF1 + 3}},     {"\033[[E", {KeyAction::Extended, ScanF1 + 4}},
};

// The escape delay in milliseconds when ESCDELAY does not give one: long
// enough for a key sequence split in transit, short enough that Esc alone
// still answers at once.
inline constexpr int DefaultEscapeDelayMilliseconds = 150;
// ESCDELAY's value when it is a whole number of milliseconds (0 to 10000),
// otherwise the default.
int EscapeDelayFrom(const char* Value);
