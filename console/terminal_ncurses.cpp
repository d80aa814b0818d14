// The real terminal back end over ncursesw. It takes the terminal over, draws
// the 80 x 25 cell page at the top left (only the cells that changed since the
// last time, through the terminal description's own strings), shows each code
// page 437 byte as its glyph and each TextAttr as the nearest the terminal
// offers, reads the terminal's bytes itself and hands them on as PC codes,
// and gives the terminal back on every way out. Terminal rows and columns here are
// 0-based; the cell page's are 1-based.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "console/cell_screen.h"
#include "console/code_page_437.h"
#include "console/key_translation.h"
#include "console/keyboard.h"
#include "console/row_fit.h"
#include "console/terminal_backend.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>  // last: it defines many lower-case macros

static bool Started = false;
static bool Suspended = false;  // the terminal is given back while the process is stopped
static bool GlyphShown[256];  // the locale can show the byte's Unicode glyph in one column
static uint8_t ShownPage[ScreenPageBytes];
static bool ShownPageValid = false;
static bool ShowingEnlargeRequest = false;
// The page rows the terminal shows, top to bottom: all 25, or on a terminal
// of fewer rows the page without some of its empty rows (row_fit.h). The
// drawing below reads page row Rows[M] and puts it on terminal row M;
// ShownPage holds what each terminal row shows.
static RowFit ShownRows;
static int ShownCursorVisibility = -1;
static std::string ClearString;

static bool ColourTerminal = false;
static bool SixteenColours = false;

