// Parsing the command line and running its commands. The report and the
// calendar read "kivora.dat" without ever creating or changing a file, and
// take today's date from the computer or from --date for this run alone.
#include "app/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "app/main_menu.h"
#include "app/printer_command.h"
#include "console/run_time_error.h"
#include "system/system_date.h"
#include "profile/pregnancy_record.h"
#include "profile/pregnancy_start.h"
#include "report/report_calendar.h"
#include "report/report_text_output.h"

static const char UsageText[] =
    "Usage: kivora                    the full-screen program (needs a terminal)\n"
    "       kivora report [--date YYYY-MM-DD]\n"
    "                                 the pregnancy report as text on standard output\n"
    "       kivora calendar [--date YYYY-MM-DD]\n"
    "                                 the key dates as an iCalendar file on standard output\n"
    "       kivora printer            what printing a report would do now\n"
    "       kivora --help | --version\n"
    "\n"
    "report and calendar read the profile kivora.dat in the current directory and\n"
    "change no file; --date takes that day as today.\n"
    "Exit status: 0 success, 1 terminal unusable, 2 run-time error, 3 no usable\n"
    "profile, 64 wrong arguments.\n";

static const char NoticeText[] =
    "kivora: cannot determine when the pregnancy began.\n"
    "Before generating a pregnancy report, you must use the (I)nstall command\n"
    "(start kivora without arguments) to indicate when your pregnancy began; give\n"
    "a valid LMP and/or conception date as described in the installation\n"
    "instructions.\n";

static int UsageError(const std::string& Problem) {
    std::fprintf(stderr, "kivora: %s\n%s", Problem.c_str(), UsageText);
    return UsageExitCode;
}

// Writes all of Text; a failure (a full disk, a closed pipe) is a run-time error.
static int WriteOutput(const std::string& Text) {
    if (std::fwrite(Text.data(), 1, Text.size(), stdout) != Text.size() || std::fflush(stdout) != 0) {
        int Error = errno;
        std::fprintf(stderr, "kivora: cannot write to standard output: %s\n", std::strerror(Error));
        return RunTimeErrorExitCode;
    }
    return 0;
}

static bool IsDigits(std::string_view Text) {
    if (Text.empty()) return false;
    for (char Char : Text)
        if (Char < '0' || Char > '9') return false;
    return true;
}

// "YYYY-MM-DD" made today's date for this run; false when it is not a date
// that the calendar and the date service take (the years 1980 to 2099).
static bool SetDateFromText(std::string_view Text) {
    if (Text.size() != 10 || Text[4] != '-' || Text[7] != '-' || !IsDigits(Text.substr(0, 4)) ||
        !IsDigits(Text.substr(5, 2)) || !IsDigits(Text.substr(8, 2)))
        return false;
    auto Number = [Text](std::size_t At, std::size_t Length) {
        int Value = 0;
        for (char Char : Text.substr(At, Length)) Value = Value * 10 + (Char - '0');
        return static_cast<uint16_t>(Value);
    };
    return SetSystemDate(Number(0, 4), Number(5, 2), Number(8, 2));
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

// The profile, when it has a pregnancy start that today's date can be
// reported on; otherwise the notice on standard error.
static bool LoadUsableProfile(PregnancyRecord& Record) {
    if (ReadPregnancyFile(Record) && PregnancyStartIsUsable(RecordDate(Record.PregnancyStart))) return true;
    std::fputs(NoticeText, stderr);
    return false;
}

// report and calendar: [--date YYYY-MM-DD] or [--date=YYYY-MM-DD].
static int RunProfileCommand(std::string_view Command, int ArgumentCount, const char* const* Arguments) {
    for (int Index = 2; Index < ArgumentCount; ++Index) {
        std::string_view Argument = Arguments[Index];
        std::string_view Date;
        if (Argument == "--date") {
            if (Index + 1 >= ArgumentCount) return UsageError("--date needs a date (YYYY-MM-DD)");
            Date = Arguments[++Index];
        } else if (Argument.substr(0, 7) == "--date=") {
            Date = Argument.substr(7);
        } else {
            return UsageError("unknown argument to " + std::string(Command) + ": " + std::string(Argument));
        }
        if (!SetDateFromText(Date)) {
            std::fprintf(stderr,
                         "kivora: --date %.*s is not a date: give a real day as YYYY-MM-DD, "
                         "from 1980-01-01 to 2099-12-31\n",
                         static_cast<int>(Date.size()), Date.data());
            return UsageExitCode;
        }
    }
    PregnancyRecord Record;
    if (!LoadUsableProfile(Record)) return NoUsableProfileExitCode;
    if (Command == "report") return WriteOutput(TextReport(Record));
    return WriteOutput(PregnancyCalendar(Record, CalendarStamp()));
}

int RunCommandLine(int ArgumentCount, const char* const* Arguments) {
    std::string_view Command = Arguments[1];
    for (int Index = 1; Index < ArgumentCount; ++Index) {
        std::string_view Argument = Arguments[Index];
        if (Argument == "--help" || Argument == "-h") {
            std::fputs(UsageText, stdout);
            return WriteOutput("");
        }
    }
    if (Command == "--version") {
        if (ArgumentCount > 2) return UsageError("--version takes no arguments");
        return WriteOutput(std::string("kivora ") + ProgramVersion +
                           "\nPregnancy calendar and report for expectant parents, in the terminal.\n");
    }
    if (Command == "report" || Command == "calendar") return RunProfileCommand(Command, ArgumentCount, Arguments);
    if (Command == "printer") {
        if (ArgumentCount > 2) return UsageError("printer takes no arguments");
        return RunPrinterCommand();
    }
    if (!Command.empty() && Command[0] == '-') return UsageError("unknown option: " + std::string(Command));
    return UsageError("unknown command: " + std::string(Command));
}
