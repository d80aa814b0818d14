// The real terminal back end over ncursesw. It takes the terminal over, draws
// the 80 x 25 cell page at the top left (only the cells that changed since the
// last time), shows each code page 437 byte as its glyph and each TextAttr as
// the nearest the terminal offers, reads keys and hands them on as PC codes,
// and gives the terminal back on every way out. Curses rows and columns here
// are 0-based; the cell page's are 1-based.
#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "console/cell_screen.h"
#include "console/code_page_437.h"
#include "console/key_translation.h"
#include "console/keyboard.h"
#include "console/terminal_backend.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>  // last: it defines many lower-case macros

static bool Started = false;
static bool GlyphShown[256];  // the locale can show the byte's Unicode glyph in one column
static uint8_t ShownPage[ScreenPageBytes];
static bool ShownPageValid = false;
static bool ShowingEnlargeRequest = false;
static int ShownCursorVisibility = -1;
static std::string ClearString;

static bool ColourTerminal = false;
static bool SixteenColours = false;
static short ColourPairs[16][8];  // 0: not allocated yet
static int NextColourPair = 1;

// PC colour order (black, blue, green, cyan, red, magenta, brown, light grey) in curses numbers.
static constexpr short CursesColours[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                           COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// Backgrounds drawn as reverse video without colour: the four light ones.
static constexpr bool LightBackgrounds[8] = {false, false, true, true, false, false, true, true};

static constexpr int WaitSliceMilliseconds = 200;
static constexpr int EscapeDelayMilliseconds = 25;

[[noreturn]] static void RefuseTerminal(const char* Type, const char* Reason) {
    std::fprintf(stderr, "kivora: cannot run on terminal type \"%s\": %s\n", Type, Reason);
    std::exit(1);
}

static bool HasString(const char* Capability) {
    const char* Value = tigetstr(Capability);
    return Value != nullptr && Value != reinterpret_cast<const char*>(-1);
}

// Terminal strings that curses does not send itself go out through standard output.
static int PutToStandardOutput(int Char) { return std::putchar(Char); }

// Looks the terminal up before curses writes anything to it.
static void CheckTerminal() {
    const char* Type = std::getenv("TERM");
    if (Type == nullptr || *Type == 0) RefuseTerminal("", "TERM is not set");
    int Error = 0;
    if (setupterm(Type, STDOUT_FILENO, &Error) != OK)
        RefuseTerminal(Type, Error == 0 ? "it is not in the terminal database"
                                        : "the terminal database cannot be found");
    bool HardCopy = tigetflag("hc") > 0;
    bool Addressable = HasString("cup");
    del_curterm(cur_term);
    if (HardCopy) RefuseTerminal(Type, "it is a hard-copy terminal");
    if (!Addressable) RefuseTerminal(Type, "it has no cursor addressing, which a full-screen program needs");
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        RefuseTerminal(Type, "standard input and output must be a terminal");
}

// Which glyphs the locale can encode, each one column wide; the rest are drawn as look-alikes.
static void FindShownGlyphs() {
    for (int Byte = 0; Byte < 256; ++Byte) {
        wchar_t Glyph = static_cast<wchar_t>(CodePage437Glyphs[Byte]);
        char Encoded[MB_LEN_MAX];
        std::mbstate_t State{};
        GlyphShown[Byte] = std::wcrtomb(Encoded, Glyph, &State) != static_cast<std::size_t>(-1) && wcwidth(Glyph) == 1;
    }
}

// Key codes the terminal description gives Ctrl-Left and Ctrl-Right, and the
// common sequences curses does not know yet, taught to it under codes of our own.
static void LearnTerminalKeys() {
    ForgetLearnedTerminalKeys();
    for (const NamedTerminalKey& Key : NamedTerminalKeys) {
        if (!HasString(Key.Capability)) continue;
        int Code = key_defined(tigetstr(Key.Capability));
        if (Code > 0) LearnTerminalKey(Code, Key.ScanCode);
    }
    int Index = 0;
    for (const TerminalKeySequence& Key : TerminalKeySequences) {
        int Code = key_defined(Key.Sequence);
        if (Code == 0 && define_key(Key.Sequence, TaughtKeyCodeBase + Index) == OK)
            LearnTerminalKey(TaughtKeyCodeBase + Index, Key.ScanCode);
        else if (Code > 0 && TranslateTerminalKey(true, static_cast<uint32_t>(Code)).Action == KeyAction::Ignore)
            LearnTerminalKey(Code, Key.ScanCode);
        ++Index;
    }
}

static void RestoreAtExit() { BackendStop(false); }

void BackendStart() {
    if (Started) return;
    // The character type is all curses needs; numbers and dates keep the C
    // conventions that the rest of the program is written for.
    std::setlocale(LC_CTYPE, "");
    CheckTerminal();
    if (newterm(nullptr, stdout, stdin) == nullptr) RefuseTerminal(std::getenv("TERM"), "curses cannot start on it");
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    set_escdelay(EscapeDelayMilliseconds);
    if (has_colors() && start_color() == OK) {
        use_default_colors();
        ColourTerminal = true;
        SixteenColours = COLORS >= 16;
    }
    ClearString = HasString("clear") ? tigetstr("clear") : "\033[H\033[2J";
    FindShownGlyphs();
    LearnTerminalKeys();
    // Ours replace the handlers curses installs, so that every signal ends through CheckBreak.
    InstallBreakHandlers();
    static bool SafetyNetRegistered = false;
    if (!SafetyNetRegistered) SafetyNetRegistered = std::atexit(RestoreAtExit) == 0;
    ShownPageValid = false;
    ShownCursorVisibility = -1;
    Started = true;
}

static short ColourPair(int Foreground, int Background) {
    short& Pair = ColourPairs[Foreground][Background];
    if (Pair == 0 && NextColourPair < COLOR_PAIRS) {
        short CursesForeground = static_cast<short>(CursesColours[Foreground & 7] + (Foreground & 8));
        if (init_pair(static_cast<short>(NextColourPair), CursesForeground, CursesColours[Background]) == OK)
            Pair = static_cast<short>(NextColourPair++);
    }
    return Pair;  // 0, the terminal's own colours, once the pairs have run out
}

static void CellLook(uint8_t Attr, attr_t& Attributes, short& Pair) {
    int Foreground = Attr & 0x0F;
    int Background = (Attr >> 4) & 7;
    Attributes = (Attr & 0x80) ? A_BLINK : A_NORMAL;
    Pair = 0;
    if (!ColourTerminal) {
        if (Foreground & 8) Attributes |= A_BOLD;
        if (LightBackgrounds[Background]) Attributes |= A_REVERSE;
        return;
    }
    if (!SixteenColours && (Foreground & 8)) {
        Attributes |= A_BOLD;
        Foreground &= 7;
    }
    Pair = ColourPair(Foreground, Background);
}

static void DrawCell(int Row, int Column, uint8_t Char, uint8_t Attr) {
    attr_t Attributes;
    short Pair;
    CellLook(Attr, Attributes, Pair);
    if (GlyphShown[Char]) {
        wchar_t Glyph[2] = {static_cast<wchar_t>(CodePage437Glyphs[Char]), 0};
        cchar_t Cell;
        setcchar(&Cell, Glyph, Attributes, Pair, nullptr);
        mvwadd_wch(stdscr, Row, Column, &Cell);
        return;
    }
    const CodePage437LookAlike& LookAlike = CodePage437LookAlikes[Char];
    chtype Shown = LookAlike.LineDrawing ? NCURSES_ACS(LookAlike.LineDrawing) : static_cast<chtype>(LookAlike.Ascii);
    mvwaddch(stdscr, Row, Column, Shown | Attributes | static_cast<chtype>(COLOR_PAIR(Pair)));
}

// 0 hidden, 1 normal, 2 block (the insert-mode shape, scan lines 4 to 7).
static int CursorVisibility() {
    if (ConsoleCursorShape & 0x2000) return 0;
    return (ConsoleCursorShape & 0x1F1F) == 0x0407 ? 2 : 1;
}

// curs_set(2) only makes the cursor "very visible", which many terminals show
// as blinking; where the terminal sets cursor styles (Ss), the block is asked
// for outright, and the terminal's own style is put back afterwards.
static void SetCursorVisibility(int Visibility) {
    if (Visibility == ShownCursorVisibility) return;
    curs_set(Visibility);
    if ((Visibility == 2 || ShownCursorVisibility == 2) && HasString("Ss")) {
        tputs(tiparm(tigetstr("Ss"), Visibility == 2 ? 2 : 0), 1, PutToStandardOutput);
        std::fflush(stdout);
    }
    ShownCursorVisibility = Visibility;
}

static void ShowCursor() {
    SetCursorVisibility(CursorVisibility());
    wmove(stdscr, std::clamp(CursorRow, 1, ScreenHeight) - 1, std::clamp(CursorColumn, 1, ScreenWidth) - 1);
}

static void ShowEnlargeRequest() {
    char Text[96];
    std::snprintf(Text, sizeof Text, "Please enlarge the terminal to %d x %d (now %d x %d).", ScreenWidth, ScreenHeight,
                  COLS, LINES);
    werase(stdscr);
    wattrset(stdscr, A_NORMAL);
    mvwaddstr(stdscr, 0, 0, Text);  // wraps on a narrow terminal
    ShowingEnlargeRequest = true;
    ShownPageValid = false;
    wrefresh(stdscr);
}

void BackendPresent() {
    if (!Started) return;
    if (LINES < ScreenHeight || COLS < ScreenWidth) {
        ShowEnlargeRequest();
        return;
    }
    if (!ShownPageValid) werase(stdscr);  // also clears what lies beyond the page
    ShowingEnlargeRequest = false;
    for (int Offset = 0; Offset < ScreenPageBytes; Offset += 2) {
        uint8_t Char = ScreenPage[Offset];
        uint8_t Attr = ScreenPage[Offset + 1];
        if (ShownPageValid && ShownPage[Offset] == Char && ShownPage[Offset + 1] == Attr) continue;
        int Cell = Offset / 2;
        DrawCell(Cell / ScreenWidth, Cell % ScreenWidth, Char, Attr);
    }
    std::memcpy(ShownPage, ScreenPage, ScreenPageBytes);
    ShownPageValid = true;
    ShowCursor();
    wrefresh(stdscr);
}

// A row of the final page in the locale's encoding, trailing blanks left off.
static std::string FinalPageRow(int Row) {
    std::string Text = ScreenRowText(Row);
    while (!Text.empty() && (Text.back() == ' ' || Text.back() == 0 || Text.back() == '\xFF')) Text.pop_back();
    std::string Encoded;
    for (char Char : Text) {
        uint8_t Byte = static_cast<uint8_t>(Char);
        char Buffer[MB_LEN_MAX];
        std::mbstate_t State{};
        std::size_t Length = GlyphShown[Byte]
                                 ? std::wcrtomb(Buffer, static_cast<wchar_t>(CodePage437Glyphs[Byte]), &State)
                                 : static_cast<std::size_t>(-1);
        if (Length == static_cast<std::size_t>(-1))
            Encoded += CodePage437LookAlikes[Byte].Ascii;
        else
            Encoded.append(Buffer, Length);
    }
    return Encoded;
}

static bool RowIsBlank(int Row) {
    for (int Column = 1; Column <= ScreenWidth; ++Column) {
        uint8_t Char = CellChar(Column, Row);
        if (Char != ' ' && Char != 0 && Char != 0xFF) return false;
    }
    return true;
}

// The final page on the ordinary screen: cleared, then the rows through the
// one after the last non-blank row, so that an empty line precedes the prompt.
static void WriteFinalPage() {
    tputs(ClearString.c_str(), 1, PutToStandardOutput);
    int LastRow = ScreenHeight;
    while (LastRow > 0 && RowIsBlank(LastRow)) --LastRow;
    int Through = LastRow == 0 ? 0 : std::min(LastRow + 1, ScreenHeight);
    for (int Row = 1; Row <= Through; ++Row) {
        std::fputs(FinalPageRow(Row).c_str(), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

void BackendStop(bool ShowFinalPage) {
    if (!Started) return;
    Started = false;
    SetCursorVisibility(1);
    endwin();
    std::fflush(stdout);
    if (ShowFinalPage) WriteFinalPage();
}

// After a read failed at once instead of waiting: true when the terminal has
// gone (the other end of a pseudo-terminal closed, or input at its end).
static bool InputGone(int& QuickFailures) {
    pollfd Input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&Input, 1, 0) > 0 && (Input.revents & (POLLHUP | POLLERR | POLLNVAL))) return true;
    return ++QuickFailures >= 8;
}

void BackendFetchKeys(bool Wait) {
    if (!Started) return;
    using Clock = std::chrono::steady_clock;
    bool GotKey = false;
    int QuickFailures = 0;
    while (PendingSignal == 0) {
        bool Blocking = Wait && !GotKey;
        wtimeout(stdscr, Blocking ? WaitSliceMilliseconds : 0);
        Clock::time_point Before = Clock::now();
        wint_t Value = 0;
        int Result = wget_wch(stdscr, &Value);
        if (Result == ERR) {
            if (!Blocking) return;
            if (Clock::now() - Before >= std::chrono::milliseconds(WaitSliceMilliseconds / 4)) {
                QuickFailures = 0;  // an ordinary time-out
            } else if (PendingSignal == 0 && InputGone(QuickFailures)) {
                PendingSignal = SIGHUP;  // a hang-up ends the program like SIGHUP
            }
            continue;
        }
        QuickFailures = 0;
        PcKey Key = TranslateTerminalKey(Result == KEY_CODE_YES, static_cast<uint32_t>(Value));
        // Keys typed while the page cannot be seen are dropped, all but Break (Ctrl-\).
        bool Break = Key.Action == KeyAction::Plain && Key.Code == 28;
        if (ShowingEnlargeRequest && Key.Action != KeyAction::Resize && !Break) continue;
        switch (Key.Action) {
        case KeyAction::Plain:
            PushKey(Key.Code);
            GotKey = true;
            break;
        case KeyAction::Extended:
            PushExtendedKey(Key.Code);
            GotKey = true;
            break;
        case KeyAction::Refuse:
            beep();
            break;
        case KeyAction::Resize:
            ShownPageValid = false;
            clearok(curscr, TRUE);
            BackendPresent();
            break;
        case KeyAction::Ignore:
            break;
        }
    }
}

void BackendBell() {
    if (Started) beep();
}
