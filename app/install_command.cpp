// `kivora install`: each option's value checked as its field in the dialogue
// would take it, the answers stored as the dialogue stores them, the dates
// resolved and checked, and both files saved. Unlike the dialogue, dates from
// which no pregnancy start can be found save nothing: a script is told with
// an exit status instead of a notice to read.
#include "app/install_command.h"

#include <cstdio>
#include <string>
#include <type_traits>

#include "app/usage_error.h"
#include "calendar/ascii_case.h"
#include "calendar/date_format.h"
#include "calendar/iso_date.h"
#include "calendar/weeks_and_days.h"
#include "console/code_page_437.h"
#include "profile/installation.h"
#include "profile/installation_screens.h"
#include "profile/pregnancy_record.h"
#include "profile/pregnancy_start.h"
#include "report/report_figures.h"
#include "report/report_text_output.h"
#include "system/exit_statuses.h"
#include "system/file_leftovers.h"
#include "system/utf8.h"
#include "system/working_directory.h"
#include "ui/settings.h"

// The Unicode characters of a UTF-8 text as code page 437 bytes, as the
// keyboard turns typed characters into them; false for a text that is not
// UTF-8, or holds a control character or one the PC character set lacks.
static bool Utf8ToCodePage437(std::string_view Text, std::string& Bytes, std::string& Problem) {
    Bytes.clear();
    for (std::size_t At = 0; At < Text.size();) {
        Utf8Character Char = DecodeUtf8Character(Text.substr(At));
        if (Char.Result != Utf8Result::Character) {
            Problem = "is not UTF-8 text";
            return false;
        }
        int PcByte = Char.Point < 0x20 || Char.Point == 0x7F ? -1 : CodePage437Byte(Char.Point);
        if (PcByte < 0) {
            Problem = "holds \"" + std::string(Text.substr(At, Char.Length)) +
                      "\", which is a control character or not in the PC character set";
            return false;
        }
        Bytes += static_cast<char>(PcByte);
        At += Char.Length;
    }
    return true;
}

// A whole number written in decimal digits, from Smallest to Largest. A
// margin's two-cell field takes a minus sign too ("-9" to "99"): a negative
// margin prints as none, and the dialogue keeps it as typed.
static bool ReadNumber(std::string_view Text, int16_t Smallest, int16_t Largest, int16_t& Value, std::string& Problem) {
    const bool Negative = Smallest < 0 && !Text.empty() && Text.front() == '-';
    if (Negative) Text.remove_prefix(1);
    int32_t Number = 0;
    bool Digits = !Text.empty() && Text.size() <= 5;
    for (char Char : Text) {
        if (Char < '0' || Char > '9') Digits = false;
        if (Digits) Number = Number * 10 + (Char - '0');
    }
    if (Negative) Number = -Number;
    if (!Digits || Number < Smallest || Number > Largest) {
        Problem = "takes a whole number from " + std::to_string(Smallest) + " to " + std::to_string(Largest);
        return false;
    }
    Value = static_cast<int16_t>(Number);
    return true;
}

// In either case, as the dialogue's Y/N questions take them.
static bool ReadYesNo(std::string_view Text, uint8_t& Value, std::string& Problem) {
    std::string Upper;
    for (char Char : Text) Upper += static_cast<char>(AsciiUpperCase(static_cast<uint8_t>(Char)));
    if (Upper == "YES" || Upper == "Y") {
        Value = 1;
        return true;
    }
    if (Upper == "NO" || Upper == "N") {
        Value = 0;
        return true;
    }
    Problem = "takes yes or no";
    return false;
}

// "none" leaves the date blank, as a cleared field does.
static bool ReadDate(std::string_view Text, DateSerial& Value, std::string& Problem) {
    if (Text == "none") {
        Value = 0;
        return true;
    }
    if (!ReadAnswerDay(Text, Value)) {
        Problem = "takes a real day as YYYY-MM-DD (1900 to 2099), or none";
        return false;
    }
    return true;
}

static bool ReadColour(std::string_view Text, int16_t& Value, std::string& Problem) {
    if (!ReadNumber(Text, 0, 999, Value, Problem)) return false;
    // A colour whose foreground equals its background cannot be read; the
    // dialogue refuses it too.
    if (Value != 0 && !ColourIsReadable(Value)) {
        Problem = "is a colour whose text cannot be seen (its foreground equals its background)";
        return false;
    }
    return true;
}

