// Parsing the command line and running its commands. The report and the
// calendar read "kivora.dat" without ever creating or changing a file;
// install writes the profile and the settings as the dialogue does. All take
// today's date from the computer or from --date for this run alone, and name
// the files they look for by their full paths.
#include "app/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/install_command.h"
#include "calendar/iso_date.h"
#include "app/main_menu.h"
#include "app/printer_command.h"
#include "console/run_time_error.h"
#include "profile/pregnancy_record.h"
#include "profile/pregnancy_start.h"
#include "report/report_calendar.h"
#include "report/report_text_output.h"
#include "system/exit_statuses.h"
#include "system/file_replacement.h"
#include "system/system_date.h"
#include "system/working_directory.h"

static const char UsageHead[] =
    "Usage: kivora [-C DIR]             the full-screen program (needs a terminal)\n"
    "       kivora [-C DIR] report [--date YYYY-MM-DD]\n"
    "           the pregnancy report as text on standard output\n"
    "       kivora [-C DIR] calendar [--date YYYY-MM-DD]\n"
    "           the key dates as an iCalendar file on standard output\n"
    "       kivora [-C DIR] install [--date YYYY-MM-DD] [--QUESTION ANSWER]...\n"
    "           the profile and the settings set up as (I)nstall does\n"
    "       kivora [-C DIR] printer     what printing a report would do now\n"
    "       kivora -h | --help | -V | --version\n"
    "\n"
    "Options may come before or after the command; -- ends them.\n"
    "  -C DIR, --directory=DIR       run as if started in DIR, the directory of\n"
    "                                kivora.dat and Kivora.DEF\n"
    "  --date YYYY-MM-DD             take that day as today (1980 to 2099)\n"
    "install's options answer the questions of (I)nstall; one left out keeps the\n"
    "stored answer, as Enter does there:\n";

static const char UsageTail[] =
    "\n"
    "Exit status: 0 success; 1 the terminal cannot run the full-screen program;\n"
    "2 a run-time error (a file, a directory, the printer or standard output could\n"
    "not be read or written); 3 no usable profile (report, calendar), or dates that\n"
    "give no pregnancy start (install); 4 a report cannot be printed now (printer);\n"
    "64 wrong arguments; 128+n ended by signal n.\n";

static std::string UsageText() {
    std::string Text = UsageHead;
    for (const InstallOption& Option : InstallOptions) {
        std::string Form = "  --" + std::string(Option.Name) + " " + Option.Value;
        Text += Form + std::string(Form.size() < 32 ? 32 - Form.size() : 1, ' ') + Option.Question + "\n";
    }
    return Text + UsageTail;
}

static const char NoticeText[] =
    "Before generating a pregnancy report, you must use the (I)nstall command\n"
    "(start kivora without arguments, or use kivora install) to indicate when your\n"
    "pregnancy began; give a valid LMP and/or conception date as described in the\n"
    "installation instructions.\n";

static const char WhereProfilesAreText[] =
    "Kivora keeps its profile in the directory it runs in: run it there, or name\n"
    "that directory with -C DIR (kivora -C ~/notes report). To make a profile, use\n"
    "(I)nstall in the full-screen program, or kivora install.\n";

static int UsageError(const std::string& Problem) {
    std::fprintf(stderr, "kivora: %s\nTry 'kivora --help'.\n", Problem.c_str());
    return UsageExitCode;
}

namespace {
// What the arguments ask for.
struct CommandRequest {
    std::string Command;                   // empty: the full-screen program
    std::vector<std::string> Directories;  // -C, in the order given
    std::optional<std::string> Date;
    bool Help = false;
    bool Version = false;
    InstallAnswers Answers;
    std::string FirstInstallOption;  // to name it when the command is not install
    std::string Problem;             // the first usage error
};
}  // namespace

static bool IsCommand(std::string_view Name) {
    return Name == "report" || Name == "calendar" || Name == "install" || Name == "printer";
}

static void NoteProblem(CommandRequest& Request, const std::string& Problem) {
    if (Request.Problem.empty()) Request.Problem = Problem;
}

