// Turning a job's bytes into plain text for the spooler's filters, fitting
// it to one sheet, and the pitch that fits it there: the usable area is that
// of the job's sheet, or, where it is not known, of the smaller of Letter and
// A4 in each direction (Letter is shorter, A4 narrower).
#include "system/printer_text_job.h"

#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "system/printer.h"
#include "system/utf8.h"

static constexpr double LetterHeightPoints = 792;
static constexpr double A4WidthPoints = 595;
// The pitches of a typewriter at their most open, and the densest that stay
// legible (type of about 6 points). A small sheet may need denser still: the
// report then stays on one sheet, in smaller type, up to the densest the
// filters draw.
static constexpr int LeastCharactersPerInch = 10, MostCharactersPerInch = 20;
static constexpr int LeastLinesPerInch = 6, MostLinesPerInch = 12;
static constexpr int DensestCharactersPerInch = 40, DensestLinesPerInch = 24;

static constexpr PrinterCharacterSet PlainCharacters() {
    PrinterCharacterSet Plain{};
    for (int Byte = 0; Byte < 256; ++Byte) {
        const bool Ascii = Byte >= 32 && Byte < 127;
        Plain.Glyphs[Byte] = Ascii ? static_cast<char32_t>(Byte) : Byte == 0 ? U' ' : U'?';
        Plain.LookAlikes[Byte] = static_cast<char>(Plain.Glyphs[Byte]);
    }
    return Plain;
}

// Set at start-up, before any job; constant until then, so that no order of
// start-up can undo the setting.
constinit static PrinterCharacterSet Characters = PlainCharacters();

void SetPrinterCharacterSet(const PrinterCharacterSet& Set) { Characters = Set; }

// The job up to its final form feed, when nothing but line ends follows it.
static std::string_view WithoutFinalFormFeed(std::string_view Bytes) {
    std::size_t FormFeed = Bytes.rfind('\f');
    if (FormFeed == std::string_view::npos) return Bytes;
    if (Bytes.find_first_not_of("\r\n", FormFeed + 1) != std::string_view::npos) return Bytes;
    return Bytes.substr(0, FormFeed);
}

// One line of the job, and whether a form feed (rather than a line end) ended it.
struct JobLine {
    std::string_view Bytes;
    bool EndsPage;
};

static std::vector<JobLine> SplitLines(std::string_view Rest) {
    std::vector<JobLine> Lines;
    while (!Rest.empty()) {
        std::size_t End = Rest.find_first_of("\r\n\f");
        if (End == std::string_view::npos) {
            Lines.push_back({Rest, false});
            break;
        }
        // A carriage return cannot be printed over its line in plain text:
        // alone or before a line feed, it ends the line.
        const char Separator = Rest[End];
        Lines.push_back({Rest.substr(0, End), Separator == '\f'});
        Rest.remove_prefix(End + 1);
        if (Separator == '\r' && !Rest.empty() && Rest.front() == '\n') Rest.remove_prefix(1);
    }
    return Lines;
}

static bool Blank(std::string_view Line) { return Line.find_first_not_of(std::string_view(" \0", 2)) == Line.npos; }

static int CountedLines(const std::vector<JobLine>& Lines) {
    return static_cast<int>(
        std::count_if(Lines.begin(), Lines.end(), [](const JobLine& Line) { return !Line.EndsPage; }));
}

static int Widest(const std::vector<JobLine>& Lines) {
    std::size_t Most = 0;
    for (const JobLine& Line : Lines) Most = std::max(Most, Line.Bytes.size());
    return static_cast<int>(Most);
}

// Leaves out top margin lines and left margin blanks until the lines fit.
static void FitToSheet(std::vector<JobLine>& Lines, int MostLines, int MostColumns) {
    int Excess = CountedLines(Lines) - MostLines;
    while (Excess > 0 && !Lines.empty() && Lines.front().Bytes.empty() && !Lines.front().EndsPage) {
        Lines.erase(Lines.begin());
        --Excess;
    }
    int Wider = Widest(Lines) - MostColumns;
    if (Wider <= 0) return;
    std::size_t Common = std::string_view::npos;
    for (const JobLine& Line : Lines)
        if (!Blank(Line.Bytes)) Common = std::min(Common, Line.Bytes.find_first_not_of(' '));
    if (Common == std::string_view::npos) Common = static_cast<std::size_t>(Wider);
    const std::size_t Cut = std::min(Common, static_cast<std::size_t>(Wider));
    for (JobLine& Line : Lines) Line.Bytes.remove_prefix(std::min(Cut, Line.Bytes.size()));
}

// For each byte, whether the printer's encoding has its glyph.
struct EncodingTable {
    bool Has[256];
};

