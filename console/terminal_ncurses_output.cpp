// The ncursesw back end's writer: the terminal description's output strings,
// the pen (a TextAttr as the nearest look the terminal offers), each code page
// 437 byte as its glyph, the cursor's shape, and the way out of full-screen
// mode with the final page. Curses does not draw: its refresh ends by putting
// the terminal back to plain colours, which costs more than the change itself
// when one character is typed into a coloured field. What goes to the
// terminal is collected in TerminalOutput and written once per update.
// Terminal rows and columns are 0-based; the cell page's are 1-based.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "console/break_signals.h"
#include "console/code_page_437.h"
#include "console/terminal_parameters.h"
#include "console/terminal_ncurses_state.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>  // last: it defines many lower-case macros

TerminalAbilities Terminal;
ShownTerminal Shown;
std::string TerminalOutput;

const char* TerminalString(const char* Name) {
    const char* Value = tigetstr(Name);
    return Value != nullptr && Value != reinterpret_cast<const char*>(-1) ? Value : nullptr;
}

static int AppendToOutput(int Char) {
    TerminalOutput += static_cast<char>(Char);
    return Char;
}

// Only padding ($<...>) needs the library's output routine; any other string
// goes out as it stands, which is what that routine would send.
static bool HasPadding(const char* String) { return std::strstr(String, "$<") != nullptr; }

void SendString(const char* String) {
    if (String == nullptr) return;
    if (HasPadding(String))
        tputs(String, 1, AppendToOutput);
    else
        TerminalOutput += String;
}

// A stalled terminal (flow control, a full pseudo-terminal) is waited for,
// unless a signal wants attention: its handling redraws the page anyway or
// ends the program, and must not wait for a reader that may never come.
void FlushTerminalOutput() {
    std::size_t Done = 0;
    while (Done < TerminalOutput.size()) {
        ssize_t Wrote = write(STDOUT_FILENO, TerminalOutput.data() + Done, TerminalOutput.size() - Done);
        if (Wrote > 0) {
            Done += static_cast<std::size_t>(Wrote);
        } else if (Wrote < 0 && errno == EINTR) {
            continue;
        } else if (Wrote < 0 && errno == EAGAIN && CaughtSignal == 0) {
            pollfd Output = {STDOUT_FILENO, POLLOUT, 0};
            poll(&Output, 1, 100);
        } else {
            if (Wrote < 0 && errno == EAGAIN) ForgetShownTerminal();  // cut short: draw it all again
            break;  // otherwise the terminal has gone; the next key read notices
        }
    }
    TerminalOutput.clear();
}

// The cursor-move module expands parameterised strings through this. It
// weighs every way of making each move, so the same few strings come back
// with the same parameters again and again. A plain string (no padding, no
// arithmetic: terminal_parameters.h) is filled in directly. For the rest,
// tiparm and tputs cost many times a look-up, so each expansion with at most
// one parameter is kept, in a table with a slot for each string and parameter
// (the newest kept where two meet). The absolute address (two parameters)
// goes to a different cell at nearly every move and is not kept. The
// description's strings stay where they are for the whole run; they are told
// apart by the order they were first asked for, so that the table fills the
// same way at every run. The table needs no constructing: its pages are
// touched only once a slot is used.
struct KeptExpansion {
    int String;  // the string's number + 1; 0: an empty slot
    int ParameterCount;
    int Parameter;
    uint8_t Length;
    char Bytes[19];
};
static KeptExpansion KeptExpansions[256];
static const char* KeptStrings[16];
static int KeptStringCount = 0;

static int KeptStringNumber(const char* String) {
    for (int Number = 0; Number < KeptStringCount; ++Number)
        if (KeptStrings[Number] == String) return Number;
    if (KeptStringCount == static_cast<int>(sizeof KeptStrings / sizeof KeptStrings[0])) return -1;
    KeptStrings[KeptStringCount] = String;
    return KeptStringCount++;
}

static std::string Expansion(const char* String, int ParameterCount, int First, int Second) {
    std::size_t Mark = TerminalOutput.size();
    SendString(ParameterCount == 0 ? String : ParameterCount == 1 ? tiparm(String, First) : tiparm(String, First, Second));
    std::string Bytes = TerminalOutput.substr(Mark);
    TerminalOutput.resize(Mark);
    return Bytes;
}

