// Reading a queue's driver file from its text, the sheet a job is printed on,
// and the spooler's words on a job: no print server is needed for any of them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "system/printer_driver_file.h"
#include "system/printer_job_states.h"
#include "system/printer_sheet.h"
#include "tests/case_names.h"

// The start every driver file has.
static std::string Driver(const std::string& Lines) { return "*PPD-Adobe: \"4.3\"\r\n" + Lines; }

// One driver file's text and the facts expected from reading it. The rows fill the members by
// position, so reordering them here would shift the values in the table.
struct DriverCase {
    const char* Name;
    // Made by Driver(), which puts the heading line first. Some rows end their lines with a bare
    // newline and others with a carriage return as well; both must read alike.
    std::string Ppd;
    // Compared as a vector, so order counts. An old cupsFilter line that names a filter program
    // gives "*", while one with "-" gives the line's own type. Any cupsFilter2 lines replace the
    // old ones, and no filter line at all means PostScript.
    std::vector<std::string> Formats;
    // ASCII where the text names no encoding.
    std::string Encoding;
    // Letter where the text has no DefaultPageSize line.
    std::string DefaultPageSize;
    // Both are 0 where the text gives no counts. TextOnlyWithItsSheet defaults to Legal with 84
    // lines, yet expects 66 and 82: the smaller of Letter's 66 and A4's 70 lines, and of Letter's
    // 85 and A4's 82 columns. A5's 40 lines do not lower the result.
    int SheetLines, SheetColumns;
};

// gtest finds this through the argument's type, so it must stay in the same namespace as the
// struct; otherwise failures would show the object's raw bytes.
static void PrintTo(const DriverCase& Case, std::ostream* Stream) { *Stream << Case.Name; }

class DriverFile : public testing::TestWithParam<DriverCase> {};

TEST_P(DriverFile, SaysWhatThePrinterTakes) {
    const DriverCase& Case = GetParam();
    const DriverFacts Facts = ReadDriverFile(Case.Ppd);
    EXPECT_TRUE(Facts.Found);
    EXPECT_EQ(Facts.PrinterFormats, Case.Formats);
    EXPECT_EQ(Facts.Encoding, Case.Encoding);
    EXPECT_EQ(Facts.DefaultPageSize, Case.DefaultPageSize);
    EXPECT_EQ(Facts.SheetLines, Case.SheetLines);
    EXPECT_EQ(Facts.SheetColumns, Case.SheetColumns);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriverFile,
    testing::Values(
        DriverCase{"RawPassThrough", Driver("*cupsFilter: \"application/vnd.cups-raw 0 gziptoany\"\n"), {"*"},
                   "ASCII", "Letter", 0, 0},
        DriverCase{"PdfPassedOn", Driver("*cupsFilter: \"application/vnd.cups-pdf 0 -\"\n*DefaultPageSize: A4\n"),
                   {"application/vnd.cups-pdf"}, "ASCII", "A4", 0, 0},
        DriverCase{"Filter2LinesWinOverOldOnes",
                   Driver("*cupsFilter: \"application/vnd.cups-raster 0 rastertoy\"\n"
                          "*cupsFilter2: \"application/pdf application/pdf 0 -\"\n"
                          "*cupsFilter2: \"image/pwg-raster image/pwg-raster 10 -\"\n"),
                   {"application/pdf", "image/pwg-raster"}, "ASCII", "Letter", 0, 0},
        DriverCase{"NoFilterIsAPostScriptPrinter", Driver("*PSVersion: \"(3010.000) 0\"\n"),
                   {"application/postscript"}, "ASCII", "Letter", 0, 0},
        DriverCase{"TextOnlyWithItsSheet",
                   Driver("*cupsFilter2: \"text/plain text/plain 0 texttotext\"\r\n*DefaultPageSize: Legal\r\n"
                          "*DefaultLetterNumLines: 66\r\n*DefaultLegalNumLines: 84\r\n*DefaultA4NumLines: 70\r\n"
                          "*DefaultA5NumLines: 40\r\n*DefaultLetterNumColumns: 85\r\n*DefaultA4NumColumns: 82\r\n"
                          "*DefaultPrinterEncoding: CP437\r\n"),
                   {"text/plain"}, "CP437", "Legal", 66, 82},
        DriverCase{"EncodingStoredAsCustom", Driver("*cupsFilter: \"text/plain 0 texttotext\"\n"
                                                    "*DefaultPrinterEncoding: Custom.UTF-8\n"),
                   {"*"}, "UTF-8", "Letter", 0, 0}),
    NamedAfterCase());