// PC colour order (black, blue, green, cyan, red, magenta, brown, light grey) in curses numbers.
static constexpr short CursesColours[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                           COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// Backgrounds drawn as reverse video without colour: the four light ones.
static constexpr bool LightBackgrounds[8] = {false, false, true, true, false, false, true, true};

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
    // setupterm's answer: 1 a hard-copy terminal, 0 a type the database lacks, -1 no database.
    if (setupterm(Type, STDOUT_FILENO, &Error) != OK)
        RefuseTerminal(Type, Error == 1   ? "it is a hard-copy terminal"
                             : Error == 0 ? "it is not in the terminal database"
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

// What the terminal has sent and not yet been taken as keys: the unfinished
// start of a key sequence or of a character, waiting for its next byte.
static std::string InputBytes;
static std::chrono::steady_clock::time_point InputDeadline;  // when the waiting bytes stop waiting
static int EscapeDelay = DefaultEscapeDelayMilliseconds;
static bool InputIsUtf8 = false;

// The key sequences: the keypad's as the terminal description names them,
// the keypad's usual ones, the description's other keys, then the common
// sequences it may not list. Keys are read from the bytes by our
// own code, not by curses, so that a broken character cannot swallow the key
// after it and the wait for input needs no periodic wake-up.
static void LearnTerminalKeys() {
    ForgetLearnedKeySequences();
    for (const KeyCapability& Key : KeypadCapabilities)
        if (HasString(Key.Capability)) LearnKeySequence(tigetstr(Key.Capability), Key.Key);
    for (const KeySequence& Key : KeypadSequences) LearnKeySequence(Key.Sequence, Key.Key);
    for (const KeyCapability& Key : KeyCapabilities)
        if (HasString(Key.Capability)) LearnKeySequence(tigetstr(Key.Capability), Key.Key);
    for (const KeySequence& Key : TerminalKeySequences) LearnKeySequence(Key.Sequence, Key.Key);
    EscapeDelay = EscapeDelayFrom(std::getenv("ESCDELAY"));
    InputIsUtf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    InputBytes.clear();
}

// The page is drawn by our own code, not by curses' refresh: curses ends
// every refresh by putting the terminal back to plain colours, which costs
// more than the change itself when one character is typed into a coloured
// field. Curses is kept for the terminal modes and description. What the
// terminal shows is tracked here: the cells, the pen and the cursor, so that
// an update sends only the cells that changed and the pen changes they need.
static std::string Pending;      // bytes for the terminal, written at the end of an update
static int PenAttr = -1;         // the TextAttr the terminal's pen draws in; -1 unknown
static bool AlternateCharset = false;  // the line-drawing set is selected
static int TerminalRow = -1;     // where the terminal's cursor is, 0-based; -1 unknown
static int TerminalColumn = -1;
static const char* CursorAddress = nullptr;
static const char* ResetAttributes = nullptr;
static const char* ForegroundString = nullptr;
static const char* BackgroundString = nullptr;
static const char* BoldOn = nullptr;
static const char* BlinkOn = nullptr;
static const char* ReverseOn = nullptr;
static const char* EraseCharacters = nullptr;
static const char* EraseToLineEnd = nullptr;
static bool BackColourErase = false;  // erasing leaves the pen's background, not the terminal's own
static const char* LineDrawingOn = nullptr;
static const char* LineDrawingOff = nullptr;
static bool SkipLastCell = false;  // writing the terminal's bottom-right cell would scroll it
static char LineDrawingChars[128];  // the terminal's character for each VT100 line-drawing letter

static const char* StringCapability(const char* Name) { return HasString(Name) ? tigetstr(Name) : nullptr; }

static int AppendToPending(int Char) {
    Pending += static_cast<char>(Char);
    return Char;
}

static void Send(const char* Capability) {
    if (Capability) tputs(Capability, 1, AppendToPending);
}

static void WritePending() {
    std::size_t Done = 0;
    while (Done < Pending.size()) {
        ssize_t Wrote = write(STDOUT_FILENO, Pending.data() + Done, Pending.size() - Done);
        if (Wrote > 0) {
            Done += static_cast<std::size_t>(Wrote);
        } else if (Wrote < 0 && errno == EINTR) {
            continue;
        } else if (Wrote < 0 && errno == EAGAIN) {
            pollfd Output = {STDOUT_FILENO, POLLOUT, 0};
            poll(&Output, 1, 100);
        } else {
            break;  // the terminal has gone; the next key read notices
        }
    }
    Pending.clear();
}

static void LearnCursorMoves();

static void LearnTerminalOutput() {
    CursorAddress = tigetstr("cup");
    ResetAttributes = StringCapability("sgr0");
    ForegroundString = StringCapability("setaf");
    BackgroundString = StringCapability("setab");
    int Colours = tigetnum("colors");
    ColourTerminal = ForegroundString && BackgroundString && Colours >= 8;
    SixteenColours = ColourTerminal && Colours >= 16;
    BoldOn = StringCapability("bold");
    BlinkOn = StringCapability("blink");
    ReverseOn = StringCapability("rev");
    BackColourErase = tigetflag("bce") > 0;
    EraseCharacters = StringCapability("ech");
    EraseToLineEnd = StringCapability("el");
    SkipLastCell = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    std::memset(LineDrawingChars, 0, sizeof LineDrawingChars);
    const char* Pairs = StringCapability("acsc");
    LineDrawingOn = StringCapability("smacs");
    LineDrawingOff = StringCapability("rmacs");
    if (Pairs && LineDrawingOn && LineDrawingOff) {
        for (; Pairs[0] && Pairs[1]; Pairs += 2) {
            auto Letter = static_cast<unsigned char>(Pairs[0]);
            if (Letter < 128) LineDrawingChars[Letter] = Pairs[1];
        }
    }
    LearnCursorMoves();
}

// The look of a TextAttr on this terminal.
struct Pen {
    int Foreground = -1;  // terminal colour number; -1 none
    int Background = -1;
    bool Bold = false;
    bool Blink = false;
    bool Reverse = false;
};

static Pen PenOf(uint8_t Attr) {
    Pen Look;
    int Foreground = Attr & 0x0F;
    int Background = (Attr >> 4) & 7;
    Look.Blink = (Attr & 0x80) != 0;
    if (!ColourTerminal) {
        Look.Bold = (Foreground & 8) != 0;
        Look.Reverse = LightBackgrounds[Background];
        return Look;
    }
    if (!SixteenColours && (Foreground & 8)) {
        Look.Bold = true;
        Foreground &= 7;
    }
    Look.Foreground = CursesColours[Foreground & 7] + (Foreground & 8);
    Look.Background = CursesColours[Background];
    return Look;
}

// Changes the pen to Attr: only the colours that differ, unless an attribute
// must be switched off, which only the full reset can do.
static void SetPen(uint8_t Attr) {
    if (PenAttr == Attr) return;
    Pen Want = PenOf(Attr);
    Pen Have = PenAttr < 0 ? Pen{} : PenOf(static_cast<uint8_t>(PenAttr));
    bool Reset = PenAttr < 0 || (Have.Bold && !Want.Bold) || (Have.Blink && !Want.Blink) ||
                 (Have.Reverse && !Want.Reverse);
    if (Reset) {
        Send(ResetAttributes);
        AlternateCharset = false;
        Have = Pen{};
    }
    if (Want.Bold && !Have.Bold) Send(BoldOn);
    if (Want.Blink && !Have.Blink) Send(BlinkOn);
    if (Want.Reverse && !Have.Reverse) Send(ReverseOn);
    if (Want.Foreground >= 0 && Want.Foreground != Have.Foreground) Send(tiparm(ForegroundString, Want.Foreground));
    if (Want.Background >= 0 && Want.Background != Have.Background) Send(tiparm(BackgroundString, Want.Background));
    PenAttr = Attr;
}

// The strings a move is built from; null where the terminal lacks one.
static const char* CursorHome = nullptr;
static const char* CarriageReturn = nullptr;
static const char* LeftOne = nullptr;
static const char* LeftMany = nullptr;
static const char* RightOne = nullptr;
static const char* RightMany = nullptr;
static const char* UpOne = nullptr;
static const char* UpMany = nullptr;
static const char* DownOne = nullptr;
static const char* DownMany = nullptr;
static const char* ColumnAddress = nullptr;

// A line feed moves down one row only while the terminal driver leaves it
// alone; with ONLCR it would also return to the first column.
static void LearnCursorMoves() {
    CursorHome = StringCapability("home");
    CarriageReturn = StringCapability("cr");
    LeftOne = StringCapability("cub1");
    LeftMany = StringCapability("cub");
    RightOne = StringCapability("cuf1");
    RightMany = StringCapability("cuf");
    UpOne = StringCapability("cuu1");
    UpMany = StringCapability("cuu");
    DownOne = StringCapability("cud1");
    DownMany = StringCapability("cud");
    ColumnAddress = StringCapability("hpa");
    termios Modes{};
    bool Translated = tcgetattr(STDOUT_FILENO, &Modes) != 0 || ((Modes.c_oflag & OPOST) && (Modes.c_oflag & ONLCR));
    if (DownOne && std::strchr(DownOne, '\n') && Translated) DownOne = nullptr;
}

// What a terminal string sends, padding included.
static std::string Expanded(const char* String) {
    std::size_t Mark = Pending.size();
    Send(String);
    std::string Bytes = Pending.substr(Mark);
    Pending.resize(Mark);
    return Bytes;
}

// The shorter of Count single steps and one counted move; false when the terminal has neither.
static bool StepMove(const char* One, const char* Many, int Count, std::string& Move) {
    if (Count == 0) return true;
    std::string Best;
    bool Found = false;
    if (One) {
        std::string Step = Expanded(One);
        for (int Index = 0; Index < Count; ++Index) Best += Step;
        Found = true;
    }
    if (Many) {
        std::string Counted = Expanded(tiparm(Many, Count));
        if (!Found || Counted.size() < Best.size()) Best = Counted;
        Found = true;
    }
    Move += Best;
    return Found;
}

// From a known place to the target: rows first, then columns (or the column's address).
static bool RelativeMove(int FromRow, int FromColumn, int Row, int Column, std::string& Move) {
    bool Rows = Row < FromRow ? StepMove(UpOne, UpMany, FromRow - Row, Move)
                              : StepMove(DownOne, DownMany, Row - FromRow, Move);
    if (!Rows) return false;
    std::string Columns;
    bool Found = Column < FromColumn ? StepMove(LeftOne, LeftMany, FromColumn - Column, Columns)
                                     : StepMove(RightOne, RightMany, Column - FromColumn, Columns);
    if (ColumnAddress && Column != FromColumn) {
        std::string Address = Expanded(tiparm(ColumnAddress, Column));
        if (!Found || Address.size() < Columns.size()) Columns = Address;
        Found = true;
    }
    Move += Columns;
    return Found;
}

// The cursor goes to the cell by the shortest way the terminal offers: the
// absolute address, a relative move from where it is, or one from the start
// of its row or from the home position.
static void MoveTo(int Row, int Column) {
    if (Row == TerminalRow && Column == TerminalColumn) return;
    std::string Best = Expanded(tiparm(CursorAddress, Row, Column));
    auto Consider = [&Best](bool Possible, const std::string& Move) {
        if (Possible && Move.size() < Best.size()) Best = Move;
    };
    bool Known = TerminalRow >= 0 && TerminalColumn >= 0;
    std::string Move;
    if (Known) Consider(RelativeMove(TerminalRow, TerminalColumn, Row, Column, Move), Move);
    if (Known && CarriageReturn) {
        Move = Expanded(CarriageReturn);
        Consider(RelativeMove(TerminalRow, 0, Row, Column, Move), Move);
    }
    if (CursorHome) {
        Move = Expanded(CursorHome);
        Consider(RelativeMove(0, 0, Row, Column, Move), Move);
    }
    Pending += Best;
    TerminalRow = Row;
    TerminalColumn = Column;
}

// The cursor moves on after a character; past the last column its place
// depends on the terminal's wrapping, so it is taken as unknown.
static void Advance(int Columns) {
    TerminalColumn += Columns;
    if (TerminalColumn >= ScreenWidth) TerminalRow = TerminalColumn = -1;
}

static void SendGlyph(uint8_t Char) {
    char LineDrawing = GlyphShown[Char] ? 0 : CodePage437LookAlikes[Char].LineDrawing;
    char Shown = LineDrawing ? LineDrawingChars[static_cast<unsigned char>(LineDrawing)] : 0;
    if (Shown != 0) {
        if (!AlternateCharset) Send(LineDrawingOn);
        AlternateCharset = true;
        Pending += Shown;
        return;
    }
    if (AlternateCharset) Send(LineDrawingOff);
    AlternateCharset = false;
    if (GlyphShown[Char]) {
        char Encoded[MB_LEN_MAX];
        std::mbstate_t State{};
        std::size_t Length = std::wcrtomb(Encoded, static_cast<wchar_t>(CodePage437Glyphs[Char]), &State);
        if (Length != static_cast<std::size_t>(-1)) {
            Pending.append(Encoded, Length);
            return;
        }
    }
    Pending += CodePage437LookAlikes[Char].Ascii;
}

// The terminal is exactly as large as the rows shown: erasing to a row's end
// or the whole screen touches nothing beyond them.
static bool TerminalFitsPage() { return LINES == ShownRows.Count && COLS == ScreenWidth; }

static bool IsBlank(uint8_t Char) { return CodePage437Glyphs[Char] == U' '; }

// Erased cells look like blanks in Attr: the terminal erases in the pen's
// colour, or Attr has no colour and no reverse video (bold and blink do not
// change how a blank looks).
static bool ErasesAs(uint8_t Attr) {
    if (BackColourErase) return true;
    Pen Look = PenOf(Attr);
    return Look.Foreground < 0 && Look.Background < 0 && !Look.Reverse;
}

// The page's cell at PageOffset is what the terminal shows at ShownOffset.
static bool CellShown(int PageOffset, int ShownOffset) {
    return ShownPageValid && ShownPage[ShownOffset] == ScreenPage[PageOffset] &&
           ShownPage[ShownOffset + 1] == ScreenPage[PageOffset + 1];
}

// Blanks in one colour from Column on, up to the first cell that differs.
static int BlankRun(int Row, int Column) {
    int Offset = (Row * ScreenWidth + Column) * 2;
    uint8_t Attr = ScreenPage[Offset + 1];
    int Length = 0;
    while (Column + Length < ScreenWidth) {
        int At = Offset + Length * 2;
        if (!IsBlank(ScreenPage[At]) || ScreenPage[At + 1] != Attr) break;
        ++Length;
    }
    return Length;
}

// Up to four unchanged cells before the next changed one, each a plain ASCII
// character in the pen's colour: writing them again is shorter than a cursor move.
static bool GapIsCheap(int PageRow, int Row, int Column) {
    for (int Gap = 0; Gap < 4 && Column + Gap < ScreenWidth; ++Gap) {
        int Offset = (PageRow * ScreenWidth + Column + Gap) * 2;
        if (!CellShown(Offset, (Row * ScreenWidth + Column + Gap) * 2)) return Gap > 0;
        uint8_t Char = ScreenPage[Offset];
        if (ScreenPage[Offset + 1] != PenAttr || !GlyphShown[Char] || CodePage437Glyphs[Char] >= 0x80) return false;
    }
    return false;
}

// The changed cells of page row PageRow on terminal row Row (both 0-based),
// left to right; long runs of blanks are erased rather than written, where
// the terminal erases in the current colour.
static void DrawRow(int PageRow, int Row) {
    for (int Column = 0; Column < ScreenWidth;) {
        int Offset = (PageRow * ScreenWidth + Column) * 2;
        if (SkipLastCell && TerminalFitsPage() && Row == ShownRows.Count - 1 && Column == ScreenWidth - 1) break;
        if (CellShown(Offset, (Row * ScreenWidth + Column) * 2)) {
            if (Row == TerminalRow && Column == TerminalColumn && !AlternateCharset && GapIsCheap(PageRow, Row, Column)) {
                SendGlyph(ScreenPage[Offset]);
                Advance(1);
            }
            ++Column;
            continue;
        }
        uint8_t Char = ScreenPage[Offset];
        uint8_t Attr = ScreenPage[Offset + 1];
        int Blanks = IsBlank(Char) ? BlankRun(PageRow, Column) : 0;
        MoveTo(Row, Column);
        SetPen(Attr);
        bool Erasable = Blanks > 0 && ErasesAs(Attr);
        if (Erasable && Column + Blanks == ScreenWidth && EraseToLineEnd && TerminalFitsPage()) {
            Send(EraseToLineEnd);
            Column = ScreenWidth;
            continue;
        }
        if (Erasable && Blanks >= 8 && EraseCharacters) {
            Send(tiparm(EraseCharacters, Blanks));
            Column += Blanks;
            continue;
        }
        SendGlyph(Char);
        Advance(1);
        ++Column;
    }
}

// The most common colour of the page: a cleared screen starts in it.
static uint8_t CommonAttr() {
    int Counts[256] = {};
    for (int Offset = 1; Offset < ScreenPageBytes; Offset += 2) ++Counts[ScreenPage[Offset]];
    return static_cast<uint8_t>(std::max_element(Counts, Counts + 256) - Counts);
}

// Clears the screen. On a terminal the size of the page that clears in the
// pen's colour, the shown page becomes blanks in the page's most common
// colour; otherwise the screen is cleared in the terminal's own colours (what
// lies beyond the page stays so) and every cell is drawn afresh.
static void ClearTerminal() {
    bool InPageColour = TerminalFitsPage();
    uint8_t Attr = CommonAttr();
    if (InPageColour) {
        SetPen(Attr);
    } else {
        Send(ResetAttributes);
        PenAttr = -1;
    }
    if (AlternateCharset) Send(LineDrawingOff);
    AlternateCharset = false;
    Send(ClearString.c_str());
    TerminalRow = TerminalColumn = 0;
    ShownPageValid = InPageColour && ErasesAs(Attr);
    for (int Offset = 0; Offset < ScreenPageBytes; Offset += 2) {
        ShownPage[Offset] = ' ';
        ShownPage[Offset + 1] = Attr;
    }
}

static void RestoreAtExit() { BackendStop(false); }

// For a fault, when only async-signal-safe calls may run: the bytes that leave
// full-screen mode and the terminal modes the program started with, both
// worked out when the terminal was taken over.
static char FaultRestoreBytes[512];
static std::size_t FaultRestoreLength = 0;
static termios StartModes = {};
static bool StartModesKnown = false;

static void PrepareFaultRestore() {
    Send(LineDrawingOff);
    Send(ResetAttributes);
    Send(StringCapability("cnorm"));
    Send(StringCapability("rmkx"));
    Send(StringCapability("rmcup"));
    FaultRestoreLength = std::min(Pending.size(), sizeof FaultRestoreBytes);
    std::memcpy(FaultRestoreBytes, Pending.data(), FaultRestoreLength);
    Pending.clear();
}

void BackendRestoreAfterFault() {
    if (!Started || Suspended) return;
    for (std::size_t Done = 0; Done < FaultRestoreLength;) {
        ssize_t Wrote = write(STDOUT_FILENO, FaultRestoreBytes + Done, FaultRestoreLength - Done);
        if (Wrote <= 0 && errno != EINTR) break;
        if (Wrote > 0) Done += static_cast<std::size_t>(Wrote);
    }
    if (StartModesKnown) tcsetattr(STDIN_FILENO, TCSADRAIN, &StartModes);
}

// The terminal description's initialisation strings, in the order a terminal
// reset sends them, so that the terminal is in the state the description
// assumes before curses starts. A program the description names (iprog) is
// not run: a program the terminal database names is no business of ours to
// start, and none of the common descriptions has one.
static void SendInitialisationStrings() {
    Send(StringCapability("is1"));
    Send(StringCapability("is2"));
    if (const char* File = StringCapability("if")) {
        // Only a small regular file, opened without blocking (never a FIFO or a device).
        int Descriptor = open(File, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat Status = {};
        if (Descriptor >= 0 && fstat(Descriptor, &Status) == 0 && S_ISREG(Status.st_mode) && Status.st_size <= 4096) {
            char Buffer[4096];
            ssize_t Got = read(Descriptor, Buffer, sizeof Buffer);
            if (Got > 0) Pending.append(Buffer, static_cast<std::size_t>(Got));
        }
        if (Descriptor >= 0) close(Descriptor);
    }
    Send(StringCapability("is3"));
    WritePending();
}

// What the terminal shows is no longer known: every cell, the pen, the line-drawing set and the cursor.
static void ForgetShownTerminal() {
    PenAttr = -1;
    AlternateCharset = false;
    TerminalRow = TerminalColumn = -1;
    ShownPageValid = false;
    ShownCursorVisibility = -1;
}

void BackendStart() {
    if (Started) return;
    // The character type is all curses needs; numbers and dates keep the C
    // conventions that the rest of the program is written for.
    std::setlocale(LC_CTYPE, "");
    CheckTerminal();
    // The size is the terminal's own: LINES and COLUMNS left in the
    // environment by a shell or a script are often stale. Curses then asks
    // the terminal at the start and at every resize, and sets the two
    // variables (where they are set) to what the terminal answered.
    use_tioctl(TRUE);
    StartModesKnown = tcgetattr(STDIN_FILENO, &StartModes) == 0;
    if (newterm(nullptr, stdout, stdin) == nullptr) RefuseTerminal(std::getenv("TERM"), "curses cannot start on it");
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    // Curses never draws: the page goes out through DrawRow, and stdscr stays
    // untouched so that a key read never refreshes it. After the terminal's
    // initialisation strings, one update sends what curses keeps for its
    // first output (the alternate screen, the keypad mode, the scroll region,
    // the line-drawing set's enabling), which would otherwise wait for the
    // first beep and land in the middle of a screen.
    SendInitialisationStrings();
    untouchwin(stdscr);
    doupdate();
    LearnTerminalOutput();
    PrepareFaultRestore();
    ForgetShownTerminal();
    ClearString = HasString("clear") ? tigetstr("clear") : "\033[H\033[2J";
    FindShownGlyphs();
    LearnTerminalKeys();
    // Ours replace the handlers curses installs, so that every signal ends through CheckBreak.
    InstallBreakHandlers();
    static bool SafetyNetRegistered = false;
    if (!SafetyNetRegistered) SafetyNetRegistered = std::atexit(RestoreAtExit) == 0;
    Suspended = false;
    Started = true;
}

// 0 hidden, 1 normal, 2 block (the insert-mode shape, scan lines 4 to 7).
static int CursorVisibility() {
    if (ConsoleCursorShape & 0x2000) return 0;
    return (ConsoleCursorShape & 0x1F1F) == 0x0407 ? 2 : 1;
}

// The "very visible" cursor is only blinking on many terminals; where the
// terminal sets cursor styles (Ss), the block is asked for outright, and the
// terminal's own style is put back afterwards.
static void SetCursorVisibility(int Visibility) {
    if (Visibility == ShownCursorVisibility) return;
    static const char* const Shapes[3] = {"civis", "cnorm", "cvvis"};
    Send(StringCapability(Shapes[Visibility]));
    if ((Visibility == 2 || ShownCursorVisibility == 2) && HasString("Ss"))
        Send(tiparm(tigetstr("Ss"), Visibility == 2 ? 2 : 0));
    ShownCursorVisibility = Visibility;
}

static void ShowCursor() {
    SetCursorVisibility(CursorVisibility());
    MoveTo(TerminalRowOf(ShownRows, std::clamp(CursorRow, 1, ScreenHeight)) - 1,
           std::clamp(CursorColumn, 1, ScreenWidth) - 1);
}

static void ShowEnlargeRequest() {
    char Text[96];
    std::snprintf(Text, sizeof Text, "Please enlarge the terminal to %d x %d (now %d x %d).", ScreenWidth, ScreenHeight,
                  COLS, LINES);
    Send(ResetAttributes);
    AlternateCharset = false;
    PenAttr = -1;
    Send(ClearString.c_str());
    Pending += Text;  // wraps on a narrow terminal
    TerminalRow = TerminalColumn = -1;
    ShowingEnlargeRequest = true;
    ShownPageValid = false;
    WritePending();
}

void BackendPresent() {
    if (!Started || Suspended) return;
    if (COLS >= ScreenWidth) ShownRows = FitPageRows(ScreenPage, CursorRow, CursorVisibility() != 0, LINES);
    if (COLS < ScreenWidth || !ShownRows.Fits) {
        ShowEnlargeRequest();
        return;
    }
    ShowingEnlargeRequest = false;
    if (!ShownPageValid) ClearTerminal();  // also clears what lies beyond the page
    constexpr int RowBytes = ScreenWidth * 2;
    for (int Row = 0; Row < ShownRows.Count; ++Row) {
        int PageRow = ShownRows.Rows[Row] - 1;
        DrawRow(PageRow, Row);
        std::memcpy(ShownPage + Row * RowBytes, ScreenPage + PageRow * RowBytes, RowBytes);
    }
    ShownPageValid = true;
    ShowCursor();
    WritePending();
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

// Leaves full-screen mode: the cursor shown, plain colours, the ordinary
// character set, then curses' own end (the normal screen, the keypad mode and
// the terminal modes the program started with).
static void GiveTerminalBack() {
    SetCursorVisibility(1);
    if (AlternateCharset) Send(LineDrawingOff);
    Send(ResetAttributes);
    WritePending();
    endwin();
    std::fflush(stdout);
}

void BackendStop(bool ShowFinalPage) {
    if (!Started) return;
    Started = false;
    if (!Suspended) GiveTerminalBack();
    Suspended = false;
    if (ShowFinalPage) WriteFinalPage();
}

// The terminal is ours to change: the process is in its foreground group.
// A job stopped or continued in the background leaves it to the foreground job.
static bool InForeground() { return tcgetpgrp(STDOUT_FILENO) == getpgrp(); }

void BackendSuspend() {
    if (!Started || Suspended || !InForeground()) return;
    GiveTerminalBack();
    Suspended = true;
}

void BackendResume() {
    if (!Started || !InForeground()) return;
    if (Suspended) {
        // Curses' update after its end takes the terminal again: the program's
        // modes, the alternate screen, the keypad mode, the scroll region.
        untouchwin(stdscr);
        doupdate();
        Suspended = false;
        // A program run while stopped may have changed the second character set.
        Send(StringCapability("enacs"));
    } else {
        // Continued from a stop that was not ours: the modes may have been changed meanwhile.
        reset_prog_mode();
    }
    ForgetShownTerminal();
    BackendPresent();
}

// After a read failed at once instead of waiting: true when the terminal has
// gone (the other end of a pseudo-terminal closed, or input at its end).
static bool InputGone(int& QuickFailures) {
    pollfd Input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&Input, 1, 0) > 0 && (Input.revents & (POLLHUP | POLLERR | POLLNVAL))) return true;
    return ++QuickFailures >= 8;
}

// The terminal's real size differs from what curses last took: curses
// learns the new size, and the whole page is drawn afresh (or the request to
// enlarge the terminal shown).
static bool TerminalResized() {
    winsize Size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &Size) != 0 || Size.ws_row == 0 || Size.ws_col == 0) return false;
    return Size.ws_row != LINES || Size.ws_col != COLS;
}

