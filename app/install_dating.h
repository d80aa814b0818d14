// install's dating options: a due date from the maternity team, an IVF
// transfer, or a dating scan, each setting the pregnancy start in place of
// the LMP and conception dates. The start is stored as the dialogue stores a
// conception date alone, with Naegele's rule, so the profile keeps its layout.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/date_serial.h"
#include "profile/pregnancy_record.h"

struct DatingAnswers {
    std::optional<DateSerial> DueDate;
    std::optional<DateSerial> Transfer;
    std::optional<int32_t> EmbryoDays;
    std::optional<DateSerial> Scan;
    std::optional<double> CrownRumpMm;
    std::optional<int32_t> ScanAgeDays;
};

struct DatingOption {
    const char* Name;     // without its leading "--"
    const char* Value;    // what it takes, for the usage
    const char* Meaning;  // for the usage
};

inline constexpr DatingOption DatingOptions[] = {
    {"due", "YYYY-MM-DD", "the due date your maternity team gave"},
    {"transfer", "YYYY-MM-DD", "an IVF embryo transfer (with --embryo-age)"},
    {"embryo-age", "3|5|6", "the embryo's age in days at the transfer"},
    {"scan", "YYYY-MM-DD", "a dating scan (with --crl or --scan-age)"},
    {"crl", "MM", "the crown-rump length it measured (3 to 84 mm)"},
    {"scan-age", "W+D", "the age the scan report gives (6+0 to 42+0)"},
};

// A real day written YYYY-MM-DD in the years a date field of the dialogue
// takes (1900 to 2099); false for any other text.
bool ReadAnswerDay(std::string_view Text, DateSerial& Value);
// Name (without "--") is one of the dating options.
bool IsDatingOption(std::string_view Name);
// Checks one dating option's value and records it; false, with Problem
// saying why, when it cannot be taken.
bool ReadDatingAnswer(std::string_view Name, std::string_view Value, DatingAnswers& Answers, std::string& Problem);
// Options that go together or not: the first problem with the dating options
// given beside the LMP, conception and Naegele answers (each "given" when
// set), as a usage message; empty when there is none.
std::string DatingCombinationProblem(const DatingAnswers& Answers, bool LmpGiven, bool ConceptionGiven,
                                     std::optional<uint8_t> UseNaegele);
// Sets the record's start from the dating options (their combination already
// checked), against Today: false, with Problem, for a scan after today.
// Decision is the line that says what a scan decided and why (empty without
// a scan).
bool ApplyDatingAnswers(const DatingAnswers& Answers, DateSerial Today, PregnancyRecord& Record,
                        std::string& Decision, std::string& Problem);
