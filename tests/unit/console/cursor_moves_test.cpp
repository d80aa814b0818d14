// Cursor tracking and move choice over the strings of three real terminal
// descriptions: ansi (automatic margins, wrapping at once), xterm (automatic
// margins with the delayed wrap, xenl) and vt52 (no automatic margins, no
// counted moves). Terminal rows and columns are 0-based.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/cursor_moves.h"
#include "tests/case_names.h"

namespace {

// Just enough of the terminal description's parameter language for these
// strings: %i, %p1, %p2, %d, %c, %'x', %+ and %%; padding ($<...>) is dropped.
std::string ExpandForTest(const char* String, int, int First, int Second) {
    std::string Result;
    std::vector<int> Stack;
    int Parameters[2] = {First, Second};
    for (const char* At = String; *At; ++At) {
        if (At[0] == '$' && At[1] == '<') {
            while (*At && *At != '>') ++At;
            if (!*At) break;
            continue;
        }
        if (*At != '%') {
            Result += *At;
            continue;
        }
        char Op = *++At;
        if (Op == 'i') {
            ++Parameters[0];
            ++Parameters[1];
        } else if (Op == 'p') {
            Stack.push_back(Parameters[*++At - '1']);
        } else if (Op == '\'') {
            Stack.push_back(static_cast<unsigned char>(*++At));
            ++At;  // the closing quote
        } else if (Op == '+') {
            int Right = Stack.back();
            Stack.pop_back();
            Stack.back() += Right;
        } else if (Op == 'd' || Op == 'c') {
            int Value = Stack.back();
            Stack.pop_back();
            Result += Op == 'd' ? std::to_string(Value) : std::string(1, static_cast<char>(Value));
        } else if (Op == '%') {
            Result += '%';
        }
    }
    return Result;
}

CursorTerminal Ansi() {
    CursorTerminal T;
    T.Address = "\033[%i%p1%d;%p2%dH";
    T.Home = "\033[H";
    T.CarriageReturn = "\r";
    T.LeftOne = "\033[D";
    T.LeftMany = "\033[%p1%dD";
    T.RightOne = "\033[C";
    T.RightMany = "\033[%p1%dC";
    T.UpOne = "\033[A";
    T.UpMany = "\033[%p1%dA";
    T.DownOne = "\033[B";
    T.DownMany = "\033[%p1%dB";
    T.ColumnAddress = "\033[%i%p1%dG";
    T.AutomaticMargins = true;
    T.DelaysWrap = false;
    T.Lines = 25;
    T.Columns = 80;
    T.Expand = ExpandForTest;
    return T;
}

CursorTerminal Xterm() {
    CursorTerminal T = Ansi();
    T.LeftOne = "\b";
    T.DownOne = "\n";
    T.DelaysWrap = true;
    return T;
}

CursorTerminal Vt52() {
    CursorTerminal T;
    T.Address = "\033Y%p1%' '%+%c%p2%' '%+%c";
    T.Home = "\033H";
    T.CarriageReturn = "\r";
    T.LeftOne = "\033D";
    T.RightOne = "\033C";
    T.UpOne = "\033A";
    T.DownOne = "\033B";
    T.Lines = 25;
    T.Columns = 80;
    T.Expand = ExpandForTest;
    return T;
}

const CursorTerminal AnsiTerminal = Ansi(), XtermTerminal = Xterm(), Vt52Terminal = Vt52();
const CursorPlace Unknown{};

// The cursor is at At; with WriteGlyph a glyph is written there first; then
// it goes to To. Expected is what goes to the terminal for the move.
struct CursorCase {
    std::string Name;
    const CursorTerminal* Terminal;
    CursorPlace At;
    bool WriteGlyph;
    CursorPlace To;
    std::string Expected;
};

void PrintTo(const CursorCase& Case, std::ostream* Out) { *Out << Case.Name; }

class CursorMoveTest : public testing::TestWithParam<CursorCase> {};

TEST_P(CursorMoveTest, TakesTheShortestMoveFromTheTrackedPlace) {
    const CursorCase& Case = GetParam();
    CursorPlace From = Case.WriteGlyph ? CursorAfterGlyph(Case.At) : Case.At;
    EXPECT_EQ(CursorMove(*Case.Terminal, From, Case.To), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, CursorMoveTest,
    testing::Values(
        CursorCase{"AlreadyThere", &XtermTerminal, {2, 2}, false, {2, 2}, ""},
        CursorCase{"UnknownToTheCornerIsHome", &XtermTerminal, Unknown, false, {0, 0}, "\033[H"},
        CursorCase{"UnknownElsewhereIsTheAddress", &AnsiTerminal, Unknown, false, {6, 0}, "\033[7;1H"},
        CursorCase{"TwoRightIsOneCountedMove", &XtermTerminal, {5, 10}, false, {5, 12}, "\033[2C"},
        CursorCase{"NextRowStartIsReturnAndLineFeed", &XtermTerminal, {5, 10}, false, {6, 0}, "\r\n"},
        CursorCase{"NextRowStartWithoutLineFeed", &AnsiTerminal, {5, 10}, false, {6, 0}, "\r\033[B"},
        CursorCase{"SevenUpIsOneCountedMove", &XtermTerminal, {10, 0}, false, {3, 0}, "\033[7A"},
        CursorCase{"OneStepBeatsTheAddress", &Vt52Terminal, {3, 3}, false, {3, 4}, "\033C"},
        CursorCase{"ATieKeepsTheAddress", &Vt52Terminal, {3, 3}, false, {3, 5}, "\033Y#%"},
        // After a glyph the cursor is one column on, so the next cell needs no move.
        CursorCase{"GlyphMovesOneColumn", &AnsiTerminal, {5, 20}, true, {5, 21}, ""},
        CursorCase{"GlyphBeforeTheLastColumn", &XtermTerminal, {5, 78}, true, {5, 79}, ""},
        // Past the last column the place depends on the wrapping: the address is sent.
        CursorCase{"LastColumnWrappingAtOnce", &AnsiTerminal, {5, 79}, true, {6, 0}, "\033[7;1H"},
        CursorCase{"LastColumnWithDelayedWrap", &XtermTerminal, {5, 79}, true, {6, 0}, "\033[7;1H"},
        CursorCase{"LastColumnWithoutMargins", &Vt52Terminal, {5, 79}, true, {6, 0}, "\033Y& "}),
    NamedAfterCase());

TEST(CursorAfterGlyph, IsUnknownPastTheLastColumnAndFromAnUnknownPlace) {
    EXPECT_EQ(CursorAfterGlyph({4, 78}), (CursorPlace{4, 79}));
    EXPECT_FALSE(CursorKnown(CursorAfterGlyph({4, 79})));
    EXPECT_FALSE(CursorKnown(CursorAfterGlyph(Unknown)));
}

// Whether writing a cell scrolls the whole terminal, so that it must be left out.
struct ScrollCase {
    std::string Name;
    const CursorTerminal* Terminal;
    int Lines, Columns;
    int Row, Column;
    bool Scrolls;
    int PageRows = 25;  // the page's rows drawn on the terminal
};

void PrintTo(const ScrollCase& Case, std::ostream* Out) { *Out << Case.Name; }

class CellScrollsTest : public testing::TestWithParam<ScrollCase> {};

TEST_P(CellScrollsTest, OnlyTheBottomRightCellOfATerminalThatWrapsAtOnce) {
    const ScrollCase& Case = GetParam();
    CursorTerminal Terminal = *Case.Terminal;
    Terminal.Lines = Case.Lines;
    Terminal.Columns = Case.Columns;
    Terminal.PageRows = Case.PageRows;
    EXPECT_EQ(CellScrollsTerminal(Terminal, Case.Row, Case.Column), Case.Scrolls);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, CellScrollsTest,
    testing::Values(ScrollCase{"WrapsAtOnceBottomRight", &AnsiTerminal, 25, 80, 24, 79, true},
                    ScrollCase{"WrapsAtOnceOtherCellOfTheLastRow", &AnsiTerminal, 25, 80, 24, 78, false},
                    ScrollCase{"WrapsAtOnceLastColumnAbove", &AnsiTerminal, 25, 80, 23, 79, false},
                    ScrollCase{"WrapsAtOnceOnALargerTerminal", &AnsiTerminal, 30, 100, 24, 79, false},
                    ScrollCase{"WrapsAtOnceBottomRightOf24PageRows", &AnsiTerminal, 24, 80, 23, 79, true, 24},
                    ScrollCase{"WrapsAtOnceRowAboveTheBottomOf24PageRows", &AnsiTerminal, 24, 80, 22, 79, false, 24},
                    ScrollCase{"DelayedWrapBottomRight", &XtermTerminal, 25, 80, 24, 79, false},
                    ScrollCase{"NoMarginsBottomRight", &Vt52Terminal, 25, 80, 24, 79, false}),
    NamedAfterCase());

}  // namespace
