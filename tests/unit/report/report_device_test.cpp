// The halt check and the report channel: answers, bursts of keys, halts on paper and screen, lost writes.
#include "report/report_device.h"

#include "console/keyboard.h"
#include "report_fixture.h"

// Tries CheckHaltPrinting and the report channel it closes. A key that is already waiting
// (HeadlessTypeAhead) brings up the question, and the keys read after that (HeadlessKeys) answer
// it. A yes sets ReportAborted and closes the device, which on paper ends the job with a form feed
// and on the screen leaves the printer alone. The last test follows a failed write up to the close
// and the next opening.
class HaltCheck : public ReportTest {};

TEST_F(HaltCheck, NoKeyWaitingGoesOnWithoutAQuestion) {
    EXPECT_FALSE(CheckHaltPrinting());
    EXPECT_TRUE(HeadlessWaitPages.empty());
    EXPECT_FALSE(ReportAborted);
}

TEST_F(HaltCheck, AnswersToTheQuestion) {
    struct Case {
        const char* Answer;
        bool Halts;
        int Beeps;
    };
    // Escape counts as no, without a beep. In "7qn" the 7 and the q beep and the n goes on, hence
    // two beeps.
    const Case Cases[] = {{"Y", true, 0}, {"y", true, 0}, {"N", false, 0}, {"n", false, 0},
                          {"\x1b", false, 0}, {"xY", true, 1}, {"7qn", false, 2}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Answer);
        HeadlessReset();
        // Cleared for each case, so that one that goes on is not judged by the halt before it.
        ReportAborted = false;
        // The waiting key only raises the question. It is thrown away, not read as an answer, or
        // every case would count one more beep.
        HeadlessTypeAhead("k");
        HeadlessKeys(C.Answer);
        const std::string Before = CurrentScreen();
        EXPECT_EQ(CheckHaltPrinting(), C.Halts);
        EXPECT_EQ(ReportAborted, C.Halts);
        EXPECT_EQ(HeadlessBellCount, C.Beeps);
        EXPECT_TRUE(HeadlessScriptEmpty());
        const std::string& Asked = HeadlessWaitPages.at(0);
        EXPECT_NE(PageRowText(Asked, 11).find(" Halt Printing? "), std::string::npos);
        EXPECT_NE(PageRowText(Asked, 13).find("Stop printer now (Y or N) "), std::string::npos);
        // The window is gone again.
        EXPECT_EQ(CurrentScreen(), Before);
    }
}

// An extended key is read as its two characters, 0 and the scan code: neither
// is an answer, and each beeps.
TEST_F(HaltCheck, ExtendedKeyBeepsForBothOfItsCharacters) {
    for (uint8_t ScanCode : {ScanUp, ScanF1, ScanCtrlRight}) {
        SCOPED_TRACE(static_cast<int>(ScanCode));
        HeadlessReset();
        HeadlessTypeAhead("k");
        HeadlessExtendedKey(ScanCode);
        HeadlessKeys("n");
        EXPECT_FALSE(CheckHaltPrinting());
        EXPECT_EQ(HeadlessBellCount, 2);
        EXPECT_TRUE(HeadlessScriptEmpty());
    }
}

// A paste is no answer and no request to stop: it is passed over without a beep.
TEST_F(HaltCheck, PasteIsIgnored) {
    HeadlessPaste("yes");
    EXPECT_FALSE(CheckHaltPrinting());
    EXPECT_TRUE(HeadlessWaitPages.empty());
    HeadlessReset();
    HeadlessTypeAhead("k");
    // Even a pasted Y must not halt the print; the typed n is what ends the question.
    HeadlessPaste("Y");
    HeadlessKeys("n");
    EXPECT_FALSE(CheckHaltPrinting());
    EXPECT_EQ(HeadlessBellCount, 0);
    EXPECT_TRUE(HeadlessScriptEmpty());
}

TEST_F(HaltCheck, KeysTypedInABurstAskOnce) {
    HeadlessTypeAhead("abcdef");
    HeadlessKeys("N");
    EXPECT_FALSE(CheckHaltPrinting());
    EXPECT_EQ(HeadlessWaitPages.size(), 1u);
    EXPECT_EQ(HeadlessBellCount, 0);
    // The first check empties the whole burst. Keys left over would beep as wrong answers or raise
    // the question again at the next checkpoint.
    EXPECT_FALSE(KeyPressed());
    EXPECT_FALSE(CheckHaltPrinting());
}

TEST_F(HaltCheck, HaltOnPaperEndsTheJobWithAFormFeed) {
    OpenReportDevice(false);
    WriteReportLine("first line");
    HeadlessTypeAhead(" ");
    HeadlessKeys("Y");
    EXPECT_TRUE(CheckHaltPrinting());
    EXPECT_FALSE(ReportDevice.Open);
    EXPECT_EQ(SubmittedPrinterJobCount, 1);
    EXPECT_EQ(SubmittedPrinterJobs, "first line\r\n\f\r\n");
    // Once the device is closed, a line is dropped and does not begin a new job.
    WriteReportLine("after the halt");
    EXPECT_TRUE(CapturedPrinterBytes.empty());
}

TEST_F(HaltCheck, HaltOnScreenSendsNothingToThePrinter) {
    OpenReportDevice(true);
    WriteReportLine("on the screen");
    HeadlessTypeAhead(" ");
    HeadlessKeys("Y");
    EXPECT_TRUE(CheckHaltPrinting());
    EXPECT_FALSE(ReportDevice.Open);
    EXPECT_TRUE(CapturedPrinterBytes.empty());
    EXPECT_EQ(SubmittedPrinterJobCount, 0);
    EXPECT_EQ(PageRowText(CurrentScreen(), 1, 1, 13), "on the screen");
}

TEST_F(HaltCheck, FailedWriteLosesTheRestAndIsToldAtClose) {
    OpenReportDevice(false);
    WriteReportLine("kept");
    CapturedPrinterFails = true;
    WriteReportLine("lost");
    CapturedPrinterFails = false;
    // The printer works again here, yet the line is still dropped: after one failed write nothing
    // more goes out, so the paper cannot have a gap in its middle.
    WriteReportLine("lost as well");
    EXPECT_EQ(CapturedPrinterBytes, "kept\r\n");
    CloseReportDevice();
    // What was written before the failure is still sent at the close, and ReportPrintLost records
    // that the print is incomplete.
    EXPECT_EQ(SubmittedPrinterJobs, "kept\r\n");
    EXPECT_TRUE(ReportPrintLost);
    // Opening the device clears the flag, so one lost print does not mark the next.
    OpenReportDevice(false);
    EXPECT_FALSE(ReportPrintLost);
}
