// A job made ready for the spooler's text filters: line ends, the final form
// feed, code page 437 turned into UTF-8, and the pitch that fits one sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "console/code_page_437.h"
#include "system/printer_text_job.h"
#include "tests/case_names.h"

struct TextCase {
    const char* Name;
    std::string Bytes;
    std::string Text;
    bool Printable;
};

static void PrintTo(const TextCase& Case, std::ostream* Stream) { *Stream << Case.Name; }

class TextJobText : public testing::TestWithParam<TextCase> {};

TEST_P(TextJobText, BecomesPlainText) {
    GiveCodePage437ToPrinter();
    TextPrinterJob Job = MakeTextPrinterJob(GetParam().Bytes);
    EXPECT_EQ(Job.Text, GetParam().Text);
    EXPECT_EQ(Job.Printable, GetParam().Printable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextJobText,
    testing::Values(TextCase{"LineEnds", "a\r\nb\nc\rd", "a\nb\nc\nd\n", true},
                    TextCase{"FinalFormFeedDropped", "report\r\n\f\r\n", "report\n", true},
                    TextCase{"FormFeedWithTextAfterKept", "one\f\r\ntwo\r\n", "one\f\ntwo\n", true},
                    TextCase{"CodePage437AsUtf8", std::string("Verar \x82 \xcd\xba\xdb\r\n"),
                             "Verar \xc3\xa9 \xe2\x95\x90\xe2\x95\x91\xe2\x96\x88\n", true},
                    TextCase{"ControlBytesAsTheirGlyphs", std::string("\x01\x00x", 3), "\xe2\x98\xba x\n", true},
                    TextCase{"BlanksAndLineEndsOnly", std::string("\r\n  \r\n\0\f\r\n", 9), "\n  \n \n", false},
                    TextCase{"Empty", "", "", false}),
    NamedAfterCase());

static std::string Lines(int Count, int Width) {
    std::string Bytes;
    for (int Line = 0; Line < Count; ++Line) Bytes += std::string(static_cast<std::size_t>(Width), 'x') + "\r\n";
    return Bytes + "\f\r\n";
}

TEST(TextJobPitch, FitsTheReportOnOneSheetOfLetterAndA4) {
    // A sheet less the margins: Letter is 10 inches high, A4 7.26 inches wide.
    struct PitchCase {
        int Lines, Width, LinesPerInch, CharactersPerInch;
    };
    const PitchCase Cases[] = {
        {10, 40, 6, 10},    // a short text keeps the common pitch
        {60, 72, 7, 11},    // the report without top margin, a narrow left margin
        {63, 88, 7, 13},    // three lines of top margin, a left margin of ten
        {69, 88, 7, 13},    // the last count that 7 lines an inch hold with a line to spare
        {70, 88, 8, 13},
        {500, 300, 24, 40},  // beyond one sheet: as dense as the filters draw, then more sheets
    };
    for (const PitchCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Lines << " lines of " << Case.Width);
        TextPrinterJob Job = MakeTextPrinterJob(Lines(Case.Lines, Case.Width));
        EXPECT_EQ(Job.LinesPerInch, Case.LinesPerInch);
        EXPECT_EQ(Job.CharactersPerInch, Case.CharactersPerInch);
        // What the pitch holds on the usable area of the smaller sheet.
        if (Case.Lines < 500) {
            EXPECT_GT(Job.LinesPerInch * 10, Case.Lines);
            EXPECT_GT(Job.CharactersPerInch * (595 - 2 * TextJobPageMargin) / 72, Case.Width);
        }
    }
}

// A report with Margin blanks before each line and TopMargin empty lines.
static std::string Report(int TopMargin, int Margin, int Lines, int Width) {
    std::string Bytes;
    for (int Line = 0; Line < TopMargin; ++Line) Bytes += "\r\n";
    for (int Line = 0; Line < Lines; ++Line)
        Bytes += std::string(static_cast<std::size_t>(Margin), ' ') +
                 std::string(static_cast<std::size_t>(Width), 'x') + "\r\n";
    return Bytes + "\f\r\n";
}

static int LineCount(const std::string& Text) { return static_cast<int>(std::count(Text.begin(), Text.end(), '\n')); }

