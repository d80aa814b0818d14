// Placeholder terminal back end (plain ncurses, no colours yet).
#include <ncurses.h>

#include "console/cell_screen.h"
#include "console/keyboard.h"
#include "console/terminal_backend.h"

static bool Started = false;

void BackendStart() {
    initscr();
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    Started = true;
}

void BackendStop(bool) {
    if (Started) endwin();
    Started = false;
}

void BackendPresent() {
    for (int Row = 1; Row <= ScreenHeight; ++Row)
        for (int Column = 1; Column <= ScreenWidth; ++Column) {
            uint8_t C = CellChar(Column, Row);
            mvaddch(Row - 1, Column - 1, (C >= 32 && C < 127) ? C : ' ');
        }
    move(CursorRow - 1, CursorColumn - 1);
    refresh();
}

void BackendFetchKeys(bool Wait) {
    timeout(Wait ? -1 : 0);
    int Key = getch();
    if (Key == ERR) return;
    if (Key >= 0 && Key < 256) PushKey(static_cast<uint8_t>(Key));
}

void BackendBell() { beep(); }
