// The field editor on the screen: draws the FieldBuffer at the field's start
// on the current line, reads keys, and redraws the final value in the colour
// that was in force. Cells are put into the page (not written as text) and
// only inside the output window, so a field that reaches the window's last
// column can neither wrap nor scroll it.
#include "ui/field_editor.h"

#include <algorithm>
#include <string_view>

#include "console/cell_screen.h"
#include "console/keyboard.h"
#include "ui/field_buffer.h"
#include "ui/message_window.h"

bool InsertMode = false;

static constexpr uint16_t InsertCursorShape = 0x0407;     // scan lines 4-7
static constexpr uint16_t OverwriteCursorShape = 0x0607;  // scan lines 6-7
static constexpr uint8_t FieldColour = 112;               // black on light grey
static constexpr uint8_t FieldColourOnGrey = 78;          // yellow on red
// In the last cell of a field that shows only the start of its value: the
// value goes on, and is still the whole one in force.
static constexpr char LongerValueMark = '\xAF';  // code page 437 »

namespace {
// Where the field stands: window-relative column and row of its first cell.
struct FieldPlace {
    int Column;
    int Row;
};
}  // namespace

// Puts Text from the field's start in Attr, without moving the cursor.
static void DrawFieldText(const FieldPlace& Place, std::string_view Text, uint8_t Attr) {
    PutCells(Place.Column, Place.Row, Text, Attr);
}

static void SetInsertMode(bool Insert) {
    InsertMode = Insert;
    SetCursorShape(Insert ? InsertCursorShape : OverwriteCursorShape);
}

static void SoundFieldBeeps(FieldBuffer& Field) {
    for (; Field.Beeps > 0; --Field.Beeps) Beep();
}

// Text as a field of Width cells shows it: a longer text shows its first
// cells and the mark.
static std::string FieldPicture(std::string_view Text, int Width) {
    if (Text.size() <= static_cast<std::size_t>(Width)) return std::string(Text);
    return std::string(Text.substr(0, static_cast<std::size_t>(Width - 1))) + LongerValueMark;
}

// The cells while editing: until a key changes one, a field that holds only
// the start of a longer value says so.
static std::string ShownCells(const FieldBuffer& Field, bool Longer) {
    std::string Cells = Field.Cells;
    if (Longer && !Field.Edited && !Cells.empty()) Cells.back() = LongerValueMark;
    return Cells;
}

// Runs the key loop until a key ends the edit; gives its exit key.
static int16_t EditKeys(FieldBuffer& Field, const FieldPlace& Place, uint8_t Colour, bool Longer) {
    for (;;) {
        ClampFieldPosition(Field);
        SoundFieldBeeps(Field);
        GotoXY(Place.Column + Field.Position - 1, Place.Row);
        KeySource Source = KeySource::Typed;
        uint8_t Key = ReadKeyOrPasted(Source);
        if (Source != KeySource::Typed) {
            HandlePastedFieldKey(Field, InsertMode, Key, Source == KeySource::PasteStart);
            DrawFieldText(Place, ShownCells(Field, Longer), Colour);
            continue;
        }
        bool Extended = Key == 0;
        if (Extended) Key = ReadKey();
        bool Insert = InsertMode;
        FieldKeyResult Result = HandleFieldKey(Field, Insert, Key, Extended);
        if (Insert != InsertMode) SetInsertMode(Insert);
        DrawFieldText(Place, ShownCells(Field, Longer), Colour);
        if (Result.Ended) return Result.ExitKey;
    }
}

// Set-up shared by both kinds: the place, the colours, the first drawing.
static uint8_t StartField(const FieldBuffer& Field, FieldPlace& Place, bool Longer) {
    Place = {WhereX(), WhereY()};
    uint8_t Colour = TextAttr == FieldColour ? FieldColourOnGrey : FieldColour;
    DrawFieldText(Place, ShownCells(Field, Longer), Colour);
    return Colour;
}

// Puts the final value where the field was, in the colour that was in force.
static void EndField(const FieldPlace& Place, uint8_t EntryColour, std::string_view Text, int Width) {
    TextAttr = EntryColour;
    GotoXY(Place.Column, Place.Row);
    DrawFieldText(Place, FieldPicture(Text, Width), EntryColour);
}

// A value longer than its field (from a hand-edited settings file) shows only
// its first cells, the last of them the mark. An edit that ends without a key
// having typed or changed a cell keeps the whole value; only an edit replaces
// it with what the field then shows, the mark gone.
static bool KeepsLongerValue(const FieldBuffer& Field, std::size_t ValueLength) {
    return ValueLength > static_cast<std::size_t>(Field.Width) && !Field.Edited;
}

void EditField(std::string& Value, int16_t Width, int16_t& ExitKey) {
    uint8_t EntryColour = TextAttr;
    FieldBuffer Field;
    LoadTextField(Field, Value, Width);
    const bool Longer = Value.size() > static_cast<std::size_t>(Field.Width);
    FieldPlace Place;
    uint8_t Colour = StartField(Field, Place, Longer);
    ExitKey = EditKeys(Field, Place, Colour, Longer);
    if (InsertMode) SetInsertMode(false);
    if (!KeepsLongerValue(Field, Value.size())) Value = FieldText(Field);
    EndField(Place, EntryColour, Value, Field.Width);
}

void EditField(int16_t& Value, int16_t Width, int16_t& ExitKey) {
    uint8_t EntryColour = TextAttr;
    FieldBuffer Field;
    LoadNumberField(Field, Value, Width);
    const std::size_t ValueLength = NumberText(Value, 0).size();
    const bool Longer = ValueLength > static_cast<std::size_t>(Field.Width);
    FieldPlace Place;
    uint8_t Colour = StartField(Field, Place, Longer);
    for (;;) {
        ExitKey = EditKeys(Field, Place, Colour, Longer);
        if (KeepsLongerValue(Field, ValueLength)) {
            if (InsertMode) SetInsertMode(false);
            break;
        }
        bool OneWord = NumberFieldIsOneWord(Field);
        if (OneWord) {
            if (InsertMode) SetInsertMode(false);
            if (ConvertNumberField(Field, ExitKey, Value)) break;
        }
        // Back to editing: show the field as the check left it.
        SoundFieldBeeps(Field);
        DrawFieldText(Place, ShownCells(Field, Longer), Colour);
    }
    SoundFieldBeeps(Field);
    // Right-aligned in the field; a number wider than the field shows its start and the mark.
    EndField(Place, EntryColour, NumberText(Value, Field.Width), Field.Width);
}