static int WidestLine(const std::string& Text) {
    std::size_t Widest = 0;
    for (std::size_t Start = 0, End; (End = Text.find('\n', Start)) != std::string::npos; Start = End + 1)
        Widest = std::max(Widest, End - Start);
    return static_cast<int>(Widest);
}

TEST(TextJobFit, MarginsTooLargeForASheetAreReduced) {
    struct FitCase {
        const char* Name;
        bool TextOnly;
        int TopMargin, Margin, Lines, Lines2, Width2;  // Lines2, Width2: what the sheet gets
    };
    const FitCase Cases[] = {
        {"filters: margins that fit stay", false, 3, 10, 61, 64, 88},
        {"filters: 60 lines of top margin", false, 60, 10, 61, 119, 88},
        {"filters: a left margin of 67", false, 3, 67, 61, 64, 144},
        {"text-only: the usual margins", true, 3, 10, 61, 64, 80},
        {"text-only: a top margin of 10", true, 10, 0, 61, 66, 78},
    };
    for (const FitCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Bytes = Report(Case.TopMargin, Case.Margin, Case.Lines, 78);
        TextPrinterJob Job =
            Case.TextOnly ? MakeTextOnlyPrinterJob(Bytes, "ASCII", 0, 0) : MakeTextPrinterJob(Bytes);
        EXPECT_EQ(LineCount(Job.Text), Case.Lines2);
        EXPECT_EQ(WidestLine(Job.Text), Case.Width2);
        // The report's own lines are all there, whole.
        EXPECT_EQ(std::count(Job.Text.begin(), Job.Text.end(), 'x'), Case.Lines * 78);
        if (!Case.TextOnly) {
            EXPECT_LE(Job.LinesPerInch, 12);
            EXPECT_LE(Job.CharactersPerInch, 20);
        }
    }
}

TEST(TextJobFit, ATextOnlyPrinterGetsWhatItsEncodingHas) {
    GiveCodePage437ToPrinter();
    struct EncodingCase {
        const char* Encoding;
        std::string Text;
    };
    const std::string Bytes = "Verar \x82 \xcd\xba\r\n";
    const EncodingCase Cases[] = {
        {"ASCII", "Verar e =|\n"},
        {"", "Verar e =|\n"},
        {"CP437", "Verar \xc3\xa9 \xe2\x95\x90\xe2\x95\x91\n"},
        {"ISO-8859-1", "Verar \xc3\xa9 =|\n"},
        {"no-such-encoding", "Verar e =|\n"},
    };
    for (const EncodingCase& Case : Cases) {
        SCOPED_TRACE(Case.Encoding);
        EXPECT_EQ(MakeTextOnlyPrinterJob(Bytes, Case.Encoding, 0, 0).Text, Case.Text);
    }
}

TEST(TextJobPitch, FitsTheJobsSheetFromA6ToLegalUprightOrTurned) {
    struct SheetCase {
        const char* Name;
        double Width, Height;  // points, as the sheet lies
        bool Readable;
    };
    const SheetCase Cases[] = {
        {"A6", 297, 420, false},        {"A5", 420, 595, true},      {"Executive", 522, 756, true},
        {"Legal", 612, 1008, true},     {"Letter turned", 792, 612, true}, {"A5 turned", 595, 420, false},
    };
    // The report with three lines of top margin and a left margin of ten.
    const std::string Bytes = Report(3, 10, 61, 78);
    for (const SheetCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TextPrinterJob Job = MakeTextPrinterJob(Bytes, Case.Width, Case.Height);
        const int Lines = LineCount(Job.Text), Width = WidestLine(Job.Text);
        // Every line and column, with the one to spare, within the sheet less its border.
        EXPECT_GT(Job.LinesPerInch * (Case.Height - 2 * TextJobPageMargin) / 72, Lines);
        EXPECT_GT(Job.CharactersPerInch * (Case.Width - 2 * TextJobPageMargin) / 72, Width);
        // About 6 points: 12 lines and 20 characters an inch.
        EXPECT_EQ(Job.Readable, Job.LinesPerInch <= 12 && Job.CharactersPerInch <= 20);
        EXPECT_EQ(Job.Readable, Case.Readable);
        EXPECT_EQ(TextFitsSheetReadably(61, 78, Case.Width, Case.Height), Case.Readable);
    }
}
