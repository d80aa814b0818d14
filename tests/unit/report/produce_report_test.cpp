// The print and view drivers: a whole print, the progress window, the printer problem window, halts.
#include "report/produce_report.h"

#include "system/printer.h"
#include "report/report_texts.h"
#include "report_fixture.h"

// Runs ProduceReport from settings and a record through to the finished print or view, with halts
// and printer trouble on the way. Each test prepares the settings, the printer state and the keys
// before the call, because the call runs to its end without returning to the test. Bytes gather in
// CapturedPrinterBytes and move to SubmittedPrinterJobs when the job is sent, so a completed print
// leaves the first empty. HeadlessWaitPages tells how often the user was asked or made to wait.
class ProduceReportTest : public ReportTest {};

static std::string PaperLine(const std::string& Text) { return Text + "\r\n"; }

TEST_F(ProduceReportTest, PrintOfTheWorkedExample) {
    Settings.LeftMargin = 10;
    Settings.TopMargin = 3;
    Settings.PrinterCodes = "27,18";
    PregnancyRecord Record = WorkedExampleRecord();
    ProduceReport(Record, false);

    const std::string M(10, ' ');
    // Codes 27 and 18 become the first two bytes and get a line end of their own; the other three
    // line ends are the top margin.
    std::string Expected = "\x1b\x12\r\n\r\n\r\n\r\n";
    for (int Line = 0; Line < NoticeBoxLines; ++Line) Expected += PaperLine(M + NoticeBox[Line]);
    Expected += PaperLine("");
    // The five trailing blanks count as text when the line is centred: 33 characters with margin
    // 10 get 32 blanks, and the 28 of the date line get 35.
    Expected += PaperLine(std::string(32, ' ') + "Kivora (tm) report for Verar     ");
    Expected += PaperLine(std::string(35, ' ') + "Monday, March 04, 1991.     ");
    Expected += PaperLine("");
    Expected += PaperLine(M + "This is the seventh day of Week 8, during Month 3, Trimester 1 of your");
    Expected += PaperLine(M + "pregnancy. Baby is 48 days old, and is due Tuesday, October 08, 1991, ");
    Expected += PaperLine(M + "218 days from today (most babies are born within a week of their due date).");
    Expected += PaperLine("");
    // The timeline's strings already hold one blank of margin, so a margin of 10 adds nine. Empty
    // lines get no margin at all.
    for (const std::string& Line : WorkedExampleTimeline)
        Expected += PaperLine(Line.empty() ? "" : std::string(9, ' ') + Line);
    Expected += PaperLine("");
    for (int Line = 0; Line < MonthTextLines; ++Line) Expected += PaperLine(M + MonthTexts[2][Line]);
    Expected += "\f\r\n";

    EXPECT_EQ(SubmittedPrinterJobCount, 1);
    EXPECT_EQ(SubmittedPrinterJobs, Expected);
    EXPECT_TRUE(CapturedPrinterBytes.empty());
    EXPECT_TRUE(HeadlessWaitPages.empty());
    // The codes line, three lines of top margin, 60 lines of report and the form feed. The 60 are
    // 12 of the notice box, 8 of heading and sentence, 10 of timeline, a blank and 29 of month
    // text.
    EXPECT_EQ(SplitLines(Expected).size(), 1u + 3u + 60u + 1u);
    // The progress window stays on the screen; the cursor is hidden.
    EXPECT_EQ(ScreenRowText(12, 25, 44), "Printing report for ");
    EXPECT_EQ(ScreenRowText(13, 25, 30), "Verar.");
    EXPECT_EQ(ScreenRowText(15, 25, 52), "press a key to stop printing");
    EXPECT_TRUE(ConsoleCursorShape & 0x2000);
}