static EncodingTable TableFor(const std::string& Encoding) {
    EncodingTable Table{};
    for (int Byte = 32; Byte < 127; ++Byte) Table.Has[Byte] = true;
    if (Encoding.empty() || Encoding == "ASCII") return Table;
    iconv_t Converter = iconv_open(Encoding.c_str(), "UTF-8");
    if (Converter == reinterpret_cast<iconv_t>(-1)) return Table;
    for (int Byte = 0; Byte < 256; ++Byte) {
        if (Table.Has[Byte] || Characters.Glyphs[Byte] < 0x80) continue;
        std::string Utf8;
        AppendUtf8(Utf8, Characters.Glyphs[Byte]);
        char Out[8];
        char* In = Utf8.data();
        char* To = Out;
        std::size_t InLeft = Utf8.size(), OutLeft = sizeof Out;
        iconv(Converter, nullptr, nullptr, nullptr, nullptr);
        Table.Has[Byte] = iconv(Converter, &In, &InLeft, &To, &OutLeft) != static_cast<std::size_t>(-1) && !InLeft;
    }
    iconv_close(Converter);
    return Table;
}

// Counts: the lines and the widest line (in characters) of the job's text.
static TextPrinterJob MakeJob(std::string_view Bytes, int MostLines, int MostColumns, const EncodingTable* Encoding,
                              int* LineCount = nullptr, int* ColumnCount = nullptr) {
    TextPrinterJob Job = {{}, false, LeastCharactersPerInch, LeastLinesPerInch, true};
    std::vector<JobLine> Lines = SplitLines(WithoutFinalFormFeed(Bytes));
    FitToSheet(Lines, MostLines, MostColumns);
    for (const JobLine& Line : Lines) {
        if (!Blank(Line.Bytes)) Job.Printable = true;
        for (unsigned char Byte : Line.Bytes) {
            if (!Encoding || Encoding->Has[Byte])
                AppendUtf8(Job.Text, Characters.Glyphs[Byte]);
            else
                Job.Text += Characters.LookAlikes[Byte] ? Characters.LookAlikes[Byte] : '?';
        }
        Job.Text += Line.EndsPage ? '\f' : '\n';
    }
    if (LineCount) *LineCount = CountedLines(Lines);
    if (ColumnCount) *ColumnCount = Widest(Lines);
    return Job;
}

// One line and column more than the text holds, so that rounding in the
// filter never pushes the last line onto a second sheet.
static int PitchFor(int Count, double Inches, int Least, int Densest) {
    return std::clamp(static_cast<int>(std::ceil((Count + 1) / Inches)), Least, Densest);
}

static double UsableInches(double Points) { return std::max(Points - 2 * TextJobPageMargin, 72.0) / 72; }

// What the densest legible pitch holds on the sheet, with the line and
// column to spare; at least what fits the report without its margins.
static int MostLinesOn(double Height) { return static_cast<int>(UsableInches(Height) * MostLinesPerInch) - 1; }
static int MostColumnsOn(double Width) { return static_cast<int>(UsableInches(Width) * MostCharactersPerInch) - 1; }

static int LinesPerInchFor(int Lines, double Height) {
    return PitchFor(Lines, UsableInches(Height), LeastLinesPerInch, DensestLinesPerInch);
}
static int CharactersPerInchFor(int Columns, double Width) {
    return PitchFor(Columns, UsableInches(Width), LeastCharactersPerInch, DensestCharactersPerInch);
}

bool TextFitsSheetReadably(int Lines, int Columns, double SheetWidth, double SheetHeight) {
    return LinesPerInchFor(Lines, SheetHeight) <= MostLinesPerInch &&
           CharactersPerInchFor(Columns, SheetWidth) <= MostCharactersPerInch;
}

TextPrinterJob MakeTextPrinterJob(std::string_view Bytes, double SheetWidth, double SheetHeight) {
    int Lines = 0, Columns = 0;
    TextPrinterJob Job = MakeJob(Bytes, MostLinesOn(SheetHeight), MostColumnsOn(SheetWidth), nullptr, &Lines, &Columns);
    Job.LinesPerInch = LinesPerInchFor(Lines, SheetHeight);
    Job.CharactersPerInch = CharactersPerInchFor(Columns, SheetWidth);
    Job.Readable = TextFitsSheetReadably(Lines, Columns, SheetWidth, SheetHeight);
    return Job;
}

TextPrinterJob MakeTextPrinterJob(std::string_view Bytes) {
    return MakeTextPrinterJob(Bytes, A4WidthPoints, LetterHeightPoints);
}

bool PrinterEncodingConvertible(const std::string& Encoding) {
    if (Encoding.empty() || Encoding == "ASCII") return true;
    iconv_t Converter = iconv_open(Encoding.c_str(), "UTF-8");
    if (Converter == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(Converter);
    return true;
}

TextPrinterJob MakeTextOnlyPrinterJob(std::string_view Bytes, const std::string& Encoding, int SheetLines,
                                      int SheetColumns) {
    const EncodingTable Table = TableFor(Encoding);
    const int Lines = SheetLines > 0 ? SheetLines : TextOnlySheetLines;
    const int Columns = std::min(SheetColumns > 0 ? SheetColumns : TextOnlySheetColumns, TextOnlySheetColumns);
    return MakeJob(Bytes, Lines, Columns, &Table);
}
