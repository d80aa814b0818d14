// The field editor on the screen: key scripts through the headless keyboard,
// the value and exit key it gives back, and the cells it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "console/keyboard.h"
#include "tests/unit/ui/ui_fixture.h"

namespace {
constexpr int Ext = 0x100;
constexpr int Down = Ext + 80, Del = Ext + 83;

void ScriptKeys(const std::vector<int>& Keys) {
    for (int Key : Keys) {
        if (Key >= Ext)
            HeadlessExtendedKey(static_cast<uint8_t>(Key - Ext));
        else
            HeadlessKeys(std::string(1, static_cast<char>(Key)));
    }
}

// The field starts at column 3 of row 2 of a window whose top left is (10, 5):
// screen column 12, row 6.
class FieldEditorTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        FillScreenPattern(31);
        SetWindow(10, 5, 50, 10);
        GotoXY(3, 2);
    }
    void ExpectBackAtStart() {
        EXPECT_EQ(CursorColumn, 12);
        EXPECT_EQ(CursorRow, 6);
        EXPECT_EQ(TextAttr, 31);
        EXPECT_FALSE(InsertMode);
        EXPECT_EQ(ConsoleCursorShape, 0x0607);
    }
};
}  // namespace

TEST_F(FieldEditorTest, NumberScripts) {
    struct NumberScript {
        const char* Name;
        int16_t Start;
        int Width;
        std::vector<int> Keys;
        int16_t Value;
        int ExitKey;
        const char* Row;  // the field's cells afterwards
        int Beeps;
    } Scripts[] = {
        {"two digits fill a field of two", 5, 2, {'4', '2'}, 42, 2, "42", 0},
        {"a stray digit goes back to editing", 0, 3, {25, '1', ' ', '2', Del, 13}, 12, 1, " 12", 1},
        {"an emptied field gives 0", 7, 3, {25, 13}, 0, 1, "  0", 1},
        {"no number with Down goes back to editing", 5, 3, {'x', Down, '9', 13}, 9, 1, "  9", 1},
        {"no number with Esc gives 0", 5, 3, {'x', 27}, 0, 0, "  0", 1},
        {"Down hands back a good number", 17, 3, {Down}, 17, 80, " 17", 0},
        {"beyond 16 bits the low bits; the field shows their start and the mark", 0, 5, {'9', '9', '9', '9', '9'},
         -31073, 2, "-310\xAF", 0},
        {"Ctrl-N brings back the start", 28, 3, {'3', '5', 14}, 28, 1, " 28", 0},
        // A value with more digits than the field stays whole unless it is
        // edited; the mark in the last cell says there is more.
        {"Enter keeps a number longer than the field", 1000, 3, {13}, 1000, 1, "10\xAF", 0},
        {"Esc keeps a negative number longer than the field", -100, 3, {27}, -100, 0, "-1\xAF", 0},
        {"Ctrl-S and Enter keep it too", 1000, 3, {'7', 19, 13}, 1000, 1, "10\xAF", 0},
        {"an edit takes what the field shows", 1000, 3, {Ext + 77, Ext + 77, '7'}, 107, 2, "107", 0},
        {"typing the digits shown is an edit", 1820, 2, {'1', '8'}, 18, 2, "18", 0},
    };
    for (const NumberScript& S : Scripts) {
        SCOPED_TRACE(S.Name);
        SetUp();
        ScriptKeys(S.Keys);
        int16_t Value = S.Start;
        int16_t ExitKey = -1;
        EditField(Value, static_cast<int16_t>(S.Width), ExitKey);
        EXPECT_EQ(Value, S.Value);
        EXPECT_EQ(ExitKey, S.ExitKey);
        EXPECT_EQ(ScreenRowText(6, 12, 11 + S.Width), S.Row);
        EXPECT_EQ(CellAttr(12, 6), 31);
        EXPECT_EQ(CellChar(12 + S.Width, 6), PatternChar(6));  // nothing right of the field
        EXPECT_EQ(HeadlessBellCount, S.Beeps);
        EXPECT_TRUE(HeadlessScriptEmpty());
        ExpectBackAtStart();
    }
}

