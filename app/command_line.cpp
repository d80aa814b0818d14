// Running what the command line asks for (app/command_request reads it). The
// report and the calendar read "kivora.dat" without ever creating or changing
// a file; install writes the profile and the settings as the dialogue does.
// All take today's date from the computer or from --date for this run alone,
// and name the files they look for by their full paths.
#include "app/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "app/command_request.h"
#include "app/install_command.h"
#include "calendar/date_format.h"
#include "calendar/date_serial.h"
#include "calendar/iso_date.h"
#include "app/main_menu.h"
#include "app/printer_command.h"
#include "app/schedule_command.h"
#include "app/usage_error.h"
#include "app/when_command.h"
#include "profile/pregnancy_record.h"
#include "profile/pregnancy_start.h"
#include "report/report_calendar.h"
#include "report/report_text_output.h"
#include "system/exit_statuses.h"
#include "system/file_errors.h"
#include "system/file_reading.h"
#include "system/system_date.h"
#include "system/working_directory.h"

static const char UsageHead[] =
    "Usage: kivora [-C DIR]             the full-screen program (needs a terminal)\n"
    "       kivora [-C DIR] report [--date YYYY-MM-DD]\n"
    "           the pregnancy report as text on standard output\n"
    "       kivora [-C DIR] calendar [--date YYYY-MM-DD] [--schedule ...]\n"
    "           the key dates and the schedule of care as an iCalendar file on\n"
    "           standard output, each item of care with a reminder (--remind)\n"
    "       kivora [-C DIR] schedule [--date YYYY-MM-DD] [--schedule ...]\n"
    "           the schedule of care (scans, tests, vaccines, appointments) by week\n"
    "       kivora [-C DIR] install [--date YYYY-MM-DD] [--QUESTION ANSWER]...\n"
    "           the profile and the settings set up as (I)nstall does\n"
    "       kivora [-C DIR] printer     what printing a report would do now\n"
    "       kivora [-C DIR] when [--date YYYY-MM-DD] [W[+D]]...\n"
    "           today's weeks+days and due date, or the date each W+D is reached\n"
    "       kivora -h | --help | -V | --version\n"
    "\n"
    "Options may come before or after the command; -- ends them.\n"
    "  -C DIR, --directory=DIR       run as if started in DIR, the directory of\n"
    "                                kivora.dat and Kivora.DEF (without it, the\n"
    "                                directory KIVORA_DIR names, made if missing)\n"
    "  --date YYYY-MM-DD             take that day as today (1980 to 2099)\n"
    "  --schedule uk|us|who|none     the schedule of care: the UK's (NICE), the US's\n"
    "                                (ACOG, CDC) or the WHO's; none: no schedule.\n"
    "                                Without it, from the locale's territory\n"
    "                                (LC_ALL, LC_MESSAGES, LANG): _GB the UK, _US\n"
    "                                the US, any other the WHO\n"
    "  --rhesus-negative             add the anti-D (Rh immune globulin) injection\n"
    "  --remind DAYS                 (calendar) each reminder at 9:00 DAYS days\n"
    "                                before the item (0 to 99, 0 on the day; 1)\n"
    "The schedule follows national guidance; the plan of your own maternity team\n"
    "may differ.\n"
    "install's options answer the questions of (I)nstall; one left out keeps the\n"
    "stored answer, as Enter does there:\n";

static const char UsageTail[] =
    "\n"
    "Exit status: 0 success; 1 the terminal cannot run the full-screen program;\n"
    "2 a run-time error (a file, a directory, the printer or standard output could\n"
    "not be read or written); 3 no usable profile (report, calendar, schedule,\n"
    "when), or dates that give no pregnancy start (install); 4 a report cannot be\n"
    "printed now (printer); 64 wrong arguments; 128+n ended by signal n.\n";

static const char DatingHead[] =
    "install's dating options give the date your maternity team uses instead of\n"
    "the LMP and conception dates; the start is stored as a conception date, with\n"
    "Naegele's rule. A scan beside an LMP date (given or stored) replaces it only\n"
    "when the two ages differ by more than the limit for the age (5 to 21 days).\n";