static void FollowResize() {
    winsize Size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &Size) != 0) return;
    resize_term(Size.ws_row, Size.ws_col);
    untouchwin(stdscr);  // curses never draws stdscr
    ShownPageValid = false;
    TerminalRow = TerminalColumn = -1;
    BackendPresent();
}

enum class InputWait { Ready, Interrupted, TimedOut };

// Waits until input arrives, a signal is caught or the timeout passes (null:
// no timeout). Every signal is held back from the check of PendingSignal and
// the size until the wait itself begins, so that one caught in between still
// ends the wait.
static InputWait WaitForInput(const timespec* Timeout) {
    sigset_t Everything, Before;
    sigfillset(&Everything);
    sigprocmask(SIG_BLOCK, &Everything, &Before);
    InputWait Result = InputWait::Interrupted;
    if (PendingSignal == 0 && !TerminalResized()) {
        pollfd Input = {STDIN_FILENO, POLLIN, 0};
        int Ready = ppoll(&Input, 1, Timeout, &Before);
        Result = Ready > 0 ? InputWait::Ready : Ready == 0 ? InputWait::TimedOut : InputWait::Interrupted;
    }
    sigprocmask(SIG_SETMASK, &Before, nullptr);
    return Result;
}

// Hands the complete keys at the front of InputBytes on; the unfinished
// start of one stays until its next byte or the end of the escape delay.
static bool TakeKeys() {
    bool GotKey = false;
    if (InputBytes.empty()) return false;
    // Bytes already waiting to be read count as arriving in time.
    pollfd Input = {STDIN_FILENO, POLLIN, 0};
    bool MoreMayCome = std::chrono::steady_clock::now() < InputDeadline ||
                       (poll(&Input, 1, 0) > 0 && (Input.revents & POLLIN));
    std::size_t Taken = 0;
    while (Taken < InputBytes.size() && PendingSignal == 0) {
        InputKey Next = ReadInputKey(std::string_view(InputBytes).substr(Taken), MoreMayCome, InputIsUtf8);
        if (Next.Length == 0) break;
        Taken += Next.Length;
        PcKey Key = Next.Key;
        // Keys typed while the page cannot be seen are dropped, all but Break (Ctrl-\).
        bool Break = Key.Action == KeyAction::Plain && Key.Code == 28;
        if (ShowingEnlargeRequest && !Break) continue;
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
        case KeyAction::Ignore:
            break;
        }
    }
    InputBytes.erase(0, Taken);
    return GotKey;
}

