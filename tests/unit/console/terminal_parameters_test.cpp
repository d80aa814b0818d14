// Plain parameterised strings filled in without the terminal library: a
// table of the forms taken and refused, and every string of the plain kind in
// every description of this machine's terminal database compared byte for
// byte with what the library writes for it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <vector>

#include "console/terminal_parameters.h"
#include "tests/case_names.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>  // last: it defines many lower-case macros

namespace {

struct FillCase {
    const char* Name;
    const char* String;
    int ParameterCount;
    int First;
    int Second;
    bool Filled;
    const char* Expected;
};

class FillPlainParametersTest : public testing::TestWithParam<FillCase> {};

TEST_P(FillPlainParametersTest, FillsThePlainFormsAndLeavesTheRest) {
    const FillCase& Case = GetParam();
    std::string Out = "before:";
    EXPECT_EQ(FillPlainParameters(Case.String, Case.ParameterCount, Case.First, Case.Second, Out), Case.Filled);
    EXPECT_EQ(Out, std::string("before:") + (Case.Filled ? Case.Expected : ""));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FillPlainParametersTest,
    testing::Values(
        FillCase{"AddressCountedFromOne", "\033[%i%p1%d;%p2%dH", 2, 0, 79, true, "\033[1;80H"},
        FillCase{"AddressFromZero", "\033[%p1%d;%p2%dH", 2, 24, 0, true, "\033[24;0H"},
        FillCase{"ColumnsSwapped", "\033[%i%p2%d;%p1%dH", 2, 3, 7, true, "\033[8;4H"},
        FillCase{"OneParameter", "\033[%p1%dC", 1, 12, 0, true, "\033[12C"},
        FillCase{"NegativeInDecimal", "\033[%p1%dC", 1, -3, 0, true, "\033[-3C"},
        FillCase{"PercentSign", "100%%%p1%d", 1, 5, 0, true, "100%5"},
        FillCase{"NoParameterUsed", "\033[2J", 1, 5, 0, true, "\033[2J"},
        FillCase{"IncrementAfterThePush", "%p1%d%i%p1%d", 1, 1, 0, true, "12"},
        FillCase{"SecondNotGiven", "\033[%p1%d;%p2%dH", 1, 1, 2, false, ""},
        FillCase{"ThirdParameter", "%p3%d", 2, 1, 2, false, ""},
        FillCase{"Padding", "\033[%p1%dC$<5>", 1, 1, 0, false, ""},
        FillCase{"Character", "\033=%p1%' '%+%c", 1, 1, 0, false, ""},
        FillCase{"Condition", "\033[%?%p1%{8}%<%t3%p1%d%e9%;m", 1, 1, 0, false, ""},
        FillCase{"WidthGiven", "\033[%p1%2dC", 1, 1, 0, false, ""},
        FillCase{"ImplicitParameter", "\033[%d;%dH", 2, 1, 2, false, ""},
        FillCase{"PushNotPrinted", "%p1%p2%d", 2, 1, 2, false, ""},
        FillCase{"PercentAtTheEnd", "\033[%", 1, 1, 0, false, ""},
        FillCase{"PushAtTheEnd", "\033[%p1", 1, 1, 0, false, ""},
        FillCase{"NoString", nullptr, 1, 1, 0, false, ""},
        FillCase{"LongerThanAnyMove",
                 "\033]0;a title far longer than any cursor move a terminal sends, %p1%d\007", 1, 1, 0, false, ""}),
    NamedAfterCase());

// The parameterised strings the program sends, by the number of parameters it gives them.
struct Capability {
    const char* Name;
    int ParameterCount;
};
constexpr Capability Capabilities[] = {{"cup", 2}, {"hpa", 1}, {"cuf", 1}, {"cub", 1}, {"cuu", 1},
                                       {"cud", 1}, {"ech", 1}, {"setaf", 1}, {"setab", 1}, {"Ss", 1}};

std::vector<std::string> DatabaseTypes() {
    std::vector<std::string> Types;
    for (const char* Root : {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"}) {
        DIR* Letters = opendir(Root);
        if (!Letters) continue;
        while (dirent* Letter = readdir(Letters)) {
            if (Letter->d_name[0] == '.') continue;
            std::string Path = std::string(Root) + '/' + Letter->d_name;
            DIR* Entries = opendir(Path.c_str());
            if (!Entries) continue;
            while (dirent* Entry = readdir(Entries))
                if (Entry->d_name[0] != '.') Types.push_back(Entry->d_name);
            closedir(Entries);
        }
        closedir(Letters);
    }
    return Types;
}

// Every plain string of every description, with a range of parameters,
// against the library; the mismatches on standard error. Ends the process:
// 0 when all agree and enough were compared.
[[noreturn]] void CompareWithTheLibrary() {
    std::vector<std::string> Types = DatabaseTypes();
    int Compared = 0;
    int Mismatches = 0;
    for (const std::string& Type : Types) {
        int Error = 0;
        if (setupterm(Type.c_str(), -1, &Error) != OK) continue;
        for (const Capability& Wanted : Capabilities) {
            char* String = tigetstr(Wanted.Name);
            if (String == nullptr || String == reinterpret_cast<char*>(-1)) continue;
            for (int First : {0, 1, 9, 10, 23, 24, 79, 99, 100, 255})
                for (int Second : {0, 7, 79}) {
                    std::string Plain;
                    if (!FillPlainParameters(String, Wanted.ParameterCount, First, Second, Plain)) continue;
                    const char* Library =
                        Wanted.ParameterCount == 1 ? tiparm(String, First) : tiparm(String, First, Second);
                    if (Library == nullptr || Plain != Library) {
                        std::fprintf(stderr, "%s %s %d %d differs\n", Type.c_str(), Wanted.Name, First, Second);
                        ++Mismatches;
                    }
                    ++Compared;
                }
        }
        del_curterm(cur_term);
    }
    std::fprintf(stderr, "compared %d strings, %d differ\n", Compared, Mismatches);
    // xterm's cursor moves alone are several hundred.
    std::_Exit(Mismatches == 0 && Compared > 300 ? 0 : 1);
}

// In a process of its own: the library keeps what it read for a description
// it refuses (a hard-copy one, say) where nothing can free it, which a leak
// checker would count against the test.
TEST(FillPlainParameters, WritesWhatTheTerminalLibraryWritesForEveryPlainStringOfTheDatabase) {
    ASSERT_FALSE(DatabaseTypes().empty()) << "no terminal database on this machine";
    EXPECT_EXIT(CompareWithTheLibrary(), testing::ExitedWithCode(0), "compared [0-9]+ strings, 0 differ");
}

}  // namespace
