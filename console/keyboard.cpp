// Key queue between the back end and the program, line input and Break.
#include "console/keyboard.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <unistd.h>

#include "console/cell_screen.h"
#include "console/terminal_backend.h"

static std::deque<uint8_t> KeyQueue;
volatile std::sig_atomic_t PendingSignal = 0;

static constexpr uint8_t BreakKey = 28;  // Ctrl-backslash stands in for Ctrl-Break

void PushKey(uint8_t Char) {
    if (Char == BreakKey) {
        PendingSignal = SIGINT;
        return;
    }
    KeyQueue.push_back(Char);
}

void PushExtendedKey(uint8_t ScanCode) {
    KeyQueue.push_back(0);
    KeyQueue.push_back(ScanCode);
}

static void OnSignal(int Signal) { PendingSignal = Signal; }

void InstallBreakHandlers() {
    struct sigaction Action = {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = 0;  // no SA_RESTART: a blocked read returns and the signal is seen
    for (int Signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaction(Signal, &Action, nullptr);
}

void CheckBreak() {
    int Signal = PendingSignal;
    if (Signal == 0) return;
    if (Signal == SIGINT || Signal == SIGQUIT) {
        // Break: "^C" and a line break on the screen, then on the terminal once it is restored.
        PendingSignal = 0;
        WriteText("^C");
        WriteLine();
        BackendStop(false);
        static const char Text[] = "^C\n";
        if (write(STDOUT_FILENO, Text, sizeof Text - 1) < 0) {
        }
        std::_Exit(128 + SIGINT);
    }
    BackendStop(false);
    std::_Exit(128 + Signal);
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
