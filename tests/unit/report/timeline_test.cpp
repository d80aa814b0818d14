// The timeline chart: its geometry, labels, margins and checkpoints.
#include "report/timeline.h"

#include "report_fixture.h"

// Each test compares the chart with strings worked out by hand. With a margin of one blank, the
// marker for week W stands after W + 1 blanks, so week 8 puts the X at position 10 of the axis.
class Timeline : public ReportTest {
protected:
    // The chart drawn on paper, one element per line.
    std::vector<std::string> Draw(int16_t Week, uint8_t UseNaegele, uint8_t FirstChild, int16_t WithMargin = 1) {
        SetWorkedExampleFigures();
        // The override must follow SetWorkedExampleFigures, which resets DueDate to the Naegele
        // date 1991281. Counted from day 1991015, a first child is due after 274 days (1991289)
        // and a later one after 269 (1991284).
        if (UseNaegele == 0) ReportFigures.DueDate = FirstChild ? 1991289 : 1991284;
        OpenReportDevice(false);
        // Set after the device is opened, so the caller's margin holds whatever the opening leaves
        // there.
        Margin = WithMargin;
        UseShortDateStyle();
        DrawTimeline(Week, UseNaegele, FirstChild);
        return SplitLines(CapturedPrinterBytes);
    }
};

TEST_F(Timeline, WorkedExampleOnPaper) { EXPECT_EQ(Draw(8, 1, 1), WorkedExampleTimeline); }

TEST_F(Timeline, WorkedExampleOnScreen) {
    SetWorkedExampleFigures();
    OpenReportDevice(true);
    DrawTimeline(8, 1, 1);
    EXPECT_TRUE(CapturedPrinterBytes.empty());
    // Screen rows count from 1 and the expected lines from 0. Both sides are trimmed because
    // unused cells of a row read as blanks.
    for (int Row = 1; Row <= 10; ++Row)
        EXPECT_EQ(TrimmedRow(CurrentScreen(), Row), Trimmed(WorkedExampleTimeline[static_cast<std::size_t>(Row - 1)]));
}

// The label normally starts after Week - 4 blanks, which would be -2 here, so it stops at the
// margin. The bar and the X still take their true place.
TEST_F(Timeline, EarliestWeekPutsTheMarkerRightAfterTheMargin) {
    std::vector<std::string> Lines = Draw(2, 1, 1);
    EXPECT_EQ(Lines[0], " You are here");
    EXPECT_EQ(Lines[1], "   |");
    EXPECT_EQ(Lines[2], "  _X" + std::string(38, '_'));
}

TEST_F(Timeline, WeekPastTheDueWeekLengthensOnlyTheAxis) {
    std::vector<std::string> Lines = Draw(45, 1, 1);
    EXPECT_EQ(Lines[0], std::string(41, ' ') + "You are here");  // ends at position 51
    EXPECT_EQ(Lines[1], std::string(46, ' ') + "|");
    EXPECT_EQ(Lines[2], "  " + std::string(44, '_') + "X");
    // From the TERM row down, positions follow the due date, not the current week.
    for (std::size_t Line = 3; Line < Lines.size(); ++Line) EXPECT_EQ(Lines[Line], WorkedExampleTimeline[Line]);
}

TEST_F(Timeline, WeekOfTheDueDateEndsTheAxisAboveTheDueBar) {
    std::vector<std::string> Lines = Draw(40, 1, 1);
    EXPECT_EQ(Lines[2], "  " + std::string(39, '_') + "X");
    EXPECT_EQ(Lines[2].size(), Lines[5].size());
    EXPECT_EQ(Lines[5].back(), '|');
}

// The due bar moves by whole weeks counted from 1 January, 14 days before the start: 269 + 14 =
// 283 days gives 40, while 274 + 14 = 288 gives 41 and one more column.
TEST_F(Timeline, DueLabelAndLengthFollowTheRule) {
    struct Case {
        uint8_t UseNaegele, FirstChild;
        std::string Row2, Row3, Dates;
    };
    const std::string Bars = " |             |             |";
    const Case Cases[] = {
        {1, 0, Bars + "           DUE (Naegele estimate)", Bars + "           |",
         " 01/01/91      04/09/91      07/16/91    10/08/91"},
        {0, 0, Bars + "           DUE (Mittendorf estimate)", Bars + "           |",
         " 01/01/91      04/09/91      07/16/91    10/11/91"},
        {0, 1, Bars + "            DUE (Mittendorf estimate)", Bars + "            |",
         " 01/01/91      04/09/91      07/16/91     10/16/91"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << "UseNaegele " << int(C.UseNaegele) << " FirstChild " << int(C.FirstChild));
        ResetCapturedPrinter();
        std::vector<std::string> Lines = Draw(8, C.UseNaegele, C.FirstChild);
        EXPECT_EQ(Lines[4], C.Row2);
        EXPECT_EQ(Lines[5], C.Row3);
        EXPECT_EQ(Lines[6], C.Dates);
        EXPECT_EQ(Lines[2].size(), 2u + (C.FirstChild && !C.UseNaegele ? 41u : 40u));
        EXPECT_EQ(Lines[3], Bars + "         TERM" + std::string(C.FirstChild && !C.UseNaegele ? 3 : 2, ' '));
    }
}

TEST_F(Timeline, PaperMarginOnEveryLineButTheEmptyOne) {
    std::vector<std::string> Lines = Draw(8, 1, 1, 10);
    ASSERT_EQ(Lines.size(), WorkedExampleTimeline.size());
    // The expected lines already hold one blank of margin, so a margin of 10 adds nine.
    for (std::size_t Line = 0; Line < Lines.size(); ++Line) {
        if (Line == 7)
            EXPECT_EQ(Lines[Line], "");
        else
            EXPECT_EQ(Lines[Line], std::string(9, ' ') + WorkedExampleTimeline[Line]);
    }
}

TEST_F(Timeline, DamagedWeekStaysWithinTheScreen) {
    std::vector<std::string> Lines = Draw(32000, 1, 1);
    // The label starts after LargestTimelineWeek - 4 blanks and is 12 characters long, which makes
    // the sum LargestTimelineWeek + 8.
    EXPECT_EQ(Lines[0].size(), 1u + LargestTimelineWeek + 7);
    EXPECT_EQ(Lines[2].back(), 'X');
    Lines = Draw(-500, 1, 1);
    EXPECT_EQ(Lines[0], " You are here");
    // A single blank before the bar means the negative week was drawn as week 0.
    EXPECT_EQ(Lines[1], " |");
}

TEST_F(Timeline, HaltBeforeTheDueDateEndsTheChartMidLine) {
    SetWorkedExampleFigures();
    OpenReportDevice(false);
    HaltAtCheckpoint(5);  // the start, three bar rows, the dates; then halt before the due date
    DrawTimeline(8, 1, 1);
    EXPECT_TRUE(ReportAborted);
    std::string Expected;
    // Six lines are complete; the dates line stops after the third trimester's date, and a form
    // feed ends the page.
    for (std::size_t Line = 0; Line < 6; ++Line) Expected += WorkedExampleTimeline[Line] + "\r\n";
    Expected += " 01/01/91      04/09/91      07/16/91\f\r\n";
    EXPECT_EQ(SubmittedPrinterJobs, Expected);
}