// One option; Index moves past its value when the value is the next argument.
static void ReadOption(CommandRequest& Request, int& Index, int ArgumentCount, const char* const* Arguments) {
    std::string_view Argument = Arguments[Index];
    if (Argument == "-h" || Argument == "--help") {
        Request.Help = true;
        return;
    }
    if (Argument == "-V" || Argument == "--version") {
        Request.Version = true;
        return;
    }
    std::string Name;
    std::optional<std::string> Value;
    if (Argument.substr(0, 2) == "-C") {
        Name = "-C";
        if (Argument.size() > 2) Value = std::string(Argument.substr(2));
    } else if (Argument.substr(0, 2) == "--") {
        std::size_t Equals = Argument.find('=');
        Name = std::string(Argument.substr(0, Equals));
        if (Equals != std::string_view::npos) Value = std::string(Argument.substr(Equals + 1));
    } else {
        NoteProblem(Request, "unknown option: " + std::string(Argument));
        return;
    }
    const bool Known = Name == "-C" || Name == "--directory" || Name == "--date" || IsInstallOption(Name.substr(2));
    if (!Known) {
        NoteProblem(Request, "unknown option: " + Name);
        return;
    }
    if (!Value) {
        if (Index + 1 >= ArgumentCount) {
            NoteProblem(Request, Name + " needs a value");
            return;
        }
        Value = Arguments[++Index];
    }
    if (Name == "-C" || Name == "--directory") {
        Request.Directories.push_back(*Value);
    } else if (Name == "--date") {
        Request.Date = *Value;
    } else {
        std::string Problem;
        if (!ReadInstallAnswer(Name.substr(2), *Value, Request.Answers, Problem))
            NoteProblem(Request, Name + " " + *Value + ": " + Problem);
        if (Request.FirstInstallOption.empty()) Request.FirstInstallOption = Name;
    }
}

static CommandRequest ReadCommandLine(int ArgumentCount, const char* const* Arguments) {
    CommandRequest Request;
    bool OptionsEnded = false;
    for (int Index = 1; Index < ArgumentCount; ++Index) {
        std::string_view Argument = Arguments[Index];
        if (!OptionsEnded && Argument == "--") {
            OptionsEnded = true;
        } else if (!OptionsEnded && Argument.size() > 1 && Argument[0] == '-') {
            ReadOption(Request, Index, ArgumentCount, Arguments);
        } else if (!Request.Command.empty()) {
            NoteProblem(Request, Request.Command + " takes no argument " + std::string(Argument));
        } else if (!IsCommand(Argument)) {
            NoteProblem(Request, "unknown command: " + std::string(Argument));
        } else {
            Request.Command = Argument;
        }
    }
    const bool TakesDate = Request.Command == "report" || Request.Command == "calendar" || Request.Command == "install";
    if (Request.Date && !TakesDate) NoteProblem(Request, "--date goes with report, calendar or install");
    if (!Request.FirstInstallOption.empty() && Request.Command != "install")
        NoteProblem(Request, Request.FirstInstallOption + " goes with install");
    return Request;
}

// "YYYY-MM-DD" made today's date for this run; false when it is not a date
// that the calendar and the date service take (the years 1980 to 2099).
static bool SetDateFromText(std::string_view Text) {
    int Year, Month, Day;
    return ReadIsoDate(Text, Year, Month, Day) &&
           SetSystemDate(static_cast<uint16_t>(Year), static_cast<uint16_t>(Month), static_cast<uint16_t>(Day));
}

// The DTSTAMP of this moment in UTC.
static std::string CalendarStamp() {
    std::time_t Now = std::time(nullptr);
    std::tm Utc = {};
    gmtime_r(&Now, &Utc);
    char Text[32];
    std::strftime(Text, sizeof Text, "%Y%m%dT%H%M%SZ", &Utc);
    return Text;
}

