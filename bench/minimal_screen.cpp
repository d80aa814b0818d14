// The floor of the terminal benchmark: the least a full-screen ncursesw
// program does to show a screen like the program's first one. It starts
// curses in the modes the program uses (raw, no echo, keypad, colour), draws
// rows of full blocks like its logo, a double-framed box with two lines of text and three
// lines under it, shows them with one refresh, waits for one key and
// restores the terminal. Nothing else: no files, no C++ run-time, no work of
// its own.
#include <clocale>
#include <cstring>
#include <curses.h>

static void Centred(int Row, const char* Text) { mvaddstr(Row, (80 - static_cast<int>(std::strlen(Text))) / 2, Text); }

int main() {
    std::setlocale(LC_CTYPE, "");  // UTF-8 output, as the program sets it
    initscr();
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    if (has_colors()) {
        start_color();
        init_pair(1, COLOR_WHITE, COLOR_BLUE);
        bkgd(COLOR_PAIR(1));
    }
    // Seven rows of full blocks in strokes two wide, about as many (126) as
    // the program's logo has.
    for (int Row = 0; Row < 7; ++Row)
        for (int Stroke = 0; Stroke < 22; ++Stroke)
            if ((Stroke + Row) % 5 < 2) mvaddwstr(1 + Row, 14 + 2 * Stroke, L"\u2588\u2588");
    // A double-framed box of 66 x 7 like the main menu's, with the line the benchmark waits for.
    WINDOW* Box = subwin(stdscr, 7, 66, 10, 6);
    wborder_set(Box, WACS_D_VLINE, WACS_D_VLINE, WACS_D_HLINE, WACS_D_HLINE, WACS_D_ULCORNER, WACS_D_URCORNER,
                WACS_D_LLCORNER, WACS_D_LRCORNER);
    mvaddstr(10, 30, " [ MINIMAL SCREEN ] ");
    mvaddstr(12, 8, "(T)his is the floor      (P)rints nothing              (H)elp");
    mvaddstr(14, 8, "(I)t draws one screen    (W)aits for a key             (E)nd");
    mvaddstr(16, 27, " press a key to continue ");
    Centred(20, "Minimal ncursesw screen");
    Centred(21, "The least a full-screen program does to show one screen");
    Centred(22, "Made for the benchmark");
    refresh();
    getch();
    endwin();
    return 0;
}
