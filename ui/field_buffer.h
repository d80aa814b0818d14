// The editing logic of a one-line field, without a screen: the buffer of
// Width cells (character 0 marks an empty cell), the cursor position, the
// starting copy and every editing key. The field editor draws it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int MaxFieldWidth = 80;
inline constexpr char EmptyMarker = 0;

struct FieldBuffer {
    int Width = 1;
    std::string Cells;         // exactly Width bytes; Cells[0] is position 1
    std::string StartingCopy;  // the cells after set-up, for the restoring keys
    int Position = 1;          // 1-based; may leave 1..Width until the next key clamps it
    int Beeps = 0;             // beeps asked for so far
    bool Edited = false;       // a key typed or changed a cell since set-up or the last restore
    // Of the paste being typed in: it has filled the last cell, so the rest
    // of it is dropped; it has dropped something and beeped for it once.
    bool PasteFilled = false;
    bool PasteDropped = false;
};

struct FieldKeyResult {
    bool Ended = false;
    int16_t ExitKey = 0;
};

// Set-up: the value in the first cells, blanks as empty markers, cursor on
// position 1, starting copy taken. Width is kept within 1..80.
void LoadTextField(FieldBuffer& Field, std::string_view Value, int Width);
// A number starts in the first cell (right-aligned text with its leading
// blanks moved to the end).
void LoadNumberField(FieldBuffer& Field, int16_t Value, int Width);

// Brings a position outside the field back to its nearest end, with a beep.
void ClampFieldPosition(FieldBuffer& Field);
// One key: a character, or with Extended the scan code of an extended key.
// Insert is the insert/overwrite mode, toggled by Ins.
FieldKeyResult HandleFieldKey(FieldBuffer& Field, bool& Insert, uint8_t Key, bool Extended);
// One character of a paste; StartsPaste for its first. It is typed as a key
// would be, except that a paste never ends the edit: once it has filled the
// last cell the cursor stays there and the rest of the paste is dropped. Line
// ends, the other control characters and a character that could not be typed
// (0) are dropped too. Whatever one paste drops costs one beep.
void HandlePastedFieldKey(FieldBuffer& Field, bool Insert, uint8_t Char, bool StartsPaste);

// End of a number edit, first check: left-justifies the field and tells
// whether it holds one word only; otherwise beeps and puts the cursor on the
// empty cell just before the stray character.
bool NumberFieldIsOneWord(FieldBuffer& Field);
// End of a number edit, conversion of the characters before the first empty
// cell. True when the edit ends with Value set (0, with a beep, for a text
// that is no number when ExitKey is Esc, Enter, a full field or F1-F10);
// false, with a beep and the cursor on the offending character, to go on editing.
bool ConvertNumberField(FieldBuffer& Field, int16_t ExitKey, int16_t& Value);
// End of a text edit: the Width cells with empty markers turned into blanks.
std::string FieldText(const FieldBuffer& Field);
// The number as the field shows it once the edit has ended: right-aligned in Width cells.
std::string NumberText(int16_t Value, int Width);
