// Translation of what curses reports for a key (a key code such as KEY_UP for
// a function key, a wide character for anything typed) into the PC codes the
// program reads: a character, or character 0 and a scan code. Plain data and
// pure functions, so that it is tested without a terminal.
#pragma once
#include <cstdint>

enum class KeyAction {
    Ignore,    // no PC key: a function key without a meaning here, NUL, a mouse report
    Plain,     // the character Code
    Extended,  // character 0, then the scan code Code
    Refuse,    // a typed character that code page 437 lacks: dropped with a beep
    Resize,    // the terminal changed its size
};

struct PcKey {
    KeyAction Action;
    uint8_t Code;
};

// IsKeyCode: curses returned a key code (KEY_CODE_YES) rather than a character.
PcKey TranslateTerminalKey(bool IsKeyCode, uint32_t Value);

// Key codes that only the running terminal fixes (Ctrl-Left, Ctrl-Right, or a
// sequence the back end taught curses) and the scan code each stands for.
void LearnTerminalKey(int KeyCode, uint8_t ScanCode);
void ForgetLearnedTerminalKeys();

// PC scan codes of the extended keys.
inline constexpr uint8_t ScanShiftTab = 15, ScanF1 = 59, ScanHome = 71, ScanUp = 72, ScanPageUp = 73,
                         ScanLeft = 75, ScanRight = 77, ScanEnd = 79, ScanDown = 80, ScanPageDown = 81,
                         ScanInsert = 82, ScanDelete = 83, ScanCtrlLeft = 115, ScanCtrlRight = 116;

// Keys that terminal descriptions name only as extended capabilities.
struct NamedTerminalKey {
    const char* Capability;
    uint8_t ScanCode;
};
inline constexpr NamedTerminalKey NamedTerminalKeys[] = {{"kLFT5", ScanCtrlLeft}, {"kRIT5", ScanCtrlRight}};

// Escape sequences that common terminals send whether or not their description
// lists them (xterm style, VT220 style, rxvt); the back end teaches curses the
// ones it does not know yet, so that each arrives as one key instead of a burst
// of characters.
struct TerminalKeySequence {
    const char* Sequence;
    uint8_t ScanCode;
};
inline constexpr TerminalKeySequence TerminalKeySequences[] = {
    {"\033[1;5D", ScanCtrlLeft}, {"\033Od", ScanCtrlLeft}, {"\033[1;5C", ScanCtrlRight}, {"\033Oc", ScanCtrlRight},
    {"\033[A", ScanUp},          {"\033OA", ScanUp},       {"\033[B", ScanDown},        {"\033OB", ScanDown},
    {"\033[C", ScanRight},       {"\033OC", ScanRight},    {"\033[D", ScanLeft},        {"\033OD", ScanLeft},
    {"\033[H", ScanHome},        {"\033OH", ScanHome},     {"\033[1~", ScanHome},       {"\033[7~", ScanHome},
    {"\033[F", ScanEnd},         {"\033OF", ScanEnd},      {"\033[4~", ScanEnd},        {"\033[8~", ScanEnd},
    {"\033[2~", ScanInsert},     {"\033[3~", ScanDelete},  {"\033[5~", ScanPageUp},     {"\033[6~", ScanPageDown},
    {"\033[Z", ScanShiftTab},    {"\033OP", ScanF1},       {"\033OQ", ScanF1 + 1},      {"\033OR", ScanF1 + 2},
    {"\033OS", ScanF1 + 3},      {"\033[11~", ScanF1},     {"\033[12~", ScanF1 + 1},    {"\033[13~", ScanF1 + 2},
    {"\033[14~", ScanF1 + 3},    {"\033[15~", ScanF1 + 4}, {"\033[17~", ScanF1 + 5},    {"\033[18~", ScanF1 + 6},
    {"\033[19~", ScanF1 + 7},    {"\033[20~", ScanF1 + 8}, {"\033[21~", ScanF1 + 9},
};

// The first key code the back end gives the sequences it teaches curses (far
// above the codes curses hands out itself); sequence i gets TaughtKeyCodeBase + i.
inline constexpr int TaughtKeyCodeBase = 0x7000;
