// End-to-end tests of the report on screen: the worked example page by page
// (body and timeline, then the month text on two pages), with its colours and
// page prompts; a halt asked for during the view, which ends it (or lets it
// go on) and puts nothing on paper, checked against a private print server;
// and the keys the halt question takes no answer from.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/report_texts.h"
#include "tests/case_names.h"
#include "tests/e2e/report_scenario.h"
#include "tests/e2e/terminal_harness.h"

static const std::string PagePrompt = "   Press a key to continue   ";
static constexpr int PromptColumn = 24, PromptRow = 24;
static constexpr int ScreenColour = 31, PromptColour = 112;

static std::vector<std::string> ExampleFirstPage() {
    std::vector<std::string> Rows = {"",
                                     CentredLine(ExampleTitle, 1),
                                     CentredLine(ExampleDateLine, 1),
                                     "",
                                     "",
                                     WithMargin(ExampleWeekLine, 1),
                                     WithMargin(ExampleAgeLine, 1),
                                     WithMargin(ExampleCountdownLine, 1),
                                     ""};
    for (const std::string& Line : ExampleTimeline) Rows.push_back(Line.empty() ? "" : WithMargin(Line, 1));
    return Rows;
}

// Lines First to Last (1-based) of month 3's text, each after the one-column margin.
static std::vector<std::string> MonthThreeRows(int First, int Last) {
    std::vector<std::string> Rows;
    for (int Line = First; Line <= Last; ++Line) Rows.push_back(WithMargin(MonthTexts[2][Line - 1], 1));
    return Rows;
}

// The page: Rows from row 1, blank rows to row 23, the page prompt on row 24
// in the message colour, a blank row 25; everything else in the screen colour.
static void ExpectPage(TerminalSession& Session, const std::vector<std::string>& Rows) {
    for (int Row = 1; Row <= 25; ++Row) {
        std::string Expected = Row <= static_cast<int>(Rows.size()) ? Rows[Row - 1] : "";
        if (Row == PromptRow) Expected = std::string(PromptColumn - 1, ' ') + PagePrompt;
        EXPECT_EQ(RowText(Session, Row), PaddedRow(Expected)) << "row " << Row << "\n" << ScreenDump(Session);
    }
    std::string WrongColours;
    for (int Row = 1; Row <= 25; ++Row)
        for (int Column = 1; Column <= 80; ++Column) {
            bool InPrompt = Row == PromptRow && Column >= PromptColumn &&
                            Column < PromptColumn + static_cast<int>(PagePrompt.size());
            int Attr = AttrAt(Session, Column, Row);
            if (Attr != (InPrompt ? PromptColour : ScreenColour))
                WrongColours += ' ' + std::to_string(Column) + "," + std::to_string(Row) + ":" + std::to_string(Attr);
        }
    EXPECT_EQ(WrongColours, "") << ScreenDump(Session);
}

static bool RowIs(TerminalSession& Session, int Row, const std::string& Text) {
    return RowText(Session, Row) == PaddedRow(Text);
}

static void WaitForPage(TerminalSession& Session, const std::string& FirstRowOrTitle, int Row) {
    ASSERT_TRUE(WaitUntil(Session, [&](TerminalSession& S) {
        return RowIs(S, Row, FirstRowOrTitle) && TextAt(S, PromptColumn, PromptRow, 29) == PagePrompt;
    })) << ScreenDump(Session);
}

static void WaitForMonthPageOne(TerminalSession& Session) { WaitForPage(Session, WithMargin(MonthTexts[2][0], 1), 1); }

TEST(ReportView, WorkedExamplePageByPage) {
    // The month text's own shape: the paging below relies on it.
    ASSERT_EQ(std::string(MonthTexts[2][0]).rfind("During the third month,", 0), 0u);
    ASSERT_STREQ(MonthTexts[2][19], "");

    TerminalSession Session;
    StartAtMenu(Session, WorkedExampleOptions(SettingsFile(1, 3, "")));
    TypeText(Session, "V");
    WaitForPage(Session, CentredLine(ExampleTitle, 1), 2);
    // The title after 23 blanks, the date line after 26.
    EXPECT_EQ(TextAt(Session, 24, 2, 6), "Kivora");
    EXPECT_EQ(TextAt(Session, 27, 3, 7), "Monday,");
    ExpectPage(Session, ExampleFirstPage());

    TypeText(Session, " ");
    WaitForMonthPageOne(Session);
    EXPECT_EQ(TextAt(Session, 1, 1, 24), " During the third month,");
    ExpectPage(Session, MonthThreeRows(1, 20));

    TypeText(Session, " ");
    WaitForPage(Session, WithMargin(MonthTexts[2][20], 1), 1);
    ExpectPage(Session, MonthThreeRows(21, 29));

    TypeText(Session, " ");
    EndAtMenu(Session);
}

