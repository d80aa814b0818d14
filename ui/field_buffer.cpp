// Editing keys of the one-line field. Positions are 1-based as the user sees
// them; Cell(P) is the byte at position P.
#include "ui/field_buffer.h"

#include <algorithm>

#include "system/number_text.h"

// Implements a one-line field as a fixed-length string of cells plus a 1-based cursor, with no
// screen access. A load function fills the cells and takes the starting copy; typed keys then go
// through HandleFieldKey and pasted characters through HandlePastedFieldKey, both of which end in
// TypeChar for ordinary characters. Helpers may leave the cursor just outside the field, and
// ClampFieldPosition brings it back before the next key acts. Beeps are only counted here, for the
// caller to sound. When an edit ends, a text is read with FieldText, while a number must pass
// NumberFieldIsOneWord before ConvertNumberField.
static constexpr uint8_t KeyEsc = 27, KeyCtrlC = 3, KeyCtrlD = 4, KeyCtrlE = 5, KeyCtrlF = 6, KeyBackspace = 8,
                         KeyTab = 9, KeyCtrlJ = 10, KeyCtrlL = 12, KeyEnter = 13, KeyCtrlN = 14, KeyCtrlP = 16,
                         KeyCtrlQ = 17, KeyCtrlR = 18, KeyCtrlS = 19, KeyCtrlU = 21, KeyCtrlX = 24, KeyCtrlY = 25,
                         KeySpace = 32;
static constexpr uint8_t ScanShiftTab = 15, ScanLeft = 75, ScanRight = 77, ScanIns = 82, ScanDel = 83,
                         ScanCtrlLeft = 115, ScanEnd = 79, ScanCtrlRight = 116;
// F1 to F10 have consecutive scan codes, so ConvertNumberField can test them as one range.
static constexpr uint8_t ScanF1 = 59, ScanF10 = 68;

// Unchecked: Position must already lie in 1..Width.
static char& Cell(FieldBuffer& Field, int Position) { return Field.Cells[static_cast<std::size_t>(Position - 1)]; }
// Words are separated by empty cells and full stops.
static bool IsWordBreak(char Char) { return Char == EmptyMarker || Char == '.'; }

static void Beep(FieldBuffer& Field) { ++Field.Beeps; }

// Spaces become empty markers, so the searches for words and gaps meet only one kind of blank. The
// starting copy is taken after this conversion and therefore can be put back as it is.
static void FinishSetUp(FieldBuffer& Field, std::string_view Value, int Width) {
    Field.Width = std::clamp(Width, 1, MaxFieldWidth);
    Field.Cells.assign(static_cast<std::size_t>(Field.Width), EmptyMarker);
    std::size_t Copied = std::min(Value.size(), static_cast<std::size_t>(Field.Width));
    for (std::size_t I = 0; I < Copied; ++I) Field.Cells[I] = Value[I] == ' ' ? EmptyMarker : Value[I];
    Field.Position = 1;
    Field.StartingCopy = Field.Cells;
    Field.Edited = false;
}

void LoadTextField(FieldBuffer& Field, std::string_view Value, int Width) { FinishSetUp(Field, Value, Width); }

// Pads but never shortens: -42 in Width 5 gives two blanks and "-42", while a Width of 0 gives the
// bare digits.
std::string NumberText(int16_t Value, int Width) {
    std::string Digits = std::to_string(Value);
    if (static_cast<int>(Digits.size()) < Width) Digits.insert(0, static_cast<std::size_t>(Width) - Digits.size(), ' ');
    return Digits;
}

void LoadNumberField(FieldBuffer& Field, int16_t Value, int Width) {
    // Right-aligned, then every leading blank moved to the end.
    std::string Text = NumberText(Value, std::clamp(Width, 1, MaxFieldWidth));
    // There is always a digit, so the search cannot fail. For 42 in Width 6, four blanks are found
    // and moved behind "42".
    std::size_t Blanks = Text.find_first_not_of(' ');
    Text = Text.substr(Blanks) + std::string(Blanks, ' ');
    FinishSetUp(Field, Text, Width);
}

