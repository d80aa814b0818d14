// The installation dialogue: one framed window per question, each answer
// stored in the profile or the settings as its window closes; Esc on any
// window skips the rest. The dates are checked once, when the profile
// questions end, and both files are saved at the end in every case.
#include "profile/installation.h"

#include <string>
#include <vector>

#include "calendar/ascii_case.h"
#include "calendar/date_format.h"
#include "calendar/date_parse.h"
#include "calendar/date_style.h"
#include "console/cell_screen.h"
#include "profile/installation_screens.h"
#include "profile/pregnancy_start.h"
#include "ui/field_editor.h"
#include "ui/key_waits.h"
#include "ui/message_window.h"
#include "ui/settings.h"

static constexpr uint8_t DefaultCycleLength = 28;
static constexpr uint8_t ShortestUsualCycle = 18;
static constexpr uint8_t LongestUsualCycle = 42;
static constexpr int ColourSamples = 126;

// Esc, Enter and a filled field end a question; any other key the editor
// hands back (a function or cursor key) just edits the same field again.
static bool FieldIsDone() { return InstallExitKey == 0 || InstallExitKey == 1 || InstallExitKey == 2; }

// Value is a text or a whole number; EditField has a form for each.
template <typename FieldValue>
static void EditUntilDone(FieldValue& Value, int16_t Width) {
    do EditField(Value, Width, InstallExitKey);
    while (!FieldIsDone());
}

// Opens the screen's window, writes its lines (the first followed by Answer)
// and puts the cursor on its field.
static void OpenScreen(const InstallationScreen& Screen, const std::string& Answer = {}) {
    OpenMessageWindow(Screen.Width, Screen.Height, 0, 15, Screen.Title);
    for (int Line = 0; Line < Screen.LineCount; ++Line)
        WriteLine(Line == 0 ? std::string(Screen.Lines[0]) + Answer : std::string(Screen.Lines[Line]));
    GotoXY(Screen.FieldColumn, 1);
}

static std::string DateFieldText(const Real48& Field) {
    DateSerial Date = RecordDate(Field);
    return IsValidSerial(Date) ? SerialToDateText(Date) : std::string();
}

// A blank field, or anything that is not a date, leaves no date.
static DateSerial DateFromText(const std::string& Text) { return IsDateText(Text) ? DateTextToSerial(Text) : 0; }

static void AskDate(const InstallationScreen& Screen, Real48& Field) {
    std::string Text = DateFieldText(Field);
    OpenScreen(Screen);
    EditUntilDone(Text, Screen.FieldWidth);
    SetRecordDate(Field, DateFromText(Text));
    RestoreScreen();
}

// Y and N (either case) set the answer; anything else leaves it as it was.
// The field lies over the first letter of the written answer and holds that
// letter alone.
static void AskYesNo(const InstallationScreen& Screen, uint8_t& Answer) {
    std::string Text = Answer != 0 ? "Yes" : "No";
    OpenScreen(Screen, Text);
    Text.resize(1);
    EditUntilDone(Text, Screen.FieldWidth);
    char First = Text.empty() ? ' ' : static_cast<char>(AsciiUpperCase(static_cast<uint8_t>(Text[0])));
    if (First == 'Y') Answer = 1;
    if (First == 'N') Answer = 0;
    RestoreScreen();
}

static void AskName() {
    std::string Name = MotherNameText(CurrentPregnancy);
    OpenScreen(NameScreen);
    EditUntilDone(Name, NameScreen.FieldWidth);
    while (!Name.empty() && Name.back() == ' ') Name.pop_back();
    SetMotherName(CurrentPregnancy, Name);
    RestoreScreen();
}

void EditCycleLength(PregnancyRecord& Record) {
    if (!IsValidSerial(RecordDate(Record.LmpDate))) return;
    OpenScreen(CycleLengthScreen);
    // The entry is a 16-bit number kept over the cycle-length byte and the
    // byte after it; only the low byte is the cycle length.
    int16_t Entry = static_cast<int16_t>(Record.CycleLength | (Record.Reserved92[0] << 8));
    EditUntilDone(Entry, CycleLengthScreen.FieldWidth);
    StoreCycleEntry(Record, Entry);
    RestoreScreen();
}

void StoreCycleEntry(PregnancyRecord& Record, int16_t Entry) {
    uint16_t Stored = static_cast<uint16_t>(Entry);
    Record.CycleLength = static_cast<uint8_t>(Stored & 0xFF);
    Record.Reserved92[0] = static_cast<uint8_t>(Stored >> 8);
}

bool CycleLengthIsUsual(uint8_t Days) { return Days >= ShortestUsualCycle && Days <= LongestUsualCycle; }

// An unusual cycle length is questioned once and the second answer stands;
// an empty entry means the standard cycle.
static void AskCycleLength() {
    EditCycleLength(CurrentPregnancy);
    if (CurrentPregnancy.CycleLength != 0 && !CycleLengthIsUsual(CurrentPregnancy.CycleLength)) {
        OpenMessageWindow(SuspiciousCycleWidth, 1, 0, 15, SuspiciousCycleTitle);
        WriteLine(std::to_string(CurrentPregnancy.CycleLength) + SuspiciousCycleText);
        WaitForKey();
        EditCycleLength(CurrentPregnancy);
    }
    if (CurrentPregnancy.CycleLength == 0) CurrentPregnancy.CycleLength = DefaultCycleLength;
}

static void AskConceptionDate() {
    bool HaveLmp = IsValidSerial(RecordDate(CurrentPregnancy.LmpDate));
    AskDate(HaveLmp ? ConceptionScreenWithLmp : ConceptionScreenWithoutLmp, CurrentPregnancy.ConceptionDate);
}

