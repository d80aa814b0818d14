// Editing keys on the field buffer alone, as key scripts: "_" in the texts
// below stands for an empty cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/field_buffer.h"

namespace {
// Script keys are single ints, so a value of 256 or more marks an extended key and the low byte
// holds its code. Down is 256 + 80 = 336, which RunScript splits into 80 and the extended flag; a
// plain 80 is the typed letter P.
constexpr int Ext = 0x100;  // an extended key: Ext + scan code
constexpr int Left = Ext + 75, Right = Ext + 77, ShiftTab = Ext + 15, Ins = Ext + 82, Del = Ext + 83,
              CtrlLeft = Ext + 115, End = Ext + 79, CtrlRight = Ext + 116, Down = Ext + 80, F1 = Ext + 59,
              Home = Ext + 71;

// Empty cells are stored as NUL, which would end the C strings in the tables early, so they are
// swapped for a visible mark. The length is kept, so comparing the result also checks the number
// of cells.
std::string Shown(const std::string& Cells) {
    std::string Text = Cells;
    std::replace(Text.begin(), Text.end(), '\0', '_');
    return Text;
}

// One row of the key table: a field loaded from Start in Width cells, the keys to press, and the
// state expected afterwards. Cells must spell out the trailing empty cells too.
struct Script {
    const char* Name;
    const char* Start;
    int Width;
    std::vector<int> Keys;
    const char* Cells;
    // Counted from 1, and before clamping it may lie one past the field: typing c into the last of
    // three cells leaves 4.
    int Position;     // as left by the last key (the next key clamps it)
    // The scripts expect 0 for Esc, 1 for Enter, 2 when typing fills the last cell, 3 for Ctrl-C,
    // and the scan code for a key handed back.
    int ExitKey;      // -1: not ended
    int Beeps;
};

// Runs keys the way the editor's loop does: clamp, then one key.
void RunScript(const Script& S) {
    SCOPED_TRACE(S.Name);
    FieldBuffer Field;
    LoadTextField(Field, S.Start, S.Width);
    // Insert mode lives with the caller, not in the field, so it has to outlast each key of the
    // loop.
    bool Insert = false;
    int ExitKey = -1;
    for (int Key : S.Keys) {
        // A move off the field is beeped for here, not by the key that made it. With "ab" in two
        // cells, two Rights go from 1 to 3; the clamp before z brings it back to 2 with the one
        // beep expected.
        ClampFieldPosition(Field);
        FieldKeyResult Result = HandleFieldKey(Field, Insert, static_cast<uint8_t>(Key & 0xFF), Key >= Ext);
        if (Result.Ended) {
            ExitKey = Result.ExitKey;
            // Keys listed after the one that ends the edit are not run, and Position stays as that
            // key left it.
            break;
        }
    }
    EXPECT_EQ(Shown(Field.Cells), S.Cells);
    EXPECT_EQ(Field.Position, S.Position);
    EXPECT_EQ(ExitKey, S.ExitKey);
    EXPECT_EQ(Field.Beeps, S.Beeps);
}
}  // namespace

TEST(FieldBufferTest, SetUp) {
    FieldBuffer Field;
    LoadTextField(Field, "a b  ", 4);
    EXPECT_EQ(Shown(Field.Cells), "a_b_");
    EXPECT_EQ(Field.Position, 1);
    EXPECT_EQ(Field.StartingCopy, Field.Cells);
    // The same buffer is loaded again with other widths, so each load must replace the cells and
    // their number.
    LoadTextField(Field, "Elizabeth", 5);
    EXPECT_EQ(Shown(Field.Cells), "Eliza");
    LoadNumberField(Field, 5, 2);
    EXPECT_EQ(Shown(Field.Cells), "5_");
    // While being edited a number stands at the left of its field; NumberText pads it on the left
    // instead.
    LoadNumberField(Field, -42, 6);
    EXPECT_EQ(Shown(Field.Cells), "-42___");
    LoadNumberField(Field, -12345, 3);  // wider than the field: the first cells only
    EXPECT_EQ(Shown(Field.Cells), "-12");
}