// The beep for running off an end comes from here, not from the key that did it: Left at position
// 1 leaves 0, and the next clamp restores 1 and beeps.
void ClampFieldPosition(FieldBuffer& Field) {
    if (Field.Position < 1) {
        Field.Position = 1;
        Beep(Field);
    } else if (Field.Position > Field.Width) {
        Field.Position = Field.Width;
        Beep(Field);
    }
}

// Removes the cell at Position, closing the gap; the last cell becomes empty.
static void DeleteCell(FieldBuffer& Field, int Position) {
    // One cell out and one in keeps Cells exactly Width long, which every position check relies
    // on.
    Field.Cells.erase(static_cast<std::size_t>(Position - 1), 1);
    Field.Cells.push_back(EmptyMarker);
}

// Last position holding a character, 0 for an empty field.
static int LastFilledPosition(const FieldBuffer& Field) {
    std::size_t Last = Field.Cells.find_last_not_of(EmptyMarker);
    return Last == std::string::npos ? 0 : static_cast<int>(Last) + 1;
}

// Only leading empties move to the end; gaps between words stay. The cursor is not touched, so
// callers place it themselves.
static void LeftJustify(FieldBuffer& Field) {
    std::size_t First = Field.Cells.find_first_not_of(EmptyMarker);
    if (First == std::string::npos || First == 0) return;
    Field.Cells = Field.Cells.substr(First) + std::string(First, EmptyMarker);
}

// Shifts every cell Count positions right; cells pushed past the end are lost.
static void ShiftRight(FieldBuffer& Field, int Count) {
    Count = std::min(Count, Field.Width);
    Field.Cells.insert(0, static_cast<std::size_t>(Count), EmptyMarker);
    Field.Cells.resize(static_cast<std::size_t>(Field.Width));
}

static void Centre(FieldBuffer& Field) {
    int Empty = static_cast<int>(std::count(Field.Cells.begin(), Field.Cells.end(), EmptyMarker));
    LeftJustify(Field);
    ShiftRight(Field, Empty / 2);
}

static void RightJustify(FieldBuffer& Field) {
    int Last = LastFilledPosition(Field);
    if (Last == 0) {
        Field.Position = Field.Width;
        Beep(Field);
        return;
    }
    // With "ab" in Width 8, Last is 2, the text shifts by 6 and the cursor lands on position 7,
    // its first character.
    ShiftRight(Field, Field.Width - Last);
    Field.Position = static_cast<int>(Field.Cells.find_first_not_of(EmptyMarker)) + 1;
}

// Starts one cell left of the cursor, so repeated presses keep moving. With "ab.cd", position 5
// goes to 4, and 4 goes to 1.
static void WordLeft(FieldBuffer& Field) {
    int P = Field.Position - 1;
    while (P >= 1 && IsWordBreak(Cell(Field, P))) --P;
    if (P >= 1)
        while (P > 1 && !IsWordBreak(Cell(Field, P - 1))) --P;
    Field.Position = P;  // 0 when there was no word to the left: the next key beeps
}

// Leaves the current word first, then the breaks after it: in "ab.cd", position 1 goes to 4. With
// no further word the cursor stops on the last cell.
static void WordRight(FieldBuffer& Field) {
    int P = Field.Position;
    while (P < Field.Width && !IsWordBreak(Cell(Field, P))) ++P;
    while (P < Field.Width && IsWordBreak(Cell(Field, P))) ++P;
    Field.Position = P;
}

static void ChangeLetterCase(FieldBuffer& Field, char First, char Last, int Offset) {
    for (char& Char : Field.Cells)
        if (Char >= First && Char <= Last) Char = static_cast<char>(Char + Offset);
}

