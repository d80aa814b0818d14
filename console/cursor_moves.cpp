// Cursor tracking and the choice of cursor-move strings: plain decisions over
// the terminal's strings, with no call to the terminal or its library.
// Terminal rows and columns are 0-based.
#include "console/cursor_moves.h"

#include "console/cell_screen.h"

bool TerminalFitsPage(const CursorTerminal& Terminal) {
    return Terminal.Lines == Terminal.PageRows && Terminal.Columns == ScreenWidth;
}

bool CellScrollsTerminal(const CursorTerminal& Terminal, int Row, int Column) {
    return Terminal.AutomaticMargins && !Terminal.DelaysWrap && TerminalFitsPage(Terminal) &&
           Row == Terminal.PageRows - 1 && Column == ScreenWidth - 1;
}

CursorPlace CursorAfterGlyph(CursorPlace At) {
    if (!CursorKnown(At) || At.Column + 1 >= ScreenWidth) return {};
    return {At.Row, At.Column + 1};
}

static std::string Expanded(const CursorTerminal& Terminal, const char* String, int ParameterCount = 0,
                            int First = 0, int Second = 0) {
    return Terminal.Expand(String, ParameterCount, First, Second);
}

// The shorter of Count single steps and one counted move (the steps when
// they are as short); false when the terminal has neither. The steps are
// weighed by their length and written out only when they are chosen.
static bool StepMove(const CursorTerminal& Terminal, const char* One, const char* Many, int Count,
                     std::string& Move) {
    if (Count == 0) return true;
    if (!One && !Many) return false;
    std::string Step = One ? Expanded(Terminal, One) : std::string();
    if (Many) {
        std::string Counted = Expanded(Terminal, Many, 1, Count);
        if (!One || Counted.size() < Step.size() * static_cast<std::size_t>(Count)) {
            Move += Counted;
            return true;
        }
    }
    for (int Index = 0; Index < Count; ++Index) Move += Step;
    return true;
}

// From a known place to the target: rows first, then columns (or the column's address).
static bool RelativeMove(const CursorTerminal& Terminal, CursorPlace From, CursorPlace To, std::string& Move) {
    bool Rows = To.Row < From.Row ? StepMove(Terminal, Terminal.UpOne, Terminal.UpMany, From.Row - To.Row, Move)
                                  : StepMove(Terminal, Terminal.DownOne, Terminal.DownMany, To.Row - From.Row, Move);
    if (!Rows) return false;
    std::string Columns;
    bool Found = To.Column < From.Column
                     ? StepMove(Terminal, Terminal.LeftOne, Terminal.LeftMany, From.Column - To.Column, Columns)
                     : StepMove(Terminal, Terminal.RightOne, Terminal.RightMany, To.Column - From.Column, Columns);
    if (Terminal.ColumnAddress && To.Column != From.Column) {
        std::string Address = Expanded(Terminal, Terminal.ColumnAddress, 1, To.Column);
        if (!Found || Address.size() < Columns.size()) Columns = Address;
        Found = true;
    }
    Move += Columns;
    return Found;
}

std::string CursorMove(const CursorTerminal& Terminal, CursorPlace From, CursorPlace To) {
    if (From == To) return {};
    std::string Best = Expanded(Terminal, Terminal.Address, 2, To.Row, To.Column);
    auto Consider = [&Best](bool Possible, const std::string& Move) {
        if (Possible && Move.size() < Best.size()) Best = Move;
    };
    bool Known = CursorKnown(From);
    std::string Move;
    if (Known) Consider(RelativeMove(Terminal, From, To, Move), Move);
    if (Known && Terminal.CarriageReturn) {
        Move = Expanded(Terminal, Terminal.CarriageReturn);
        Consider(RelativeMove(Terminal, {From.Row, 0}, To, Move), Move);
    }
    if (Terminal.Home) {
        Move = Expanded(Terminal, Terminal.Home);
        Consider(RelativeMove(Terminal, {0, 0}, To, Move), Move);
    }
    return Best;
}
