// Reading the command line: each row an argument list and the request it
// must give, with the first usage error word for word. What running the
// request does (the date check, -C, the outputs) is tested end to end.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "app/command_request.h"
#include "tests/case_names.h"

namespace {

// The answers that install's options gave, as "name=value" words in the
// order of the struct; numbers and date serials (year * 1000 + day of the
// year) in decimal.
std::string AnswersText(const InstallAnswers& Answers) {
    std::string Text;
    // Each call adds one word, with a space before it unless it is the first, so no answers give
    // "" and no row has to allow for a stray space at either end. The lambda is generic because
    // the answers are optionals of different types.
    auto Add = [&Text](const char* Name, const auto& Answer) {
        // Asks whether an answer was given, not what it is: "--lmp none" is stored as 0 and must
        // show as "lmp=0", while an option left out shows nothing. A test of the value would make
        // the two look alike.
        if (!Answer) return;
        if (!Text.empty()) Text += ' ';
        Text += Name;
        Text += '=';
        // The branch is chosen at compile time, since the cast to long long would not compile for
        // a string. Yes and no come out as 1 and 0, so "--naegele YES" gives "naegele=1".
        if constexpr (std::is_same_v<std::decay_t<decltype(*Answer)>, std::string>)
            Text += *Answer;
        else
            Text += std::to_string(static_cast<long long>(*Answer));
    };
    // The order of these calls fixes the order of the words, whatever the order of the options:
    // "--naegele YES --first-child n" gives "first-child=0 naegele=1". The name is shown byte for
    // byte as stored, in the PC character set and without trailing spaces: the UTF-8 pair C3 A9 on
    // the command line is the single byte 82 here.
    Add("name", Answers.MotherName);
    // A serial is plain arithmetic on the calendar: 1991-01-01 gives 1991 * 1000 + 1 = 1991001,
    // and 2000-03-01 gives 2000061, as 31 days of January and 29 of a leap February come before
    // it. The answer "none" is 0, which no real day can have.
    Add("lmp", Answers.LmpDate);
    Add("conception", Answers.ConceptionDate);
    Add("cycle", Answers.CycleLength);
    Add("first-child", Answers.FirstChild);
    Add("naegele", Answers.UseNaegele);
    // Margins may be below zero, from -9 up, and the sign is kept in the word: "left-margin=-5".
    Add("left-margin", Answers.LeftMargin);
    Add("top-margin", Answers.TopMargin);
    // Both spellings of the option, colour and color, fill this one answer, so the word is the
    // same for either. Only the problem text repeats the spelling that was typed.
    Add("primary-colour", Answers.PrimaryColour);
    Add("secondary-colour", Answers.SecondaryColour);
    // Unlike the name, the codes are stored padded with spaces to the full 60 characters of their
    // field: "27,18" is followed by 55 spaces, and an empty value gives 60 spaces. The rows must
    // spell the padding out, or the comparison fails on spaces that are hard to see in the output.
    Add("printer-codes", Answers.PrinterCodes);
    // The dating answers sit in a struct of their own and come after all the others, so "--due
    // 2026-11-19 --lmp none" reads "lmp=0 due=2026323".
    Add("due", Answers.Dating.DueDate);
    Add("transfer", Answers.Dating.Transfer);
    Add("embryo-age", Answers.Dating.EmbryoDays);
    Add("scan", Answers.Dating.Scan);
    // Add cuts a number down to a whole one, which would lose the half millimetre of 45.5; in
    // tenths it is 455, and 45 becomes 450. The length is multiplied before Add can test it, so it
    // needs its own test here: reading an empty optional is undefined.
    if (Answers.Dating.CrownRumpMm) Add("crl-tenths", std::optional<double>(*Answers.Dating.CrownRumpMm * 10));
    // Weeks and days are already turned into days: "12+5" is 12 * 7 + 5 = 89, and "11+1" is 78.
    Add("scan-age", Answers.Dating.ScanAgeDays);
    return Text;
}

// when's arguments in days, after the answers: " when=91,280".
std::string WhenDaysText(const std::vector<int32_t>& Days) {
    std::string Text;
    // The first day brings the " when=" and each later one a comma, told apart by whether Text is
    // still empty. "13+0 40 0+6 47+6" becomes " when=91,280,6,335": 13 * 7, 40 * 7, 6, and 47 * 7
    // + 6. The space in front stays even when there are no answers before it, so the rows for when
    // begin with a space.
    for (int32_t Day : Days) Text += (Text.empty() ? " when=" : ",") + std::to_string(Day);
    return Text;
}

// One row of the table. It is filled by position, so a new field or a change of order here has to
// be carried through every row; Help and Version stand side by side as plain bools, and the
// compiler would not notice them swapped.
struct RequestCase {
    const char* Name;
    // The row owns these strings, so the pointers that the test takes into them stay good for the
    // whole call.
    std::vector<std::string> Arguments;  // after the program's name
    // The command is expected even where there is a problem: "printer now" still gives printer,
    // beside the complaint about now. It is "" when no known command was given.
    std::string Command;
    // One entry for each -C or --directory in the order given, as a later one does not replace an
    // earlier one. That differs from --date, where the last one counts.
    std::vector<std::string> Directories;
    // An empty text is not the same as nullptr: "--date=" gives "", a date that was given but
    // holds nothing, while "--date" as the last word gives no date and a problem.
    const char* Date;  // nullptr: no --date
    // Neither flag ends the reading or hides a problem: "report --help" keeps its command, and
    // "--version x" sets Version and still complains of x.
    bool Help;
    bool Version;
    // A value that fails its own check leaves no word here, but one that is good in itself stays
    // even if it may not be used: "report --name Ann" expects both "name=Ann" and the problem that
    // --name goes with install.
    std::string Answers;  // as AnswersText writes them, then WhenDaysText
    // Compared as a whole and not searched for a part, so a change to the wording of a usage error
    // has to be made in these rows too.
    std::string Problem;  // "": none
};
// gtest finds this by argument-dependent lookup and uses it to show the parameter of a failing
// test. Without it the row would be printed as raw bytes.
void PrintTo(const RequestCase& Case, std::ostream* Out) { *Out << Case.Name; }

using Words = std::vector<std::string>;
// Objects at namespace scope in one file are initialised from top to bottom. None and Thirty must
// therefore stay above RequestCases, whose rows copy them.
const Words None;
// Exactly fills the name's field of 30 characters; with one more "a" it is the shortest name that
// is too long. The two rows together pin the limit from both sides.
const std::string Thirty(30, 'a');

// Together the rows also fix which problem wins when there are several. Among stray words and
// unknown options the first is kept. Those come before any complaint that an option does not suit
// the command, whatever their order on the line: "printer --date 1991-03-04 --week" reports
// --week, though --date stands first. Where a range matters, rows lie on or just past its ends:
// 47+6 is taken and 48+0 refused, -9 is taken and -10 refused.
const RequestCase RequestCases[] = {
    // The full-screen program, help and version.
    {"NoArguments", {}, "", None, nullptr, false, false, "", ""},
    {"Help", {"--help"}, "", None, nullptr, true, false, "", ""},
    {"ShortHelp", {"-h"}, "", None, nullptr, true, false, "", ""},
    {"HelpAfterACommand", {"report", "--help"}, "report", None, nullptr, true, false, "", ""},
    {"Version", {"--version"}, "", None, nullptr, false, true, "", ""},
    {"ShortVersion", {"-V"}, "", None, nullptr, false, true, "", ""},
    {"VersionWithAStrayWord", {"--version", "x"}, "", None, nullptr, false, true, "", "unknown command: x"},
    // Words that are no option or command.
    {"UnknownOption", {"--frobnicate"}, "", None, nullptr, false, false, "", "unknown option: --frobnicate"},
    {"UnknownOptionIsNamedWithoutItsValue", {"report", "--week=3"}, "report", None, nullptr, false, false, "",
     "unknown option: --week"},
    {"UnknownShortOption", {"-x"}, "", None, nullptr, false, false, "", "unknown option: -x"},
    {"ShortFlagsAreNotBundled", {"-hV"}, "", None, nullptr, false, false, "", "unknown option: -hV"},
    {"FlagGivenAValue", {"--help=yes"}, "", None, nullptr, false, false, "", "unknown option: --help"},
    {"UnknownCommand", {"frobnicate"}, "", None, nullptr, false, false, "", "unknown command: frobnicate"},
    {"LoneDashIsAWord", {"-"}, "", None, nullptr, false, false, "", "unknown command: -"},
    {"CommandTakesNoArgument", {"printer", "now"}, "printer", None, nullptr, false, false, "",
     "printer takes no argument now"},
    {"SecondCommand", {"report", "calendar"}, "report", None, nullptr, false, false, "",
     "report takes no argument calendar"},
    {"FirstProblemIsKept", {"frobnicate", "--week", "printer", "now"}, "printer", None, nullptr, false, false, "",
     "unknown command: frobnicate"},
    // --date, before or after the command; its value is checked when it is used.
    {"DateAsTheNextArgument", {"report", "--date", "1991-03-04"}, "report", None, "1991-03-04", false, false, "",
     ""},
    {"DateAttached", {"calendar", "--date=91-3-4"}, "calendar", None, "91-3-4", false, false, "", ""},
    {"DateEmpty", {"install", "--date="}, "install", None, "", false, false, "", ""},
    {"DateBeforeTheCommand", {"--date", "1991-03-04", "report"}, "report", None, "1991-03-04", false, false, "",
     ""},
    {"LastDateCounts", {"report", "--date", "1991-03-04", "--date=1991-03-05"}, "report", None, "1991-03-05", false,
     false, "", ""},
    {"DateWithoutValue", {"report", "--date"}, "report", None, nullptr, false, false, "", "--date needs a value"},
    {"DateWithACommandThatTakesNone", {"printer", "--date", "1991-03-04"}, "printer", None, "1991-03-04", false,
     false, "", "--date goes with report, calendar, install, schedule or when"},
    {"DateWithoutACommand", {"--date", "1991-03-04"}, "", None, "1991-03-04", false, false, "",
     "--date goes with report, calendar, install, schedule or when"},
    {"ProblemsOfWordsComeFirst", {"printer", "--date", "1991-03-04", "--week"}, "printer", None, "1991-03-04", false,
     false, "", "unknown option: --week"},
    // "--" ends the options.
    {"DashDashEndsTheOptions", {"--date=1991-03-04", "--", "report"}, "report", None, "1991-03-04", false, false, "",
     ""},
    {"NoOptionAfterDashDash", {"report", "--", "--date=1991-03-04"}, "report", None, nullptr, false, false, "",
     "report takes no argument --date=1991-03-04"},
    {"SecondDashDashIsAWord", {"--", "--"}, "", None, nullptr, false, false, "", "unknown command: --"},
    // -C DIR, in each of its forms; every one counts, in order.
    {"Directory", {"-C", "notes", "report"}, "report", {"notes"}, nullptr, false, false, "", ""},
    {"DirectoryWithoutACommand", {"-C", "notes"}, "", {"notes"}, nullptr, false, false, "", ""},
    {"EveryDirectoryCountsInOrder", {"-C", "a", "--directory=b", "report", "-Cc", "--directory", "d"}, "report",
     {"a", "b", "c", "d"}, nullptr, false, false, "", ""},
    {"DirectoryValueThatLooksLikeAnOption", {"-C", "--date", "report"}, "report", {"--date"}, nullptr, false, false,
     "", ""},
    {"DirectoryWithoutValue", {"report", "-C"}, "report", None, nullptr, false, false, "", "-C needs a value"},
    {"LongDirectoryWithoutValue", {"report", "--directory"}, "report", None, nullptr, false, false, "",
     "--directory needs a value"},
    // The schedule of care's options; what they choose is tested end to end.
    {"ScheduleOptions", {"schedule", "--schedule", "uk", "--rhesus-negative"}, "schedule", None, nullptr, false,
     false, "", ""},
    {"CalendarReminder", {"calendar", "--schedule=who", "--remind", "0"}, "calendar", None, nullptr, false, false,
     "", ""},
    {"UnknownSchedule", {"schedule", "--schedule=mars"}, "schedule", None, nullptr, false, false, "",
     "--schedule mars: give uk, us, who or none"},
    {"ScheduleNamesAreLowerCase", {"schedule", "--schedule", "UK"}, "schedule", None, nullptr, false, false, "",
     "--schedule UK: give uk, us, who or none"},
    {"RemindOnlyWithTheCalendar", {"schedule", "--remind", "2"}, "schedule", None, nullptr, false, false, "",
     "--remind goes with calendar"},
    {"RemindPastItsDays", {"calendar", "--remind", "100"}, "calendar", None, nullptr, false, false, "",
     "--remind 100: give the days before each item, 0 to 99"},
    {"RemindNotANumber", {"calendar", "--remind=-1"}, "calendar", None, nullptr, false, false, "",
     "--remind -1: give the days before each item, 0 to 99"},
    {"RhesusNegativeWithTheReport", {"report", "--rhesus-negative"}, "report", None, nullptr, false, false, "",
     "--rhesus-negative goes with calendar or schedule"},
    {"RhesusNegativeTakesNoValue", {"schedule", "--rhesus-negative=yes"}, "schedule", None, nullptr, false, false,
     "", "unknown option: --rhesus-negative"},
    // install's answers, each checked as its field would check it.
    {"InstallOptionWithAnotherCommand", {"report", "--name", "Ann"}, "report", None, nullptr, false, false,
     "name=Ann", "--name goes with install"},
    {"InstallOptionWithoutACommand", {"--cycle=30"}, "", None, nullptr, false, false, "cycle=30",
     "--cycle goes with install"},
    {"InstallOptionWithoutValue", {"install", "--name"}, "install", None, nullptr, false, false, "",
     "--name needs a value"},
    {"EveryInstallOption",
     {"install", "--name", "Verar Doe", "--lmp", "1991-01-01", "--cycle", "30", "--conception=2000-03-01",
      "--first-child", "yes", "--naegele", "no", "--left-margin", "5", "--top-margin", "2", "--printer-codes",
      "27,18", "--primary-colour", "30", "--secondary-colour", "113"},
     "install", None, nullptr, false, false,
     "name=Verar Doe lmp=1991001 conception=2000061 cycle=30 first-child=1 naegele=0 left-margin=5 top-margin=2 "
     "primary-colour=30 secondary-colour=113 printer-codes=27,18" + std::string(55, ' '),
     ""},
    {"ColoursInAmericanSpelling", {"install", "--primary-color", "30", "--secondary-color=113"}, "install", None,
     nullptr, false, false, "primary-colour=30 secondary-colour=113", ""},
    {"ColourZeroIsTakenAsKeepIt", {"install", "--primary-colour", "0"}, "install", None, nullptr, false, false,
     "primary-colour=0", ""},
    {"UnreadableColour", {"install", "--primary-color", "17"}, "install", None, nullptr, false, false, "",
     "--primary-color 17: is a colour whose text cannot be seen (its foreground equals its background)"},
    {"ColourOutOfItsField", {"install", "--secondary-colour", "1000"}, "install", None, nullptr, false, false, "",
     "--secondary-colour 1000: takes a whole number from 0 to 999"},
    {"NameInThePcCharacterSet", {"install", "--name", "Am\xC3\xA9lie  "}, "install", None, nullptr, false, false,
     "name=Am\x82lie", ""},
    {"NameFillingItsField", {"install", "--name", Thirty}, "install", None, nullptr, false, false, "name=" + Thirty,
     ""},
    {"NameLongerThanItsField", {"install", "--name", Thirty + "a"}, "install", None, nullptr, false, false, "",
     "--name " + Thirty + "a: holds more than the field's 30 characters"},
    {"NameOutsideThePcCharacterSet", {"install", "--name", "Ann \xE2\x82\xAC"}, "install", None, nullptr, false,
     false, "",
     "--name Ann \xE2\x82\xAC: holds \"\xE2\x82\xAC\", which is a control character or not in the PC character "
     "set"},
    {"NameWithAControlCharacter", {"install", "--name", "A\tB"}, "install", None, nullptr, false, false, "",
     "--name A\tB: holds \"\t\", which is a control character or not in the PC character set"},
    {"CodesLongerThanTheirField", {"install", "--printer-codes", std::string(61, '1')}, "install", None, nullptr,
     false, false, "", "--printer-codes " + std::string(61, '1') + ": holds more than the field's 60 characters"},
    {"NoCodes", {"install", "--printer-codes="}, "install", None, nullptr, false, false,
     "printer-codes=" + std::string(60, ' '), ""},
    {"NegativeMarginAsTheFieldTakesIt", {"install", "--left-margin", "-5", "--top-margin=-9"}, "install", None,
     nullptr, false, false, "left-margin=-5 top-margin=-9", ""},
    {"MarginOutOfItsField", {"install", "--left-margin", "100"}, "install", None, nullptr, false, false, "",
     "--left-margin 100: takes a whole number from -9 to 99"},
    {"MarginBelowItsField", {"install", "--top-margin", "-10"}, "install", None, nullptr, false, false, "",
     "--top-margin -10: takes a whole number from -9 to 99"},
    {"CycleIsNotNegative", {"install", "--cycle", "-1"}, "install", None, nullptr, false, false, "",
     "--cycle -1: takes a whole number from 0 to 99"},
    {"YesAndNoInAnyCase", {"install", "--naegele", "YES", "--first-child", "n"}, "install", None, nullptr, false,
     false, "first-child=0 naegele=1", ""},
    {"NotYesOrNo", {"install", "--naegele", "maybe"}, "install", None, nullptr, false, false, "",
     "--naegele maybe: takes yes or no"},
    {"DateNone", {"install", "--lmp", "none"}, "install", None, nullptr, false, false, "lmp=0", ""},
    {"NotADate", {"install", "--lmp", "1991-02-30"}, "install", None, nullptr, false, false, "",
     "--lmp 1991-02-30: takes a real day as YYYY-MM-DD (1900 to 2099), or none"},
    // install's dating options: each value checked, then how they go together.
    {"DatingOptions",
     {"install", "--lmp", "2026-02-01", "--scan", "2026-05-01", "--crl", "45.5", "--naegele", "yes"}, "install", None,
     nullptr, false, false, "lmp=2026032 naegele=1 scan=2026121 crl-tenths=455", ""},
    {"TransferWithEmbryoAge", {"install", "--transfer=2026-03-20", "--embryo-age", "6"}, "install", None, nullptr,
     false, false, "transfer=2026079 embryo-age=6", ""},
    {"ScanAge", {"install", "--scan", "2026-05-01", "--scan-age", "12+5"}, "install", None, nullptr, false, false,
     "scan=2026121 scan-age=89", ""},
    {"DueDate", {"install", "--due", "2026-11-19"}, "install", None, nullptr, false, false, "due=2026323", ""},
    {"DueWithScan", {"install", "--due", "2026-11-19", "--scan", "2026-05-01", "--crl", "45"}, "install", None,
     nullptr, false, false, "due=2026323 scan=2026121 crl-tenths=450",
     "--due cannot go with --scan: a due date from the team already says when the baby is due"},
    {"TransferWithLmp", {"install", "--transfer", "2026-03-20", "--embryo-age", "5", "--lmp", "2026-02-01"},
     "install", None, nullptr, false, false, "lmp=2026032 transfer=2026079 embryo-age=5",
     "--transfer cannot go with --lmp: it dates the pregnancy without the LMP date"},
    {"DueWithLmpNone", {"install", "--due", "2026-11-19", "--lmp", "none"}, "install", None, nullptr, false, false,
     "lmp=0 due=2026323", ""},
    {"ScanWithConceptionNone", {"install", "--scan", "2026-05-01", "--crl", "45", "--conception", "none"}, "install",
     None, nullptr, false, false, "conception=0 scan=2026121 crl-tenths=450", ""},
    {"CrlWithoutScan", {"install", "--crl", "45"}, "install", None, nullptr, false, false, "crl-tenths=450",
     "--crl goes with --scan"},
    {"CrlAndScanAge", {"install", "--scan", "2026-05-01", "--crl", "45", "--scan-age", "11+1"}, "install", None,
     nullptr, false, false, "scan=2026121 crl-tenths=450 scan-age=78",
     "--crl and --scan-age cannot go together: give the one the scan report shows"},
    {"CrlNotANumber", {"install", "--scan", "2026-05-01", "--crl", "45mm"}, "install", None, nullptr, false, false,
     "scan=2026121", "--crl 45mm: takes a crown-rump length in millimetres from 3 to 84, the lengths the formula is "
     "made for (a longer baby is dated by its head; give the scan report's age with --scan-age)"},
    {"DatingOptionWithAnotherCommand", {"report", "--due", "2026-11-19"}, "report", None, nullptr, false, false,
     "due=2026323", "--due goes with install"},
    // when's arguments.
    {"WhenToday", {"when", "--date", "2026-05-01"}, "when", None, "2026-05-01", false, false, "", ""},
    {"WhenWeeks", {"when", "13+0", "40", "0+6", "47+6"}, "when", None, nullptr, false, false, " when=91,280,6,335",
     ""},
    {"WhenPastTheReportsWeeks", {"when", "48+0"}, "when", None, nullptr, false, false, "",
     "when 48+0: is not a week of pregnancy: give completed weeks and days as W+D, from 0+0 to 47+6 (13+0 is the "
     "first day of Week 13), or weeks alone (30)"},
    {"WhenNotAWeek", {"when", "13+7"}, "when", None, nullptr, false, false, "", "when 13+7: is not a week of pregnancy"
     ": give completed weeks and days as W+D, from 0+0 to 47+6 (13+0 is the first day of Week 13), or weeks alone "
     "(30)"},
};

class CommandRequestReading : public testing::TestWithParam<RequestCase> {};

// Builds the argument list as main would get it, reads it once, and compares each part of the
// request with the row. The checks are EXPECT and not ASSERT, so one run shows all the parts that
// differ.
TEST_P(CommandRequestReading, GivesTheRequest) {
    const RequestCase& Case = GetParam();
    // The program's name takes index 0, as in a real argument list, so the row's first argument is
    // at index 1.
    std::vector<const char*> Argv = {"kivora"};
    for (const std::string& Argument : Case.Arguments) Argv.push_back(Argument.c_str());
    // An argument list ends with a null pointer that its count leaves out. For "report --date" the
    // vector holds four entries and the count passed is 3.
    Argv.push_back(nullptr);
    const CommandRequest Request = ReadCommandRequest(static_cast<int>(Argv.size() - 1), Argv.data());
    EXPECT_EQ(Request.Problem, Case.Problem);
    EXPECT_EQ(Request.Command, Case.Command);
    EXPECT_EQ(Request.Directories, Case.Directories);
    // Both sides turn a missing date into the same text, so that missing and empty stay apart and
    // a failure prints something readable. A row that gave "(none)" as its date could not be told
    // from one without a date.
    EXPECT_EQ(Request.Date.value_or("(none)"), Case.Date ? Case.Date : "(none)");
    EXPECT_EQ(Request.Help, Case.Help);
    EXPECT_EQ(Request.Version, Case.Version);
    // The two texts are joined without a separator, since WhenDaysText brings its own space. A
    // refused argument such as "48+0" leaves no day, so its row expects "".
    EXPECT_EQ(AnswersText(Request.Answers) + WhenDaysText(Request.WhenDays), Case.Answers);
}

// NamedAfterCase supplies the test names. gtest wants these unique and made of letters, digits and
// underscores, so a row with a repeated name or one with spaces would stop the whole program from
// running its tests.
INSTANTIATE_TEST_SUITE_P(Arguments, CommandRequestReading, testing::ValuesIn(RequestCases), NamedAfterCase());

}  // namespace
