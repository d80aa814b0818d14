// Controls of the headless back end that the unit tests link instead of the
// terminal. Keys come from a script of batches: a batch is handed to the
// program when it waits for a key (and, for a typed-ahead batch, also when it
// only looks whether a key is waiting); every key of one batch arrives at once.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Each byte is its own batch.
void HeadlessKeys(std::string_view Keys);
// All bytes in one batch (keys typed faster than the program reads them).
void HeadlessBurst(std::string_view Keys);
// An extended key (character 0 and its scan code) as its own batch.
void HeadlessExtendedKey(uint8_t ScanCode);
// Text pasted between the paste marks, as one batch of code page 437 bytes
// (0 for a character that could not be typed); like typed-ahead keys, it also
// arrives when the program only polls.
void HeadlessPaste(std::string_view Text);
// One batch that arrives even when the program only polls (KeyPressed).
void HeadlessTypeAhead(std::string_view Keys);
// Empties the script and the counters and resets the cell screen.
void HeadlessReset();
// Keys still unread in the script.
bool HeadlessScriptEmpty();

extern int HeadlessBellCount;
extern int HeadlessPresentCount;
// How often the program waited for a key after the script had run out (Esc,
// Ctrl-Y and Enter are then given in turn, so a test that scripted too few
// keys ends instead of hanging).
extern int HeadlessScriptExhausted;
extern bool HeadlessStopped;
// A copy of the cell page each time the program waited for a key, in order:
// what the user saw when asked. Cleared by HeadlessReset.
extern std::vector<std::string> HeadlessWaitPages;
// Row text and attribute of a page taken from HeadlessWaitPages.
std::string PageRowText(const std::string& Page, int Row, int First = 1, int Last = 80);
uint8_t PageCellAttr(const std::string& Page, int Column, int Row);
