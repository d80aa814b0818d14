// The question screens of the installation: window title and size, text
// lines, and where the answer field lies on the first text row.
#pragma once
#include <cstdint>

struct InstallationScreen {
    const char* Title;
    uint8_t Width;          // widest text line
    uint8_t Height;         // text rows
    int16_t FieldColumn;    // counted from 1 in the window's first text row
    int16_t FieldWidth;
    const char* const* Lines;
    int LineCount;
};

extern const InstallationScreen NameScreen;
extern const InstallationScreen LmpScreen;
extern const InstallationScreen CycleLengthScreen;
// The conception question asks more firmly when there is no LMP date.
extern const InstallationScreen ConceptionScreenWithLmp;
extern const InstallationScreen ConceptionScreenWithoutLmp;
// The first line of these two is followed by the current answer, Yes or No.
extern const InstallationScreen FirstChildScreen;
extern const InstallationScreen NaegeleScreen;
extern const InstallationScreen LeftMarginScreen;
extern const InstallationScreen TopMarginScreen;
extern const InstallationScreen PrinterCodesScreen;

// The colour screen: samples of every colour, then the two prompts, each
// written over the same three rows. Its lines are written by the dialogue.
extern const InstallationScreen ColoursScreen;
extern const char* const PrimaryColourLines[3];
extern const char* const SecondaryColourLines[3];
inline constexpr int16_t PrimaryColourColumn = 17;
inline constexpr int16_t SecondaryColourColumn = 19;

inline constexpr const char* SuspiciousCycleTitle = "[ Suspicious Cycle Length ]";
inline constexpr const char* SuspiciousCycleText = "-day cycles are unusual.  Please reconsider.";
inline constexpr uint8_t SuspiciousCycleWidth = 47;

inline constexpr const char* CompletedTitle = "Installation Completed";
inline constexpr const char* CompletedText = "Saving choices.  Please wait.";
inline constexpr uint8_t CompletedWidth = 34;
// After the installation, when Kivora.DEF could not be saved; the reason
// follows the text, wrapped to the window.
inline constexpr const char* NotSavedTitle = "Settings Not Saved";
inline constexpr const char* NotSavedText = "The settings could not be saved:";
inline constexpr uint8_t NotSavedWidth = 60;