// While the field holds the whole longer value its last cell says so; once a
// key has changed a cell it shows exactly what the edit will give.
TEST_F(FieldEditorTest, LongerValueIsMarkedUntilEdited) {
    ScriptKeys({Ext + 77, '7', 13});
    int16_t Value = 1000, ExitKey = -1;
    EditField(Value, 3, ExitKey);
    ASSERT_EQ(HeadlessWaitPages.size(), 3u);
    EXPECT_EQ(PageRowText(HeadlessWaitPages[0], 6, 12, 14), "10\xAF");
    EXPECT_EQ(PageRowText(HeadlessWaitPages[1], 6, 12, 14), "10\xAF");  // moving is no edit
    EXPECT_EQ(PageRowText(HeadlessWaitPages[2], 6, 12, 14), "170");
    EXPECT_EQ(Value, 170);
    EXPECT_EQ(ScreenRowText(6, 12, 14), "170");
}

// A paste that types nothing (line ends only) changes no cell: the mark stays
// until the edit ends, and the whole value is kept.
TEST_F(FieldEditorTest, PasteThatTypesNothingKeepsTheMark) {
    HeadlessPaste("\r\n");
    HeadlessKeys("\r");
    std::string Value = "Elizabeth";
    int16_t ExitKey = -1;
    EditField(Value, 5, ExitKey);
    EXPECT_EQ(Value, "Elizabeth");
    ASSERT_FALSE(HeadlessWaitPages.empty());
    EXPECT_EQ(PageRowText(HeadlessWaitPages.back(), 6, 12, 16), "Eliz\xAF");  // as Enter is read
    EXPECT_EQ(ScreenRowText(6, 12, 16), "Eliz\xAF");
}

TEST_F(FieldEditorTest, NumberFieldIsDrawnFromItsFirstCell) {
    HeadlessKeys("\r");
    int16_t Value = 5, ExitKey = -1;
    EditField(Value, 2, ExitKey);
    ASSERT_EQ(HeadlessWaitPages.size(), 1u);
    const std::string& Asked = HeadlessWaitPages[0];
    EXPECT_EQ(PageRowText(Asked, 6, 11, 14), std::string("f5\0f", 4));
    EXPECT_EQ(PageCellAttr(Asked, 12, 6), 112);
    EXPECT_EQ(PageCellAttr(Asked, 13, 6), 112);
    EXPECT_EQ(PageCellAttr(Asked, 14, 6), 31);
    EXPECT_EQ(ScreenRowText(6, 12, 13), " 5");
}

TEST_F(FieldEditorTest, TextScripts) {
    struct TextScript {
        const char* Name;
        const char* Start;
        int Width;
        std::vector<int> Keys;
        std::string Value;
        int ExitKey;
        const char* Row = nullptr;  // the field's cells afterwards, where they are not the value's
    } Scripts[] = {
        {"a short name comes back blank-padded", "Ann", 30, {13}, "Ann" + std::string(27, ' '), 1},
        // A text longer than the field (a hand-edited printer-codes line) stays
        // whole unless it is edited; the field shows its first cells.
        {"Enter keeps a text longer than the field", "Elizabeth", 5, {13}, "Elizabeth", 1, "Eliz\xAF"},
        {"Ctrl-N keeps it too", "Elizabeth", 5, {'x', 14}, "Elizabeth", 1, "Eliz\xAF"},
        {"an edited long text is cut to the field", "Elizabeth", 5, {Ext + 79, Ext + 83, 13}, "Eliz ", 1},
        {"Esc keeps what was typed", "Ann", 5, {'E', 'v', 27}, "Evn  ", 0},
        {"Ctrl-C", "Ann", 5, {3}, "Ann  ", 3},
        {"Ctrl-S restores and editing goes on", "Ann", 5, {'x', 19, Ext + 79, 'e', 13}, "Anne ", 1},
        {"Down is handed back", "yes", 3, {Down}, "yes", 80},
        {"Ctrl-P changes no character", "Ann", 4, {16, 13}, "Ann ", 1},
    };
    for (const TextScript& S : Scripts) {
        SCOPED_TRACE(S.Name);
        SetUp();
        ScriptKeys(S.Keys);
        std::string Value = S.Start;
        int16_t ExitKey = -1;
        EditField(Value, static_cast<int16_t>(S.Width), ExitKey);
        EXPECT_EQ(Value, S.Value);
        EXPECT_EQ(ExitKey, S.ExitKey);
        EXPECT_EQ(ScreenRowText(6, 12, 11 + S.Width), S.Row ? S.Row : S.Value.substr(0, static_cast<std::size_t>(S.Width)));
        EXPECT_EQ(CellAttr(11 + S.Width, 6), 31);
        EXPECT_EQ(CellChar(12 + S.Width, 6), PatternChar(6));  // nothing right of the field
        ExpectBackAtStart();
    }
}

