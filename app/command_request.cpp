// Reading the command line into a request. The words it knows are the rows
// of Commands and CommandOptions; install's many options, one per question of
// the dialogue, are one family that app/install_command reads.
#include "app/command_request.h"

#include <cstddef>
#include <iterator>
#include <string_view>

#include "app/when_command.h"

namespace {

// The commands, as typed.
const char* const Commands[] = {"report", "calendar", "install", "printer", "schedule", "when"};

// One option. Record stores what it carries (Value is empty for a flag); on a
// value it cannot take it returns false and says why in Problem.
struct CommandOption {
    const char* Name;       // "--date"; nullptr: install's family
    const char* ShortName;  // "-C", its value attached or the next argument; nullptr: none
    bool TakesValue;
    const char* GoesWith;   // the commands it goes with, blank-separated; nullptr: any, or none
    bool (*Record)(CommandRequest& Request, std::string_view Name, std::string_view Value, std::string& Problem);
};

const CommandOption CommandOptions[] = {
    {"--help", "-h", false, nullptr,
     [](CommandRequest& Request, std::string_view, std::string_view, std::string&) { return Request.Help = true; }},
    {"--version", "-V", false, nullptr,
     [](CommandRequest& Request, std::string_view, std::string_view, std::string&) { return Request.Version = true; }},
    {"--directory", "-C", true, nullptr,
     [](CommandRequest& Request, std::string_view, std::string_view Value, std::string&) {
         Request.Directories.emplace_back(Value);
         return true;
     }},
    {"--date", nullptr, true, "report calendar install schedule when",
     [](CommandRequest& Request, std::string_view, std::string_view Value, std::string&) {
         Request.Date = std::string(Value);
         return true;
     }},
    {"--schedule", nullptr, true, "calendar schedule",
     [](CommandRequest& Request, std::string_view, std::string_view Value, std::string& Problem) {
         return ReadScheduleOption(Value, Request.Care, Problem);
     }},
    {"--rhesus-negative", nullptr, false, "calendar schedule",
     [](CommandRequest& Request, std::string_view, std::string_view, std::string&) {
         return Request.Care.RhesusNegative = true;
     }},
    {"--remind", nullptr, true, "calendar",
     [](CommandRequest& Request, std::string_view, std::string_view Value, std::string& Problem) {
         return ReadRemindOption(Value, Request.Care, Problem);
     }},
    // Last: a name that no row above claims may still be one of install's.
    {nullptr, nullptr, true, "install",
     [](CommandRequest& Request, std::string_view Name, std::string_view Value, std::string& Problem) {
         return ReadInstallAnswer(Name.substr(2), Value, Request.Answers, Problem);
     }},
};

constexpr std::size_t OptionCount = std::size(CommandOptions);

bool IsCommand(std::string_view Word) {
    for (const char* Command : Commands)
        if (Word == Command) return true;
    return false;
}

// The row of an option named as typed (without its value); OptionCount when
// no row knows it.
std::size_t FindOption(std::string_view Name) {
    for (std::size_t Row = 0; Row < OptionCount; ++Row) {
        const CommandOption& Option = CommandOptions[Row];
        if (Option.Name == nullptr) {
            if (Name.substr(0, 2) == "--" && IsInstallOption(Name.substr(2))) return Row;
        } else if (Name == Option.Name || (Option.ShortName != nullptr && Name == Option.ShortName)) {
            return Row;
        }
    }
    return OptionCount;
}

// A short option that takes a value may have it attached ("-CDIR"); the row
// of the one that Argument begins with, or OptionCount.
std::size_t FindShortOptionWithValue(std::string_view Argument) {
    for (std::size_t Row = 0; Row < OptionCount; ++Row) {
        const CommandOption& Option = CommandOptions[Row];
        if (Option.ShortName != nullptr && Option.TakesValue && Argument.starts_with(Option.ShortName)) return Row;
    }
    return OptionCount;
}

bool GoesWith(const char* Commands, std::string_view Command) {
    if (Commands == nullptr) return true;
    std::string_view List = Commands;
    while (!List.empty()) {
        std::size_t End = List.find(' ');
        if (List.substr(0, End) == Command && !Command.empty()) return true;
        if (End == std::string_view::npos) break;
        List.remove_prefix(End + 1);
    }
    return false;
}

// "report calendar install" as "report, calendar or install".
std::string ListedCommands(std::string_view List) {
    std::string Text;
    while (!List.empty()) {
        std::size_t End = List.find(' ');
        if (!Text.empty()) Text += End == std::string_view::npos ? " or " : ", ";
        Text += List.substr(0, End);
        List.remove_prefix(End == std::string_view::npos ? List.size() : End + 1);
    }
    return Text;
}

struct Reading {
    CommandRequest Request;
    std::string FirstName[OptionCount];  // each option's first name as typed, once it was given

