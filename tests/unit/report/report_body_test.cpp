// The report body: the worked example, the countdown around the due date, centring, a halt on paper.
#include "report/report_body.h"

#include "report/produce_report.h"
#include "report/report_texts.h"
#include "report_fixture.h"

// Checks the report's heading, sentence and timeline, once through ProduceReport on the screen and
// otherwise by calling WriteReportBody for paper. A direct call needs ComputeReportFigures before
// it, because the figures depend on the record and on today's date, and an open report device to
// take the lines. The phrase and centring helpers are tried on their own with values at their
// limits.
class ReportBody : public ReportTest {};

TEST_F(ReportBody, WorkedExampleOnScreen) {
    PregnancyRecord Record = WorkedExampleRecord();
    HeadlessKeys("   ");
    ProduceReport(Record, true);
    ASSERT_EQ(HeadlessWaitPages.size(), 3u);  // after the timeline, then two pages of month 3
    const std::string& Page = HeadlessWaitPages[0];
    const std::vector<std::string> Expected = {
        "",
        std::string(23, ' ') + "Kivora (tm) report for Verar",
        std::string(26, ' ') + "Monday, March 04, 1991.",
        "",
        "",
        " This is the seventh day of Week 8, during Month 3, Trimester 1 of your",
        " pregnancy. Baby is 48 days old, and is due Tuesday, October 08, 1991,",
        " 218 days from today (most babies are born within a week of their due date).",
        "",
    };
    // The heading and sentence fill rows 1 to 9, the timeline rows 10 to 19. The view has no
    // notice box, so the report starts at the top.
    for (std::size_t Row = 0; Row < Expected.size(); ++Row) EXPECT_EQ(TrimmedRow(Page, int(Row) + 1), Expected[Row]);
    for (std::size_t Row = 0; Row < WorkedExampleTimeline.size(); ++Row)
        EXPECT_EQ(TrimmedRow(Page, int(Row) + 10), Trimmed(WorkedExampleTimeline[Row]));
    EXPECT_EQ(TrimmedRow(Page, 20), "");
    EXPECT_EQ(TrimmedRow(HeadlessWaitPages[1], 1), Trimmed(std::string(" ") + MonthTexts[2][0]));
    EXPECT_TRUE(CapturedPrinterBytes.empty());
    EXPECT_EQ(SubmittedPrinterJobCount, 0);
}

TEST_F(ReportBody, CountdownAroundTheDueDate) {
    struct Case {
        uint16_t Month, Day;
        const char* Starts;
    };
    // The due date is October 8. The phrase for yesterday ends in a blank of its own, so two stand
    // before the bracket.
    const Case Cases[] = {{10, 6, " 2 days from today (most"}, {10, 7, " Tomorrow ! (most"},
                          {10, 8, " T O D A Y ! (most"},        {10, 9, " Yesterday  (most"},
                          {10, 10, " 2 days ago (most"}};
    PregnancyRecord Record = WorkedExampleRecord();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Starts);
        ResetCapturedPrinter();
        // Today's date must be set before the figures are computed, or the countdown would belong
        // to the case before.
        ASSERT_TRUE(SetSystemDate(1991, C.Month, C.Day));
        ComputeReportFigures(Record);
        OpenReportDevice(false);
        WriteReportBody(Record, false);
        std::vector<std::string> Lines = SplitLines(CapturedPrinterBytes);
        ASSERT_GT(Lines.size(), 18u);
        EXPECT_EQ(Lines[18].rfind(C.Starts, 0), 0u) << Lines[18];
        EXPECT_EQ(Lines.back(), "\f");
    }
}

TEST_F(ReportBody, DuePhrases) {
    // The lowest 16-bit value has no positive counterpart in 16 bits, so the sign must be dropped
    // in a wider type.
    EXPECT_EQ(DuePhrase(-32768), "32768 days ago");
    EXPECT_EQ(DuePhrase(-150), "150 days ago");
    EXPECT_EQ(DuePhrase(-100), "100 days ago");
    EXPECT_EQ(DuePhrase(-2), "2 days ago");
    EXPECT_EQ(DuePhrase(-1), "Yesterday ");
    EXPECT_EQ(DuePhrase(0), "T O D A Y !");
    EXPECT_EQ(DuePhrase(1), "Tomorrow !");
    EXPECT_EQ(DuePhrase(274), "274 days from today");
    EXPECT_EQ(IntToText(-7), "-7");
}

TEST_F(ReportBody, CentringKeepsAtLeastOneBlank) {
    struct Case {
        int16_t WithMargin;
        std::size_t Length, Blanks;
    };
    // The blanks fit (78 - length) / 2, rounded down, plus the margin, and at least 1. Length 33
    // with margin 10 gives 22 + 10 = 32; length 100 would give less than nothing and gets 1.
    const Case Cases[] = {{1, 28, 26}, {0, 78, 1}, {10, 100, 1}, {10, 33, 32}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Length);
        ResetCapturedPrinter();
        OpenReportDevice(false);
        Margin = C.WithMargin;
        WriteCentred(std::string(C.Length, '*'));
        EXPECT_EQ(CapturedPrinterBytes, std::string(C.Blanks, ' ') + std::string(C.Length, '*') + "\r\n");
    }
}

TEST_F(ReportBody, HaltOnPaperStopsBeforeTheNextSection) {
    PregnancyRecord Record = WorkedExampleRecord();
    ComputeReportFigures(Record);
    OpenReportDevice(false);
    Margin = 10;
    WriteReportLine();      // the top margin
    HeadlessTypeAhead("x");  // seen at the notice box's first checkpoint
    HeadlessKeys("Y");
    WriteReportBody(Record, false);
    EXPECT_TRUE(ReportAborted);
    EXPECT_EQ(SubmittedPrinterJobCount, 1);
    // The top margin line was already written, so the job is sent with it and the form feed; no
    // line of the notice box got in.
    EXPECT_EQ(SubmittedPrinterJobs, "\r\n\f\r\n");
    EXPECT_TRUE(CapturedPrinterBytes.empty());
}