// Why the profile file gave no record, in a line that names its full path.
static void SayWhyNoProfile(const std::string& Path) {
    int Error = 0;
    int File = OpenRegularFile(PregnancyFileName, O_RDONLY, Error);
    struct stat Info = {};
    if (File >= 0) {
        fstat(File, &Info);
        close(File);
        std::fprintf(stderr, "kivora: no profile in %s (the file holds %lld bytes; a profile has %d)\n",
                     Path.c_str(), static_cast<long long>(Info.st_size), PregnancyRecordBytes);
    } else if (Error == ENOENT) {
        std::fprintf(stderr, "kivora: no profile in %s\n", Path.c_str());
    } else {
        std::fprintf(stderr, "kivora: cannot read the profile %s: %s\n", Path.c_str(),
                     Error == NotARegularFileError ? "not a regular file" : std::strerror(Error));
    }
    std::fputs(WhereProfilesAreText, stderr);
}

// The profile, when it has a pregnancy start that today's date can be
// reported on; otherwise what is wrong, on standard error.
static bool LoadUsableProfile(PregnancyRecord& Record) {
    const std::string Path = PathInWorkingDirectory(PregnancyFileName);
    if (!ReadPregnancyFile(Record)) {
        SayWhyNoProfile(Path);
        return false;
    }
    if (PregnancyStartIsUsable(RecordDate(Record.PregnancyStart))) return true;
    std::fprintf(stderr, "kivora: cannot determine when the pregnancy began from the profile in %s.\n%s",
                 Path.c_str(), NoticeText);
    return false;
}

static int RunCommand(const CommandRequest& Request) {
    if (Request.Command == "printer") return RunPrinterCommand();
    if (Request.Command == "install") return RunInstallCommand(Request.Answers);
    PregnancyRecord Record;
    if (!LoadUsableProfile(Record)) return NoUsableProfileExitCode;
    const std::string Text =
        Request.Command == "report" ? TextReport(Record) : PregnancyCalendar(Record, CalendarStamp());
    std::fwrite(Text.data(), 1, Text.size(), stdout);
    return SuccessExitCode;
}

// Everything written must have reached standard output (a full disk, a
// closed pipe): otherwise the command failed, whatever it found.
static int FinishOutput(int Status) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return Status;
    int Error = errno;
    std::fprintf(stderr, "kivora: cannot write to standard output: %s\n",
                 Error ? std::strerror(Error) : "write failed");
    return RunTimeErrorExitCode;
}

bool RunCommandLine(int ArgumentCount, const char* const* Arguments, int& ExitStatus) {
    const CommandRequest Request = ReadCommandLine(ArgumentCount, Arguments);
    if (Request.Help) {
        std::fputs(UsageText().c_str(), stdout);
        ExitStatus = FinishOutput(SuccessExitCode);
        return true;
    }
    if (!Request.Problem.empty()) {
        ExitStatus = UsageError(Request.Problem);
        return true;
    }
    if (Request.Version) {
        std::printf("kivora %s\nPregnancy calendar and report for expectant parents, in the terminal.\n",
                    ProgramVersion);
        ExitStatus = FinishOutput(SuccessExitCode);
        return true;
    }
    if (Request.Date && !SetDateFromText(*Request.Date)) {
        ExitStatus = UsageError("--date " + *Request.Date +
                                " is not a date: give a real day as YYYY-MM-DD, from 1980-01-01 to 2099-12-31");
        return true;
    }
    for (const std::string& Directory : Request.Directories) {
        int Error = 0;
        if (!ChangeWorkingDirectory(Directory, Error)) {
            std::fprintf(stderr, "kivora: cannot change to directory %s: %s\n", Directory.c_str(),
                         std::strerror(Error));
            ExitStatus = RunTimeErrorExitCode;
            return true;
        }
    }
    // Messages about kivora.dat and Kivora.DEF say which directory was meant.
    RunTimeErrorFullPaths = !Request.Command.empty() || !Request.Directories.empty();
    if (Request.Command.empty()) return false;
    ExitStatus = FinishOutput(RunCommand(Request));
    return true;
}