static std::string ExpandString(const char* String, int ParameterCount, int First, int Second) {
    if (ParameterCount == 0 && !HasPadding(String)) return String;
    std::string Plain;
    if (ParameterCount > 0 && FillPlainParameters(String, ParameterCount, First, Second, Plain)) return Plain;
    int Number = ParameterCount <= 1 ? KeptStringNumber(String) : -1;
    if (Number < 0) return Expansion(String, ParameterCount, First, Second);
    int Parameter = ParameterCount == 1 ? First : 0;
    auto Slot = static_cast<unsigned>(Number * 61 + Parameter) % (sizeof KeptExpansions / sizeof KeptExpansions[0]);
    KeptExpansion& Kept = KeptExpansions[Slot];
    if (Kept.String == Number + 1 && Kept.ParameterCount == ParameterCount && Kept.Parameter == Parameter)
        return std::string(Kept.Bytes, Kept.Length);
    std::string Bytes = Expansion(String, ParameterCount, First, Second);
    if (Bytes.size() <= sizeof Kept.Bytes) {
        Kept.String = Number + 1;
        Kept.ParameterCount = ParameterCount;
        Kept.Parameter = Parameter;
        Kept.Length = static_cast<uint8_t>(Bytes.size());
        std::memcpy(Kept.Bytes, Bytes.data(), Bytes.size());
    }
    return Bytes;
}

void SendWithParameter(const char* String, int Parameter) {
    if (String) TerminalOutput += ExpandString(String, 1, Parameter, 0);
}

// A line feed moves down one row only while the terminal driver leaves it
// alone; with ONLCR it would also return to the first column.
static void LearnCursorMoves() {
    CursorTerminal& Cursor = Terminal.Cursor;
    Cursor.Address = tigetstr("cup");
    Cursor.Home = TerminalString("home");
    Cursor.CarriageReturn = TerminalString("cr");
    Cursor.LeftOne = TerminalString("cub1");
    Cursor.LeftMany = TerminalString("cub");
    Cursor.RightOne = TerminalString("cuf1");
    Cursor.RightMany = TerminalString("cuf");
    Cursor.UpOne = TerminalString("cuu1");
    Cursor.UpMany = TerminalString("cuu");
    Cursor.DownOne = TerminalString("cud1");
    Cursor.DownMany = TerminalString("cud");
    Cursor.ColumnAddress = TerminalString("hpa");
    termios Modes{};
    bool Translated = tcgetattr(STDOUT_FILENO, &Modes) != 0 || ((Modes.c_oflag & OPOST) && (Modes.c_oflag & ONLCR));
    if (Cursor.DownOne && std::strchr(Cursor.DownOne, '\n') && Translated) Cursor.DownOne = nullptr;
    Cursor.AutomaticMargins = tigetflag("am") > 0;
    Cursor.DelaysWrap = tigetflag("xenl") > 0;
    Cursor.Expand = ExpandString;
}

// Which glyphs the locale can encode, each one column wide, and their bytes;
// the rest are drawn as look-alikes. A page uses a few dozen of the 256, so
// each is asked of the locale when it is first drawn.
static void LearnGlyphs() {
    for (EncodedGlyph& Encoded : Terminal.Glyphs) Encoded.Learned = false;
}

const EncodedGlyph& GlyphOf(uint8_t Byte) {
    EncodedGlyph& Encoded = Terminal.Glyphs[Byte];
    if (!Encoded.Learned) {
        wchar_t Glyph = static_cast<wchar_t>(CodePage437Glyphs[Byte]);
        std::mbstate_t State{};
        std::size_t Length = std::wcrtomb(Encoded.Bytes, Glyph, &State);
        Encoded.Length = Length != static_cast<std::size_t>(-1) && wcwidth(Glyph) == 1 ? static_cast<uint8_t>(Length) : 0;
        Encoded.Learned = true;
    }
    return Encoded;
}

