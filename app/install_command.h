// `kivora install`: the installation dialogue's answers given as options, for
// a script or a screen reader. Each option answers one question of the
// dialogue; an option left out keeps the stored value, as Enter does on its
// screen. The profile and the settings are written as the dialogue writes
// them for the same answers.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/install_dating.h"
#include "calendar/date_serial.h"

struct InstallAnswers {
    std::optional<std::string> MotherName;       // code page 437, trailing blanks removed
    std::optional<DateSerial> LmpDate;           // 0: none
    std::optional<DateSerial> ConceptionDate;    // 0: none
    std::optional<int16_t> CycleLength;          // 0: the standard 28 days
    std::optional<uint8_t> FirstChild;           // 0 or 1
    std::optional<uint8_t> UseNaegele;           // 0 or 1
    std::optional<int16_t> LeftMargin;
    std::optional<int16_t> TopMargin;
    std::optional<int16_t> PrimaryColour;        // 0: keep the colour
    std::optional<int16_t> SecondaryColour;      // 0: keep the colour
    std::optional<std::string> PrinterCodes;     // blank-padded to the field's 60 characters
    DatingAnswers Dating;                        // a due date, a transfer or a scan, in place of the dates
};

struct InstallOption {
    const char* Name;      // without its leading "--"
    const char* Value;     // what it takes, for the usage
    const char* Question;  // the dialogue's question it answers
};

inline constexpr InstallOption InstallOptions[] = {
    {"name", "NAME", "your name (at most 30 characters)"},
    {"lmp", "YYYY-MM-DD|none", "the first day of the last menstrual period"},
    {"cycle", "DAYS", "the average cycle length (0: 28 days)"},
    {"conception", "YYYY-MM-DD|none", "the date of conception"},
    {"first-child", "yes|no", "whether this baby is your first"},
    {"naegele", "yes|no", "whether the due date follows Naegele's rule"},
    {"left-margin", "N", "spaces left of printed reports (-9 to 99)"},
    {"top-margin", "N", "blank lines above printed reports (-9 to 99)"},
    {"printer-codes", "CODES", "printer control codes, such as 27,18 (\"\": none)"},
    {"primary-colour", "N", "the title screen's colour (1-999; 0 keeps it)"},
    {"secondary-colour", "N", "the windows' colour (1-999; 0 keeps it)"},
};

// Name is an option of install (without "--"), a question's or a dating
// option; American spellings of the colours are taken too.
bool IsInstallOption(std::string_view Name);
// Checks one option's value as its question's field would and records it;
// false, with Problem saying why, when the field could not hold it.
bool ReadInstallAnswer(std::string_view Name, std::string_view Value, InstallAnswers& Answers, std::string& Problem);
// The first problem with answers that cannot go together, as a usage
// message; empty when there is none.
std::string InstallAnswersProblem(const InstallAnswers& Answers);
// Applies the answers to the profile and the settings in the working
// directory, checks the dates as the dialogue does and saves both files;
// writes the report's first figures. Returns the exit status.
int RunInstallCommand(const InstallAnswers& Answers);