TEST_F(ProduceReportTest, LongestNameWithAnyBytesFitsTheProgressWindow) {
    // The name shares its row with a full stop: 29 letters and the stop just fill the smallest
    // width, 30, and one letter more widens the window to 33.
    EXPECT_EQ(ProgressWindowWidth(""), 30);
    EXPECT_EQ(ProgressWindowWidth(std::string(29, 'a')), 30);
    EXPECT_EQ(ProgressWindowWidth(std::string(30, 'a')), 33);

    std::string Name;
    // Every second byte lies above 127, so the name must pass through window and report byte for
    // byte.
    for (int I = 0; I < MotherNameCapacity; ++I) Name += static_cast<char>(I % 2 ? 128 + I : 'A' + I);
    PregnancyRecord Record = WorkedExampleRecord();
    SetMotherName(Record, Name);
    // A negative top margin counts as none; the notice box is then the very first line.
    Settings.TopMargin = -3;
    ProduceReport(Record, false);
    // Window of width 33: text area from column 23, rows 12 to 16.
    EXPECT_EQ(ScreenRowText(12, 23, 42), "Printing report for ");
    EXPECT_EQ(ScreenRowText(13, 23, 53), Name + ".");
    EXPECT_EQ(ScreenRowText(15, 23, 50), "press a key to stop printing");
    std::vector<std::string> Lines = SplitLines(SubmittedPrinterJobs);
    ASSERT_GT(Lines.size(), 13u);
    EXPECT_EQ(Lines[0], std::string(" ") + NoticeBox[0]);  // no top margin
    // Twelve box lines and a blank come before the title, hence index 13.
    EXPECT_EQ(Lines[13], std::string(11, ' ') + "Kivora (tm) report for " + Name + "     ");
}

TEST_F(ProduceReportTest, PrinterProblemWindowWhenNotReady) {
    struct Case {
        uint8_t Status;
        bool Ready;
    };
    const Case Cases[] = {{0x00, true}, {0xD6, true}, {PrinterTimeOut, false}, {PrinterIoError, false},
                          {PrinterOutOfPaper, false}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(int(C.Status));
        HeadlessReset();
        CapturedPrinterStatus = C.Status;
        HeadlessKeys(" ");
        EXPECT_EQ(PrinterReady(), C.Ready);
        EXPECT_EQ(HeadlessWaitPages.size(), C.Ready ? 0u : 1u);
    }

    ResetCapturedPrinter();
    HeadlessReset();
    CapturedPrinterStatus = PrinterOutOfPaper;
    Settings.PrinterCodes = "27";
    HeadlessKeys(" ");
    const std::string Before = CurrentScreen();
    PregnancyRecord Record = WorkedExampleRecord();
    ProduceReport(Record, false);
    ASSERT_EQ(HeadlessWaitPages.size(), 1u);
    const std::string& Page = HeadlessWaitPages[0];
    EXPECT_NE(PageRowText(Page, 11).find(" Printer Problem "), std::string::npos);
    EXPECT_EQ(PageRowText(Page, 13, 23, 53), "Your printer is not responding.");
    EXPECT_EQ(PageRowText(Page, 14, 23, 54), "Please check it, then try again.");
    EXPECT_EQ(PageRowText(Page, 15, 23, 54), "kivora printer tells the reason.");
    EXPECT_EQ(PageRowText(Page, 17, 28, 52), " press a key to continue ");
    EXPECT_EQ(CurrentScreen(), Before);
    EXPECT_TRUE(CapturedPrinterBytes.empty());
    EXPECT_EQ(SubmittedPrinterJobCount, 0);
}

TEST_F(ProduceReportTest, LostPrintIsToldNotPassedOver) {
    // Here the writes fail, not the status test, so the trouble comes to light only after the
    // report was written. The test sets no printer codes, since a failed send of those ends the
    // program instead.
    CapturedPrinterFails = true;  // every byte of the report is lost
    HeadlessKeys(" ");
    PregnancyRecord Record = WorkedExampleRecord();
    ProduceReport(Record, false);
    EXPECT_EQ(SubmittedPrinterJobCount, 0);
    ASSERT_EQ(HeadlessWaitPages.size(), 1u);
    EXPECT_NE(PageRowText(HeadlessWaitPages[0], 11).find(" Printer Problem "), std::string::npos);
}

TEST_F(ProduceReportTest, HaltDuringTheViewSendsNothingToThePrinter) {
    PregnancyRecord Record = WorkedExampleRecord();
    // Checkpoints before the second bar row: three of the driver, six of the
    // body, the timeline's start and its first bar row.
    HaltAtCheckpoint(11);
    // Eleven checkpoints pass and the twelfth halts, which makes the twelve question pages below.
    ProduceReport(Record, true);
    EXPECT_TRUE(ReportAborted);
    EXPECT_EQ(HeadlessWaitPages.size(), 12u);  // the questions only
    EXPECT_TRUE(CapturedPrinterBytes.empty());
    EXPECT_EQ(SubmittedPrinterJobCount, 0);
    EXPECT_FALSE(ReportDevice.Open);
    const std::string Page = CurrentScreen();
    EXPECT_EQ(TrimmedRow(Page, 2), std::string(23, ' ') + "Kivora (tm) report for Verar");
    // Row 13 holds the first bar row, the last thing written; the rows under it must stay blank.
    EXPECT_EQ(TrimmedRow(Page, 13), " |             |             |         TERM");
    for (int Row = 14; Row <= 25; ++Row) EXPECT_EQ(TrimmedRow(Page, Row), "");
}