static const char UsageExamples[] =
    "\n"
    "Examples:\n"
    "  kivora install --transfer 2026-03-20 --embryo-age 5\n"
    "      a day-5 embryo transferred on 20 March 2026: due 2026-12-06\n"
    "  kivora install --lmp 2026-02-01 --scan 2026-05-01 --crl 45\n"
    "      a 12-week scan 11 days from the LMP date: redated, due 2026-11-19\n"
    "  kivora install --lmp 2026-02-01 --scan 2026-05-01 --crl 52\n"
    "      7 days from it, not more than 7: the LMP date is kept, due 2026-11-08\n"
    "  kivora when 30 40+0      the dates of 30+0 and 40+0\n";

static std::string UsageLine(std::string_view Name, std::string_view Value, std::string_view Meaning) {
    std::string Form = "  --" + std::string(Name) + " " + std::string(Value);
    return Form + std::string(Form.size() < 32 ? 32 - Form.size() : 1, ' ') + std::string(Meaning) + "\n";
}

static std::string UsageText() {
    std::string Text = UsageHead;
    for (const InstallOption& Option : InstallOptions) Text += UsageLine(Option.Name, Option.Value, Option.Question);
    Text += DatingHead;
    for (const DatingOption& Option : DatingOptions) Text += UsageLine(Option.Name, Option.Value, Option.Meaning);
    return Text + UsageExamples + UsageTail;
}

static const char NoticeText[] =
    "Before generating a pregnancy report, you must use the (I)nstall command\n"
    "(start kivora without arguments, or use kivora install) to indicate when your\n"
    "pregnancy began; give a valid LMP and/or conception date as described in the\n"
    "installation instructions.\n";

static const char WhereProfilesAreText[] =
    "Kivora keeps its profile in the directory it runs in: run it there, name\n"
    "that directory with -C DIR (kivora -C ~/notes report), or set KIVORA_DIR for\n"
    "every run. To make a profile, use (I)nstall in the full-screen program, or\n"
    "kivora install.\n";

static const char KivoraDirProfilesText[] =
    "Kivora keeps its profile in the directory KIVORA_DIR names: make one there\n"
    "with (I)nstall in the full-screen program or kivora install, or name another\n"
    "directory with -C DIR.\n";

// A directory as a full path, for a message: a relative one is taken from
// the working directory, as chdir takes it.
static std::string FullDirectoryPath(const std::string& Directory) {
    return Directory.starts_with('/') ? Directory : PathInWorkingDirectory(Directory);
}

// The directory KIVORA_DIR names, when it is the one the program runs in
// (set, not empty, and no -C given); nullptr otherwise.
static const char* KivoraDirInUse(const CommandRequest& Request) {
    const char* Home = std::getenv("KIVORA_DIR");
    return Request.Directories.empty() && Home != nullptr && *Home != '\0' ? Home : nullptr;
}

// "YYYY-MM-DD" made today's date for this run; false when it is not a date
// that the calendar and the date service take (the years 1980 to 2099).
static bool SetDateFromText(std::string_view Text) {
    int Year, Month, Day;
    // ReadIsoDate must come first: the three numbers hold nothing usable until it succeeds, and &&
    // skips the conversion when it fails.
    return ReadIsoDate(Text, Year, Month, Day) &&
           SetSystemDate(static_cast<uint16_t>(Year), static_cast<uint16_t>(Month), static_cast<uint16_t>(Day));
}

// The DTSTAMP of this moment in UTC.
static std::string CalendarStamp() {
    // The moment comes from the system clock, not from the text of --date. The result looks like
    // 20240309T140507Z, 16 characters, which fits the buffer with its ending zero.
    std::time_t Now = std::time(nullptr);
    std::tm Utc = {};
    gmtime_r(&Now, &Utc);
    char Text[32];
    std::strftime(Text, sizeof Text, "%Y%m%dT%H%M%SZ", &Utc);
    return Text;
}

// Why the profile file gave no record, in a line that names its full path:
// none there, or too short to be one (NoUsableProfileExitCode), or a file
// that cannot be read (RunTimeErrorExitCode). The hint says where profiles
// are looked for: KIVORA_DIR's directory when that is where it looked.
static int SayWhyNoProfile(const std::string& Path, bool InKivoraDir) {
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
        std::fprintf(stderr, "kivora: cannot read the profile %s: %s\n", Path.c_str(), FileErrorText(Error));
        return RunTimeErrorExitCode;
    }
    std::fputs(InKivoraDir ? KivoraDirProfilesText : WhereProfilesAreText, stderr);
    return NoUsableProfileExitCode;
}