void BackendFetchKeys(bool Wait) {
    if (!Started) return;
    using Clock = std::chrono::steady_clock;
    bool GotKey = false;
    int QuickFailures = 0;
    while (PendingSignal == 0) {
        GotKey = TakeKeys() || GotKey;
        // Without a key yet, wait for one, or for the rest of an unfinished
        // one until the escape delay ends; otherwise only take what is there.
        bool Blocking = Wait && !GotKey;
        timespec Limit{};
        const timespec* Timeout = &Limit;
        if (Blocking && InputBytes.empty()) {
            Timeout = nullptr;
        } else if (Blocking) {
            auto Left = std::chrono::duration_cast<std::chrono::nanoseconds>(InputDeadline - Clock::now()).count();
            if (Left > 0) Limit = {static_cast<time_t>(Left / 1000000000), static_cast<long>(Left % 1000000000)};
        }
        InputWait Result = WaitForInput(Timeout);
        if (Result == InputWait::Interrupted) {
            if (PendingSignal == 0 && TerminalResized()) FollowResize();
            continue;
        }
        if (Result == InputWait::TimedOut) {
            if (!Blocking) return;
            continue;
        }
        char Bytes[256];
        ssize_t Count = read(STDIN_FILENO, Bytes, sizeof Bytes);
        if (Count > 0) {
            QuickFailures = 0;
            InputBytes.append(Bytes, static_cast<std::size_t>(Count));
            InputDeadline = Clock::now() + std::chrono::milliseconds(EscapeDelay);
        } else if (!(Count < 0 && (errno == EINTR || errno == EAGAIN)) && InputGone(QuickFailures)) {
            PendingSignal = SIGHUP;  // a hang-up ends the program like SIGHUP
        }
    }
}

void BackendBell() {
    if (Started && !Suspended) beep();
}