TEST(FieldBufferTest, KeyScripts) {
    // Control keys appear as their codes, Ctrl-D as 4 and Ctrl-U as 21. For "insert loses the last
    // cell", X turns abcde into Xabcd and leaves position 2, Right goes to 3, the second Ins
    // switches back to overwriting, and Y replaces the b, giving XaYcd at 4.
    const Script Scripts[] = {
        {"overwrite", "xyz", 5, {'a', 'b'}, "abz__", 3, -1, 0},
        {"typing into the last cell ends", "", 3, {'a', 'b', 'c'}, "abc", 4, 2, 0},
        {"space is an empty cell", "xxxx", 4, {'a', ' ', 'b'}, "a_bx", 4, -1, 0},
        {"insert pushes the rest right", "abc", 5, {Ins, 'X'}, "Xabc_", 2, -1, 0},
        {"insert loses the last cell", "abcde", 5, {Ins, 'X', Right, Ins, 'Y'}, "XaYcd", 4, -1, 0},
        {"high bytes are typed", "", 4, {200, 255}, "\xC8\xFF__", 3, -1, 0},
        // Ctrl-G, Ctrl-K, Ctrl-O, Ctrl-Z, Esc's neighbours: no editing meaning, never stored.
        {"control keys without a meaning beep and are dropped", "ab", 4, {7, 11, 15, 26, 31, 127, 'c'}, "cb__", 2,
         -1, 6},
        {"left of the first cell beeps at the next key", "abc", 5, {Left, 'q'}, "qbc__", 2, -1, 1},
        {"right of the last cell beeps at the next key", "ab", 2, {Right, Right, 'z'}, "az", 3, 2, 1},
        {"word left", "ab cd.ef", 10, {End, ShiftTab}, "ab_cd.ef__", 7, -1, 0},
        {"word left over a full stop", "ab cd.ef", 10, {End, ShiftTab, ShiftTab}, "ab_cd.ef__", 4, -1, 0},
        {"word left past the first word", "ab cd.ef", 10, {End, ShiftTab, ShiftTab, ShiftTab, ShiftTab, 'Z'},
         "Zb_cd.ef__", 2, -1, 1},
        {"word right", "ab cd.ef", 10, {'\t', '\t'}, "ab_cd.ef__", 7, -1, 0},
        {"word right stops at the last cell", "ab cd.ef", 10, {'\t', '\t', '\t', '\t'}, "ab_cd.ef__", 10, -1, 0},
        {"delete", "abcd", 5, {Right, Del}, "acd__", 2, -1, 0},
        {"backspace", "abcd", 5, {Right, Right, '\b'}, "acd__", 2, -1, 0},
        {"backspace at the first cell beeps", "abcd", 5, {'\b'}, "abcd_", 1, -1, 1},
        {"ctrl-left", "abcd", 5, {Right, Right, CtrlLeft, CtrlLeft}, "abcd_", 1, -1, 1},
        {"end after the last character", "ab d", 6, {End}, "ab_d__", 5, -1, 0},
        {"end on a full field", "abcde", 5, {CtrlRight}, "abcde", 5, -1, 0},
        {"end on an empty field", "", 5, {Right, Right, End}, "_____", 1, -1, 0},
        {"ctrl-d lowers A-Z only", "AbZ\x8E[", 5, {4}, "abz\x8E[", 1, -1, 0},
        {"ctrl-u raises a-z only", "aBz\x84{", 5, {21}, "ABZ\x84{", 1, -1, 0},
        {"ctrl-e clears", "abc", 4, {Right, Right, 5}, "____", 1, -1, 0},
        {"ctrl-y clears", "abc", 4, {Right, 25}, "____", 1, -1, 0},
        {"ctrl-f fills with the character on the left", "abcde", 5, {Right, Right, 6}, "abbbb", 3, -1, 0},
        {"ctrl-f at the first cell", "abcde", 5, {6}, "aaaaa", 1, -1, 0},
        {"ctrl-x clears to the end", "abcd", 4, {Right, 24}, "a___", 2, -1, 0},
        {"ctrl-l left-justifies", "  ab c", 7, {End, 12}, "ab_c___", 1, -1, 0},
        {"ctrl-r right-justifies", "ab c", 7, {18}, "___ab_c", 4, -1, 0},
        {"ctrl-r on an empty field", "", 4, {18}, "____", 4, -1, 1},
        {"ctrl-j centres", "ab", 7, {End, 10}, "__ab___", 1, -1, 0},
        {"ctrl-j loses what passes the end", "a     b", 7, {10}, "__a____", 1, -1, 0},
        {"ctrl-p goes home and changes nothing", "abc", 4, {Right, Right, 16}, "abc_", 1, -1, 0},
        {"ctrl-s restores and goes on", "abc", 4, {'x', 'y', 19}, "abc_", 1, -1, 0},
        {"ctrl-n restores and ends", "abc", 4, {'x', 14}, "abc_", 2, 1, 0},
        {"ctrl-q restores and ends", "abc", 4, {'x', 17}, "abc_", 2, 1, 0},
        {"enter", "abc", 4, {'x', 13}, "xbc_", 2, 1, 0},
        {"esc", "abc", 4, {27}, "abc_", 1, 0, 0},
        {"ctrl-c", "abc", 4, {3}, "abc_", 1, 3, 0},
        {"down is handed back", "abc", 4, {Down}, "abc_", 1, 80, 0},
        {"home is handed back", "abc", 4, {Home}, "abc_", 1, 71, 0},
        {"f1 is handed back", "abc", 4, {F1}, "abc_", 1, 59, 0},
    };
    // Each script gets its own buffer and insert flag, so beeps and modes do not carry over to the
    // next.
    for (const Script& S : Scripts) RunScript(S);
}