void LearnTerminalOutput() {
    Terminal.ResetAttributes = TerminalString("sgr0");
    Terminal.ForegroundColour = TerminalString("setaf");
    Terminal.BackgroundColour = TerminalString("setab");
    int Colours = tigetnum("colors");
    // NO_COLOR (set and not empty) asks for the monochrome mapping.
    const char* NoColour = std::getenv("NO_COLOR");
    Terminal.Colour = Terminal.ForegroundColour && Terminal.BackgroundColour && Colours >= 8 &&
                      !(NoColour && *NoColour);
    Terminal.SixteenColours = Terminal.Colour && Colours >= 16;
    Terminal.BoldOn = TerminalString("bold");
    Terminal.BlinkOn = TerminalString("blink");
    Terminal.ReverseOn = TerminalString("rev");
    Terminal.BackColourErase = tigetflag("bce") > 0;
    Terminal.EraseCharacters = TerminalString("ech");
    Terminal.EraseToLineEnd = TerminalString("el");
    std::memset(Terminal.LineDrawingChars, 0, sizeof Terminal.LineDrawingChars);
    const char* Pairs = TerminalString("acsc");
    Terminal.LineDrawingOn = TerminalString("smacs");
    Terminal.LineDrawingOff = TerminalString("rmacs");
    if (Pairs && Terminal.LineDrawingOn && Terminal.LineDrawingOff) {
        for (; Pairs[0] && Pairs[1]; Pairs += 2) {
            auto Letter = static_cast<unsigned char>(Pairs[0]);
            if (Letter < 128) Terminal.LineDrawingChars[Letter] = Pairs[1];
        }
    }
    const char* Clear = TerminalString("clear");
    Terminal.Clear = Clear ? Clear : "\033[H\033[2J";
    static const char* const Shapes[3] = {"civis", "cnorm", "cvvis"};
    for (int Shape = 0; Shape < 3; ++Shape) Terminal.CursorShapes[Shape] = TerminalString(Shapes[Shape]);
    Terminal.CursorStyle = TerminalString("Ss");
    LearnCursorMoves();
    LearnGlyphs();
}

void ForgetShownTerminal() {
    Shown.PenAttr = -1;
    Shown.LineDrawing = false;
    Shown.Cursor = {};
    Shown.PageValid = false;
    Shown.CursorVisibility = -1;
}