// The text before the slash is the name and the label after it is dropped. "wide" is not a pair of
// numbers, so the third line adds no entry and two sizes remain.
TEST(DriverFile, KeepsThePaperDimensions) {
    const DriverFacts Facts = ReadDriverFile(Driver("*PaperDimension A5/A5: \"420 595\"\n"
                                                    "*PaperDimension Legal.Fullbleed/Legal (Borderless): \"612 1008\"\n"
                                                    "*PaperDimension Broken/Broken: \"wide\"\n"));
    // An assertion that ends the test, because the lines below index both entries.
    ASSERT_EQ(Facts.PaperSizes.size(), 2u);
    EXPECT_EQ(Facts.PaperSizes[0].Name, "A5");
    EXPECT_EQ(Facts.PaperSizes[0].Width, 420);
    EXPECT_EQ(Facts.PaperSizes[0].Height, 595);
    EXPECT_EQ(Facts.PaperSizes[1].Name, "Legal.Fullbleed");
    EXPECT_EQ(Facts.PaperSizes[1].Height, 1008);
}

// The "Custom." prefix goes whatever its case, and so do the blank before it and the carriage
// return after it. A plain name passes unchanged and an empty one stays empty.
TEST(DriverFile, EncodingNamesAsIconvHasThem) {
    EXPECT_EQ(PrinterEncodingName("Custom.UTF-8"), "UTF-8");
    EXPECT_EQ(PrinterEncodingName(" custom.ISO-8859-15\r"), "ISO-8859-15");
    EXPECT_EQ(PrinterEncodingName("CP850"), "CP850");
    EXPECT_EQ(PrinterEncodingName(""), "");
}

struct SheetCase {
    const char* Name;
    // The job's options as name and value pairs, both text, even for numbers such as the
    // orientation "4".
    std::vector<std::pair<std::string, std::string>> Options;
    std::string DefaultPageSize;  // the driver's; "" for a queue without a driver
    std::string QueueDefault;     // the server's media-default
    std::string Sheet;
    // In points, as the sheet is turned: A5 is 420 by 595, but the Landscape row expects 595 by
    // 420.
    double Width, Height;
    bool Landscape;
};

static void PrintTo(const SheetCase& Case, std::ostream* Stream) { *Stream << Case.Name; }

class JobSheet : public testing::TestWithParam<SheetCase> {};

TEST_P(JobSheet, ComesFromTheJobsMediaThenTheQueue) {
    const SheetCase& Case = GetParam();
    DriverFacts Driver;
    // With an empty page size Driver stays as constructed and gets no paper list, so the sheet has
    // to come from the options, the server's default or the Letter fallback.
    if (!Case.DefaultPageSize.empty()) {
        Driver.Found = true;
        Driver.DefaultPageSize = Case.DefaultPageSize;
        // Legal, Executive and A4 are left out of this list, yet rows ask for them with a driver
        // present, so their sizes must be found without its help.
        Driver.PaperSizes = {{"Letter", 612, 792}, {"A5", 420, 595}, {"Custom.Card", 200, 300}};
    }
    const PrinterSheet Sheet = ResolvePrinterSheet(Case.Options, Driver, Case.QueueDefault);
    EXPECT_EQ(Sheet.Name, Case.Sheet);
    // The tolerance covers rounding in the table: 105 mm is 105 / 25.4 * 72 = 297.64 points,
    // written there as 297.6.
    EXPECT_NEAR(Sheet.Width, Case.Width, 0.5);
    EXPECT_NEAR(Sheet.Height, Case.Height, 0.5);
    EXPECT_EQ(Sheet.Landscape, Case.Landscape);
}

