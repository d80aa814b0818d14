// The user's settings and their text file Kivora.DEF in the current
// directory: report margins, screen colours, printer control codes and four
// fields that are only carried from one save to the next.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct SettingsRecord {
    int16_t LeftMargin;       // line 1: left margin of printed reports, in characters
    int16_t TopMargin;        // line 2: blank lines at the top of printed reports
    std::string Reserved3;    // line 3: carried unchanged, capacity 66
    std::string Reserved4;    // line 4: carried unchanged, capacity 40
    std::string Reserved5;    // line 5: carried unchanged, capacity 60
    int16_t PrimaryColour;    // line 6: low byte is the TextAttr of the title screen
    int16_t SecondaryColour;  // line 7: low byte is the TextAttr of message windows
    std::string PrinterCodes; // line 8: decimal codes separated by commas, capacity 255
    char Reserved9;           // line 9: carried unchanged
};

inline constexpr std::size_t Reserved3Capacity = 66;
inline constexpr std::size_t Reserved4Capacity = 40;
inline constexpr std::size_t Reserved5Capacity = 60;
inline constexpr std::size_t PrinterCodesCapacity = 255;

inline constexpr const char* SettingsFileName = "Kivora.DEF";

SettingsRecord DefaultSettings();

extern SettingsRecord Settings;

// True when the colour's foreground (bits 0-3 of its low byte) differs from
// its background (bits 4-6): text drawn in it can be seen.
bool ColourIsReadable(int16_t Colour);

// Reads the nine fields from the text of a settings file into Record; false
// when the text is damaged (a number line that is not a number, or a zero
// PrimaryColour), in which case Record holds whatever was read. In a sound
// file, a margin above 99 (more than any page) and a colour that is not
// readable take their defaults, each on its own; a negative margin stays.
// Lines may end in CR LF, LF or CR; a UTF-8 byte order mark before the first
// line is passed over.
bool ReadSettingsText(std::string_view Text, SettingsRecord& Record);

// Fills Settings from Kivora.DEF; a missing, unreadable or damaged file gives
// every field its default. A file that exists but cannot be read is never
// saved over afterwards. Another user's symbolic link in a shared sticky
// directory is a run-time error.
void LoadSettings();
// Replaces Kivora.DEF with Settings. A file that cannot be created or
// replaced is not saved (false, and SettingsNotSavedReason says why); a write
// that fails afterwards is a run-time error.
bool SaveSettings();
// Why the last SaveSettings did not save, naming the file by its full path;
// empty after a save that worked.
std::string SettingsNotSavedReason();
// A line for standard error when Kivora.DEF was there but not read (damaged,
// or too large to be a settings file): it names the file, and says whether
// a save has replaced it. Empty otherwise.
std::string SettingsNotReadNotice();