static std::string_view CanonicalName(std::string_view Name) {
    if (Name == "primary-color") return "primary-colour";
    if (Name == "secondary-color") return "secondary-colour";
    return Name;
}

bool IsInstallOption(std::string_view Name) {
    Name = CanonicalName(Name);
    for (const InstallOption& Option : InstallOptions)
        if (Name == Option.Name) return true;
    return IsDatingOption(Name);
}

bool ReadInstallAnswer(std::string_view Name, std::string_view Value, InstallAnswers& Answers, std::string& Problem) {
    Name = CanonicalName(Name);
    if (Name == "name" || Name == "printer-codes") {
        std::string Bytes;
        if (!Utf8ToCodePage437(Value, Bytes, Problem)) return false;
        if (Name == "printer-codes") {
            const auto Width = static_cast<std::size_t>(PrinterCodesScreen.FieldWidth);
            if (Bytes.size() > Width) {
                Problem = "holds more than the field's " + std::to_string(Width) + " characters";
                return false;
            }
            // The field gives its text back blank-padded to its width.
            Answers.PrinterCodes = Bytes + std::string(Width - Bytes.size(), ' ');
            return true;
        }
        while (!Bytes.empty() && Bytes.back() == ' ') Bytes.pop_back();
        if (Bytes.size() > static_cast<std::size_t>(MotherNameCapacity)) {
            Problem = "holds more than the field's " + std::to_string(MotherNameCapacity) + " characters";
            return false;
        }
        Answers.MotherName = Bytes;
        return true;
    }
    auto Store = [&](auto& Answer, auto Reader, auto... Limits) {
        typename std::remove_reference_t<decltype(Answer)>::value_type Read{};
        if (!Reader(Value, Limits..., Read, Problem)) return false;
        Answer = Read;
        return true;
    };
    if (Name == "lmp") return Store(Answers.LmpDate, ReadDate);
    if (Name == "conception") return Store(Answers.ConceptionDate, ReadDate);
    if (Name == "cycle") return Store(Answers.CycleLength, ReadNumber, int16_t{0}, int16_t{99});
    if (Name == "first-child") return Store(Answers.FirstChild, ReadYesNo);
    if (Name == "naegele") return Store(Answers.UseNaegele, ReadYesNo);
    if (Name == "left-margin") return Store(Answers.LeftMargin, ReadNumber, int16_t{-9}, int16_t{99});
    if (Name == "top-margin") return Store(Answers.TopMargin, ReadNumber, int16_t{-9}, int16_t{99});
    if (Name == "primary-colour") return Store(Answers.PrimaryColour, ReadColour);
    if (Name == "secondary-colour") return Store(Answers.SecondaryColour, ReadColour);
    return ReadDatingAnswer(Name, Value, Answers.Dating, Problem);
}

std::string InstallAnswersProblem(const InstallAnswers& Answers) {
    // --lmp none and --conception none clear a date, as the dating options
    // do themselves where they need to; only a date given goes against them.
    const bool LmpGiven = Answers.LmpDate && *Answers.LmpDate != 0;
    const bool ConceptionGiven = Answers.ConceptionDate && *Answers.ConceptionDate != 0;
    return DatingCombinationProblem(Answers.Dating, LmpGiven, ConceptionGiven, Answers.UseNaegele);
}

// The profile answers, stored as the dialogue's screens store them.
static void ApplyProfileAnswers(const InstallAnswers& Answers, PregnancyRecord& Record) {
    if (Answers.MotherName) SetMotherName(Record, *Answers.MotherName);
    if (Answers.LmpDate) SetRecordDate(Record.LmpDate, *Answers.LmpDate);
    if (Answers.CycleLength) StoreCycleEntry(Record, *Answers.CycleLength);
    if (Record.CycleLength == 0) Record.CycleLength = DefaultPregnancyRecord().CycleLength;
    if (Answers.ConceptionDate) SetRecordDate(Record.ConceptionDate, *Answers.ConceptionDate);
    if (Answers.FirstChild) Record.FirstChild = *Answers.FirstChild;
    if (Answers.UseNaegele) Record.UseNaegele = *Answers.UseNaegele;
}