// A start the profile has, with a day it cannot be reported on: the day is
// what is wrong, and the span it must lie in is given.
static void SayWhyNotThatDay(DateSerial Start, const std::string& Path) {
    const DateSerial Today = TodaySerial();
    const std::string Day = IsoDateText(Today), Began = IsoDateText(Start),
                      Last = IsoDateText(AddDays(Start, PregnancyUsableDays));
    const bool Before = DaysBetween(Today, Start) < 0;
    std::fprintf(stderr,
                 "kivora: %s lies %s the pregnancy began (%s, by the profile in %s): give a day from %s to %s "
                 "with --date\n",
                 Day.c_str(), Before ? "before" : "more than 320 days after", Began.c_str(), Path.c_str(),
                 Began.c_str(), Last.c_str());
}

// The profile, when it has a pregnancy start that today's date can be
// reported on (SuccessExitCode); otherwise what is wrong, on standard error,
// and the status to end with.
static int LoadUsableProfile(PregnancyRecord& Record, bool InKivoraDir) {
    const std::string Path = PathInWorkingDirectory(PregnancyFileName);
    if (!ReadPregnancyFile(Record)) return SayWhyNoProfile(Path, InKivoraDir);
    const DateSerial Start = RecordDate(Record.PregnancyStart);
    if (PregnancyStartIsUsable(Start)) return SuccessExitCode;
    if (IsValidSerial(Start))
        SayWhyNotThatDay(Start, Path);
    else
        std::fprintf(stderr, "kivora: cannot determine when the pregnancy began from the profile in %s.\n%s",
                     Path.c_str(), NoticeText);
    return NoUsableProfileExitCode;
}

static int RunCommand(const CommandRequest& Request) {
    if (Request.Command == "printer") return RunPrinterCommand();
    if (Request.Command == "install") return RunInstallCommand(Request.Answers);
    PregnancyRecord Record;
    if (int Status = LoadUsableProfile(Record, KivoraDirInUse(Request) != nullptr); Status != SuccessExitCode)
        return Status;
    std::string Text;
    if (Request.Command == "report")
        Text = TextReport(Record);
    else if (Request.Command == "schedule")
        Text = ScheduleCommandText(Record, Request.Care);
    else if (Request.Command == "when")
        Text = WhenText(Record, Request.WhenDays);
    else
        Text = PregnancyCalendar(Record, CalendarStamp(), CalendarCareOptions(Request.Care));
    std::fwrite(Text.data(), 1, Text.size(), stdout);
    return SuccessExitCode;
}

// Everything written must have reached standard output (a full disk, a
// closed pipe): otherwise the command failed, whatever it found.
static int FinishOutput(int Status) {
    // Buffered text may fail only when it is flushed, and an earlier failure shows only in ferror,
    // so both are tested. A failure replaces whatever status the command gave.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return Status;
    // Copied before fprintf can change errno.
    int Error = errno;
    std::fprintf(stderr, "kivora: cannot write to standard output: %s\n",
                 Error ? std::strerror(Error) : "write failed");
    return RunTimeErrorExitCode;
}

bool EnterKivoraDir(int& ExitStatus) {
    const char* Home = std::getenv("KIVORA_DIR");
    if (Home == nullptr || *Home == '\0') return true;
    int Error = 0;
    if (MakePrivateDirectory(Home, Error) && ChangeWorkingDirectory(Home, Error)) return true;
    std::fprintf(stderr, "kivora: cannot use the directory %s (KIVORA_DIR): %s\n", FullDirectoryPath(Home).c_str(),
                 std::strerror(Error));
    ExitStatus = RunTimeErrorExitCode;
    return false;
}

bool RunCommandLine(int ArgumentCount, const char* const* Arguments, int& ExitStatus) {
    const CommandRequest Request = ReadCommandRequest(ArgumentCount, Arguments);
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
            std::fprintf(stderr, "kivora: cannot change to directory %s: %s\n",
                         FullDirectoryPath(Directory).c_str(), std::strerror(Error));
            ExitStatus = RunTimeErrorExitCode;
            return true;
        }
    }
    // KIVORA_DIR keeps one profile wherever the program starts; -C wins.
    if (Request.Directories.empty() && !EnterKivoraDir(ExitStatus)) return true;
    if (Request.Command.empty()) return false;
    ExitStatus = FinishOutput(RunCommand(Request));
    return true;
}