TEST_F(ProduceReportTest, HaltDuringThePrintEndsTheJobWithTheFormFeed) {
    Settings.LeftMargin = 10;
    Settings.TopMargin = 3;
    Settings.PrinterCodes = "27,18";
    PregnancyRecord Record = WorkedExampleRecord();
    // A full print with the same settings serves as the yardstick for the halted one.
    ProduceReport(Record, false);
    const std::string Full = SubmittedPrinterJobs;

    ResetCapturedPrinter();
    HeadlessReset();
    ReportAborted = false;
    // Checkpoints before the eighth month line: three of the driver, the
    // notice box's 13, the body's 16 up to the month text (8 of them in the
    // timeline), the month text's start and its first seven lines.
    HaltAtCheckpoint(40);
    ProduceReport(Record, false);
    EXPECT_TRUE(ReportAborted);
    EXPECT_EQ(SubmittedPrinterJobCount, 1);
    EXPECT_TRUE(CapturedPrinterBytes.empty());
    const std::string& Halted = SubmittedPrinterJobs;
    ASSERT_GE(Halted.size(), 3u);
    // Without the closing form feed and its line end, the halted job must be an exact beginning of
    // the full one.
    const std::string Printed = Halted.substr(0, Halted.size() - 3);
    EXPECT_EQ(Halted.substr(Printed.size()), "\f\r\n");
    EXPECT_EQ(Full.substr(0, Printed.size()), Printed);
    // Codes line, top margin, notice box, heading and sentence, timeline, blank, then seven month
    // lines: 42 in all.
    EXPECT_EQ(SplitLines(Printed).size(), 1u + 3u + 12u + 8u + 10u + 1u + 7u);
}

TEST_F(ProduceReportTest, HaltBeforeThePrintStartsPrintsNothing) {
    Settings.PrinterCodes = "27,18";
    PregnancyRecord Record = WorkedExampleRecord();
    // The waiting key raises the question at the first checkpoint and "y" answers it. Not even the
    // printer codes have gone out by then, so there is no job to end with a form feed.
    HeadlessTypeAhead("q");
    HeadlessKeys("y");
    ProduceReport(Record, false);
    EXPECT_TRUE(ReportAborted);
    EXPECT_TRUE(CapturedPrinterBytes.empty());
    EXPECT_EQ(SubmittedPrinterJobCount, 0);
}

// The report goes into the job at once, so the writers' checkpoints never
// see a key pressed during a print: the watch of the job asks the halt
// question instead, while the job is still being printed.
TEST_F(ProduceReportTest, AKeyWhileTheJobPrintsAsksToHalt) {
    struct WatchCase {
        const char* Name;
        const char* Answer;
        bool Cancelled;
    };
    for (const WatchCase& Case : {WatchCase{"Y cancels the job", "Y", true}, WatchCase{"N goes on", "N", false},
                                  WatchCase{"Esc goes on", "\x1b", false}}) {
        SCOPED_TRACE(Case.Name);
        ResetCapturedPrinter();
        HeadlessReset();
        ReportAborted = false;
        CapturedJobLooksGoing = 3;
        static const char* Answer;
        Answer = Case.Answer;
        // The key comes at the second look.
        static int Looks;
        Looks = 0;
        CapturedWatchLook = [] {
            if (++Looks != 2) return;
            HeadlessTypeAhead("x");
            HeadlessKeys(Answer);
        };
        PregnancyRecord Record = WorkedExampleRecord();
        ProduceReport(Record, false);
        EXPECT_EQ(SubmittedPrinterJobCount, 1);
        EXPECT_EQ(CapturedJobCancelled, Case.Cancelled);
        EXPECT_EQ(ReportAborted, Case.Cancelled);
        // The question waited for its answer; no "Printer Problem" followed.
        ASSERT_EQ(HeadlessWaitPages.size(), 1u);
        bool Asked = false;
        for (int Row = 1; Row <= 25; ++Row)
            Asked = Asked || PageRowText(HeadlessWaitPages[0], Row).find(" Halt Printing? ") != std::string::npos;
        EXPECT_TRUE(Asked);
        EXPECT_TRUE(HeadlessScriptEmpty());
        // The window tells what the watch waits for, in its empty line.
        EXPECT_EQ(ScreenRowText(14, 25, 47), "waiting for the printer");
        EXPECT_EQ(ScreenRowText(15, 25, 52), "press a key to stop printing");
    }
}
