// The command line, run as a shell or a script runs it: no terminal, standard
// input from /dev/null, standard output and standard error in pipes, in a
// directory of its own. Each form with its exit status and both outputs; the
// text report against the worked example; the calendar read back by a real
// iCalendar parser (python3's icalendar module).
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/report_texts.h"
#include "tests/case_names.h"
#include "tests/e2e/report_scenario.h"
#include "tests/support/temporary_directory.h"

namespace {

// Runs the built program as a child process and checks its exit status, its output streams and the
// files it leaves. CommandDirectory lays down the starting files, RunCommand forks, runs and
// gathers a CommandResult, and the parameterised suites send tables of cases along that path. Two
// tests also drive the full-screen program through a TerminalSession. Calendar tests pass the
// output to a second child, python3, and search the parsed events. Directories, pipes and children
// belong to a single test or call, so what the tests share is constant data, and a table must be
// defined after the constants it copies.
struct CommandResult {
    int Status = -1;  // the exit status; 128 + the signal for a killed program
    std::string Out;
    std::string Err;
};

// A fresh directory holding Files, removed at the end.
struct CommandDirectory {
    TestDirectory Directory{"kivora-cli-"};
    // Members are built in order of declaration, so Directory has to stand above this reference
    // into it. A copy of the struct would still refer to the first one's path.
    const std::string& Path = Directory.Path;
    explicit CommandDirectory(const std::vector<TestFile>& Files = {}) {
        for (const TestFile& File : Files) Directory.WriteFile(File.Name, File.Contents);
    }
    std::vector<std::string> Entries() const { return Directory.Entries(); }
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// No print server answers here: the printer command answers at once.
const Environment NoPrintServer = {
    {"CUPS_SERVER", "/nonexistent/cups.sock"}, {"PRINTER", ""}, {"LPDEST", ""}, {"KIVORA_DIR", ""}};

// Runs the program (or another program) in Directory; with FakeDate
// ("YYYY-MM-DD") the clock stands at noon UTC of that day. With OutputFile,
// standard output goes there instead of into a pipe.
CommandResult RunCommand(const std::string& Directory, const std::vector<std::string>& Arguments,
                         const std::string& FakeDate = "", const std::string& Program = KIVORA_BINARY,
                         const Environment& Variables = NoPrintServer, const std::string& OutputFile = "") {
    // Status stays -1 when the pipes or the fork fail, a value no finished program yields, so a
    // comparison with an expected status shows it.
    CommandResult Result;
    // O_CLOEXEC closes these descriptors when execv succeeds, while the copies that dup2 makes do
    // not carry the flag, so the program keeps its standard streams. With OutputFile no copy of
    // OutPipe's write end survives execv, and Out comes back empty.
    int OutPipe[2], ErrPipe[2];
    if (pipe2(OutPipe, O_CLOEXEC) != 0 || pipe2(ErrPipe, O_CLOEXEC) != 0) return Result;
    // Looked up before the fork, so the child just uses its copy of the value. An empty FakeDate
    // skips the lookup and leaves the real clock.
    std::string FakeTime = FakeDate.empty() ? "" : FakeTimeLibraryPath();
    pid_t Child = fork();
    if (Child == 0) {
        int Null = open("/dev/null", O_RDONLY);
        dup2(Null, STDIN_FILENO);
        dup2(OutputFile.empty() ? OutPipe[1] : open(OutputFile.c_str(), O_WRONLY), STDOUT_FILENO);
        dup2(ErrPipe[1], STDERR_FILENO);
        // _exit leaves without running the test program's exit handlers or flushing its copied
        // stdio buffers, which could print the parent's pending output a second time. 126 here and
        // 127 below tell a directory that could not be entered from a program that could not be
        // run.
        if (chdir(Directory.c_str()) != 0) _exit(126);
        // These come first so that Variables can override them: the locale cases replace LC_ALL
        // this way. setenv runs with overwrite on, so for a name that occurs twice in Variables
        // the later value stands.
        setenv("TZ", "UTC", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("TERM", "xterm-256color", 1);
        for (const auto& [Name, Value] : Variables) setenv(Name.c_str(), Value.c_str(), 1);
        // Set after Variables, so a fake date holds whatever they contain. Noon in UTC is twelve
        // hours from either midnight, which keeps the run on the given day.
        if (!FakeTime.empty()) {
            setenv("LD_PRELOAD", FakeTime.c_str(), 1);
            setenv("FAKETIME", ("@" + FakeDate + " 12:00:00").c_str(), 1);
        }
        // execv wants the program's own name first and a null pointer last. The pointers refer
        // into Program and Arguments, which outlive the call. The casts are needed because the
        // parameter type lacks const, though execv does not write through it.
        std::vector<char*> Argv = {const_cast<char*>(Program.c_str())};
        for (const std::string& Argument : Arguments) Argv.push_back(const_cast<char*>(Argument.c_str()));
        Argv.push_back(nullptr);
        execv(Program.c_str(), Argv.data());
        _exit(127);
    }
    // The parent has to give up its own write ends. A read reports end of file once no process
    // holds one, so with these open the loop below would run into its timeout instead of ending
    // with the program.
    close(OutPipe[1]);
    close(ErrPipe[1]);
    // Both pipes are watched together. Reading one to its end before the other could leave the
    // program blocked on a full second pipe while the parent waits for the first.
    pollfd Ends[2] = {{OutPipe[0], POLLIN, 0}, {ErrPipe[0], POLLIN, 0}};
    std::string* Targets[2] = {&Result.Out, &Result.Err};
    int Open = 2;
    // Ten seconds without an event on either pipe end the loop, as does the closing of both. Open
    // is counted because poll with two entries of -1 would sleep out its whole timeout.
    while (Open > 0 && poll(Ends, 2, 10000) > 0) {
        for (int End = 0; End < 2; ++End) {
            // A hang-up can set revents without POLLIN, so any bit leads to a read; it returns
            // what is still in the pipe and then 0. The -1 stored below makes poll pass over that
            // entry.
            if (Ends[End].fd < 0 || Ends[End].revents == 0) continue;
            char Buffer[4096];
            ssize_t Got = read(Ends[End].fd, Buffer, sizeof Buffer);
            if (Got > 0) {
                Targets[End]->append(Buffer, static_cast<std::size_t>(Got));
            } else {
                close(Ends[End].fd);
                Ends[End].fd = -1;
                --Open;
            }
        }
    }
    // After a timeout an end can still be open; the ones closed in the loop are already -1.
    for (pollfd& End : Ends)
        if (End.fd >= 0) close(End.fd);
    int Status = 0;
    // Waiting also collects the child, so no zombie remains. A program that exits with 3 gives 3;
    // one killed by signal 9 gives 128 + 9 = 137, as a shell reports it.
    if (Child > 0 && waitpid(Child, &Status, 0) == Child)
        Result.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
    return Result;
}

// A single file under the name the program looks for. PregnancyFile also builds the expected
// contents in later tests, so stored and expected profiles are made the same way.
std::vector<TestFile> ProfileFiles(const ProfileFields& Fields) { return {{"kivora.dat", PregnancyFile(Fields)}}; }

std::vector<TestFile> WorkedExampleFiles() { return ProfileFiles(WorkedExampleProfile()); }

// ---- each form: status, standard output, standard error ----

enum class Profile { None, WorkedExample, Short, NoStart, Directory };

// Files picks what the directory holds before the run. FakeDate serves the rows that leave out
// --date, and the one that shows --date winning over the clock.
struct FormCase {
    const char* Name;
    std::vector<std::string> Arguments;
    Profile Files;
    const char* FakeDate;  // "" for the real clock
    int Status;
    // Empty: the stream must be empty; otherwise it must hold this text.
    const char* Out;
    const char* Err;
};
// Test listings show the case's name.
static void PrintTo(const FormCase& Case, std::ostream* Out) { *Out << Case.Name; }

// 64 stands for words the command line cannot accept, 3 for a profile or day that gives no answer,
// 2 for a failing system call, 4 for the printer and 1 for the missing terminal. The pregnancy
// began on 1991-01-15, day 15 of the year, so 320 days later is day 335: 1 December is accepted
// and 2 December refused. Week 0 starts on 1 January, so 4 March is 62 days on, which is 8+6, the
// seventh day of Week 8.
const FormCase FormCases[] = {
    {"Help", {"--help"}, Profile::None, "", 0, "Usage: kivora ", ""},
    {"Version", {"--version"}, Profile::None, "", 0, "kivora " KIVORA_VERSION "\n", ""},
    {"VersionWithAStrayWord", {"--version", "x"}, Profile::None, "", 64, "", "kivora: unknown command: x\n"},
    {"UnknownOption", {"--frobnicate"}, Profile::None, "", 64, "", "kivora: unknown option: --frobnicate\n"},
    {"ImpossibleDate", {"report", "--date", "1991-02-29"}, Profile::WorkedExample, "", 64, "",
     "kivora: --date 1991-02-29 is not a date"},
    {"MalformedDate", {"calendar", "--date=91-3-4"}, Profile::WorkedExample, "", 64, "", "--date 91-3-4 is not a date"},
    {"DateOutsideTheYears", {"report", "--date", "2100-01-01"}, Profile::WorkedExample, "", 64, "", "is not a date"},
    {"DirectoryThatIsNotThere", {"-C", "/nonexistent/notes", "report"}, Profile::None, "", 2, "",
     "kivora: cannot change to directory /nonexistent/notes: No such file or directory\n"},
    // A relative one is named as a full path too.
    {"RelativeDirectoryThatIsNotThere", {"-C", "notes", "report"}, Profile::None, "", 2, "",
     "kivora: cannot change to directory /"},
    {"PrinterNotReady", {"printer"}, Profile::None, "", 4, "Missing:      no print server answers", ""},
    {"FullScreenWithoutATerminal", {}, Profile::None, "", 1, "",
     "kivora: standard input and output are not a terminal: the full-screen program needs one "
     "(for the report as text, use kivora report)\n"},
    {"ScheduleWithoutProfile", {"schedule", "--date", "1991-03-04"}, Profile::None, "", 3, "",
     "kivora: no profile in /"},
    {"UnknownSchedule", {"schedule", "--schedule", "mars"}, Profile::WorkedExample, "", 64, "",
     "kivora: --schedule mars: give uk, us, who or none\n"},
    {"Schedule", {"schedule", "--schedule", "who", "--date", "1991-03-04"}, Profile::WorkedExample, "", 0,
     "Schedule of care: WHO 2016 model. Today: 8+6, 4 Mar 1991.\n", ""},
    {"ReportWithoutProfile", {"report", "--date", "1991-03-04"}, Profile::None, "", 3, "",
     "kivora: no profile in /"},
    {"ReportOfAShortProfile", {"report"}, Profile::Short, "1991-03-04", 3, "",
     "/kivora.dat (the file holds 151 bytes; a profile has 152)\n"},
    // The day is what is wrong, not the profile: the span a report covers is given.
    {"ReportLongAfterTheBirth", {"report", "--date", "1992-01-01"}, Profile::WorkedExample, "", 3, "",
     "kivora: 1992-01-01 lies more than 320 days after the pregnancy began (1991-01-15, by the profile in /"},
    {"ReportBeforeThePregnancy", {"report", "--date", "1990-12-31"}, Profile::WorkedExample, "", 3, "",
     "kivora: 1990-12-31 lies before the pregnancy began (1991-01-15, by the profile in /"},
    {"CalendarLongAfterTheBirth", {"calendar", "--date", "1991-12-02"}, Profile::WorkedExample, "", 3, "",
     "/kivora.dat): give a day from 1991-01-15 to 1991-12-01 with --date\n"},
    {"ReportOnTheLastDay", {"report", "--date", "1991-12-01"}, Profile::WorkedExample, "", 0, "Kivora", ""},
    {"ReportWithoutAStart", {"report", "--date", "1991-03-04"}, Profile::NoStart, "", 3, "",
     "cannot determine when the pregnancy began from the profile in /"},
    // A profile that cannot be read is a run-time error, with the reason.
    {"ReportOfAProfileThatCannotBeRead", {"report", "--date", "1991-03-04"}, Profile::Directory, "", 2, "",
     "/kivora.dat: Is a directory\n"},
    {"CalendarWithoutProfile", {"calendar"}, Profile::None, "1991-03-04", 3, "", "no profile in /"},
    {"ReportOnTheGivenDate", {"report", "--date", "1991-03-04"}, Profile::WorkedExample, "", 0,
     "This is the seventh day of Week 8, during Month 3, Trimester 1 of your\n", ""},
    {"ReportOnTheClocksDate", {"report"}, Profile::WorkedExample, "1991-03-05", 0,
     "This is the first day of Week 9, during Month 3, Trimester 1 of your\n", ""},
    {"DateOverridesTheClock", {"report", "--date=1991-03-04"}, Profile::WorkedExample, "1991-06-01", 0,
     "Monday, March 04, 1991.", ""},
    {"Calendar", {"calendar", "--date", "1991-03-04"}, Profile::WorkedExample, "", 0, "BEGIN:VCALENDAR\r\n", ""},
};

class CommandLineForm : public testing::TestWithParam<FormCase> {};

// Takes one row from files to outcome: fill the directory, run the command in it, then compare the
// status, both streams and the list of files.
TEST_P(CommandLineForm, StatusAndOutputs) {
    const FormCase& Case = GetParam();
    std::vector<TestFile> Files;
    if (Case.Files == Profile::WorkedExample) Files = WorkedExampleFiles();
    // Cutting the last byte off a good profile singles out the length check: 151 bytes are left of
    // 152.
    if (Case.Files == Profile::Short) Files = {{"kivora.dat", PregnancyFile(WorkedExampleProfile()).substr(0, 151)}};
    if (Case.Files == Profile::NoStart) Files = ProfileFiles(ProfileFields{});
    CommandDirectory Directory(Files);
    ASSERT_FALSE(Directory.Path.empty());
    // Made by hand after the constructor, which writes plain files. A directory under the
    // profile's name opens but cannot be read, whichever user runs the test.
    if (Case.Files == Profile::Directory) {
        ASSERT_TRUE(std::filesystem::create_directory(Directory.Path + "/kivora.dat"));
    }
    // Without the library the run would use the real clock and fail on its date, so the test stops
    // here and names what to install.
    if (*Case.FakeDate != '\0') {
        ASSERT_NE(FakeTimeLibraryPath(), "") << "install faketime";
    }
    // Taken after the setup above, so that a difference at the end is the command's own doing.
    std::vector<std::string> Before = Directory.Entries();
    CommandResult Result = RunCommand(Directory.Path, Case.Arguments, Case.FakeDate);
    EXPECT_EQ(Result.Status, Case.Status) << Result.Err;
    // An empty expectation has to be compared for equality, since find with an empty text succeeds
    // on whatever the stream holds.
    if (*Case.Out == '\0')
        EXPECT_EQ(Result.Out, "");
    else
        EXPECT_NE(Result.Out.find(Case.Out), std::string::npos) << Result.Out;
    if (*Case.Err == '\0')
        EXPECT_EQ(Result.Err, "");
    else
        EXPECT_NE(Result.Err.find(Case.Err), std::string::npos) << Result.Err;
    // A usage error is one line and the pointer to --help.
    if (Case.Status == 64) {
        // The whole rest after the first line end must be the hint, so a second message line
        // fails. Without a line end, npos + 1 wraps to 0 and the whole text is compared, which
        // fails too.
        std::size_t LineEnd = Result.Err.find('\n');
        EXPECT_EQ(Result.Err.substr(LineEnd + 1), "Try 'kivora --help'.\n") << Result.Err;
    }
    // No form creates, removes or renames a file.
    EXPECT_EQ(Directory.Entries(), Before);
}

// googletest makes the Name field part of the test's name, so a new row needs a Name of letters
// and digits that no other row of its table has.
INSTANTIATE_TEST_SUITE_P(Forms, CommandLineForm, testing::ValuesIn(FormCases),
                         NamedAfterCase());

std::string ReadWhole(const std::string& Path) {
    // Binary mode hands the bytes over unchanged, which the comparisons with profile and settings
    // bytes rely on. A file that cannot be opened gives an empty string rather than an error, so
    // it shows up as a failed comparison.
    std::ifstream File(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
}

// The exit statuses as --help lists them, and the same statuses in the
// manual page (one entry each), the reference that the README points to.
std::string Collapsed(const std::string& Text) {
    std::string Out;
    // A run of blanks and line ends becomes one blank, and a run at the start is dropped: "now\n
    // (printer)" turns into "now (printer)". A phrase can then be found however the text was
    // wrapped. A run at the end still leaves one blank.
    for (char Char : Text) {
        bool Blank = Char == ' ' || Char == '\n';
        if (Blank && (Out.empty() || Out.back() == ' ')) continue;
        Out += Blank ? ' ' : Char;
    }
    return Out;
}

TEST(CommandLineHelp, ExitStatusesAreListedAsInTheManualPage) {
    CommandDirectory Directory;
    CommandResult Help = RunCommand(Directory.Path, {"--help"});
    std::size_t Start = Help.Out.find("Exit status: ");
    ASSERT_NE(Start, std::string::npos) << Help.Out;
    const std::string Statuses = Collapsed(Help.Out.substr(Start));
    const std::string Manual = ReadWhole(KIVORA_SOURCE_DIR "/kivora.1.in");
    // The line end after the status makes the match exact; without it the entry for 128+n would
    // satisfy the search for 1.
    for (const char* Status : {"0", "1", "2", "3", "4", "64", "128+n"})
        EXPECT_NE(Manual.find(std::string(".TP\n.B ") + Status + "\n"), std::string::npos) << Status;
    // Searched in the collapsed text, where the columns and line breaks of --help no longer
    // matter.
    EXPECT_NE(Statuses.find("4 a report cannot be printed now (printer)"), std::string::npos);
}

// Every variable that changes what the commands do has its entry under
// ENVIRONMENT in the manual page.
TEST(CommandLineHelp, TheManualPageNamesTheVariablesThatChooseTheDirectoryAndTheSchedule) {
    const std::string Manual = ReadWhole(KIVORA_SOURCE_DIR "/kivora.1.in");
    const std::size_t Environment = Manual.find(".SH ENVIRONMENT\n");
    ASSERT_NE(Environment, std::string::npos);
    // The search for the next heading starts one character on, so that it does not find this
    // heading again. In the last section find gives npos, and substr then stops at the end of the
    // text. The assertion above is needed because substr throws when its start is npos.
    const std::string Section = Manual.substr(Environment, Manual.find(".SH ", Environment + 1) - Environment);
    for (const char* Entry : {".B KIVORA_DIR\n", ".BR LC_ALL \", \" LC_MESSAGES \", \" LANG\n"})
        EXPECT_NE(Section.find(std::string(".TP\n") + Entry), std::string::npos) << Entry;
}

// The schedule's command and options, and the variable that places the
// files, are written up in the README as --help and the manual page give them.
TEST(CommandLineHelp, TheReadmeHasTheScheduleAndKivoraDir) {
    const std::string Readme = ReadWhole(KIVORA_SOURCE_DIR "/README.md");
    // The backquotes belong to the searched text, so these options have to be marked as code in
    // the README.
    for (const char* Word : {"kivora schedule", "`--schedule uk`", "`--rhesus-negative`", "`--remind DAYS`",
                             "`KIVORA_DIR`", "export KIVORA_DIR=~/.local/share/kivora", "0600"})
        EXPECT_NE(Readme.find(Word), std::string::npos) << "README lacks " << Word;
    // Collapsed because the sentence may break over two lines there, while the short words above
    // are searched as they stand.
    EXPECT_NE(Collapsed(Readme).find("The schedule follows national guidance; the plan of your own maternity team "
                                     "may differ."),
              std::string::npos);
}

// Every option --help lists for install (the questions and the dating
// options) is written up in the manual page too.
TEST(CommandLineHelp, EveryInstallOptionIsInTheManualPage) {
    CommandDirectory Directory;
    CommandResult Help = RunCommand(Directory.Path, {"--help"});
    const std::size_t Start = Help.Out.find("install's options");
    const std::size_t End = Help.Out.find("\nExamples:");
    ASSERT_NE(Start, std::string::npos) << Help.Out;
    ASSERT_NE(End, std::string::npos) << Help.Out;
    const std::string Manual = ReadWhole(KIVORA_SOURCE_DIR "/kivora.1.in");
    int Options = 0;
    // An option line begins with a line end, two blanks and two dashes, five characters, hence the
    // 5 below; lines indented further do not match. When no option follows, Line becomes npos,
    // which is larger than End and stops the loop.
    for (std::size_t Line = Help.Out.find("\n  --", Start); Line < End; Line = Help.Out.find("\n  --", Line + 1)) {
        const std::size_t NameStart = Line + 5;
        const std::string Name = Help.Out.substr(NameStart, Help.Out.find(' ', NameStart) - NameStart);
        ++Options;
        std::string ManualName;
        // The manual page's source writes a hyphen as \-, so first-child is looked up as
        // first\-child.
        for (char Char : Name) ManualName += Char == '-' ? std::string("\\-") : std::string(1, Char);
        EXPECT_NE(Manual.find("\\-\\-" + ManualName), std::string::npos) << "manual lacks --" << Name;
    }
    // A lower bound, so that a changed help layout in which the loop matches nothing cannot pass
    // unnoticed. An added option needs no change here.
    EXPECT_GE(Options, 17);
}

// ---- bash completion, as the package installs it ----

struct CompletionCase {
    const char* Name;
    // Pasted into a bash array without quotes around it, so bash splits it, and '' stands for an
    // empty last word, as when the cursor follows a blank.
    const char* Words;  // the words typed so far, the last one being completed
    // Order counts, since the joined list is compared as one text; "" means that nothing is
    // offered.
    const char* Reply;  // the completions, blank-separated
};
// googletest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// its type. Without it a case would be shown as raw bytes.
static void PrintTo(const CompletionCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The date rows expect 1991-03-04 because the test sets bash's clock to that day.
const CompletionCase CompletionCases[] = {
    {"Command", "kivora inst", "install"},
    {"InstallOption", "kivora install --na", "--name --naegele"},
    {"ReportOptions", "kivora report --", "--directory --help --version --date"},
    {"YesOrNo", "kivora install --first-child ''", "yes no"},
    {"DatingOption", "kivora install --emb", "--embryo-age"},
    {"EmbryoAge", "kivora install --transfer 2026-03-20 --embryo-age ''", "3 5 6"},
    {"DueDateIsTodayWithoutNone", "kivora install --due ''", "1991-03-04"},
    {"WhenCommand", "kivora wh", "when"},
    {"WhenOptions", "kivora when --d", "--directory --date"},
    {"DateIsToday", "kivora calendar --date 1991", "1991-03-04"},
    {"ScheduleCommand", "kivora sch", "schedule"},
    {"ScheduleOptions", "kivora schedule --", "--directory --help --version --date --schedule --rhesus-negative"},
    {"ScheduleNames", "kivora calendar --schedule ''", "uk us who none"},
    {"RemindTakesANumber", "kivora calendar --remind ''", ""},
    {"NoOptionAfterDashDash", "kivora -- --", ""},
};

class BashCompletion : public testing::TestWithParam<CompletionCase> {};

TEST_P(BashCompletion, Offers) {
    const CompletionCase& Case = GetParam();
    CommandDirectory Directory;
    // Plays the part of bash when Tab is pressed: COMP_WORDS holds the words and COMP_CWORD the
    // index of the last, so "kivora install --due ''" gives four words and index 3. complete -p
    // fails unless the sourced file registered a completion for kivora, and the && chain turns
    // that, or a failing _kivora, into a non-zero status. COMPREPLY is joined with blanks; when it
    // is empty, echo still prints a line end.
    const std::string Script = std::string("source '") + KIVORA_SOURCE_DIR + "/packaging/kivora.bash'\n" +
                               "COMP_WORDS=(" + Case.Words + "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n" +
                               "complete -p kivora >/dev/null && _kivora && echo \"${COMPREPLY[*]}\"\n";
    // bash itself is the program here and takes the script as one argument, so no further quoting
    // is needed on the way.
    CommandResult Result = RunCommand(Directory.Path, {"-c", Script}, "1991-03-04", "/bin/bash");
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Out, std::string(Case.Reply) + "\n") << Result.Err;
}

INSTANTIATE_TEST_SUITE_P(Words, BashCompletion, testing::ValuesIn(CompletionCases), NamedAfterCase());

// ---- -C DIR: the profile found from anywhere ----

struct DirectoryCase {
    const char* Name;
    // "DIR" stands for the notes directory's path, "PARENT" for its parent's, "NAME" for its name.
    std::vector<std::string> Arguments;
    // Says whether the notes directory begins with the worked example; the directory the program
    // starts in is empty in either case.
    bool ProfileThere;
    int Status;
    // A part of standard output. An empty text is found in whatever is there, so "" demands
    // nothing, unlike in FormCase.
    const char* Out;
    const char* Err;  // after the notes directory's path; "" : nothing
};
static void PrintTo(const DirectoryCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Covers -C DIR, -CDIR and --directory=DIR, before and after the command. A successful install has
// to keep its command as the third argument, because the test looks there to know whether new
// files are expected.
const DirectoryCase DirectoryCases[] = {
    {"Report", {"-C", "DIR", "report", "--date", "1991-03-04"}, true, 0, "Kivora (tm) report for Verar", ""},
    {"ReportOptionAfterTheCommand", {"report", "--date", "1991-03-04", "--directory=DIR"}, true, 0,
     "This is the seventh day of Week 8", ""},
    {"Calendar", {"calendar", "-CDIR", "--date", "1991-03-04"}, true, 0, "NAME:Pregnancy of Verar\r\n", ""},
    // Each -C from where the one before led, as with cd: the notes directory's parent, then its name.
    {"EveryDirectoryCounts", {"-C", "PARENT", "report", "--directory", "NAME", "--date", "1991-03-04"}, true, 0,
     "This is the seventh day of Week 8", ""},
    {"ReportWithoutProfileNamesItsPath", {"-C", "DIR", "report"}, false, 3, "", "/kivora.dat\n"},
    {"Install", {"-C", "DIR", "install", "--date", "1991-03-04", "--lmp", "1991-01-01"}, false, 0,
     "This is the seventh day of Week 8", ""},
    {"InstallWithoutUsableDatesNamesThePath", {"install", "-C", "DIR", "--name", "Ann"}, false, 3, "",
     "/kivora.dat.\n"},
};

class CommandLineDirectory : public testing::TestWithParam<DirectoryCase> {};

// The notes directory lies beside the directory the program starts in, which
// stays untouched; every path in a message is the notes directory's own.
TEST_P(CommandLineDirectory, RunsAsIfStartedThere) {
    const DirectoryCase& Case = GetParam();
    CommandDirectory Start, Notes(Case.ProfileThere ? WorkedExampleFiles() : std::vector<TestFile>{});
    std::vector<std::string> Arguments;
    const std::filesystem::path NotesPath(Notes.Path);
    for (const std::string& Argument : Case.Arguments) {
        std::string Replaced = Argument;
        // Tokens are replaced in this order, one occurrence of each, and find tells capitals from
        // small letters: in "--directory=DIR" the option's own name stays as it is, and "-CDIR"
        // becomes -C with the path attached.
        for (const auto& [Token, Value] : {std::pair<std::string, std::string>{"DIR", Notes.Path},
                                           {"PARENT", NotesPath.parent_path().string()},
                                           {"NAME", NotesPath.filename().string()}}) {
            std::size_t At = Replaced.find(Token);
            if (At != std::string::npos) Replaced.replace(At, Token.size(), Value);
        }
        Arguments.push_back(Replaced);
    }
    std::vector<std::string> NotesBefore = Notes.Entries();
    // Run from the empty Start, so a report on the profile shows that the option led to it.
    CommandResult Result = RunCommand(Start.Path, Arguments);
    EXPECT_EQ(Result.Status, Case.Status) << Result.Err;
    EXPECT_NE(Result.Out.find(Case.Out), std::string::npos) << Result.Out;
    if (*Case.Err == '\0')
        EXPECT_EQ(Result.Err, "");
    else
        EXPECT_NE(Result.Err.find(Notes.Path + Case.Err), std::string::npos) << Result.Err;
    EXPECT_EQ(Start.Entries(), std::vector<std::string>{});
    // A successful install is the case that adds files. Kivora.DEF comes first in the list because
    // capitals sort before small letters by byte value.
    if (Case.Status == 0 && Case.Arguments[2] == "install")
        EXPECT_EQ(Notes.Entries(), (std::vector<std::string>{"Kivora.DEF", "kivora.dat"}));
    else
        EXPECT_EQ(Notes.Entries(), NotesBefore);
}

INSTANTIATE_TEST_SUITE_P(Modes, CommandLineDirectory, testing::ValuesIn(DirectoryCases), NamedAfterCase());

// The relative name is resolved from the session's directory, where Prepare makes notes. Finding
// notes alone at the top and kivora.dat inside it shows that the change of directory came before
// the program created its file.
TEST(CommandLineDirectory, FullScreenProgramRunsThere) {
    TerminalOptions Options;
    Options.Prepare = [](const std::string& Directory) { std::filesystem::create_directory(Directory + "/notes"); };
    Options.Arguments = {"-C", "notes"};
    TerminalSession Session;
    StartAtMenu(Session, Options);
    EndAtMenu(Session);
    EXPECT_EQ(DirectoryEntries(Session), std::vector<std::string>{"notes"});
    EXPECT_TRUE(FileExists(Session, "notes/kivora.dat"));  // created empty at start-up, as in any directory
}

// ---- standard output that cannot be written ----

struct FullOutputCase {
    const char* Name;
    std::vector<std::string> Arguments;
};
static void PrintTo(const FullOutputCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The printer row is the telling one: with a working output it ends with 4 when no print server
// answers, as in FormCases, but here the failed write takes precedence and gives 2.
const FullOutputCase FullOutputCases[] = {
    {"Help", {"--help"}},
    {"Version", {"--version"}},
    {"Report", {"report", "--date", "1991-03-04"}},
    {"Calendar", {"calendar", "--date", "1991-03-04"}},
    {"Install", {"install", "--date", "1991-03-04"}},
    {"Printer", {"printer"}},
};

class CommandLineFullOutput : public testing::TestWithParam<FullOutputCase> {};

TEST_P(CommandLineFullOutput, IsARunTimeError) {
    CommandDirectory Directory(WorkedExampleFiles());
    // /dev/full can be opened for writing and then refuses the data with ENOSPC, whose text is the
    // "No space left on device" expected below. RunCommand connects it in place of the pipe, so
    // the test reads the status and standard error alone.
    CommandResult Result = RunCommand(Directory.Path, GetParam().Arguments, "", KIVORA_BINARY, NoPrintServer,
                                      "/dev/full");
    EXPECT_EQ(Result.Status, 2) << Result.Err;
    EXPECT_NE(Result.Err.find("kivora: cannot write to standard output: No space left on device\n"),
              std::string::npos)
        << Result.Err;
}

INSTANTIATE_TEST_SUITE_P(Modes, CommandLineFullOutput, testing::ValuesIn(FullOutputCases), NamedAfterCase());

// ---- install: the dialogue's answers as options ----

// The same answers to every question, typed into the full-screen dialogue
// and given as options.
const std::vector<std::string> EveryInstallOption = {
    "install",        "--date",         "1991-03-04", "--name",        "Verar Doe",
    "--lmp",          "1991-01-01",     "--cycle",    "30",            "--conception",
    "1991-01-20",     "--first-child",  "yes",        "--naegele",     "no",
    "--left-margin",  "5",              "--top-margin", "2",           "--printer-codes",
    "27,18",          "--primary-colour", "30",       "--secondary-colour", "113"};

void TypeEveryAnswer(TerminalSession& Session) {
    // One step of the dialogue: wait for the window, clear a field that comes with a value, type,
    // and press Enter where the text does not end the field by itself. Keys sent before the window
    // is up could reach the one before it. ASSERT_TRUE returns from the lambda alone, so a missing
    // window is reported and the later steps are still tried.
    auto Answer = [&Session](const char* Window, const std::string& Keys, bool Clear, bool Enter) {
        ASSERT_TRUE(WaitForScreenText(Session, Window)) << ScreenDump(Session);
        if (Clear) PressCtrl(Session, 'y');
        TypeText(Session, Keys);
        if (Enter) PressEnter(Session);
    };
    Answer("[ Installation: Your Name ]", "Verar Doe", false, true);
    Answer(" Installation: LMP ", "01/01/91", false, false);  // a full field ends itself
    Answer(" Installation: Cycle Length ", "30", false, false);
    Answer(" Installation: Conception Date ", "01/20/91", false, false);
    Answer(" Installation: First Child? ", "y", false, false);
    Answer(" Installation: Use Naegele`s Rule? ", "n", false, false);
    // One digit leaves room in the margin field, hence the Enter that 30 in the cycle field does
    // without.
    Answer(" Installation: Left Margin ", "5", true, true);
    Answer(" Installation: Top Margin ", "2", true, true);
    Answer(" Installation: Printer Control Codes ", "27,18", false, true);
    Answer("Primary color =", "30", true, true);
    // Three digits fill the colour field, so this answer needs no Enter; the one pressed below is
    // for the completion window.
    Answer("Secondary color =", "113", true, false);
    ASSERT_TRUE(WaitForScreenText(Session, " Installation Completed ")) << ScreenDump(Session);
    PressEnter(Session);
    EndAtMenu(Session);
}

TEST(CommandLineInstall, EveryOptionWritesWhatTheDialogueWrites) {
    TerminalOptions Options;
    // The dialogue takes today from the clock and the command takes it from --date, so both have
    // to be the same day for the files to agree.
    Options.Date = "1991-03-04";
    TerminalSession Session;
    StartAtMenu(Session, Options);
    TypeText(Session, "i");
    TypeEveryAnswer(Session);
    std::string DialogueProfile, DialogueSettings;
    ASSERT_TRUE(ReadFileBytes(Session, "kivora.dat", DialogueProfile));
    ASSERT_TRUE(ReadFileBytes(Session, "Kivora.DEF", DialogueSettings));
    // Fixes the dialogue's settings first, so that the comparison further down cannot succeed on
    // two files that are wrong in the same way. The codes are 5 characters, padded with 55 blanks
    // to 60.
    ASSERT_EQ(DialogueSettings, SettingsLines({"5", "2", "", "", "A:", "30", "113", "27,18" + std::string(55, ' '),
                                               "3"}));

    CommandDirectory Directory;
    CommandResult Result = RunCommand(Directory.Path, EveryInstallOption);
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Err, "");
    // Byte for byte, so the two ways of installing may not differ even in padding.
    EXPECT_EQ(ReadWhole(Directory.Path + "/kivora.dat"), DialogueProfile);
    EXPECT_EQ(ReadWhole(Directory.Path + "/Kivora.DEF"), DialogueSettings);
    // The report's first figures, as `kivora report` gives them, with the
    // age in w+d beside the week.
    const std::string WithAge = "Week 8 (8+3), ";
    // The summary has "Week 8 (8+3), " where the report has "Week 8, ", so the age is taken out
    // before the two are compared as text. 8+3 is 8 * 7 + 3 = 59 days, which puts week 0 at 4
    // January 1991 for these answers.
    std::string Summary = Result.Out;
    ASSERT_NE(Summary.find(WithAge), std::string::npos) << Summary;
    Summary.replace(Summary.find(WithAge), WithAge.size(), "Week 8, ");
    CommandResult Report = RunCommand(Directory.Path, {"report", "--date", "1991-03-04"});
    // The report has other text before this sentence, so the comparison starts here and covers as
    // many characters as the summary has. The position must be found first, since substr throws
    // for npos.
    std::size_t Week = Report.Out.find("This is the ");
    ASSERT_NE(Week, std::string::npos) << Report.Out;
    EXPECT_EQ(Report.Out.substr(Week, Summary.size()), Summary);
    EXPECT_NE(Result.Out.find("and is due "), std::string::npos) << Result.Out;
}

TEST(CommandLineInstall, OptionLeftOutKeepsTheStoredValue) {
    // Holds printer codes, which the defaults leave empty, so settings that were reset instead of
    // kept would show.
    const std::string Settings = SettingsFile(4, 2, "27,18" + std::string(55, ' '));
    CommandDirectory Directory({{"kivora.dat", PregnancyFile(WorkedExampleProfile())}, {"Kivora.DEF", Settings}});
    CommandResult Result = RunCommand(Directory.Path, {"install", "--first-child", "yes", "--date", "1991-03-04"});
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    ProfileFields Expected = WorkedExampleProfile();
    // The one field that --first-child changes. --date sets today for the run and leaves no trace
    // in the profile.
    Expected.FirstChild = 1;
    EXPECT_EQ(ReadWhole(Directory.Path + "/kivora.dat"), PregnancyFile(Expected));
    EXPECT_EQ(ReadWhole(Directory.Path + "/Kivora.DEF"), Settings);
}

// Settings that cannot be saved (a directory under the name) are not lost
// without a word: the profile is saved and standard error says so.
TEST(CommandLineInstall, SettingsThatCannotBeSavedAreReported) {
    CommandDirectory Directory({{"kivora.dat", PregnancyFile(WorkedExampleProfile())}});
    // A directory can be neither read as settings nor replaced by a plain file, so the save fails
    // without the help of permissions, for root as well.
    ASSERT_TRUE(std::filesystem::create_directory(Directory.Path + "/Kivora.DEF"));
    CommandResult Result =
        RunCommand(Directory.Path, {"install", "--first-child", "yes", "--top-margin", "9", "--date", "1991-03-04"});
    // Status 0 with a warning, because the profile was saved; the top margin is the answer that is
    // lost.
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Err, "kivora: warning: the settings were not saved: " + Directory.Path +
                              "/Kivora.DEF: Is a directory (it could not be read, and is kept as it is)\n");
    ProfileFields Expected = WorkedExampleProfile();
    Expected.FirstChild = 1;
    EXPECT_EQ(ReadWhole(Directory.Path + "/kivora.dat"), PregnancyFile(Expected));
}

// A settings file that was there and not read is named before the save
// replaces it.
// install's own save replaces damaged settings: it says so, not that a later
// save will.
TEST(CommandLineInstall, DamagedSettingsAreNamedAsTheyAreReplaced) {
    // One short line where SettingsLines writes nine is enough for the file to count as damaged.
    CommandDirectory Directory({{"kivora.dat", PregnancyFile(WorkedExampleProfile())}, {"Kivora.DEF", "x\r\n"}});
    CommandResult Result = RunCommand(Directory.Path, {"install", "--top-margin", "9", "--date", "1991-03-04"});
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Err, "kivora: " + Directory.Path +
                              "/Kivora.DEF was not read (damaged): the defaults were used, and the file was "
                              "replaced\n");
    // Apart from the 9 given as an option these are the defaults, so a changed default has to be
    // changed here too.
    EXPECT_EQ(ReadWhole(Directory.Path + "/Kivora.DEF"), SettingsLines({"1", "9", "", "", "A:", "31", "112", "", "3"}));
}

// KIVORA_DIR: the directory of both files for every command, made (for the
// user alone) where it is missing; -C wins over it.
TEST(CommandLineDirectory, KivoraDirIsMadeUsedAndBeatenByC) {
    // Named holds the worked example, and the profile made below has an LMP date one day later, 2
    // January. On 4 March the two give the seventh and the sixth day of Week 8, so the report's
    // words tell which directory was read.
    CommandDirectory Started, Named({{"kivora.dat", PregnancyFile(WorkedExampleProfile())}});
    // Neither level exists yet, so share has to be made on the way to kivora.
    const std::string Home = Started.Path + "/share/kivora";
    const Environment WithHome = {{"CUPS_SERVER", "/nonexistent/cups.sock"}, {"KIVORA_DIR", Home}};
    CommandResult Made =
        RunCommand(Started.Path, {"install", "--lmp", "1991-01-02", "--date", "1991-03-04"}, "", KIVORA_BINARY, WithHome);
    ASSERT_EQ(Made.Status, 0) << Made.Err;
    struct stat Status;
    ASSERT_EQ(stat(Home.c_str(), &Status), 0);
    // The mask drops the file type and keeps the permissions with the set-uid, set-gid and sticky
    // bits, so a stray one of those fails as well.
    EXPECT_EQ(Status.st_mode & 07777, 0700u);
    EXPECT_EQ(std::filesystem::exists(Home + "/kivora.dat"), true);
    EXPECT_EQ(std::filesystem::exists(Home + "/Kivora.DEF"), true);
    EXPECT_EQ(Started.Entries(), std::vector<std::string>{"share"});
    // Used from anywhere: the report of the profile just made.
    CommandResult Used = RunCommand(Named.Path, {"report", "--date", "1991-03-04"}, "", KIVORA_BINARY, WithHome);
    EXPECT_EQ(Used.Status, 0) << Used.Err;
    // The run started in Named, whose own profile would give the seventh day; the sixth shows that
    // KIVORA_DIR wins over the directory the command starts in.
    EXPECT_NE(Used.Out.find("sixth day of Week 8"), std::string::npos) << Used.Out;
    // -C names another directory, which wins: the profile there (worked example) is reported.
    CommandResult Beaten =
        RunCommand(Started.Path, {"-C", Named.Path, "report", "--date", "1991-03-04"}, "", KIVORA_BINARY, WithHome);
    EXPECT_EQ(Beaten.Status, 0) << Beaten.Err;
    EXPECT_NE(Beaten.Out.find("seventh day of Week 8"), std::string::npos) << Beaten.Out;
    // No profile there yet: the hint names KIVORA_DIR as where it looked, not the directory started in.
    const Environment EmptyHome = {{"KIVORA_DIR", Started.Path + "/empty"}};
    CommandResult Missing = RunCommand(Named.Path, {"report"}, "", KIVORA_BINARY, EmptyHome);
    // 3 and not 2: the directory can be made, and what is missing is the profile. The run starts
    // in Named, which has one, and must not fall back on it.
    EXPECT_EQ(Missing.Status, 3);
    EXPECT_EQ(Missing.Err, "kivora: no profile in " + Started.Path + "/empty/kivora.dat\n"
                           "Kivora keeps its profile in the directory KIVORA_DIR names: make one there\n"
                           "with (I)nstall in the full-screen program or kivora install, or name another\n"
                           "directory with -C DIR.\n");
    // A KIVORA_DIR that cannot be made is named, with the reason.
    const Environment Impossible = {{"KIVORA_DIR", Named.Path + "/kivora.dat/sub"}};
    // kivora.dat is a plain file in Named, so a directory below it fails with ENOTDIR, whose text
    // ends the message.
    CommandResult Refused = RunCommand(Started.Path, {"report"}, "", KIVORA_BINARY, Impossible);
    EXPECT_EQ(Refused.Status, 2);
    EXPECT_EQ(Refused.Err, "kivora: cannot use the directory " + Named.Path +
                               "/kivora.dat/sub (KIVORA_DIR): Not a directory\n");
    // A relative KIVORA_DIR is taken from the directory started in, and named as a full path.
    CommandResult Relative = RunCommand(Named.Path, {"report"}, "", KIVORA_BINARY, {{"KIVORA_DIR", "kivora.dat/sub"}});
    EXPECT_EQ(Relative.Status, 2);
    EXPECT_EQ(Relative.Err, "kivora: cannot use the directory " + Named.Path +
                                "/kivora.dat/sub (KIVORA_DIR): Not a directory\n");
}

// An install refused for its dates. ProfileThere decides whether there are files that have to
// survive the refusal.
struct UnusableCase {
    const char* Name;
    bool ProfileThere;
    std::vector<std::string> Arguments;
    const char* Err;
};
static void PrintTo(const UnusableCase& Case, std::ostream* Out) { *Out << Case.Name; }

// An LMP date gives a start 14 days later, so 1989-05-01 becomes the 1989-05-15 of the message,
// far more than 320 days before 1991-03-04. A conception date is the start itself, so 1 April lies
// in the future. --lmp none clears the stored LMP date, and with no conception date to take its
// place the refusal is the one for missing dates.
const UnusableCase UnusableCases[] = {
    {"NoDateAtAll", false, {"install", "--name", "Ann"}, "neither an LMP date (--lmp) nor a conception date"},
    {"LmpRemoved", true, {"install", "--lmp", "none", "--date", "1991-03-04"}, "neither an LMP date"},
    {"StartLongAgo", true, {"install", "--lmp", "1989-05-01", "--date", "1991-03-04"},
     "the pregnancy start these dates give, 1989-05-15, is not between 320 days before today (1991-03-04)"},
    {"StartInTheFuture", false, {"install", "--conception", "1991-04-01", "--date", "1991-03-04"},
     "1991-04-01, is not between"},
};

class CommandLineInstallUnusable : public testing::TestWithParam<UnusableCase> {};

TEST_P(CommandLineInstallUnusable, WritesNothing) {
    const UnusableCase& Case = GetParam();
    const std::string Settings = SettingsFile(4, 2, "");
    CommandDirectory Directory(Case.ProfileThere ? std::vector<TestFile>{{"kivora.dat", PregnancyFile(WorkedExampleProfile())},
                                                                          {"Kivora.DEF", Settings}}
                                                 : std::vector<TestFile>{});
    std::vector<std::string> Before = Directory.Entries();
    CommandResult Result = RunCommand(Directory.Path, Case.Arguments);
    EXPECT_EQ(Result.Status, 3);
    EXPECT_EQ(Result.Out, "");
    EXPECT_NE(Result.Err.find(Case.Err), std::string::npos) << Result.Err;
    EXPECT_NE(Result.Err.find("Nothing was written to " + Directory.Path + "/kivora.dat.\n"), std::string::npos)
        << Result.Err;
    EXPECT_EQ(Directory.Entries(), Before);
    // The list of names would not show a file rewritten in place, so the bytes are compared as
    // well.
    if (Case.ProfileThere) {
        EXPECT_EQ(ReadWhole(Directory.Path + "/kivora.dat"), PregnancyFile(WorkedExampleProfile()));
        EXPECT_EQ(ReadWhole(Directory.Path + "/Kivora.DEF"), Settings);
    }
}

INSTANTIATE_TEST_SUITE_P(Dates, CommandLineInstallUnusable, testing::ValuesIn(UnusableCases), NamedAfterCase());

// Options follow "install --date 1991-03-04" and run over the stored worked example. A row without
// Settings leaves Kivora.DEF uncompared; a row with them states the whole file.
struct AnswerCase {
    const char* Name;
    std::vector<std::string> Options;
    int Status;
    const char* Err;  // "" : nothing on standard error
    // Kivora.DEF afterwards, when checked; it starts as StoredSettings.
    std::optional<std::vector<std::string>> Settings = std::nullopt;
};
static void PrintTo(const AnswerCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Defined above StoredSettings and AnswerCases, which copy it: objects of one source file are
// built in order of definition, so below them it would be read before it is built.
const std::string StoredCodes = "27,18" + std::string(55, ' ');
// The file's nine lines in order. Going by the options that change them, the first two are the
// left and top margins, the sixth and seventh the primary and secondary colours, and the eighth
// the printer codes.
const std::vector<std::string> StoredSettings = {"4", "2", "", "", "A:", "30", "113", StoredCodes, "3"};

// The stored pregnancy begins on 15 January, and 1 February is 17 days later, the figure in the
// warning. Margins from -9 to 99 are the whole numbers that fit in two characters. The bytes in
// the name row spell characters in more bytes than they need, which UTF-8 forbids even though the
// bit patterns look regular.
const AnswerCase AnswerCases[] = {
    {"UnusualCycleIsWarnedAboutAndKept", {"--cycle", "45"}, 0,
     "kivora: warning: 45-day cycles are unusual; the cycle length is kept as given.\n"},
    {"DatesThatDisagreeAreWarnedAbout", {"--conception", "1991-02-01"}, 0,
     "kivora: warning: the LMP date and the conception date disagree by 17 days"},
    {"NameWithOverlongFormsIsNotUtf8", {"--name", "x\xC1\xA1\xE0\x80\xA0y"}, 64, "is not UTF-8 text", StoredSettings},
    {"MarginOutOfItsField", {"--left-margin", "100"}, 64, "takes a whole number from -9 to 99", StoredSettings},
    {"NegativeMarginAsTheFieldTakesIt", {"--left-margin", "-5", "--top-margin=-9"}, 0, "",
     std::vector<std::string>{"-5", "-9", "", "", "A:", "30", "113", StoredCodes, "3"}},
    // Colour 0 keeps the stored colour, as the dialogue's 0 does; a 0 in the
    // file would make the next start reset every setting.
    {"ColourZeroKeepsTheColour", {"--primary-colour", "0", "--secondary-color=0"}, 0, "", StoredSettings},
    {"ColoursAreStored", {"--primary-colour", "78", "--secondary-colour", "23"}, 0, "",
     std::vector<std::string>{"4", "2", "", "", "A:", "78", "23", StoredCodes, "3"}},
};

class CommandLineInstallAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(CommandLineInstallAnswer, IsCheckedAsItsFieldWould) {
    const AnswerCase& Case = GetParam();
    CommandDirectory Directory(
        {{"kivora.dat", PregnancyFile(WorkedExampleProfile())}, {"Kivora.DEF", SettingsLines(StoredSettings)}});
    std::vector<std::string> Arguments = {"install", "--date", "1991-03-04"};
    Arguments.insert(Arguments.end(), Case.Options.begin(), Case.Options.end());
    CommandResult Result = RunCommand(Directory.Path, Arguments);
    EXPECT_EQ(Result.Status, Case.Status) << Result.Err;
    if (*Case.Err == '\0')
        EXPECT_EQ(Result.Err, "");
    else
        EXPECT_NE(Result.Err.find(Case.Err), std::string::npos) << Result.Err;
    // Both files were there before the run, so this catches a file left over from saving.
    EXPECT_EQ(Directory.Entries(), (std::vector<std::string>{"Kivora.DEF", "kivora.dat"}));
    // A refused answer writes nothing.
    if (Case.Status != 0) {
        EXPECT_EQ(ReadWhole(Directory.Path + "/kivora.dat"), PregnancyFile(WorkedExampleProfile()));
    }
    if (Case.Settings) {
        EXPECT_EQ(ReadWhole(Directory.Path + "/Kivora.DEF"), SettingsLines(*Case.Settings));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, CommandLineInstallAnswer, testing::ValuesIn(AnswerCases), NamedAfterCase());

// ---- install: dating from maternity care, then the report ----

// A profile dated by an LMP of 2026-02-01 alone, by the alternative rule.
ProfileFields LmpProfile() {
    ProfileFields Fields;
    Fields.LmpDate = DateSerialOf(2026, 2, 1);
    // 14 days after the LMP date. Week 0 is counted from 14 days before the start, so it falls on
    // the LMP date again.
    Fields.PregnancyStart = DateSerialOf(2026, 2, 15);
    return Fields;
}

// What install stores: the start as a conception date alone (basis 1), or
// the LMP date kept (basis 0); Naegele's rule in both.
ProfileFields DatedProfile(double Start, double Lmp = 0) {
    ProfileFields Fields;
    Fields.PregnancyStart = Start;
    // 0 stands for no date, so Lmp == 0 picks the form without an LMP date: a start of 15 March is
    // stored as start and as conception date, with basis 1. With an LMP date the conception date
    // is 0 and the basis 0.
    Fields.ConceptionDate = Lmp == 0 ? Start : 0;
    Fields.LmpDate = Lmp;
    Fields.StartBasis = Lmp == 0 ? 1 : 0;
    Fields.UseNaegele = 1;
    return Fields;
}

// Stored is compared as the bytes of a whole file, so a row also checks the fields its options do
// not mention.
struct DatingCase {
    const char* Name;
    bool LmpStored;  // LmpProfile() there before; otherwise no profile
    std::vector<std::string> Options;
    ProfileFields Stored;
    const char* Said;  // a line install prints before its figures; "": none
    const char* Week;  // install's week words, with w+d
    const char* Due;   // the report's due date
};
static void PrintTo(const DatingCase& Case, std::ostream* Out) { *Out << Case.Name; }

// 20 March less an embryo age of 5 days gives the start, 15 March. Week 0 is 14 days earlier, 1
// March, so 1 May is day 61, 8+5, and 280 days give 6 December. A scan age of 11+1 on 1 May is 78
// days, so week 0 is 12 February and the start 26 February. The LMP date of 1 February gives 89
// days, 12+5. That is 11 days apart and redates, while 11+5, 82 days, is exactly 7 apart and does
// not.
const DatingCase DatingCases[] = {
    {"DayFiveTransfer", false, {"--transfer", "2026-03-20", "--embryo-age", "5"},
     DatedProfile(DateSerialOf(2026, 3, 15)), "", "sixth day of Week 8 (8+5)", "Sunday, December 06, 2026"},
    {"DayThreeTransfer", false, {"--transfer", "2026-03-20", "--embryo-age", "3"},
     DatedProfile(DateSerialOf(2026, 3, 17)), "", "fourth day of Week 8 (8+3)", "Tuesday, December 08, 2026"},
    {"ScanRedatesTheLmp", false, {"--lmp", "2026-02-01", "--scan", "2026-05-01", "--crl", "45"},
     DatedProfile(DateSerialOf(2026, 2, 26)),
     "The scan on 2026-05-01 gives 11+1 and the LMP date 12+5: 11 days apart, more than the 7 days allowed at "
     "12+5, so the scan dates the pregnancy (due 2026-11-19; by the LMP date 2026-11-08).\n",
     "second day of Week 11 (11+1)", "Thursday, November 19, 2026"},
    {"ScanSevenDaysApartKeepsTheLmp", false, {"--lmp", "2026-02-01", "--scan", "2026-05-01", "--crl", "52"},
     DatedProfile(DateSerialOf(2026, 2, 15), DateSerialOf(2026, 2, 1)),
     "The scan on 2026-05-01 gives 11+5 and the LMP date 12+5: 7 days apart, not more than the 7 days allowed at "
     "12+5, so the LMP date is kept (due 2026-11-08).\n",
     "sixth day of Week 12 (12+5)", "Sunday, November 08, 2026"},
    {"ScanAgeAgainstTheStoredLmp", true, {"--scan", "2026-05-01", "--scan-age", "11+1"},
     DatedProfile(DateSerialOf(2026, 2, 26)), "11 days apart, more than the 7 days allowed at 12+5",
     "second day of Week 11 (11+1)", "Thursday, November 19, 2026"},
    {"ScanBeforeTheLmp", false, {"--lmp", "2026-05-10", "--scan", "2026-05-01", "--crl", "45"},
     DatedProfile(DateSerialOf(2026, 2, 26)),
     "The scan on 2026-05-01 gives 11+1, and the LMP date is after it, so the scan dates the pregnancy (due "
     "2026-11-19; by the LMP date 2027-02-14).\n",
     "second day of Week 11 (11+1)", "Thursday, November 19, 2026"},
    {"ScanWithoutAnLmp", false, {"--scan", "2026-05-01", "--crl", "45"}, DatedProfile(DateSerialOf(2026, 2, 26)),
     "The scan on 2026-05-01 gives 11+1; with no LMP date to weigh it against, the scan dates the pregnancy (due "
     "2026-11-19).\n",
     "second day of Week 11 (11+1)", "Thursday, November 19, 2026"},
    {"DueDateFromTheTeam", true, {"--due", "2026-11-19"}, DatedProfile(DateSerialOf(2026, 2, 26)), "",
     "second day of Week 11 (11+1)", "Thursday, November 19, 2026"},
};

class CommandLineDating : public testing::TestWithParam<DatingCase> {};

TEST_P(CommandLineDating, StoresTheStartTheReportCountsFrom) {
    const DatingCase& Case = GetParam();
    CommandDirectory Directory(Case.LmpStored ? ProfileFiles(LmpProfile()) : std::vector<TestFile>{});
    std::vector<std::string> Arguments = {"install", "--date", "2026-05-01"};
    Arguments.insert(Arguments.end(), Case.Options.begin(), Case.Options.end());
    CommandResult Result = RunCommand(Directory.Path, Arguments);
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Err, "");
    EXPECT_EQ(ReadWhole(Directory.Path + "/kivora.dat"), PregnancyFile(Case.Stored));
    // rfind with position 0 tests the beginning alone: with nothing to explain, the output has to
    // start with the figures.
    if (*Case.Said == '\0')
        EXPECT_EQ(Result.Out.rfind("This is the ", 0), 0u) << Result.Out;
    else
        EXPECT_NE(Result.Out.find(Case.Said), std::string::npos) << Result.Out;
    EXPECT_NE(Result.Out.find(Case.Week), std::string::npos) << Result.Out;
    // A second run shares nothing with the first but the file, so its figures come from what was
    // stored.
    CommandResult Report = RunCommand(Directory.Path, {"report", "--date", "2026-05-01"});
    ASSERT_EQ(Report.Status, 0) << Report.Err;
    // The report gives the week without w+d, so the words are cut before the bracket: "sixth day
    // of Week 8 (8+5)" becomes "sixth day of Week 8".
    const std::string Words = std::string(Case.Week).substr(0, std::string(Case.Week).find(" ("));
    EXPECT_NE(Report.Out.find("This is the " + Words + ", during"), std::string::npos) << Report.Out;
    EXPECT_NE(Report.Out.find("and is due " + std::string(Case.Due) + ", \n"), std::string::npos) << Report.Out;
}

INSTANTIATE_TEST_SUITE_P(Dates, CommandLineDating, testing::ValuesIn(DatingCases), NamedAfterCase());

struct DatingRefusalCase {
    const char* Name;
    std::vector<std::string> Options;
    int Status;
    const char* Err;
};
static void PrintTo(const DatingRefusalCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Limits are tried one step outside: 5+6 and 42+1 against 6+0 to 42+0, 2.9 and 84.1 against 3 to
// 84, and 2 May when today is 1 May. The last row is well formed and so gets 3, not 64: 2027-03-01
// less 280 days is 25 May 2026, and 14 days on is a start of 8 June, after today.
const DatingRefusalCase DatingRefusalCases[] = {
    {"DueWithConception", {"--due", "2026-11-19", "--conception", "2026-02-26"}, 64,
     "kivora: --due cannot go with --conception: "},
    {"DueWithTransfer", {"--due", "2026-11-19", "--transfer", "2026-03-20", "--embryo-age", "5"}, 64,
     "kivora: --due cannot go with --transfer: "},
    {"ScanWithTransfer", {"--transfer", "2026-03-20", "--embryo-age", "5", "--scan", "2026-05-01", "--crl", "45"}, 64,
     "kivora: --scan cannot go with --transfer: a pregnancy from an IVF transfer is dated by the transfer, never "
     "redated by a scan\n"},
    {"ScanWithConception", {"--scan", "2026-05-01", "--crl", "45", "--conception", "2026-02-26"}, 64,
     "kivora: --scan cannot go with --conception: "},
    {"NaegeleNoWithADueDate", {"--due", "2026-11-19", "--naegele", "no"}, 64,
     "kivora: --due cannot go with --naegele no: dates from maternity care count 280 days"},
    {"NaegeleNoWithAScan", {"--scan", "2026-05-01", "--crl", "45", "--naegele", "no"}, 64,
     "kivora: --scan cannot go with --naegele no: "},
    {"TransferWithoutEmbryoAge", {"--transfer", "2026-03-20"}, 64, "kivora: --transfer needs --embryo-age 3, 5 or 6"},
    {"EmbryoAgeFour", {"--transfer", "2026-03-20", "--embryo-age", "4"}, 64, "kivora: --embryo-age 4: takes 3, 5 or 6"},
    {"ScanWithoutAMeasure", {"--scan", "2026-05-01"}, 64, "kivora: --scan needs --crl"},
    {"ScanInTheFuture", {"--scan", "2026-05-02", "--crl", "45"}, 64,
     "kivora: --scan 2026-05-02: is after today (2026-05-01)"},
    {"TransferInTheFuture", {"--transfer", "2026-05-02", "--embryo-age", "5"}, 64,
     "kivora: --transfer 2026-05-02: is after today (2026-05-01)"},
    {"ScanAgeAfterFortyTwoWeeks", {"--scan", "2026-05-01", "--scan-age", "42+1"}, 64,
     "kivora: --scan-age 42+1: takes the age the scan report gives, as weeks+days from 6+0 to 42+0"},
    {"ScanAgeBeforeSixWeeks", {"--scan", "2026-05-01", "--scan-age", "5+6"}, 64, "kivora: --scan-age 5+6: takes"},
    {"CrownRumpLengthAboveTheFormula", {"--scan", "2026-05-01", "--crl", "84.1"}, 64,
     "kivora: --crl 84.1: takes a crown-rump length in millimetres from 3 to 84"},
    {"CrownRumpLengthBelowTheFormula", {"--scan", "2026-05-01", "--crl", "2.9"}, 64, "kivora: --crl 2.9: takes"},
    {"DueDateGivingNoUsableStart", {"--due", "2027-03-01"}, 3,
     "the pregnancy start these dates give, 2026-06-08, is not between 320 days before today (2026-05-01)"},
};

class CommandLineDatingRefusal : public testing::TestWithParam<DatingRefusalCase> {};

// A profile is stored beforehand so that a write before the refusal would show in its bytes. No
// settings file is there, so one that appears shows in the list of names.
TEST_P(CommandLineDatingRefusal, WritesNothing) {
    const DatingRefusalCase& Case = GetParam();
    CommandDirectory Directory(ProfileFiles(LmpProfile()));
    std::vector<std::string> Arguments = {"install", "--date", "2026-05-01"};
    Arguments.insert(Arguments.end(), Case.Options.begin(), Case.Options.end());
    CommandResult Result = RunCommand(Directory.Path, Arguments);
    EXPECT_EQ(Result.Status, Case.Status);
    EXPECT_EQ(Result.Out, "");
    EXPECT_NE(Result.Err.find(Case.Err), std::string::npos) << Result.Err;
    EXPECT_EQ(Directory.Entries(), std::vector<std::string>{"kivora.dat"});
    EXPECT_EQ(ReadWhole(Directory.Path + "/kivora.dat"), PregnancyFile(LmpProfile()));
}

INSTANTIATE_TEST_SUITE_P(Dates, CommandLineDatingRefusal, testing::ValuesIn(DatingRefusalCases), NamedAfterCase());

// ---- when: the day of each w+d ----

struct WhenCase {
    const char* Name;
    std::vector<std::string> Arguments;  // after "when"
    // Passed as --date, which keeps the answers independent of the clock.
    const char* Today;
    int Status;
    const char* Out;  // exactly
    const char* Err;  // contained; "": nothing
};
static void PrintTo(const WhenCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Dated by a due date of 2026-11-19: the LMP-equivalent date is Thursday 12 February 2026.
const WhenCase WhenCases[] = {
    {"Today", {}, "2026-05-01", 0,
     "Today, 2026-05-01, is 11+1, the second day of Week 11.\nDue date: 2026-11-19, Thursday, November 19, 2026.\n",
     ""},
    {"ThirteenWeeks", {"13+0"}, "2026-05-01", 0, "13+0, the first day of Week 13: 2026-05-14, Thursday, May 14, 2026\n",
     ""},
    {"FortyWeeksIsTheDueDate", {"40+0"}, "2026-05-01", 0,
     "40+0, the first day of Week 40: 2026-11-19, Thursday, November 19, 2026\n", ""},
    {"SeveralInTheOrderGiven", {"30", "12+5", "0+0"}, "2026-05-01", 0,
     "30+0, the first day of Week 30: 2026-09-10, Thursday, September 10, 2026\n"
     "12+5, the sixth day of Week 12: 2026-05-12, Tuesday, May 12, 2026\n"
     "0+0, the first day of Week 0: 2026-02-12, Thursday, February 12, 2026\n",
     ""},
    {"TodayBeforeTheStart", {"13+0"}, "2026-02-25", 3, "", "kivora: 2026-02-25 lies before the pregnancy began (2026-02-26, "},
    {"NotAWeekAndDay", {"13+7"}, "2026-05-01", 64, "", "kivora: when 13+7: is not a week of pregnancy"},
    {"NotAWeek", {"13w"}, "2026-05-01", 64, "", "kivora: when 13w: is not a week of pregnancy"},
};

class CommandLineWhen : public testing::TestWithParam<WhenCase> {};

// The stored start of 26 February 2026 puts week 0 at 12 February. 13+0 is 13 * 7 = 91 days on, 14
// May, and 40+0 is 280 days on, 19 November. A plain 30 is taken as 30+0. 13+7 is refused because
// the days of a week run from 0 to 6.
TEST_P(CommandLineWhen, Answers) {
    const WhenCase& Case = GetParam();
    CommandDirectory Directory(ProfileFiles(DatedProfile(DateSerialOf(2026, 2, 26))));
    std::vector<std::string> Arguments = {"when", "--date", Case.Today};
    // The weeks go after the --date option; a row without weeks asks for today's age and the due
    // date.
    Arguments.insert(Arguments.end(), Case.Arguments.begin(), Case.Arguments.end());
    CommandResult Result = RunCommand(Directory.Path, Arguments);
    EXPECT_EQ(Result.Status, Case.Status) << Result.Err;
    // The whole output is compared, so the number of answers and their order count, and a refusal
    // must print nothing here.
    EXPECT_EQ(Result.Out, Case.Out);
    if (*Case.Err == '\0')
        EXPECT_EQ(Result.Err, "");
    else
        EXPECT_NE(Result.Err.find(Case.Err), std::string::npos) << Result.Err;
}

INSTANTIATE_TEST_SUITE_P(Weeks, CommandLineWhen, testing::ValuesIn(WhenCases), NamedAfterCase());

// ---- the text report ----

// The worked example's report as the printed one without its margins: the
// notice box, the body, the timeline and the month text, LF line ends.
std::string ExpectedWorkedExampleReport() {
    // Put together from the shared text constants, so a change of wording there is followed here.
    // What this function fixes is the order of the parts and the empty lines between them.
    std::vector<std::string> Lines(std::begin(NoticeBox), std::end(NoticeBox));
    for (const std::string& Line : {std::string(), CentredLine(ExampleTitle, 0), CentredLine(ExampleDateLine, 0),
                                    std::string(), ExampleWeekLine, ExampleAgeLine, ExampleCountdownLine, std::string()})
        Lines.push_back(Line);
    Lines.insert(Lines.end(), ExampleTimeline.begin(), ExampleTimeline.end());
    Lines.push_back("");
    // Counted from 0, so index 2 is the third month, in step with Month 3 in the example's week
    // line.
    for (const char* Line : MonthTexts[2]) Lines.push_back(Line);
    std::string Text;
    for (const std::string& Line : Lines) Text += Line + "\n";
    return Text;
}

TEST(CommandLineReport, WorkedExampleIsThePrintedReportWithoutMarginsOrPageEnd) {
    CommandDirectory Directory(WorkedExampleFiles());
    // Kept for the check at the end that a report leaves the profile's bytes as they were.
    std::string Profile = PregnancyFile(WorkedExampleProfile());
    CommandResult Result = RunCommand(Directory.Path, {"report", "--date", "1991-03-04"});
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Out, ExpectedWorkedExampleReport());
    // The due date and the timeline's dates, among the lines compared above.
    EXPECT_NE(Result.Out.find("and is due Tuesday, October 08, 1991, \n"), std::string::npos);
    // The dates after the first lie 14, 28 and 40 weeks after 1 January: 98 days give 9 April, 196
    // give 16 July and 280 give 8 October.
    EXPECT_NE(Result.Out.find("\n01/01/91      04/09/91      07/16/91    10/08/91\n"), std::string::npos);
    std::ifstream File(Directory.Path + "/kivora.dat", std::ios::binary);
    // The extra parentheses round the first argument make this a variable; without them C++ would
    // read the line as the declaration of a function named After.
    std::string After((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    EXPECT_EQ(After, Profile);
}

TEST(CommandLineReport, NameComesOutAsUtf8AndNoControlByteGetsThrough) {
    ProfileFields Fields = WorkedExampleProfile();
    Fields.MotherName = "Am\x82lie \x1B[2J\x0C\x0D!";  // é in code page 437, then an escape sequence, FF, CR
    CommandDirectory Directory(ProfileFiles(Fields));
    CommandResult Result = RunCommand(Directory.Path, {"report", "--date", "1991-03-04"});
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    // 0x82 comes out as the two UTF-8 bytes C3 A9. 0x1B comes out as the arrow that the code page
    // draws for it, E2 86 90, which leaves the [2J behind it as plain text.
    EXPECT_NE(Result.Out.find("Kivora (tm) report for Am\xC3\xA9lie \xE2\x86\x90[2J"), std::string::npos) << Result.Out;
    // A raw control byte would act on the terminal that shows the report, so the whole output is
    // searched and not just the name. The line feed is left out because the report's own lines end
    // in it.
    for (char Control : {'\x1B', '\x0C', '\x0D'})
        EXPECT_EQ(Result.Out.find(Control), std::string::npos) << "byte " << int(Control);
}

// ---- the calendar, read back by python3's icalendar module ----

// Prints one tab-separated line per component: the calendar's name and
// description, then each event with its UID, start, end, whether both are
// dates, summary, description, and its alarms, each as its action and the
// moment it goes off (from the midnight that starts the event). Also checks
// that every physical line is UTF-8 on its own.
const char CalendarReader[] = R"(import sys, datetime, icalendar
raw = open(sys.argv[1], 'rb').read()
for line in raw.split(b'\r\n'):
    line.decode('utf-8')
cal = icalendar.Calendar.from_ical(raw)
print('NAME\t' + str(cal.get('NAME', '')))
print('CALNAME\t' + str(cal.get('X-WR-CALNAME', '')))
print('DESCRIPTION\t' + str(cal.get('DESCRIPTION', '')))
for ev in cal.walk('VEVENT'):
    start, end = ev.decoded('DTSTART'), ev.decoded('DTEND')
    dates = not isinstance(start, datetime.datetime) and not isinstance(end, datetime.datetime)
    ev.decoded('DTSTAMP')
    alarms = [str(al['ACTION']) + ' ' + (datetime.datetime.combine(start, datetime.time()) +
                                         al.decoded('TRIGGER')).isoformat() for al in ev.walk('VALARM')]
    print('\t'.join(['EVENT', str(ev['UID']), start.isoformat(), end.isoformat(), str(dates),
                     str(ev['SUMMARY']), str(ev['DESCRIPTION']), ','.join(alarms)]))
)";

// Holds one EVENT line of CalendarReader, with the fields in its order and kept as text. Start and
// End are ISO dates, so comparing them as text gives their order in time.
struct CalendarEntry {
    std::string Uid, Start, End, AllDay, Summary, Description;
    std::vector<std::string> Alarms;  // "DISPLAY 1991-05-06T09:00:00"
};

// Raw is the command's own output, for checks of escaping and folding, which a parser undoes. The
// name, description and events are what the parser read.
struct ParsedCalendar {
    std::string Raw;
    std::string Name;
    std::string CalendarName;  // X-WR-CALNAME
    std::string Description;
    std::vector<CalendarEntry> Events;
    // Empty when both the command and the reader succeeded. Otherwise Events has not been filled,
    // which is why the tests assert on this before they look for an event.
    std::string Failure;
};

// Without Options the calendar holds the key dates alone (--schedule none).
ParsedCalendar ReadCalendar(const ProfileFields& Fields, const std::string& Date,
                            const std::vector<std::string>& Options = {"--schedule", "none"},
                            const Environment& Variables = NoPrintServer) {
    ParsedCalendar Calendar;
    CommandDirectory Directory(ProfileFiles(Fields));
    std::vector<std::string> Arguments = {"calendar", "--date", Date};
    Arguments.insert(Arguments.end(), Options.begin(), Options.end());
    CommandResult Result = RunCommand(Directory.Path, Arguments, "", KIVORA_BINARY, Variables);
    if (Result.Status != 0) {
        Calendar.Failure = "calendar: " + Result.Err;
        return Calendar;
    }
    Calendar.Raw = Result.Out;
    // Each stream is a temporary that closes at the end of its statement, so the bytes are in the
    // file before python3 opens it. Binary mode keeps the CR LF line ends as they were written.
    std::ofstream(Directory.Path + "/kivora.ics", std::ios::binary) << Result.Out;
    std::ofstream(Directory.Path + "/read.py") << CalendarReader;
    // RunCommand changes into the directory first, so plain file names are enough. A line that is
    // not UTF-8, or a calendar that does not parse, raises an exception in the reader, and its
    // traceback ends up in Failure.
    CommandResult Parsed = RunCommand(Directory.Path, {"read.py", "kivora.ics"}, "", "/usr/bin/python3");
    if (Parsed.Status != 0) {
        Calendar.Failure = "icalendar: " + Parsed.Err;
        return Calendar;
    }
    std::istringstream Lines(Parsed.Out);
    std::string Line;
    while (std::getline(Lines, Line)) {
        std::vector<std::string> Fields;
        std::istringstream Parts(Line);
        std::string Part;
        while (std::getline(Parts, Part, '\t')) Fields.push_back(Part);
        // getline yields no field after a final tab, so an empty value leaves a single field. The
        // size check then keeps the member empty instead of reading past the end.
        if (Fields.size() >= 2 && Fields[0] == "NAME") Calendar.Name = Fields[1];
        if (Fields.size() >= 2 && Fields[0] == "CALNAME") Calendar.CalendarName = Fields[1];
        if (Fields.size() >= 2 && Fields[0] == "DESCRIPTION") Calendar.Description = Fields[1];
        // An event with alarms has 8 fields. Without alarms the last one is empty and drops out,
        // so 7 have to be enough here and the eighth is asked for separately below.
        if (Fields.size() >= 7 && Fields[0] == "EVENT") {
            Calendar.Events.push_back({Fields[1], Fields[2], Fields[3], Fields[4], Fields[5], Fields[6], {}});
            std::istringstream Alarms(Fields.size() > 7 ? Fields[7] : "");
            // The reader joins the alarms of an event with commas, which the ISO moments do not
            // contain.
            for (std::string Alarm; std::getline(Alarms, Alarm, ',');) Calendar.Events.back().Alarms.push_back(Alarm);
        }
    }
    return Calendar;
}

// Gives the first event whose summary contains the text, or null. The text has to single out its
// event: "Month 1 of" does not match "Month 10 of", while "Month 1" would match both. The pointer
// refers into Calendar.Events and must not outlive it.
const CalendarEntry* FindEvent(const ParsedCalendar& Calendar, const std::string& Summary) {
    for (const CalendarEntry& Event : Calendar.Events)
        if (Event.Summary.find(Summary) != std::string::npos) return &Event;
    return nullptr;
}

TEST(CommandLineCalendar, EventsFallOnTheReportsDates) {
    ParsedCalendar Calendar = ReadCalendar(WorkedExampleProfile(), "1991-03-04");
    ASSERT_EQ(Calendar.Failure, "");
    // The start, three trimesters, ten months and the due date.
    ASSERT_EQ(Calendar.Events.size(), 15u) << Calendar.Raw;
    // Months are 28 days long here: Month 3 begins 56 days after 1 January, on 26 February, and
    // Month 10 begins 252 days after it, on 10 September.
    struct Expected {
        const char* Summary;
        const char* Start;
    };
    // The dates of the report's timeline (01/01/91, 04/09/91, 07/16/91, 10/08/91)
    // and the months every four weeks from the LMP-equivalent date.
    const Expected Dates[] = {
        {"LMP-equivalent", "1991-01-01"},         {"Trimester 1 begins", "1991-01-01"},
        {"Trimester 2 begins", "1991-04-09"},     {"Trimester 3 begins", "1991-07-16"},
        {"Month 1 of pregnancy", "1991-01-01"},   {"Month 3 of pregnancy", "1991-02-26"},
        {"Month 10 of pregnancy", "1991-09-10"},  {"due", "1991-10-08"},
    };
    for (const Expected& Date : Dates) {
        const CalendarEntry* Event = FindEvent(Calendar, Date.Summary);
        // Ends the test when an event is missing, because the pointer is used right below and the
        // lookups after the loop are used unchecked.
        ASSERT_NE(Event, nullptr) << Date.Summary;
        EXPECT_EQ(Event->Start, Date.Start) << Date.Summary;
    }
    for (const CalendarEntry& Event : Calendar.Events) {
        EXPECT_EQ(Event.AllDay, "True") << Event.Summary;
        // The end of an all-day event is the day after its last day, so even a one-day event has
        // Start before End.
        EXPECT_LT(Event.Start, Event.End) << Event.Summary;
    }
    EXPECT_EQ(FindEvent(Calendar, "due")->Summary, "Baby due (Naegele estimate)");
    // The month's first sentence, its commas escaped in the file and read back.
    EXPECT_EQ(FindEvent(Calendar, "Month 3 of")->Description,
              "During the third month, at about 10 weeks, the embryo becomes a fetus.");
    EXPECT_NE(Calendar.Raw.find("During the third month\\, at about 10 weeks\\,"), std::string::npos);
}

TEST(CommandLineCalendar, UidsAreUniqueAndStableForTheSameProfile) {
    // Two exports on different days stand for importing the calendar again. A calendar program
    // matches events by their UID, so changed UIDs would put the same events in twice.
    ParsedCalendar First = ReadCalendar(WorkedExampleProfile(), "1991-03-04");
    ParsedCalendar Later = ReadCalendar(WorkedExampleProfile(), "1991-06-20");
    ASSERT_EQ(First.Failure, "");
    ASSERT_EQ(Later.Failure, "");
    // Keyed by summary, so equal maps also mean that the same events are present. Two events with
    // one summary would share an entry, which the count of 15 at the end rules out.
    std::map<std::string, std::string> Uids, LaterUids;
    for (const CalendarEntry& Event : First.Events) Uids[Event.Summary] = Event.Uid;
    for (const CalendarEntry& Event : Later.Events) LaterUids[Event.Summary] = Event.Uid;
    EXPECT_EQ(Uids, LaterUids);
    std::vector<std::string> All;
    for (const auto& [Summary, Uid] : Uids) All.push_back(Uid);
    // Sorting makes equal UIDs neighbours, which is what adjacent_find looks for.
    std::sort(All.begin(), All.end());
    EXPECT_EQ(std::adjacent_find(All.begin(), All.end()), All.end());
    EXPECT_EQ(All.size(), 15u);
}

TEST(CommandLineCalendar, LinesEndInCrLfAndFoldAt75OctetsWithoutSplittingUtf8) {
    ProfileFields Fields = WorkedExampleProfile();
    // "NAME:" takes 5 octets, "Pregnancy of " 13 and the letters 30 * 2 = 60 once they are UTF-8,
    // so the line has to be folded within two-byte letters.
    Fields.MotherName = std::string(30, '\x82');  // thirty times é: a NAME line of 78 octets
    ParsedCalendar Calendar = ReadCalendar(Fields, "1991-03-04");
    ASSERT_EQ(Calendar.Failure, "");  // the reader decodes every physical line as UTF-8 on its own
    std::string Name = "Pregnancy of ";
    for (int Index = 0; Index < 30; ++Index) Name += "\xC3\xA9";
    EXPECT_EQ(Calendar.Name, Name);
    const std::string& Raw = Calendar.Raw;
    ASSERT_GE(Raw.size(), 2u);
    EXPECT_EQ(Raw.substr(Raw.size() - 2), "\r\n");
    int Folded = 0;
    std::size_t LineStart = 0;
    for (std::size_t At = 0; At < Raw.size(); ++At) {
        if (Raw[At] != '\n') continue;
        // Fatal, because the length below is reckoned from At - 1, which needs a character before
        // the line feed.
        ASSERT_TRUE(At > 0 && Raw[At - 1] == '\r') << "bare LF at " << At;
        // At is the LF and At - 1 the CR, so this is the length without the line end, which the
        // limit of 75 leaves out.
        EXPECT_LE(At - 1 - LineStart, 75u) << Raw.substr(LineStart, At - LineStart);
        // A continuation line starts with a blank, and that blank counts towards the line's own 75
        // octets.
        if (Raw[LineStart] == ' ') ++Folded;
        LineStart = At + 1;
    }
    EXPECT_GE(Folded, 2);  // the long NAME and the longer descriptions
}

TEST(CommandLineCalendar, NameWithTheCharactersIcalendarEscapesReadsBackUnchanged) {
    ProfileFields Fields = WorkedExampleProfile();
    // Contains a comma, a semicolon and one backslash, which C++ source has to write twice.
    Fields.MotherName = "Ann, Lee; Bo\\Cy";
    ParsedCalendar Calendar = ReadCalendar(Fields, "1991-03-04");
    ASSERT_EQ(Calendar.Failure, "");
    EXPECT_EQ(Calendar.Name, "Pregnancy of Ann, Lee; Bo\\Cy") << Calendar.Raw;
    EXPECT_EQ(Calendar.CalendarName, "Pregnancy of Ann, Lee; Bo\\Cy") << Calendar.Raw;
    // The parser forgives some unescaped characters; the file must not need that.
    EXPECT_NE(Calendar.Raw.find("\r\nNAME:Pregnancy of Ann\\, Lee\\; Bo\\\\Cy\r\n"), std::string::npos)
        << Calendar.Raw;
    // The line ends on both sides of the text show that the property stands on one unfolded line
    // with nothing after the name.
    EXPECT_NE(Calendar.Raw.find("\r\nX-WR-CALNAME:Pregnancy of Ann\\, Lee\\; Bo\\\\Cy\r\n"), std::string::npos)
        << Calendar.Raw;
}

// ---- the schedule of care: kivora schedule and its calendar events ----

// The worked example (start 15 January 1991, week 0 from 1 January) as a
// first baby.
ProfileFields FirstBabyProfile() {
    ProfileFields Fields = WorkedExampleProfile();
    // Changes the UK schedule: a first baby has 18 items with anti-D, against 15 for the worked
    // example's later baby.
    Fields.FirstChild = 1;
    return Fields;
}

// The day before an ISO date, at 9:00, as the reader writes alarm moments.
std::string NineTheDayBefore(const std::string& Date) {
    using namespace std::chrono;
    // sys_days counts days, so taking one off crosses months and years: 1991-03-01 gives
    // 1991-02-28. substr reads fixed columns, so Date needs a four-digit year and two-digit month
    // and day.
    const year_month_day Day{sys_days{year_month_day{year{std::stoi(Date.substr(0, 4))},
                                                     month{static_cast<unsigned>(std::stoi(Date.substr(5, 2)))},
                                                     day{static_cast<unsigned>(std::stoi(Date.substr(8, 2)))}}} -
                             days{1}};
    char Text[32];
    // Padded with zeros to match Python's isoformat: 1991-05-07 gives 1991-05-06T09:00:00.
    std::snprintf(Text, sizeof Text, "%04d-%02u-%02uT09:00:00", static_cast<int>(Day.year()),
                  static_cast<unsigned>(Day.month()), static_cast<unsigned>(Day.day()));
    return Text;
}

// An exact match, unlike FindEvent, with null when there is none. A schedule item's UID holds the
// start date, the schedule and the item's key, as in kivora-19910115-uk-anomaly-scan@kivora.
const CalendarEntry* FindUid(const ParsedCalendar& Calendar, const std::string& Uid) {
    for (const CalendarEntry& Event : Calendar.Events)
        if (Event.Uid == Uid) return &Event;
    return nullptr;
}

TEST(CommandLineSchedule, EveryScheduleEventHasOneAlarmAtNineTheDayBefore) {
    for (const char* Schedule : {"uk", "us", "who"}) {
        ParsedCalendar Calendar =
            ReadCalendar(WorkedExampleProfile(), "1991-05-21", {"--schedule", Schedule, "--rhesus-negative"});
        ASSERT_EQ(Calendar.Failure, "");
        // Schedule items carry the schedule's name between dashes in their UID, which tells them
        // from the key dates.
        const std::string Part = "-" + std::string(Schedule) + "-";
        int Items = 0;
        for (const CalendarEntry& Event : Calendar.Events) {
            if (Event.Uid.find(Part) == std::string::npos) {
                EXPECT_TRUE(Event.Alarms.empty()) << Event.Summary;  // the key dates have none
                continue;
            }
            ++Items;
            EXPECT_EQ(Event.AllDay, "True") << Event.Summary;
            // Compared as a whole vector, so a second alarm fails as well as a wrong moment.
            EXPECT_EQ(Event.Alarms, std::vector<std::string>{"DISPLAY " + NineTheDayBefore(Event.Start)})
                << Event.Summary;
        }
        // The key dates, then a later baby's items (two flu seasons in the UK and the US).
        EXPECT_EQ(Calendar.Events.size() - Items, 15u) << Schedule;
        // 15 items for uk, 23 for us and 9 for who. --rhesus-negative is given, so the UK and US
        // counts include the item that depends on it.
        EXPECT_EQ(Items, std::string(Schedule) == "uk" ? 15 : std::string(Schedule) == "us" ? 23 : 9) << Schedule;
    }
}

TEST(CommandLineSchedule, EventsSpanTheirWindowsAndAnAppointmentWeekIsItsFirstDay) {
    ParsedCalendar Calendar = ReadCalendar(FirstBabyProfile(), "1991-05-21", {"--schedule", "uk"});
    ASSERT_EQ(Calendar.Failure, "");
    const CalendarEntry* Scan = FindUid(Calendar, "kivora-19910115-uk-anomaly-scan@kivora");
    ASSERT_NE(Scan, nullptr) << Calendar.Raw;
    // 18+0 to 20+6; the end of an all-day event is the day after its last.
    EXPECT_EQ(Scan->Start, "1991-05-07");
    // 20+6 is 146 days after 1 January, which is 27 May, so the end is written as 28 May.
    EXPECT_EQ(Scan->End, "1991-05-28");
    EXPECT_EQ(Scan->Summary, "Anomaly scan");
    EXPECT_EQ(Scan->Alarms, std::vector<std::string>{"DISPLAY 1991-05-06T09:00:00"});
    const CalendarEntry* Appointment = FindUid(Calendar, "kivora-19910115-uk-appointment-25@kivora");
    ASSERT_NE(Appointment, nullptr);
    // 25+0 is 175 days after 1 January. The event takes up this one day and not the whole week.
    EXPECT_EQ(Appointment->Start, "1991-06-25");
    EXPECT_EQ(Appointment->End, "1991-06-26");
    // The apostrophe that the texts hold as a grave accent.
    EXPECT_NE(Scan->Description.find("the baby's body"), std::string::npos) << Scan->Description;
    EXPECT_NE(Calendar.Description.find("follows national guidance"), std::string::npos) << Calendar.Description;
}

TEST(CommandLineSchedule, RemindMovesEveryAlarm) {
    // The scan's window opens on 7 May: 0 puts the alarm on that day and 3 puts it on 4 May, both
    // at nine. Without --remind it is one day before, as the tests above expect.
    for (auto [Days, Moment] : {std::pair{"0", "1991-05-07T09:00:00"}, std::pair{"3", "1991-05-04T09:00:00"}}) {
        ParsedCalendar Calendar =
            ReadCalendar(FirstBabyProfile(), "1991-05-21", {"--schedule", "uk", "--remind", Days});
        ASSERT_EQ(Calendar.Failure, "");
        const CalendarEntry* Scan = FindUid(Calendar, "kivora-19910115-uk-anomaly-scan@kivora");
        ASSERT_NE(Scan, nullptr);
        EXPECT_EQ(Scan->Alarms, std::vector<std::string>{std::string("DISPLAY ") + Moment}) << Days;
    }
}

TEST(CommandLineSchedule, AntiDIsInTheCalendarOnlyWithRhesusNegative) {
    for (const char* Schedule : {"uk", "us"}) {
        // The two schedules use different keys for this item, and the key is part of the UID.
        const std::string Key = std::string(Schedule) == "uk" ? "anti-d" : "rh-immune-globulin";
        const std::string Uid = "kivora-19910115-" + std::string(Schedule) + "-" + Key + "@kivora";
        ParsedCalendar Without = ReadCalendar(FirstBabyProfile(), "1991-05-21", {"--schedule", Schedule});
        ParsedCalendar With =
            ReadCalendar(FirstBabyProfile(), "1991-05-21", {"--schedule", Schedule, "--rhesus-negative"});
        ASSERT_EQ(Without.Failure, "");
        ASSERT_EQ(With.Failure, "");
        EXPECT_EQ(FindUid(Without, Uid), nullptr) << Uid;
        ASSERT_NE(FindUid(With, Uid), nullptr) << Uid;
        EXPECT_EQ(FindUid(With, Uid)->Start, "1991-07-16");  // 28+0
        // Exactly one event more, so the option brings in this item and leaves the number of the
        // others as it was.
        EXPECT_EQ(With.Events.size(), Without.Events.size() + 1);
    }
}

TEST(CommandLineSchedule, UidsStayTheSameAcrossExportsAndTheKeyDatesKeepTheirs) {
    ParsedCalendar First = ReadCalendar(FirstBabyProfile(), "1991-03-04", {"--schedule", "uk", "--rhesus-negative"});
    ParsedCalendar Later = ReadCalendar(FirstBabyProfile(), "1991-06-20", {"--schedule", "uk", "--rhesus-negative"});
    ParsedCalendar KeyDates = ReadCalendar(FirstBabyProfile(), "1991-03-04");
    ASSERT_EQ(First.Failure, "");
    ASSERT_EQ(Later.Failure, "");
    ASSERT_EQ(KeyDates.Failure, "");
    std::vector<std::string> Uids, LaterUids;
    for (const CalendarEntry& Event : First.Events) Uids.push_back(Event.Uid);
    for (const CalendarEntry& Event : Later.Events) LaterUids.push_back(Event.Uid);
    // The vectors are still in the order of the file, so the events also have to keep their
    // sequence from one export to the next.
    EXPECT_EQ(Uids, LaterUids);
    // KeyDates was exported with --schedule none. Finding its UIDs in the fuller calendar shows
    // that adding a schedule does not give the key dates new identities.
    for (const CalendarEntry& Event : KeyDates.Events) EXPECT_NE(FindUid(First, Event.Uid), nullptr) << Event.Uid;
    std::sort(Uids.begin(), Uids.end());
    EXPECT_EQ(std::adjacent_find(Uids.begin(), Uids.end()), Uids.end());
    EXPECT_EQ(Uids.size(), 15u + 18u);  // the key dates and a first baby's items, anti-D among them
}

struct LocaleCase {
    const char* Name;
    // Added after NoPrintServer's variables. An empty value makes a variable count as not set,
    // whatever the environment of the test run holds.
    Environment Variables;
    const char* Heading;  // the first words of the first line
    const char* Chosen;   // the second line
};
static void PrintTo(const LocaleCase& Case, std::ostream* Out) { *Out << Case.Name; }

// LC_ALL goes before LC_MESSAGES and that before LANG, with empty values passed over, and the
// second line names the variable that decided. The C locale names no country and leads to the WHO
// model, as does having no locale.
const LocaleCase LocaleCases[] = {
    {"British", {{"LC_ALL", "en_GB.UTF-8"}}, "Schedule of care: UK (NICE), first baby.",
     "Chosen from the locale (LC_ALL=en_GB.UTF-8)."},
    {"American", {{"LC_ALL", "en_US.UTF-8"}}, "Schedule of care: US (ACOG and CDC).",
     "Chosen from the locale (LC_ALL=en_US.UTF-8)."},
    {"C", {{"LC_ALL", "C"}}, "Schedule of care: WHO 2016 model.", "Chosen from the locale (LC_ALL=C)."},
    {"MessagesBeforeLang", {{"LC_ALL", ""}, {"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "en_GB.UTF-8"}},
     "Schedule of care: US (ACOG and CDC).", "Chosen from the locale (LC_MESSAGES=en_US.UTF-8)."},
    {"LangLast", {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "en_GB.UTF-8"}},
     "Schedule of care: UK (NICE), first baby.", "Chosen from the locale (LANG=en_GB.UTF-8)."},
    {"NoLocale", {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", ""}}, "Schedule of care: WHO 2016 model.",
     "Chosen as no locale is set (LC_ALL, LC_MESSAGES, LANG)."},
};

class ScheduleLocale : public testing::TestWithParam<LocaleCase> {};

TEST_P(ScheduleLocale, ChoosesTheScheduleAndSaysHow) {
    const LocaleCase& Case = GetParam();
    CommandDirectory Directory(ProfileFiles(FirstBabyProfile()));
    Environment Variables = NoPrintServer;
    // RunCommand first sets LC_ALL to C.UTF-8 itself; these values are applied later and replace
    // it.
    Variables.insert(Variables.end(), Case.Variables.begin(), Case.Variables.end());
    CommandResult Result = RunCommand(Directory.Path, {"schedule", "--date", "1991-05-21"}, "", KIVORA_BINARY, Variables);
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Err, "");
    std::istringstream Lines(Result.Out);
    std::string Heading, Chosen, Another;
    std::getline(Lines, Heading);
    std::getline(Lines, Chosen);
    std::getline(Lines, Another);
    // Compared by its beginning, because the first line goes on with today's age and date, which
    // this test does not state.
    EXPECT_TRUE(Heading.starts_with(Case.Heading)) << Heading;
    EXPECT_EQ(Chosen, Case.Chosen);
    EXPECT_EQ(Another, "Choose another with --schedule uk, us, who or none.");
}

INSTANTIATE_TEST_SUITE_P(Locales, ScheduleLocale, testing::ValuesIn(LocaleCases), NamedAfterCase());

TEST(CommandLineSchedule, TheCalendarTooTakesItsScheduleFromTheLocale) {
    Environment British = NoPrintServer;
    British.insert(British.end(), {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "en_GB.UTF-8"}});
    // The empty list takes the place of ReadCalendar's default of --schedule none, which would
    // keep the locale from being asked.
    ParsedCalendar Calendar = ReadCalendar(FirstBabyProfile(), "1991-05-21", {}, British);
    ASSERT_EQ(Calendar.Failure, "");
    EXPECT_NE(FindUid(Calendar, "kivora-19910115-uk-anomaly-scan@kivora"), nullptr);
    EXPECT_NE(Calendar.Description.find("Chosen from the locale (LANG=en_GB.UTF-8). Choose another with --schedule"),
              std::string::npos)
        << Calendar.Description;
}

TEST(CommandLineSchedule, TableOfAUkFirstBabyAtTwentyWeeksFitsEightyColumns) {
    CommandDirectory Directory(ProfileFiles(FirstBabyProfile()));
    // 21 May is 140 days after 1 January, 20+0, which lies within the anomaly scan's 18+0 to 20+6;
    // that is why its row is marked now.
    CommandResult Result = RunCommand(Directory.Path, {"schedule", "--schedule", "uk", "--date", "1991-05-21"});
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    std::istringstream Lines(Result.Out);
    std::vector<std::string> Items;
    for (std::string Line; std::getline(Lines, Line);) {
        // size counts bytes, so a letter outside ASCII would weigh more than its one column.
        EXPECT_LE(Line.size(), 80u) << Line;
        // An item is recognised by the words of its span, so another line of the output with " to
        // " or "from " in it would be counted too and upset the 18.
        if (Line.find(" to ") != std::string::npos || Line.find("from ") != std::string::npos) Items.push_back(Line);
    }
    // Fatal, because the indexes below need these rows. The 18 include anti-D although
    // --rhesus-negative is not given: the table shows that row with its condition, while the
    // calendar leaves the item out.
    ASSERT_EQ(Items.size(), 18u) << Result.Out;
    EXPECT_EQ(Items[5], "now   18+0 to 20+6  7 May to 27 May 1991   Anomaly scan");
    EXPECT_EQ(Items[6], "next  24+0 to 28+0  18 Jun to 16 Jul 1991  Glucose tolerance test, if offered");
    EXPECT_EQ(Items[9], "      28+0 to 30+0  16 Jul to 30 Jul 1991  Anti-D, if you are rhesus negative");
}

}  // namespace
