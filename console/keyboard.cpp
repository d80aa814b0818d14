// Key queue between the back end and the program, and line input.
#include "console/keyboard.h"

#include <csignal>
#include <deque>

#include "console/break_signals.h"
#include "console/cell_screen.h"
#include "console/terminal_backend.h"

namespace {
struct QueuedKey {
    uint8_t Char;
    KeySource Source;
};
}  // namespace

static std::deque<QueuedKey> KeyQueue;

static constexpr uint8_t BreakKey = 28;  // Ctrl-backslash stands in for Ctrl-Break

// Between the paste marks; the next pasted key is the first of its paste.
static bool Pasting = false;
static bool PasteJustStarted = false;

void PushKey(uint8_t Char) {
    if (Char == BreakKey) {
        CaughtSignal = SIGINT;
        return;
    }
    KeyQueue.push_back({Char, KeySource::Typed});
}

void PushExtendedKey(uint8_t ScanCode) {
    KeyQueue.push_back({0, KeySource::Typed});
    KeyQueue.push_back({ScanCode, KeySource::Typed});
}

// A pasted Ctrl-\ is text like any other byte, never Break.
static void PushPastedKey(uint8_t Char) {
    KeyQueue.push_back({Char, PasteJustStarted ? KeySource::PasteStart : KeySource::Pasted});
    PasteJustStarted = false;
}

bool PasteInProgress() { return Pasting; }

bool DeliverKey(PcKey Key, bool PageShown) {
    switch (Key.Action) {
    case KeyAction::PasteStart:
    case KeyAction::PasteEnd:
        Pasting = PasteJustStarted = Key.Action == KeyAction::PasteStart;
        return false;
    case KeyAction::Plain:
        if (Pasting) {
            if (!PageShown) return false;
            PushPastedKey(Key.Code);
            return true;
        }
        if (!PageShown && Key.Code != BreakKey) return false;
        PushKey(Key.Code);
        return true;
    case KeyAction::Extended:
        if (!PageShown) return false;
        PushExtendedKey(Key.Code);
        return true;
    case KeyAction::Refuse:
        if (!PageShown) return false;
        if (Pasting) {
            PushPastedKey(0);
            return true;
        }
        BackendBell();
        return false;
    case KeyAction::Ignore:
        break;
    }
    return false;
}

// Outside a field a paste is ignored: its keys go unread.
static void DropPastedKeys() {
    while (!KeyQueue.empty() && KeyQueue.front().Source != KeySource::Typed) KeyQueue.pop_front();
}

static void (*WorkOnceShown)() = nullptr;

void RunOnceThePageIsShown(void (*Work)()) { WorkOnceShown = Work; }

// The page goes to the terminal, then the work that was waiting for it runs.
static void PresentPage() {
    BackendPresent();
    if (void (*Work)() = WorkOnceShown) {
        WorkOnceShown = nullptr;
        Work();
    }
}

bool KeyPressed() {
    CheckBreak();
    DropPastedKeys();
    if (KeyQueue.empty()) {
        PresentPage();
        BackendFetchKeys(false);
        CheckBreak();
        DropPastedKeys();
    }
    return !KeyQueue.empty();
}

// Waits until the queue holds a key; with TakePasted false pasted ones do not count.
static QueuedKey TakeKey(bool TakePasted) {
    CheckBreak();
    for (;;) {
        if (!TakePasted) DropPastedKeys();
        if (!KeyQueue.empty()) break;
        PresentPage();
        BackendFetchKeys(true);
        CheckBreak();
    }
    QueuedKey Key = KeyQueue.front();
    KeyQueue.pop_front();
    return Key;
}

uint8_t ReadKey() { return TakeKey(false).Char; }

uint8_t ReadKeyOrPasted(KeySource& Source) {
    QueuedKey Key = TakeKey(true);
    Source = Key.Source;
    return Key.Char;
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