// A key waiting at a checkpoint of the view opens the halt question. The
// program drains keys at the menu and at every page prompt, so the key is
// made to arrive just after one of them.
struct ViewHaltCase {
    const char* Name;
    bool AfterFirstPage;  // else right after V, before anything of the report is shown
    char Answer;
};

static void PrintTo(const ViewHaltCase& Case, std::ostream* Stream) { *Stream << Case.Name; }

class ViewHalt : public PrintServerTest, public testing::WithParamInterface<ViewHaltCase> {};

TEST_P(ViewHalt, EndsOrGoesOnAndPrintsNothing) {
    const ViewHaltCase& Case = GetParam();
    TerminalSession Session;
    StartAtMenu(Session, WithServer(WorkedExampleOptions(SettingsFile(1, 3, "")), Socket()));
    if (Case.AfterFirstPage) {
        TypeText(Session, "V");
        WaitForPage(Session, CentredLine(ExampleTitle, 1), 2);
        PressThenTypeAhead(Session, " ", "x");
    } else {
        PressThenTypeAhead(Session, "V", "x");
    }
    AnswerHaltQuestion(Session, std::string(1, Case.Answer));
    if (Case.Answer == 'n') {
        // The view goes on where it stopped: the month text's first page, whole.
        WaitForMonthPageOne(Session);
        ExpectPage(Session, MonthThreeRows(1, 20));
        TypeText(Session, " ");
        WaitForPage(Session, WithMargin(MonthTexts[2][20], 1), 1);
        TypeText(Session, " ");
    }
    EndAtMenu(Session);
    // Nothing went to the printer, not even a form feed.
    ASSERT_TRUE(WaitForJobsDone());
    EXPECT_FALSE(JobFileExists()) << "job bytes: " << testing::PrintToString(JobBytes());
    EXPECT_EQ(CountJobs(true), JobsBefore);
}

INSTANTIATE_TEST_SUITE_P(ReportView, ViewHalt,
                         testing::Values(ViewHaltCase{"KeyRightAfterV", false, 'y'},
                                         ViewHaltCase{"KeyAfterTheFirstPage", true, 'y'},
                                         ViewHaltCase{"KeyAfterTheFirstPageAnsweredNo", true, 'n'}),
                         NamedAfterCase());

// The question reads one character at a time: an extended key is two (0 and
// its scan code), neither an answer, and each beeps. A paste is no answer
// either, and is passed over without a beep.
TEST(ReportView, HaltQuestionBeepsForEachCharacterOfAnExtendedKey) {
    TerminalSession Session;
    StartAtMenu(Session, WorkedExampleOptions(SettingsFile(1, 3, "")));
    PressThenTypeAhead(Session, "V", "x");
    ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return ScreenShows(S, "Halt Printing?"); }))
        << ScreenDump(Session);
    std::size_t Mark = Session.Output.size();
    auto Beeps = [&Session, Mark] {
        return std::count(Session.Output.begin() + static_cast<std::ptrdiff_t>(Mark), Session.Output.end(), '\a');
    };
    PressUp(Session);
    EXPECT_TRUE(WaitUntil(Session, [&](TerminalSession&) { return Beeps() >= 2; })) << Beeps();
    PressFunctionKey(Session, 1);
    EXPECT_TRUE(WaitUntil(Session, [&](TerminalSession&) { return Beeps() >= 4; })) << Beeps();
    SendBytes(Session, "\033[200~y\033[201~");
    WaitForQuiet(Session, 200);
    EXPECT_EQ(Beeps(), 4);
    EXPECT_TRUE(ScreenShows(Session, "Stop printer now (Y or N) ")) << "no answer yet\n" << ScreenDump(Session);
    TypeText(Session, "n");
    // The view goes on to its pages.
    WaitForPage(Session, CentredLine(ExampleTitle, 1), 2);
    EXPECT_EQ(Beeps(), 4);
    for (int Page = 0; Page < 3 && !MenuShown(Session); ++Page) {
        TypeText(Session, " ");
        WaitUntil(Session, [](TerminalSession& S) { return MenuShown(S) || ScreenShows(S, PagePrompt); });
    }
    EndAtMenu(Session);
}