static void ApplySettingsAnswers(const InstallAnswers& Answers, SettingsRecord& Record) {
    if (Answers.LeftMargin) Record.LeftMargin = *Answers.LeftMargin;
    if (Answers.TopMargin) Record.TopMargin = *Answers.TopMargin;
    if (Answers.PrinterCodes) Record.PrinterCodes = *Answers.PrinterCodes;
    if (Answers.PrimaryColour && *Answers.PrimaryColour != 0) Record.PrimaryColour = *Answers.PrimaryColour;
    if (Answers.SecondaryColour && *Answers.SecondaryColour != 0) Record.SecondaryColour = *Answers.SecondaryColour;
}

// Why no report can be made from the dates, for standard error; empty when one can.
static std::string DateProblem(PregnancyRecord& Record) {
    if (!ResolvePregnancyStart(Record))
        return "neither an LMP date (--lmp) nor a conception date (--conception) is given";
    if (!PregnancyStartIsUsable(RecordDate(Record.PregnancyStart)))
        return "the pregnancy start these dates give, " + IsoDateText(RecordDate(Record.PregnancyStart)) +
               ", is not between 320 days before today (" + IsoDateText(TodaySerial()) + ") and today";
    return {};
}

static void WarnAboutDates(const PregnancyRecord& Record) {
    if (!CycleLengthIsUsual(Record.CycleLength))
        std::fprintf(stderr, "kivora: warning: %d-day cycles are unusual; the cycle length is kept as given.\n",
                     Record.CycleLength);
    double Difference = IncongruentDatesDays(Record);
    if (Difference > 0)
        std::fprintf(stderr,
                     "kivora: warning: the LMP date and the conception date disagree by %.0f days, so one of them "
                     "is probably wrong; Kivora averages them. If one is definitely wrong, remove it "
                     "(--lmp none or --conception none).\n",
                     Difference);
}

// The report's figures: its lines from the week line to the countdown, with
// the age in w+d beside the report's week ("Week 13 (13+0)").
static std::string ReportFigureLines(const PregnancyRecord& Record) {
    std::string Report = TextReport(Record);
    std::size_t Start = Report.find("\nThis is the ");
    if (Start == std::string::npos) return {};
    std::size_t End = Start + 1;
    for (int Line = 0; Line < 3 && End != std::string::npos; ++Line) End = Report.find('\n', End) + 1;
    std::string Lines = Report.substr(Start + 1, End - Start - 1);
    const std::string Week = "Week " + std::to_string(ReportFigures.Week);
    std::size_t At = Lines.find(Week);
    if (At != std::string::npos)
        Lines.insert(At + Week.size(),
                     " (" + WeeksAndDaysText(ReportFigures.Week * 7 + ReportFigures.DayInWeek) + ")");
    return Lines;
}

int RunInstallCommand(const InstallAnswers& Answers) {
    // The stored profile (or a fresh one), read without creating anything:
    // unusable dates must leave the directory as it was.
    PregnancyRecord Record;
    if (!ReadPregnancyFile(Record)) Record = DefaultPregnancyRecord();
    ApplyProfileAnswers(Answers, Record);
    std::string Decision, Problem;
    if (!ApplyDatingAnswers(Answers.Dating, TodaySerial(), Record, Decision, Problem)) {
        // Wrong arguments; nothing is written.
        return UsageError(Problem);
    }
    Problem = DateProblem(Record);
    if (!Problem.empty()) {
        std::fprintf(stderr, "kivora: cannot determine when the pregnancy began: %s. Nothing was written to %s.\n",
                     Problem.c_str(), PathInWorkingDirectory(PregnancyFileName).c_str());
        return NoUsableProfileExitCode;
    }
    WarnAboutDates(Record);
    RemoveLeftoverTemporaryFiles({SettingsFileName, PregnancyFileName});
    LoadSettings();
    ApplySettingsAnswers(Answers, Settings);
    // The file as the full-screen program's start-up leaves it (created
    // empty where there was none), then the two saves of the dialogue's end.
    LoadPregnancyRecord();
    CurrentPregnancy = Record;
    SavePregnancyRecord(CurrentPregnancy);
    // A settings file that was there and not read is named with what this
    // save did to it (replaced it, or not); settings asked for and not kept
    // are never lost unsaid.
    const bool Saved = SaveSettings();
    std::fputs(SettingsNotReadNotice().c_str(), stderr);
    if (!Saved)
        std::fprintf(stderr, "kivora: warning: the settings were not saved: %s\n", SettingsNotSavedReason().c_str());
    std::fputs(Decision.c_str(), stdout);
    std::fputs(ReportFigureLines(CurrentPregnancy).c_str(), stdout);
    return SuccessExitCode;
}