// In "Plain,Executive,Tray1" the first word is no size and is passed over, so Executive gives 522
// by 756.
INSTANTIATE_TEST_SUITE_P(
    Cases, JobSheet,
    testing::Values(
        SheetCase{"QueueDefault", {}, "Letter", "", "Letter", 612, 792, false},
        SheetCase{"SavedMedia", {{"media", "A5"}}, "Letter", "", "A5", 420, 595, false},
        SheetCase{"SavedPageSize", {{"PageSize", "Legal"}}, "Letter", "", "Legal", 612, 1008, false},
        SheetCase{"MediaListFirstSizeCounts", {{"media", "Plain,Executive,Tray1"}}, "Letter", "", "Executive", 522,
                  756, false},
        SheetCase{"SelfDescribingName", {{"media", "iso_a6_105x148mm"}}, "Letter", "", "iso_a6_105x148mm", 297.6,
                  419.5, false},
        SheetCase{"InchesName", {{"media", "na_legal_8.5x14in"}}, "Letter", "", "na_legal_8.5x14in", 612, 1008,
                  false},
        SheetCase{"Landscape", {{"orientation-requested", "4"}}, "A5", "", "A5", 595, 420, true},
        SheetCase{"LandscapeOption", {{"landscape", "true"}, {"media", "A4"}}, "Letter", "", "A4", 842, 595, true},
        SheetCase{"WithoutADriverTheServersDefault", {}, "", "iso_a4_210x297mm", "iso_a4_210x297mm", 595.3, 841.9,
                  false},
        SheetCase{"UnknownSizeIsLetter", {{"media", "NoSuchSize"}}, "", "", "Letter", 612, 792, false}),
    NamedAfterCase());

struct LookCase {
    const char* Name;
    // Filled by position too. The fifth value counts documents: 0 fails even a completed job,
    // while -1 means the number was not given and does not. The last value turns a job still
    // connecting from Going to Failed.
    JobLook Look;
    JobFate Fate;
};

static void PrintTo(const LookCase& Case, std::ostream* Stream) { *Stream << Case.Name; }

class WatchLook : public testing::TestWithParam<LookCase> {};

// The state alone does not decide: a job in state 5 is Going while it prints, but Failed once the
// printer reports offline or its message says unreachable. Likewise state 3 fails when the reason
// is printer-stopped. Both sides are compared as integers, so a mismatch shows the enumerators'
// numbers.
TEST_P(WatchLook, JudgesTheJob) { EXPECT_EQ(static_cast<int>(JudgeJob(GetParam().Look)), static_cast<int>(GetParam().Fate)); }

// Job states: 3 pending, 4 held, 5 processing, 6 stopped, 7 cancelled, 8 aborted, 9 completed.
INSTANTIATE_TEST_SUITE_P(
    Cases, WatchLook,
    testing::Values(
        LookCase{"Completed", {9, "job-completed-successfully", "none", "", 1, false}, JobFate::Done},
        LookCase{"Pending", {3, "job-incoming", "none", "", 1, false}, JobFate::Going},
        LookCase{"StillPrinting", {5, "job-printing", "none", "Printing page 1", 1, false}, JobFate::Going},
        LookCase{"StillConnecting", {5, "job-printing", "connecting-to-device", "Connecting to printer.", 1, false},
                 JobFate::Going},
        LookCase{"ConnectingForTheWholeWatch", {5, "job-printing", "connecting-to-device", "", 1, true},
                 JobFate::Failed},
        LookCase{"PrinterOffline", {5, "job-printing", "offline-report", "", 1, false}, JobFate::Failed},
        LookCase{"PrinterUnreachable", {5, "job-printing", "none", "The printer is unreachable at this time.", 1, false},
                 JobFate::Failed},
        LookCase{"Stopped", {6, "job-stopped", "none", "Filter failed", 1, false}, JobFate::Failed},
        LookCase{"Held", {4, "job-hold-until-specified", "none", "", 1, false}, JobFate::Failed},
        LookCase{"Aborted", {8, "aborted-by-system", "none", "", 1, false}, JobFate::Failed},
        LookCase{"NoDocument", {9, "job-completed-successfully", "none", "", 0, false}, JobFate::Failed},
        LookCase{"DocumentsNotSaid", {9, "job-completed-successfully", "none", "", -1, false}, JobFate::Done},
        LookCase{"QueueStoppedUnderIt", {3, "printer-stopped", "none", "", 1, false}, JobFate::Failed}),
    NamedAfterCase());