TEST_F(FieldEditorTest, FieldColourDependsOnTheColourInForce) {
    for (uint8_t InForce : {uint8_t{112}, uint8_t{31}, uint8_t{0x70 | 0x80}}) {
        SetUp();
        TextAttr = InForce;
        HeadlessKeys("\r");
        std::string Value = "ab";
        int16_t ExitKey = -1;
        EditField(Value, 2, ExitKey);
        ASSERT_EQ(HeadlessWaitPages.size(), 1u);
        EXPECT_EQ(PageCellAttr(HeadlessWaitPages[0], 12, 6), InForce == 112 ? 78 : 112);
        EXPECT_EQ(CellAttr(12, 6), InForce);
    }
}

TEST_F(FieldEditorTest, EveryEditStartsInOverwriteModeWithTheNormalCursor) {
    CursorShape = 0x0B0C;  // as saved at start-up
    HeadlessExtendedKey(82);
    HeadlessKeys("X\r");
    std::string Value = "abc";
    int16_t ExitKey = -1;
    EditField(Value, 4, ExitKey);
    EXPECT_EQ(Value, "Xabc");
    ASSERT_EQ(HeadlessWaitPages.size(), 3u);
    EXPECT_FALSE(InsertMode);
    EXPECT_EQ(ConsoleCursorShape, 0x0607);

    GotoXY(3, 2);
    HeadlessKeys("Y\r");
    EditField(Value, 4, ExitKey);
    EXPECT_EQ(Value, "Yabc");  // overwritten, not inserted
    ShowCursor();
    EXPECT_EQ(ConsoleCursorShape, 0x0B0C);
}

// Random keys, bursts of escape sequences and high bytes included, in a field
// on the bottom row of its window that reaches the window's last column or
// runs past it: only the field's cells inside the window may change, and a
// text comes back Width characters long (or whole, when longer and not edited).
TEST_F(FieldEditorTest, AnyKeysStayInsideTheField) {
    std::mt19937 Random(1991);
    for (int Round = 0; Round < 60; ++Round) {
        SCOPED_TRACE(Round);
        UiTest::SetUp();
        FillScreenPattern(31);
        int Width = 1 + static_cast<int>(Random() % 20);
        int WindowRight = 29 + std::max(1, Width - Round % 3);
        SetWindow(30, 8, WindowRight, 9);
        GotoXY(1, 2);
        std::string Before = PageNow();
        std::string Keys;
        for (int I = 0; I < 40; ++I) {
            unsigned Pick = Random() % 10;
            if (Pick == 0)
                Keys += "\x1B\x1B\x1B";
            else if (Pick == 1)
                Keys += std::string(1, '\0') + static_cast<char>(Random() % 256);
            else
                Keys += static_cast<char>(Random() % 256);
        }
        // Ctrl-\ is Break, which ends the process: not a key for this test.
        for (char& Char : Keys)
            if (Char == 28) Char = 29;
        for (std::size_t I = 0; I < Keys.size(); I += 4) HeadlessBurst(Keys.substr(I, 4));
        bool Number = Round % 2 == 1;
        for (int Edit = 0; Edit < 6 && !HeadlessScriptEmpty(); ++Edit) {
            int16_t ExitKey = -1;
            if (Number) {
                int16_t Value = static_cast<int16_t>(Random());
                EditField(Value, static_cast<int16_t>(Width), ExitKey);
            } else {
                const std::string Start(static_cast<std::size_t>(Random() % 90), static_cast<char>(Random() % 256));
                std::string Value = Start;
                EditField(Value, static_cast<int16_t>(Width), ExitKey);
                // A longer value left as it was is kept whole.
                if (Value != Start || Start.size() <= static_cast<std::size_t>(Width)) {
                    EXPECT_EQ(Value.size(), static_cast<std::size_t>(Width));
                }
            }
            GotoXY(1, 2);
        }
        DiscardQueuedKeys();
        std::string After = PageNow();
        for (int Row = 1; Row <= ScreenHeight; ++Row)
            for (int Column = 1; Column <= ScreenWidth; ++Column) {
                if (Row == 9 && Column >= 30 && Column <= WindowRight) continue;
                std::size_t At = static_cast<std::size_t>(((Row - 1) * ScreenWidth + Column - 1) * 2);
                ASSERT_EQ(After.substr(At, 2), Before.substr(At, 2)) << "column " << Column << " row " << Row;
            }
    }
}

