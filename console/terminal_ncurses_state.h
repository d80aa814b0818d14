// The state that the rooms of the ncursesw back end share, grouped by what it
// is: what the terminal can do (read from its description once, at the
// start), what it shows now (as far as that is known), what it has typed that
// is not yet taken as keys, and whether the back end holds the terminal. Only
// the back end's own files (terminal_ncurses_*.cpp) include this header.
// Terminal rows and columns are 0-based; the cell page's are 1-based.
#pragma once
#include <chrono>
#include <climits>
#include <cstdint>
#include <string>

#include "console/cell_screen.h"
#include "console/cursor_moves.h"

// A code page 437 byte in the locale's encoding; Length 0 where the locale
// cannot show its glyph in one column (a look-alike stands in). Each is
// learned when it is first drawn.
struct EncodedGlyph {
    char Bytes[MB_LEN_MAX];
    uint8_t Length;
    bool Learned;
};

// What the terminal can do: its description's strings (null where it lacks
// one) and what the locale can show.
struct TerminalAbilities {
    CursorTerminal Cursor;
    const char* ResetAttributes = nullptr;
    const char* ForegroundColour = nullptr;
    const char* BackgroundColour = nullptr;
    const char* BoldOn = nullptr;
    const char* BlinkOn = nullptr;
    const char* ReverseOn = nullptr;
    const char* EraseCharacters = nullptr;
    const char* EraseToLineEnd = nullptr;
    const char* LineDrawingOn = nullptr;
    const char* LineDrawingOff = nullptr;
    const char* Clear = nullptr;
    const char* CursorShapes[3] = {};  // hidden, normal, very visible (civis, cnorm, cvvis)
    const char* CursorStyle = nullptr;  // Ss: sets the cursor's style
    bool BackColourErase = false;  // erasing leaves the pen's background, not the terminal's own
    bool Colour = false;
    bool SixteenColours = false;
    char LineDrawingChars[128] = {};  // the terminal's character for each VT100 line-drawing letter
    EncodedGlyph Glyphs[256] = {};
};

// What the terminal shows now. Whatever is not known is drawn afresh.
struct ShownTerminal {
    uint8_t Page[ScreenPageBytes] = {};
    bool PageValid = false;
    bool EnlargeRequest = false;  // the request to enlarge the terminal is shown instead of the page
    int PenAttr = -1;             // the TextAttr the pen draws in; -1 not known
    bool LineDrawing = false;     // the line-drawing set is selected
    CursorPlace Cursor;
    int CursorVisibility = -1;  // 0 hidden, 1 normal, 2 block; -1 not known
};

// What the terminal has sent and not yet been taken as keys: the unfinished
// start of a key sequence or of a character, waiting for its next byte.
struct PendingInput {
    std::string Bytes;
    std::chrono::steady_clock::time_point Deadline;  // when the waiting bytes stop waiting
    int EscapeDelay = 0;                             // milliseconds
    bool Utf8 = false;
    bool KeysLearned = false;  // the sequences, delay and encoding below are learned at the first read
};

// Whether the back end holds the terminal.
struct BackendSession {
    bool Started = false;
    bool Suspended = false;  // given back while the process is stopped
};

extern TerminalAbilities Terminal;
extern ShownTerminal Shown;
extern PendingInput Input;
extern BackendSession Session;
// Bytes for the terminal, written in one go at the end of an update.
extern std::string TerminalOutput;

// Switches the bracketed paste off, whenever the terminal is given back.
inline constexpr char BracketedPasteOff[] = "\033[?2004l";

// ---- output (terminal_ncurses_output.cpp) ----
// A capability from the description; null where it lacks one.
const char* TerminalString(const char* Name);
// Adds a terminal string (padding expanded) to TerminalOutput; null adds nothing.
void SendString(const char* String);
// A string with one parameter filled in, sent: each string and parameter is
// expanded once (the cursor moves keep their expansions the same way).
void SendWithParameter(const char* String, int Parameter);
// Writes TerminalOutput to the terminal and empties it.
void FlushTerminalOutput();
// Reads the output strings and the locale's glyphs from the description.
void LearnTerminalOutput();
// What the terminal shows is no longer known: cells, pen, line-drawing set and cursor.
void ForgetShownTerminal();
// The look of a TextAttr on this terminal.
struct Pen {
    int Foreground = -1;  // terminal colour number; -1 none
    int Background = -1;
    bool Bold = false;
    bool Blink = false;
    bool Reverse = false;
};
Pen PenOf(uint8_t Attr);
// Changes the pen to Attr: only the colours that differ, unless an attribute
// must be switched off, which only the full reset can do.
void SetPen(uint8_t Attr);
// Plain colours and the ordinary character set; the pen is then not known.
void ResetPen();
// A byte as the terminal can show it: its glyph in the locale's encoding, or
// its ASCII look-alike (without the line-drawing set, so also for the final page).
void AppendGlyphText(std::string& Text, uint8_t Char);
// A byte at the cursor: its glyph, the line-drawing set's piece or a look-alike.
void SendGlyph(uint8_t Char);
// A code page 437 byte in the locale's encoding (learned at its first use).
const EncodedGlyph& GlyphOf(uint8_t Byte);
// Moves the terminal's cursor by the shortest way and tracks it.
void MoveCursorTo(int Row, int Column);
// Sets the cursor's shape: 0 hidden, 1 normal, 2 block.
void SetCursorVisibility(int Visibility);
// Leaves full-screen mode: the cursor shown, plain colours, the ordinary
// character set, then curses' own end.
void GiveTerminalBack();
// The final page on the ordinary screen, after the terminal is given back.
void WriteFinalPage();

// ---- input (terminal_ncurses_input.cpp) ----
// Learns the key sequences, the Esc delay and the input encoding at the next
// read of keys (none is read before the first page is shown).
void LearnTerminalKeys();
