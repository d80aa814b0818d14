// What a print tells the printer and asks of it: whether the job goes raw
// (the user's codes), one status test per print, and the watch of the job,
// whose trouble is told with the printer-problem window.
#include "system/printer.h"
#include "report/printer_codes.h"
#include "report/produce_report.h"
#include "report_fixture.h"

class PrintJobMode : public ReportTest {};

TEST_F(PrintJobMode, CodesDecideTheModeAndBlanksAreNoCodes) {
    struct ModeCase {
        const char* Codes;
        bool Raw;
        std::string FirstBytes;
    };
    const ModeCase Cases[] = {
        {"", false, "\r\n"},
        {"     ", false, "\r\n"},  // an empty field as the installation stores it
        {"27,18   ", true, "\x1b\x12 \r\n"},
        {"  27", true, "\x1b\r\n\r\n"},
    };
    for (const ModeCase& Case : Cases) {
        SCOPED_TRACE(std::string("\"") + Case.Codes + "\"");
        ResetCapturedPrinter();
        CapturedCodesInUse = !Case.Raw;  // must be told, not left over
        Settings.PrinterCodes = Case.Codes;
        Settings.TopMargin = 1;
        EXPECT_EQ(PrinterCodesGiven(Case.Codes), Case.Raw);
        PregnancyRecord Record = WorkedExampleRecord();
        ProduceReport(Record, false);
        EXPECT_EQ(CapturedCodesInUse, Case.Raw);
        EXPECT_EQ(SubmittedPrinterJobs.substr(0, Case.FirstBytes.size()), Case.FirstBytes);
        EXPECT_EQ(PrinterStatusTestCount, 1) << "one status test per print";
        EXPECT_EQ(WatchedPrinterJobCount, 1);
        EXPECT_TRUE(HeadlessWaitPages.empty());
    }
}

TEST_F(PrintJobMode, AJobTheSpoolerStopsIsAPrinterProblem) {
    CapturedJobGoesWrong = true;
    HeadlessKeys(" ");
    PregnancyRecord Record = WorkedExampleRecord();
    ProduceReport(Record, false);
    EXPECT_EQ(SubmittedPrinterJobCount, 1);
    ASSERT_EQ(HeadlessWaitPages.size(), 1u);
    EXPECT_NE(PageRowText(HeadlessWaitPages[0], 11).find(" Printer Problem "), std::string::npos);
    EXPECT_EQ(PageRowText(HeadlessWaitPages[0], 13, 23, 53), "Your printer is not responding.");
}