static FieldKeyResult TypeChar(FieldBuffer& Field, bool Insert, char Char) {
    Field.Edited = true;  // even a character typed over itself
    // Inserting pushes the last cell out of the field; the resize restores the length.
    if (Insert) {
        Field.Cells.insert(static_cast<std::size_t>(Field.Position - 1), 1, Char);
        Field.Cells.resize(static_cast<std::size_t>(Field.Width));
    } else {
        Cell(Field, Field.Position) = Char;
    }
    ++Field.Position;
    // Filling the last cell ends the edit with exit key 2, leaving the cursor at Width + 1.
    if (Field.Position > Field.Width) return {true, 2};
    return {};
}

static FieldKeyResult HandleExtendedKey(FieldBuffer& Field, bool& Insert, uint8_t ScanCode) {
    switch (ScanCode) {
    case ScanShiftTab:
        WordLeft(Field);
        break;
    case ScanLeft:
        --Field.Position;
        break;
    case ScanRight:
        ++Field.Position;
        break;
    case ScanIns:
        Insert = !Insert;
        break;
    case ScanDel:
        DeleteCell(Field, Field.Position);
        break;
    case ScanCtrlLeft:
        if (Field.Position == 1)
            Beep(Field);
        else
            Field.Position = 1;
        break;
    case ScanEnd:
    case ScanCtrlRight: {
        int Last = LastFilledPosition(Field);
        // The cursor goes just behind the text, or onto the last cell when the field is full.
        Field.Position = Last == 0 ? 1 : std::min(Last + 1, Field.Width);
        break;
    }
    default:
        // Any other extended key ends the edit and passes its scan code to the caller.
        return {true, ScanCode};
    }
    return {};
}

static FieldKeyResult HandleKey(FieldBuffer& Field, bool& Insert, uint8_t Key, bool Extended) {
    // Keys are handled only on a position inside the field.
    if (Field.Position < 1 || Field.Position > Field.Width) ClampFieldPosition(Field);
    // Must come before the switch, because scan codes overlap character codes: 75 is Left as a
    // scan code but 'K' as a character.
    if (Extended) return HandleExtendedKey(Field, Insert, Key);
    switch (Key) {
    case KeyEsc:
        return {true, 0};
    case KeyCtrlC:
        return {true, 3};
    case KeyCtrlD:
        ChangeLetterCase(Field, 'A', 'Z', 'a' - 'A');
        break;
    case KeyCtrlE:
    case KeyCtrlY:
        Field.Cells.assign(static_cast<std::size_t>(Field.Width), EmptyMarker);
        Field.Position = 1;
        break;
    case KeyCtrlF: {
        // The character left of the cursor; at position 1 the first character fills the rest.
        int From = Field.Position == 1 ? 2 : Field.Position;
        char Fill = Field.Position == 1 ? Cell(Field, 1) : Cell(Field, Field.Position - 1);
        for (int P = From; P <= Field.Width; ++P) Cell(Field, P) = Fill;
        break;
    }
    case KeyBackspace:
        if (Field.Position > 1) {
            DeleteCell(Field, Field.Position - 1);
            --Field.Position;
        } else {
            Beep(Field);
        }
        break;
    case KeyTab:
        WordRight(Field);
        break;
    case KeyCtrlJ:
        Centre(Field);
        Field.Position = 1;
        break;
    case KeyCtrlL:
        LeftJustify(Field);
        Field.Position = 1;
        break;
    case KeyEnter:
        return {true, 1};
    case KeyCtrlN:
    case KeyCtrlQ:
        // Undoes the edit and then ends it with Enter's exit key, so the caller cannot tell the
        // two apart by that value.
        Field.Cells = Field.StartingCopy;
        return {true, 1};
    case KeyCtrlP:
        Field.Position = 1;
        break;
    case KeyCtrlR:
        RightJustify(Field);
        break;
    case KeyCtrlS:
        Field.Cells = Field.StartingCopy;
        Field.Position = 1;
        break;
    case KeyCtrlU:
        ChangeLetterCase(Field, 'a', 'z', 'A' - 'a');
        break;
    case KeyCtrlX:
        for (int P = Field.Position; P <= Field.Width; ++P) Cell(Field, P) = EmptyMarker;
        break;
    case KeySpace:
        // A typed space is stored as an empty cell, the same as one never filled.
        return TypeChar(Field, Insert, EmptyMarker);
    default:
        // A control key with no editing meaning (Ctrl-Z, Ctrl-K, Ctrl-O ...) is
        // refused as a paste refuses it: stored, it would reach a raw printer
        // as a control code.
        if (Key < KeySpace || Key == 127) {
            Beep(Field);
            break;
        }
        return TypeChar(Field, Insert, static_cast<char>(Key));
    }
    return {};
}

