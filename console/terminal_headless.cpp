// Headless back end: no terminal; keys come from the test's script and the
// page stays in memory to be inspected.
#include "console/terminal_headless.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

#include "console/cell_screen.h"
#include "console/keyboard.h"
#include "console/terminal_backend.h"

namespace {
// Code is a scan code when Extended is set, otherwise a character byte; the flag picks
// PushExtendedKey or PushKey on delivery.
struct ScriptedKey {
    uint8_t Code;
    bool Extended;
};
struct KeyBatch {
    std::vector<ScriptedKey> Keys;
    bool TypedAhead;
    bool Pasted = false;  // the keys arrive between the paste marks
};
// Batches wait here in the order they were scripted; BackendFetchKeys takes one whole batch from
// the front per call.
std::deque<KeyBatch> Script;
}  // namespace

int HeadlessBellCount = 0;
int HeadlessPresentCount = 0;
int HeadlessScriptExhausted = 0;
bool HeadlessStopped = false;
std::vector<std::string> HeadlessWaitPages;

// Row, First and Last are 1-based and Last is included; First greater than Last gives an empty
// string. Page must hold a full page, since the offsets are not checked.
std::string PageRowText(const std::string& Page, int Row, int First, int Last) {
    std::string Text;
    for (int Column = First; Column <= Last; ++Column)
        Text += Page[static_cast<std::size_t>(CellOffset(Column, Row))];
    return Text;
}

uint8_t PageCellAttr(const std::string& Page, int Column, int Row) {
    return static_cast<uint8_t>(Page[static_cast<std::size_t>(CellOffset(Column, Row) + 1)]);
}

void HeadlessKeys(std::string_view Keys) {
    for (char C : Keys) Script.push_back({{{static_cast<uint8_t>(C), false}}, false});
}

// The batch is not marked typed ahead, so a poll leaves it in place until the program waits.
void HeadlessBurst(std::string_view Keys) {
    KeyBatch Batch{{}, false};
    for (char C : Keys) Batch.Keys.push_back({static_cast<uint8_t>(C), false});
    Script.push_back(Batch);
}

void HeadlessExtendedKey(uint8_t ScanCode) { Script.push_back({{{ScanCode, true}}, false}); }

void HeadlessTypeAhead(std::string_view Keys) {
    KeyBatch Batch{{}, true};
    for (char C : Keys) Batch.Keys.push_back({static_cast<uint8_t>(C), false});
    Script.push_back(Batch);
}

void HeadlessPaste(std::string_view Text) {
    KeyBatch Batch{{}, true, true};
    for (char C : Text) Batch.Keys.push_back({static_cast<uint8_t>(C), false});
    Script.push_back(Batch);
}

void HeadlessReset() {
    Script.clear();
    // Keys already handed over have left Script, so they are dropped separately or they would
    // reach the next test.
    DiscardQueuedKeys();
    HeadlessBellCount = 0;
    HeadlessPresentCount = 0;
    HeadlessScriptExhausted = 0;
    HeadlessStopped = false;
    HeadlessWaitPages.clear();
    ResetCellScreen();
}

bool HeadlessScriptEmpty() { return Script.empty(); }

bool BackendStart() { return true; }

void BackendStop(bool) { HeadlessStopped = true; }

void BackendSuspend() {}

void BackendResume() {}

void BackendRestoreAfterFault() {}

void BackendPresent() { ++HeadlessPresentCount; }

void BackendBell() { ++HeadlessBellCount; }

void BackendFetchKeys(bool Wait) {
    // The copy is taken before any key is delivered, and also when the script is empty. The
    // explicit length keeps zero bytes in the page.
    if (Wait) HeadlessWaitPages.emplace_back(reinterpret_cast<const char*>(ScreenPage), ScreenPageBytes);
    if (Script.empty()) {
        if (!Wait) return;
        // The counter rises first, so 30000 waits get a fallback key and the next one aborts.
        if (++HeadlessScriptExhausted > 30000) {
            std::fprintf(stderr, "headless key script exhausted: the program keeps waiting for keys\n");
            std::abort();
        }
        // Esc first; a field that refuses to end on Esc (a number with a gap)
        // is then cleared with Ctrl-Y and accepted with Enter.
        static const uint8_t Fallback[3] = {27, 25, 13};
        // Counts 1, 2 and 3 give indexes 0, 1 and 2, and count 4 starts again with Esc.
        PushKey(Fallback[(HeadlessScriptExhausted - 1) % 3]);
        return;
    }
    // Only the front batch is looked at: a typed-ahead batch behind an ordinary one stays hidden
    // from polls until a wait has taken the ordinary one.
    if (!Wait && !Script.front().TypedAhead) return;
    const KeyBatch& Batch = Script.front();
    if (Batch.Pasted) DeliverKey({KeyAction::PasteStart, 0});
    for (const ScriptedKey& Key : Batch.Keys) {
        if (Batch.Pasted)
            DeliverKey({KeyAction::Plain, Key.Code});
        else if (Key.Extended)
            PushExtendedKey(Key.Code);
        else
            PushKey(Key.Code);
    }
    if (Batch.Pasted) DeliverKey({KeyAction::PasteEnd, 0});
    // Batch refers to the front element, so it may be removed only after its last use.
    Script.pop_front();
}
