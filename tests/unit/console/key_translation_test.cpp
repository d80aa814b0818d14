// Translation of curses key codes and typed characters to PC key codes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/key_translation.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace {
struct Case {
    bool IsKeyCode;
    uint32_t Value;
    KeyAction Action;
    uint8_t Code;
};

void ExpectTranslations(const Case* First, const Case* Last) {
    for (const Case* C = First; C != Last; ++C) {
        PcKey Key = TranslateTerminalKey(C->IsKeyCode, C->Value);
        std::string Where = (C->IsKeyCode ? "key code " : "character ") + std::to_string(C->Value);
        EXPECT_EQ(static_cast<int>(Key.Action), static_cast<int>(C->Action)) << Where;
        EXPECT_EQ(Key.Code, C->Code) << Where;
    }
}
}  // namespace

TEST(KeyTranslationTest, TypedCharacters) {
    const Case Cases[] = {
        {false, 'a', KeyAction::Plain, 'a'},     {false, ' ', KeyAction::Plain, ' '},
        {false, '~', KeyAction::Plain, '~'},     {false, '`', KeyAction::Plain, '`'},
        {false, 13, KeyAction::Plain, 13},       {false, 10, KeyAction::Plain, 10},   // Ctrl-J stays a line feed
        {false, 9, KeyAction::Plain, 9},         {false, 27, KeyAction::Plain, 27},
        {false, 127, KeyAction::Plain, 8},       {false, 8, KeyAction::Plain, 8},
        {false, 1, KeyAction::Plain, 1},         {false, 3, KeyAction::Plain, 3},     // Ctrl-C is a key
        {false, 26, KeyAction::Plain, 26},       {false, 28, KeyAction::Plain, 28},   // Ctrl-\ is Break
        {false, 0, KeyAction::Ignore, 0},        {false, U'é', KeyAction::Plain, 130},
        {false, U'Ñ', KeyAction::Plain, 165},    {false, U'£', KeyAction::Plain, 156},
        {false, U'½', KeyAction::Plain, 171},    {false, U'β', KeyAction::Plain, 225},
        {false, U'€', KeyAction::Refuse, 0},     {false, U'中', KeyAction::Refuse, 0},
        {false, U'☺', KeyAction::Refuse, 0},     {false, U'⌂', KeyAction::Refuse, 0},  // would pose as control keys
        {false, 0x85, KeyAction::Refuse, 0},
    };
    ExpectTranslations(std::begin(Cases), std::end(Cases));
}

TEST(KeyTranslationTest, FunctionKeys) {
    const Case Cases[] = {
        {true, KEY_ENTER, KeyAction::Plain, 13},      {true, KEY_BACKSPACE, KeyAction::Plain, 8},
        {true, KEY_BTAB, KeyAction::Extended, 15},    {true, KEY_UP, KeyAction::Extended, 72},
        {true, KEY_DOWN, KeyAction::Extended, 80},    {true, KEY_LEFT, KeyAction::Extended, 75},
        {true, KEY_RIGHT, KeyAction::Extended, 77},   {true, KEY_HOME, KeyAction::Extended, 71},
        {true, KEY_FIND, KeyAction::Extended, 71},    {true, KEY_END, KeyAction::Extended, 79},
        {true, KEY_SELECT, KeyAction::Extended, 79},  {true, KEY_PPAGE, KeyAction::Extended, 73},
        {true, KEY_NPAGE, KeyAction::Extended, 81},   {true, KEY_IC, KeyAction::Extended, 82},
        {true, KEY_DC, KeyAction::Extended, 83},      {true, KEY_F(1), KeyAction::Extended, 59},
        {true, KEY_F(5), KeyAction::Extended, 63},    {true, KEY_F(10), KeyAction::Extended, 68},
        {true, KEY_F(11), KeyAction::Ignore, 0},      {true, KEY_RESIZE, KeyAction::Resize, 0},
        {true, KEY_MOUSE, KeyAction::Ignore, 0},      {true, KEY_A1, KeyAction::Extended, 71},
        {true, KEY_C3, KeyAction::Extended, 81},
    };
    ExpectTranslations(std::begin(Cases), std::end(Cases));
}

TEST(KeyTranslationTest, LearnedKeyCodesBecomeExtendedKeys) {
    ForgetLearnedTerminalKeys();
    const int CtrlLeft = KEY_MAX + 40, CtrlRight = TaughtKeyCodeBase + 2;
    EXPECT_TRUE(TranslateTerminalKey(true, CtrlLeft).Action == KeyAction::Ignore);
    LearnTerminalKey(CtrlLeft, ScanCtrlLeft);
    LearnTerminalKey(CtrlRight, ScanCtrlRight);
    const Case Cases[] = {
        {true, CtrlLeft, KeyAction::Extended, 115},
        {true, CtrlRight, KeyAction::Extended, 116},
        {false, CtrlLeft, KeyAction::Refuse, 0},  // the same number as a character is not the key
    };
    ExpectTranslations(std::begin(Cases), std::end(Cases));
    LearnTerminalKey(CtrlLeft, ScanHome);  // learning again replaces
    EXPECT_EQ(TranslateTerminalKey(true, CtrlLeft).Code, ScanHome);
    ForgetLearnedTerminalKeys();
    EXPECT_TRUE(TranslateTerminalKey(true, CtrlRight).Action == KeyAction::Ignore);
}

TEST(KeyTranslationTest, TaughtSequencesAreDistinctEscapeSequences) {
    std::set<std::string> Seen;
    for (const TerminalKeySequence& Key : TerminalKeySequences) {
        std::string Sequence = Key.Sequence;
        EXPECT_GE(Sequence.size(), 3u);
        EXPECT_EQ(Sequence[0], '\033');
        EXPECT_TRUE(Seen.insert(Sequence).second) << "repeated " << Sequence.substr(1);
        EXPECT_NE(Key.ScanCode, 0);
    }
    EXPECT_GT(TaughtKeyCodeBase, KEY_MAX + 1000);
}