FieldKeyResult HandleFieldKey(FieldBuffer& Field, bool& Insert, uint8_t Key, bool Extended) {
    // Comparing the cells before and after catches every editing key without each having to set
    // Edited. The restoring keys clear the flag instead, even though they may change cells.
    const std::string Before = Field.Cells;
    FieldKeyResult Result = HandleKey(Field, Insert, Key, Extended);
    if (!Extended && (Key == KeyCtrlS || Key == KeyCtrlN || Key == KeyCtrlQ))
        Field.Edited = false;
    else if (Field.Cells != Before)
        Field.Edited = true;
    return Result;
}

void HandlePastedFieldKey(FieldBuffer& Field, bool Insert, uint8_t Char, bool StartsPaste) {
    if (StartsPaste) Field.PasteFilled = Field.PasteDropped = false;
    ClampFieldPosition(Field);
    bool Typable = Char >= KeySpace && Char != 127;
    if (!Typable || Field.PasteFilled) {
        if (!Field.PasteDropped) Beep(Field);
        Field.PasteDropped = true;
        return;
    }
    // The result is ignored on purpose, so a full field does not end the edit. Pasting "abcd" into
    // Width 3 stores "abc", keeps the cursor on 3 and beeps once for "d".
    TypeChar(Field, Insert, Char == KeySpace ? EmptyMarker : static_cast<char>(Char));
    if (Field.Position > Field.Width) {
        Field.Position = Field.Width;
        Field.PasteFilled = true;
    }
}

bool NumberFieldIsOneWord(FieldBuffer& Field) {
    LeftJustify(Field);
    std::size_t FirstEmpty = Field.Cells.find(EmptyMarker);
    if (FirstEmpty == std::string::npos) return true;
    std::size_t Stray = Field.Cells.find_first_not_of(EmptyMarker, FirstEmpty);
    if (Stray == std::string::npos) return true;
    Beep(Field);
    // Stray counts from 0, so used as a 1-based position it names the cell before: in "12", an
    // empty cell and "5", Stray is 3 and the cursor goes to position 3.
    Field.Position = static_cast<int>(Stray);  // the empty cell just before it, 1-based
    return false;
}

bool ConvertNumberField(FieldBuffer& Field, int16_t ExitKey, int16_t& Value) {
    std::string_view Text(Field.Cells);
    // A full field has no empty cell; the minimum then takes the whole text.
    Text = Text.substr(0, std::min(Text.find(EmptyMarker), Text.size()));
    int32_t Number = 0;
    int ErrorPosition = 0;
    // For example, 70000 becomes 4464.
    if (ParseWholeNumber(Text, Number, ErrorPosition)) {
        // A value beyond 16 bits keeps its low 16 bits.
        Value = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(Number) & 0xFFFFu));
        return true;
    }
    Beep(Field);
    // These exit keys end the edit even with an unreadable number. Others, such as Ctrl-C (3) or
    // Up (72), return false and editing goes on.
    if (ExitKey == 0 || ExitKey == 1 || ExitKey == 2 || (ExitKey >= ScanF1 && ExitKey <= ScanF10)) {
        Value = 0;
        return true;
    }
    Field.Position = ErrorPosition;
    return false;
}

std::string FieldText(const FieldBuffer& Field) {
    std::string Text = Field.Cells;
    std::replace(Text.begin(), Text.end(), EmptyMarker, ' ');
    return Text;
}