// Pasted text: typed into the field, but it never ends the edit; its line
// ends, control characters and whatever does not fit are dropped, and each
// paste that drops something beeps once. The script after the paste shows
// that the edit went on (a typed Enter ends it with exit key 1).
namespace {
struct ScriptStep {
    char Kind;  // 'p' a paste, 'k' typed keys, 'x' an extended key (the text's first byte is its scan code)
    std::string Text;
};

void ScriptSteps(const std::vector<ScriptStep>& Steps) {
    for (const ScriptStep& Step : Steps) {
        if (Step.Kind == 'p')
            HeadlessPaste(Step.Text);
        else if (Step.Kind == 'x')
            HeadlessExtendedKey(static_cast<uint8_t>(Step.Text[0]));
        else
            HeadlessKeys(Step.Text);
    }
}
}  // namespace

TEST_F(FieldEditorTest, PasteScripts) {
    const std::string Long = "Elizabeth Alexandra Mary Windsor-Mountbatten 04/21/26";
    struct PasteScript {
        const char* Name;
        const char* Start;
        int Width;
        std::vector<ScriptStep> Steps;
        std::string Value;
        int ExitKey;
        int Beeps;
    } Scripts[] = {
        {"a long paste fills the field and the rest is dropped", "", 30, {{'p', Long}, {'k', "\r"}},
         Long.substr(0, 30), 1, 1},
        {"its line ends are dropped, the text after them typed", "", 10, {{'p', "Ann\r\nBell\n"}, {'k', "\r"}},
         "AnnBell   ", 1, 1},
        {"line ends and an overflow beep once together", "", 5, {{'p', "Ann\r\nBellamy"}, {'k', "\r"}}, "AnnBe", 1,
         1},
        {"a paste that just fits leaves the cursor on the last cell", "", 3, {{'p', "abc"}, {'k', "x"}}, "abx", 2,
         0},
        {"Esc, Ctrl-N, Tab and Ctrl-\\ in a paste are no keys", "Ann", 6,
         {{'p', "a\x1b" "b\x0e\t\x1c" "c"}, {'k', "\r"}},
         "abc   ", 1, 1},
        {"a character that could not be typed is dropped", "", 4, {{'p', std::string("a\0b", 3)}, {'k', "\r"}},
         "ab  ", 1, 1},
        {"blanks are typed as empty cells", "Ann", 6, {{'x', "\x4f"}, {'p', " Lee"}, {'k', "\r"}}, "Ann Le", 1, 1},
        {"in insert mode the paste pushes the rest right", "Ann", 6,
         {{'x', "\x52"}, {'p', "Jo "}, {'k', "\r"}}, "Jo Ann", 1, 0},
        {"each paste that drops beeps once", "", 3, {{'p', "abcd"}, {'x', "\x4b"}, {'p', "xyz"}, {'k', "\r"}},
         "axy", 1, 2},
    };
    for (const PasteScript& S : Scripts) {
        SCOPED_TRACE(S.Name);
        SetUp();
        ScriptSteps(S.Steps);
        std::string Value = S.Start;
        int16_t ExitKey = -1;
        EditField(Value, static_cast<int16_t>(S.Width), ExitKey);
        EXPECT_EQ(Value, S.Value);
        EXPECT_EQ(ExitKey, S.ExitKey);
        EXPECT_EQ(HeadlessBellCount, S.Beeps);
        EXPECT_TRUE(HeadlessScriptEmpty());
        EXPECT_EQ(HeadlessScriptExhausted, 0);
        ExpectBackAtStart();
    }
}

TEST_F(FieldEditorTest, PasteIntoANumberField) {
    HeadlessPaste("1991\r\n");
    HeadlessKeys("\r");
    int16_t Value = 28;
    int16_t ExitKey = -1;
    EditField(Value, 2, ExitKey);
    EXPECT_EQ(Value, 19);
    EXPECT_EQ(ExitKey, 1);
    EXPECT_EQ(HeadlessBellCount, 1);
}
