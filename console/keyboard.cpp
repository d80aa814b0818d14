// Key queue between the back end and the program, and line input.
#include "console/keyboard.h"

#include <csignal>
#include <deque>

#include "console/break_signals.h"
#include "console/cell_screen.h"
#include "console/terminal_backend.h"

static std::deque<uint8_t> KeyQueue;

static constexpr uint8_t BreakKey = 28;  // Ctrl-backslash stands in for Ctrl-Break

void PushKey(uint8_t Char) {
    if (Char == BreakKey) {
        CaughtSignal = SIGINT;
        return;
    }
    KeyQueue.push_back(Char);
}

void PushExtendedKey(uint8_t ScanCode) {
    KeyQueue.push_back(0);
    KeyQueue.push_back(ScanCode);
}

bool KeyPressed() {
    CheckBreak();
    if (KeyQueue.empty()) {
        BackendPresent();
        BackendFetchKeys(false);
        CheckBreak();
    }
    return !KeyQueue.empty();
}

uint8_t ReadKey() {
    CheckBreak();
    while (KeyQueue.empty()) {
        BackendPresent();
        BackendFetchKeys(true);
        CheckBreak();
    }
    uint8_t Char = KeyQueue.front();
    KeyQueue.pop_front();
    return Char;
}

void DiscardQueuedKeys() { KeyQueue.clear(); }

std::string ReadLine() {
    static constexpr std::size_t MaxLine = 126;
    std::string Line;
    for (;;) {
        uint8_t Char = ReadKey();
        if (Char == 0) {
            ReadKey();  // the scan code of an extended key: no meaning here
            continue;
        }
        if (Char == 13) {
            WriteLine();
            return Line;
        }
        if (Char == 8) {
            if (!Line.empty()) {
                Line.pop_back();
                WriteText("\b \b");
            }
            continue;
        }
        if (Char == 27) {
            while (!Line.empty()) {
                Line.pop_back();
                WriteText("\b \b");
            }
            continue;
        }
        if (Char < 32 || Line.size() >= MaxLine) continue;
        Line += static_cast<char>(Char);
        WriteChar(Char);
    }
}