// PC colour order (black, blue, green, cyan, red, magenta, brown, light grey) in curses numbers.
static constexpr short CursesColours[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                           COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// Backgrounds drawn as reverse video without colour: the four light ones.
static constexpr bool LightBackgrounds[8] = {false, false, true, true, false, false, true, true};

Pen PenOf(uint8_t Attr) {
    Pen Look;
    int Foreground = Attr & 0x0F;
    int Background = (Attr >> 4) & 7;
    Look.Blink = (Attr & 0x80) != 0;
    if (!Terminal.Colour) {
        Look.Bold = (Foreground & 8) != 0;
        Look.Reverse = LightBackgrounds[Background];
        return Look;
    }
    if (!Terminal.SixteenColours && (Foreground & 8)) {
        Look.Bold = true;
        Foreground &= 7;
    }
    Look.Foreground = CursesColours[Foreground & 7] + (Foreground & 8);
    Look.Background = CursesColours[Background];
    return Look;
}

void SetPen(uint8_t Attr) {
    if (Shown.PenAttr == Attr) return;
    Pen Want = PenOf(Attr);
    Pen Have = Shown.PenAttr < 0 ? Pen{} : PenOf(static_cast<uint8_t>(Shown.PenAttr));
    bool Reset = Shown.PenAttr < 0 || (Have.Bold && !Want.Bold) || (Have.Blink && !Want.Blink) ||
                 (Have.Reverse && !Want.Reverse);
    if (Reset) {
        SendString(Terminal.ResetAttributes);
        Shown.LineDrawing = false;
        Have = Pen{};
    }
    if (Want.Bold && !Have.Bold) SendString(Terminal.BoldOn);
    if (Want.Blink && !Have.Blink) SendString(Terminal.BlinkOn);
    if (Want.Reverse && !Have.Reverse) SendString(Terminal.ReverseOn);
    if (Want.Foreground >= 0 && Want.Foreground != Have.Foreground)
        SendWithParameter(Terminal.ForegroundColour, Want.Foreground);
    if (Want.Background >= 0 && Want.Background != Have.Background)
        SendWithParameter(Terminal.BackgroundColour, Want.Background);
    Shown.PenAttr = Attr;
}

void ResetPen() {
    SendString(Terminal.ResetAttributes);
    Shown.LineDrawing = false;
    Shown.PenAttr = -1;
}

void AppendGlyphText(std::string& Text, uint8_t Char) {
    const EncodedGlyph& Encoded = GlyphOf(Char);
    if (Encoded.Length > 0)
        Text.append(Encoded.Bytes, Encoded.Length);
    else
        Text += CodePage437LookAlikes[Char].Ascii;
}

void SendGlyph(uint8_t Char) {
    char LineDrawing = GlyphOf(Char).Length > 0 ? 0 : CodePage437LookAlikes[Char].LineDrawing;
    char Shape = LineDrawing ? Terminal.LineDrawingChars[static_cast<unsigned char>(LineDrawing)] : 0;
    if (Shape != 0) {
        if (!Shown.LineDrawing) SendString(Terminal.LineDrawingOn);
        Shown.LineDrawing = true;
        TerminalOutput += Shape;
        return;
    }
    if (Shown.LineDrawing) SendString(Terminal.LineDrawingOff);
    Shown.LineDrawing = false;
    AppendGlyphText(TerminalOutput, Char);
}

void MoveCursorTo(int Row, int Column) {
    TerminalOutput += CursorMove(Terminal.Cursor, Shown.Cursor, {Row, Column});
    Shown.Cursor = {Row, Column};
}

// The "very visible" cursor is only blinking on many terminals; where the
// terminal sets cursor styles (Ss), the block is asked for outright, and the
// terminal's own style is put back afterwards.
void SetCursorVisibility(int Visibility) {
    if (Visibility == Shown.CursorVisibility) return;
    SendString(Terminal.CursorShapes[Visibility]);
    if ((Visibility == 2 || Shown.CursorVisibility == 2) && Terminal.CursorStyle)
        SendString(tiparm(Terminal.CursorStyle, Visibility == 2 ? 2 : 0));
    Shown.CursorVisibility = Visibility;
}

void GiveTerminalBack() {
    SetCursorVisibility(1);
    if (Shown.LineDrawing) SendString(Terminal.LineDrawingOff);
    SendString(Terminal.ResetAttributes);
    TerminalOutput += BracketedPasteOff;
    FlushTerminalOutput();
    endwin();
    std::fflush(stdout);
}

// Terminal strings that curses does not send itself go out through standard output.
static int PutToStandardOutput(int Char) { return std::putchar(Char); }

static bool FinalRowIsBlank(int Row) {
    for (int Column = 1; Column <= ScreenWidth; ++Column) {
        uint8_t Char = CellChar(Column, Row);
        if (Char != ' ' && Char != 0 && Char != 0xFF) return false;
    }
    return true;
}

// A row of the final page in the locale's encoding, trailing blanks left off.
static std::string FinalPageRow(int Row) {
    std::string Text = ScreenRowText(Row);
    while (!Text.empty() && (Text.back() == ' ' || Text.back() == 0 || Text.back() == '\xFF')) Text.pop_back();
    std::string Encoded;
    for (char Char : Text) AppendGlyphText(Encoded, static_cast<uint8_t>(Char));
    return Encoded;
}

// Cleared, then the rows through the one after the last non-blank row, so
// that an empty line precedes the prompt.
void WriteFinalPage() {
    tputs(Terminal.Clear, 1, PutToStandardOutput);
    int LastRow = ScreenHeight;
    while (LastRow > 0 && FinalRowIsBlank(LastRow)) --LastRow;
    int Through = LastRow == 0 ? 0 : (LastRow + 1 < ScreenHeight ? LastRow + 1 : ScreenHeight);
    for (int Row = 1; Row <= Through; ++Row) {
        std::fputs(FinalPageRow(Row).c_str(), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

void BackendBell() {
    if (Session.Started && !Session.Suspended) beep();
}