// Steps through the profile questions; stops at the first Esc.
static void AskProfile() {
    AskName();
    if (InstallExitKey == 0) return;
    AskDate(LmpScreen, CurrentPregnancy.LmpDate);
    if (InstallExitKey == 0) return;
    AskCycleLength();
    if (InstallExitKey == 0) return;
    AskConceptionDate();
    if (InstallExitKey == 0) return;
    AskYesNo(FirstChildScreen, CurrentPregnancy.FirstChild);
    if (InstallExitKey == 0) return;
    AskYesNo(NaegeleScreen, CurrentPregnancy.UseNaegele);
}

static void AskNumber(const InstallationScreen& Screen, int16_t& Value) {
    OpenScreen(Screen);
    EditUntilDone(Value, Screen.FieldWidth);
    RestoreScreen();
}

// The codes are kept as the field gives them, blanks and all; they are read
// when a report is printed.
static void AskPrinterCodes() {
    OpenScreen(PrinterCodesScreen);
    EditUntilDone(Settings.PrinterCodes, PrinterCodesScreen.FieldWidth);
    RestoreScreen();
}

// Writes the three prompt lines over the rows the cursor starts on (the last
// without a line end) and edits Colour in the field on the first row. An entry
// of 0 keeps the colour as it was. A colour whose foreground equals its
// background would make every window it draws unreadable, this dialogue's
// included: it is refused with a beep and the field, showing the colour as
// it was, is edited again; after Esc the colour as it was stays and the
// installation ends as Esc always ends it.
static void AskColour(const char* const (&Lines)[3], int16_t Column, int16_t& Colour) {
    TextAttr = static_cast<uint8_t>(Colour & 0xFF);
    int16_t Previous = Colour;
    WriteLine(Lines[0]);
    WriteLine(Lines[1]);
    WriteText(Lines[2]);
    GotoXY(Column, WhereY() - 2);
    for (;;) {
        EditUntilDone(Colour, ColoursScreen.FieldWidth);
        if (Colour == 0) Colour = Previous;
        if (ColourIsReadable(Colour)) break;
        Colour = Previous;
        if (InstallExitKey == 0) break;
        Beep();
    }
}

static void AskColours() {
    OpenMessageWindow(ColoursScreen.Width, ColoursScreen.Height, 0, 15, ColoursScreen.Title);
    // Every colour number in the colour it stands for, wrapping 17 to a row.
    for (int Colour = 1; Colour <= ColourSamples; ++Colour) {
        TextAttr = static_cast<uint8_t>(Colour);
        std::string Sample = std::to_string(Colour);
        WriteText(std::string(3 - Sample.size(), ' ') + Sample + " ");
    }
    WriteLine();
    WriteLine();
    AskColour(PrimaryColourLines, PrimaryColourColumn, Settings.PrimaryColour);
    if (InstallExitKey == 0) {
        RestoreScreen();
        return;
    }
    GotoXY(1, WhereY());
    AskColour(SecondaryColourLines, SecondaryColourColumn, Settings.SecondaryColour);
    RestoreScreen();
}

// Steps through the settings questions; stops at the first Esc.
static void AskSettings() {
    AskNumber(LeftMarginScreen, Settings.LeftMargin);
    if (InstallExitKey == 0) return;
    AskNumber(TopMarginScreen, Settings.TopMargin);
    if (InstallExitKey == 0) return;
    AskPrinterCodes();
    if (InstallExitKey == 0) return;
    AskColours();
}

// Text cut into lines of at most Width characters, at blanks where it has
// them; a byte outside ASCII (a path's UTF-8) shows as "?" on the screen.
static std::vector<std::string> WrappedLines(const std::string& Text, std::size_t Width) {
    std::vector<std::string> Lines;
    std::string Rest = Text;
    for (char& Char : Rest)
        if (static_cast<unsigned char>(Char) >= 0x80 || static_cast<unsigned char>(Char) < ' ') Char = '?';
    while (Rest.size() > Width) {
        std::size_t Cut = Rest.rfind(' ', Width);
        if (Cut == std::string::npos || Cut == 0) Cut = Width;
        Lines.push_back(Rest.substr(0, Cut));
        Rest.erase(0, Rest[Cut] == ' ' ? Cut + 1 : Cut);
    }
    Lines.push_back(Rest);
    return Lines;
}

// Settings that were asked for and not kept would otherwise be lost
// without a word.
static void ShowSettingsNotSaved() {
    const std::vector<std::string> Lines =
        WrappedLines(std::string(NotSavedText) + " " + SettingsNotSavedReason(), NotSavedWidth);
    OpenMessageWindow(NotSavedWidth, static_cast<uint8_t>(Lines.size()), 0, 15, NotSavedTitle);
    for (const std::string& Line : Lines) WriteLine(Line);
    Beep();
    WaitForKey();
}

void FinishInstallation() {
    OpenMessageWindow(CompletedWidth, 1, 0, 15, CompletedTitle);
    WriteLine(CompletedText);
    Beep();
    bool Saved = SaveSettings();
    // Scrolls the message out of the window's two text rows.
    for (int Line = 0; Line < 5; ++Line) WriteLine();
    WaitForKey();
    if (!Saved) ShowSettingsNotSaved();
}

void RunInstallation() {
    // Dates are shown and read as mm/dd/yy.
    UseShortDateStyle();
    InstallExitKey = 1;
    // The date check runs once whichever way the profile questions end; it
    // sets the exit key to 0 itself when the dates cannot be used.
    AskProfile();
    // Unusable dates have been saved with the notice, and nothing changes the
    // profile after it: one save is enough.
    bool DatesUsable = CheckDateConsistency();
    if (InstallExitKey != 0) AskSettings();
    if (DatesUsable) SavePregnancyRecord(CurrentPregnancy);
    FinishInstallation();
}
