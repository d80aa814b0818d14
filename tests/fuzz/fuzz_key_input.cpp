// Terminal bytes of any content read as keys, as the back end reads them
// (the paste marks switching to pasted text and back): with the keypad and
// common sequences learned, each read must take at least one byte once
// nothing more is awaited and never more than there is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/key_translation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
    static bool Learned = false;
    if (!Learned) {
        for (const KeySequence& Key : KeypadSequences) LearnKeySequence(Key.Sequence, Key.Key);
        for (const KeySequence& Key : TerminalKeySequences) LearnKeySequence(Key.Sequence, Key.Key);
        Learned = true;
    }
    if (Size == 0) return 0;
    bool Utf8 = (Data[0] & 1) != 0;
    std::string_view Rest(reinterpret_cast<const char*>(Data + 1), Size - 1);
    bool Pasting = (Data[0] & 2) != 0;
    while (!Rest.empty()) {
        InputKey Waiting = ReadInputKey(Rest, true, Utf8, Pasting);
        if (Waiting.Length > Rest.size()) std::abort();
        InputKey Next = ReadInputKey(Rest, false, Utf8, Pasting);
        if (Next.Length == 0 || Next.Length > Rest.size()) std::abort();
        if (Waiting.Length != 0 && Waiting.Length != Next.Length) std::abort();  // more bytes to come change nothing taken
        if (Next.Key.Action == KeyAction::PasteStart || Next.Key.Action == KeyAction::PasteEnd)
            Pasting = Next.Key.Action == KeyAction::PasteStart;
        Rest.remove_prefix(Next.Length);
    }
    return 0;
}
