// Curses key codes and typed characters to PC key codes, as a table for the
// function keys and a few rules for characters. Only the key-code constants of
// curses are used here; nothing talks to a terminal.
#include "console/key_translation.h"

#include <vector>

#include "console/code_page_437.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace {
struct FunctionKey {
    int KeyCode;
    KeyAction Action;
    uint8_t Code;
};

constexpr FunctionKey FunctionKeys[] = {
    {KEY_ENTER, KeyAction::Plain, 13},  // keypad Enter
    {KEY_BACKSPACE, KeyAction::Plain, 8},
    {KEY_BTAB, KeyAction::Extended, ScanShiftTab},
    {KEY_UP, KeyAction::Extended, ScanUp},
    {KEY_DOWN, KeyAction::Extended, ScanDown},
    {KEY_LEFT, KeyAction::Extended, ScanLeft},
    {KEY_RIGHT, KeyAction::Extended, ScanRight},
    {KEY_HOME, KeyAction::Extended, ScanHome},
    {KEY_A1, KeyAction::Extended, ScanHome},  // keypad corners and the VT220 Find and Select keys
    {KEY_FIND, KeyAction::Extended, ScanHome},
    {KEY_END, KeyAction::Extended, ScanEnd},
    {KEY_C1, KeyAction::Extended, ScanEnd},
    {KEY_SELECT, KeyAction::Extended, ScanEnd},
    {KEY_PPAGE, KeyAction::Extended, ScanPageUp},
    {KEY_A3, KeyAction::Extended, ScanPageUp},
    {KEY_NPAGE, KeyAction::Extended, ScanPageDown},
    {KEY_C3, KeyAction::Extended, ScanPageDown},
    {KEY_IC, KeyAction::Extended, ScanInsert},
    {KEY_DC, KeyAction::Extended, ScanDelete},
    {KEY_F(1), KeyAction::Extended, ScanF1},
    {KEY_F(2), KeyAction::Extended, ScanF1 + 1},
    {KEY_F(3), KeyAction::Extended, ScanF1 + 2},
    {KEY_F(4), KeyAction::Extended, ScanF1 + 3},
    {KEY_F(5), KeyAction::Extended, ScanF1 + 4},
    {KEY_F(6), KeyAction::Extended, ScanF1 + 5},
    {KEY_F(7), KeyAction::Extended, ScanF1 + 6},
    {KEY_F(8), KeyAction::Extended, ScanF1 + 7},
    {KEY_F(9), KeyAction::Extended, ScanF1 + 8},
    {KEY_F(10), KeyAction::Extended, ScanF1 + 9},
    {KEY_RESIZE, KeyAction::Resize, 0},
};

struct LearnedKey {
    int KeyCode;
    uint8_t ScanCode;
};
std::vector<LearnedKey> LearnedKeys;
}  // namespace

void LearnTerminalKey(int KeyCode, uint8_t ScanCode) {
    for (LearnedKey& Key : LearnedKeys)
        if (Key.KeyCode == KeyCode) {
            Key.ScanCode = ScanCode;
            return;
        }
    LearnedKeys.push_back({KeyCode, ScanCode});
}

void ForgetLearnedTerminalKeys() { LearnedKeys.clear(); }

static PcKey TranslateCharacter(uint32_t Char) {
    if (Char == 0) return {KeyAction::Ignore, 0};  // Ctrl-Space: 0 would pose as an extended key
    if (Char == 127) return {KeyAction::Plain, 8};  // the Backspace of most terminals
    if (Char < 127) return {KeyAction::Plain, static_cast<uint8_t>(Char)};
    // Only the upper half is typed as characters: the glyphs of 1-31 and 127
    // would arrive as control keys.
    int Byte = CodePage437Byte(static_cast<char32_t>(Char));
    if (Byte >= 128) return {KeyAction::Plain, static_cast<uint8_t>(Byte)};
    return {KeyAction::Refuse, 0};
}

PcKey TranslateTerminalKey(bool IsKeyCode, uint32_t Value) {
    if (!IsKeyCode) return TranslateCharacter(Value);
    for (const FunctionKey& Key : FunctionKeys)
        if (static_cast<uint32_t>(Key.KeyCode) == Value) return {Key.Action, Key.Code};
    for (const LearnedKey& Key : LearnedKeys)
        if (static_cast<uint32_t>(Key.KeyCode) == Value) return {KeyAction::Extended, Key.ScanCode};
    return {KeyAction::Ignore, 0};
}