    void NoteProblem(const std::string& Problem) {
        if (Request.Problem.empty()) Request.Problem = Problem;
    }
};

// One option; Index moves past its value when the value is the next argument.
void ReadOption(Reading& Read, int& Index, int ArgumentCount, const char* const* Arguments) {
    std::string_view Argument = Arguments[Index];
    std::string_view Name = Argument;
    std::optional<std::string_view> Value;
    std::size_t Row = OptionCount;
    if (Argument.starts_with("--")) {
        std::size_t Equals = Argument.find('=');
        Name = Argument.substr(0, Equals);
        if (Equals != std::string_view::npos) Value = Argument.substr(Equals + 1);
        Row = FindOption(Name);
    } else if ((Row = FindShortOptionWithValue(Argument)) < OptionCount) {
        Name = CommandOptions[Row].ShortName;
        if (Argument.size() > Name.size()) Value = Argument.substr(Name.size());
    } else {
        Row = FindOption(Name);
    }
    // A flag given a value is no option that this program knows.
    if (Row == OptionCount || (Value && !CommandOptions[Row].TakesValue)) {
        Read.NoteProblem("unknown option: " + std::string(Name));
        return;
    }
    const CommandOption& Option = CommandOptions[Row];
    if (Option.TakesValue && !Value) {
        if (Index + 1 >= ArgumentCount) {
            Read.NoteProblem(std::string(Name) + " needs a value");
            return;
        }
        Value = Arguments[++Index];
    }
    std::string Problem;
    if (!Option.Record(Read.Request, Name, Value.value_or(""), Problem))
        Read.NoteProblem(std::string(Name) + " " + std::string(*Value) + ": " + Problem);
    if (Read.FirstName[Row].empty()) Read.FirstName[Row] = Name;
}

}  // namespace

CommandRequest ReadCommandRequest(int ArgumentCount, const char* const* Arguments) {
    Reading Read;
    CommandRequest& Request = Read.Request;
    bool OptionsEnded = false;
    for (int Index = 1; Index < ArgumentCount; ++Index) {
        std::string_view Argument = Arguments[Index];
        if (!OptionsEnded && Argument == "--") {
            OptionsEnded = true;
        } else if (!OptionsEnded && Argument.size() > 1 && Argument[0] == '-') {
            ReadOption(Read, Index, ArgumentCount, Arguments);
        } else if (Request.Command == "when") {
            int32_t Days = 0;
            std::string Problem;
            if (ReadWhenArgument(Argument, Days, Problem))
                Request.WhenDays.push_back(Days);
            else
                Read.NoteProblem("when " + std::string(Argument) + ": " + Problem);
        } else if (!Request.Command.empty()) {
            Read.NoteProblem(Request.Command + " takes no argument " + std::string(Argument));
        } else if (!IsCommand(Argument)) {
            Read.NoteProblem("unknown command: " + std::string(Argument));
        } else {
            Request.Command = Argument;
        }
    }
    for (std::size_t Row = 0; Row < OptionCount; ++Row) {
        const char* Commands = CommandOptions[Row].GoesWith;
        if (!Read.FirstName[Row].empty() && !GoesWith(Commands, Request.Command))
            Read.NoteProblem(Read.FirstName[Row] + " goes with " + ListedCommands(Commands));
    }
    // install's options that cannot go together, once all of them are known.
    if (Request.Command == "install") Read.NoteProblem(InstallAnswersProblem(Request.Answers));
    return Request;
}
