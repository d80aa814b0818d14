// PC-style keyboard over the back end: one read gives one character, an
// extended key gives character 0 and then its scan code. Also line input with
// echo. Every read acts first on a signal caught meanwhile (break_signals.h),
// and Ctrl-\ is taken as Break.
//
// Pasted text is queued with the keys but marked: only a field takes it
// (ReadKeyOrPasted); every other reader passes over it, so that a paste
// outside a field is ignored.
#pragma once
#include <cstdint>
#include <string>

#include "console/key_translation.h"

// True when a typed key is waiting (draws the page first and looks at the
// terminal). Pasted keys at the front of the queue are dropped.
bool KeyPressed();
// Waits for a typed key and returns its character (0 for an extended key; the
// next read gives its scan code). Pasted keys on the way are dropped.
uint8_t ReadKey();

// Where a key read by ReadKeyOrPasted came from.
enum class KeySource : uint8_t {
    Typed,
    PasteStart,  // the first key of a paste
    Pasted,      // any later one of the same paste
};
// Waits for a key, typed or pasted. A pasted key is one character, never an
// extended key; a pasted 0 stands for a character that could not be typed
// (one that code page 437 lacks, a broken one, NUL).
uint8_t ReadKeyOrPasted(KeySource& Source);
// Line input with echo: Backspace deletes the last character, Esc the whole
// line, Enter ends it (the line end is echoed). At most 126 characters.
std::string ReadLine();
// Drops every key that is waiting, without looking at the terminal again.
void DiscardQueuedKeys();
// Work that can wait until the page is on the screen: it runs once, at the
// next key read or key-waiting test, after the page has been drawn and before
// any key is taken (so before anything a key could start). A second call
// before then replaces the first.
void RunOnceThePageIsShown(void (*Work)());

// Called by the back ends for each key they translate.
void PushKey(uint8_t Char);
void PushExtendedKey(uint8_t ScanCode);
// Hands a translated key on: a character or an extended key to the queue
// (marked as pasted between the paste marks), a refused character to the
// bell, the paste marks to the paste state. PageShown false (the terminal is
// too small to show the page): every typed key but Break is dropped, and so
// is what is pasted. True when a key reached the queue.
bool DeliverKey(PcKey Key, bool PageShown = true);
// Whether a paste has begun and not yet ended: the translator reads its
// bytes as text.
bool PasteInProgress();