// Passes the raw scan code with the extended flag set; without the flag, 82 would be the letter R.
TEST(FieldBufferTest, InsToggles) {
    FieldBuffer Field;
    LoadTextField(Field, "", 3);
    bool Insert = false;
    HandleFieldKey(Field, Insert, 82, true);
    EXPECT_TRUE(Insert);
    HandleFieldKey(Field, Insert, 82, true);
    EXPECT_FALSE(Insert);
}

// A number is checked in two steps: the cells must form one word, and only then are they
// converted. The exit key matters when there is no number: F1 and F10 accept 0, while Down, Ctrl-C
// and 69 return to editing.
TEST(FieldBufferTest, NumberCheckAtTheEnd) {
    struct NumberCase {
        const char* Cells;
        int ExitKey;
        bool OneWord;
        bool Ends;
        // Compared only where Ends is true. 70000 - 65536 = 4464, and 40000 - 65536 = -25536 once
        // the low 16 bits are read as signed.
        int Value;
        // For a stray digit this is the blank just before it: cell 2 in "1 2", cell 3 in "1  2".
        int Position;  // where editing resumes
        int Beeps;
    } Cases[] = {
        {"1 2", 2, false, false, 0, 2, 1},     // a stray digit after a blank
        {"1  2", 1, false, false, 0, 3, 1},
        {"  42", 1, true, true, 42, 1, 0},     // left-justified first
        {"", 1, true, true, 0, 1, 1},          // empty: 0 with a beep
        {"", 80, true, false, 0, 1, 1},        // ... but Down goes back to editing
        {"12x", 3, true, false, 0, 3, 1},      // Ctrl-C: back to the offending character
        {"12x", 59, true, true, 0, 1, 1},      // F1: 0
        {"12x", 68, true, true, 0, 1, 1},      // F10: 0
        {"12x", 69, true, false, 0, 3, 1},
        {"-5", 1, true, true, -5, 1, 0},
        {"$FF", 1, true, true, 255, 1, 0},
        {"70000", 1, true, true, 4464, 1, 0},  // the low 16 bits
        {"40000", 1, true, true, -25536, 1, 0},
    };
    for (const NumberCase& C : Cases) {
        SCOPED_TRACE(C.Cells);
        FieldBuffer Field;
        LoadTextField(Field, C.Cells, 5);
        // No row expects 99, so finding it later means that no number was stored.
        int16_t Value = 99;
        bool OneWord = NumberFieldIsOneWord(Field);
        EXPECT_EQ(OneWord, C.OneWord);
        // Conversion relies on the one-word check having passed, so rows with a stray digit skip
        // it and their beep comes from the check alone.
        if (OneWord) {
            bool Ends = ConvertNumberField(Field, static_cast<int16_t>(C.ExitKey), Value);
            EXPECT_EQ(Ends, C.Ends);
            if (Ends) {
                EXPECT_EQ(Value, C.Value);
            }
        }
        // Position counts only where editing resumes; once a number has been stored, the row's
        // Position is not compared.
        if (!OneWord || Value == 99) {
            EXPECT_EQ(Field.Position, C.Position);
        }
        EXPECT_EQ(Field.Beeps, C.Beeps);
    }
}

// Text comes back padded with blanks to the field's width, here 3 + 27 = 30 characters. A number
// is padded on the left but not cut, so -31073 keeps its six characters at width 3.
TEST(FieldBufferTest, FinalTexts) {
    FieldBuffer Field;
    LoadTextField(Field, "Ann", 30);
    EXPECT_EQ(FieldText(Field), "Ann" + std::string(27, ' '));
    EXPECT_EQ(NumberText(7, 3), "  7");
    EXPECT_EQ(NumberText(-31073, 3), "-31073");
}
