// The month text writer (screen paging, paper, the month cap, halts) and the notice box writer.
#include "report/month_text.h"

#include "report/report_texts.h"
#include "report_fixture.h"

// Writes each month's text and the notice box to the headless screen or the captured printer and
// compares the result with the MonthTexts and NoticeBox tables. OpenReportDevice comes first in
// every run, as it settles whether the lines go to screen or paper. The month tests also set
// ReportFigures.Month, from which the writer picks its text. Screen results are read from the
// pages kept at key waits, paper results from the printer bytes.
class MonthText : public ReportTest {};

// Month and Line count from 1, the table from 0. The leading blank is the left margin on the
// screen.
static std::string MarginLine(int Month, int Line) {
    return std::string(" ") + MonthTexts[Month - 1][Line - 1];
}

TEST_F(MonthText, ScreenPagesBreakWhereTheTableSays) {
    // The last line of the first page, per month.
    const int FirstPageEnds[MonthTextMonths] = {19, 19, 20, 22, 19, 20, 22, 23, 19, 18};
    for (int Month = 1; Month <= MonthTextMonths; ++Month) {
        SCOPED_TRACE(testing::Message() << "month " << Month);
        HeadlessReset();
        OpenReportDevice(true);
        ReportFigures.Month = static_cast<uint8_t>(Month);
        // One key for the pause after each of the two pages.
        HeadlessKeys("  ");
        WriteMonthText(true);
        ASSERT_EQ(HeadlessWaitPages.size(), 2u);
        const int Last = FirstPageEnds[Month - 1];
        const std::string& First = HeadlessWaitPages[0];
        const std::string& Second = HeadlessWaitPages[1];
        for (int Row = 1; Row <= 23; ++Row)
            EXPECT_EQ(TrimmedRow(First, Row), Trimmed(Row <= Last ? MarginLine(Month, Row) : "")) << "page 1 row " << Row;
        for (int Row = 1; Row <= MonthTextLines - Last; ++Row)
            EXPECT_EQ(TrimmedRow(Second, Row), Trimmed(MarginLine(Month, Last + Row))) << "page 2 row " << Row;
        EXPECT_EQ(PageRowText(First, 24, 24, 52), "   Press a key to continue   ");
    }
}

TEST_F(MonthText, PaperGetsAllLinesWithoutPausesAndMonthIsCappedAtTen) {
    OpenReportDevice(false);
    Margin = 4;
    // The writer stores the cap back, so month 12 becomes 10 and the text is the table's entry 9.
    ReportFigures.Month = 12;
    WriteMonthText(false);
    EXPECT_EQ(ReportFigures.Month, 10);
    EXPECT_TRUE(HeadlessWaitPages.empty());
    std::vector<std::string> Lines = SplitLines(CapturedPrinterBytes);
    ASSERT_EQ(Lines.size(), static_cast<std::size_t>(MonthTextLines));
    for (int Line = 1; Line <= MonthTextLines; ++Line)
        EXPECT_EQ(Lines[static_cast<std::size_t>(Line - 1)], std::string(4, ' ') + MonthTexts[9][Line - 1]);
}

TEST_F(MonthText, NoticeBoxWithoutMarginIsSeventyEightColumnsWide) {
    OpenReportDevice(false);
    Margin = 0;
    WriteNoticeBox();
    std::vector<std::string> Lines = SplitLines(CapturedPrinterBytes);
    ASSERT_EQ(Lines.size(), static_cast<std::size_t>(NoticeBoxLines));
    for (int Line = 0; Line < NoticeBoxLines; ++Line) {
        EXPECT_EQ(Lines[static_cast<std::size_t>(Line)], NoticeBox[Line]);
        EXPECT_EQ(Lines[static_cast<std::size_t>(Line)].size(), 78u);
    }
}

TEST_F(MonthText, HaltOnScreenStopsTheTextAtThatLine) {
    OpenReportDevice(true);
    ReportFigures.Month = 2;
    HaltAtCheckpoint(3);  // the start, lines 1 and 2; then halt before line 3
    WriteMonthText(true);
    EXPECT_TRUE(ReportAborted);
    // Three checkpoints let the text go on and the fourth halts it, one question each.
    EXPECT_EQ(HeadlessWaitPages.size(), 4u);  // the questions only, no page pause
    const std::string Page = CurrentScreen();
    EXPECT_EQ(TrimmedRow(Page, 1), std::string(" ") + MonthTexts[1][0]);
    for (int Row = 3; Row <= 25; ++Row) EXPECT_EQ(TrimmedRow(Page, Row), "");
    EXPECT_TRUE(SubmittedPrinterJobs.empty());
}
