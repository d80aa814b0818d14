// A job made ready for the spooler's text filters: line ends, the final form
// feed, code page 437 turned into UTF-8, and the pitch that fits one sheet.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/code_page_437.h"
#include "system/printer.h"
#include "system/printer_text_job.h"
#include "tests/case_names.h"

// The program's character set, as start-up hands it to the printer.
static void UseCodePage437() {
    PrinterCharacterSet Characters;
    for (int Byte = 0; Byte < 256; ++Byte) {
        Characters.Glyphs[Byte] = CodePage437Glyphs[Byte];
        Characters.LookAlikes[Byte] = CodePage437LookAlikes[Byte].Ascii;
    }
    SetPrinterCharacterSet(Characters);
}

struct TextCase {
    const char* Name;
    std::string Bytes;
    std::string Text;
    bool Printable;
};

static void PrintTo(const TextCase& Case, std::ostream* Stream) { *Stream << Case.Name; }

class TextJobText : public testing::TestWithParam<TextCase> {};

TEST_P(TextJobText, BecomesPlainText) {
    UseCodePage437();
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
        {500, 300, 12, 20},  // beyond one sheet: as dense as stays legible, then more sheets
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
