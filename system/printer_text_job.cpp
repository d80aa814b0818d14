// Turning a job's bytes into plain text for the spooler's filters, and the
// pitch that fits them on one sheet: the usable area is that of the smaller
// of Letter and A4 in each direction (Letter is shorter, A4 narrower).
#include "system/printer_text_job.h"

#include <algorithm>
#include <cmath>

#include "console/code_page_437.h"

static constexpr double LetterHeightPoints = 792;
static constexpr double A4WidthPoints = 595;
// The pitches of a typewriter at their most open, and the densest that stay legible.
static constexpr int LeastCharactersPerInch = 10, MostCharactersPerInch = 20;
static constexpr int LeastLinesPerInch = 6, MostLinesPerInch = 12;

// The job up to its final form feed, when nothing but line ends follows it.
static std::string_view WithoutFinalFormFeed(std::string_view Bytes) {
    std::size_t FormFeed = Bytes.rfind('\f');
    if (FormFeed == std::string_view::npos) return Bytes;
    if (Bytes.find_first_not_of("\r\n", FormFeed + 1) != std::string_view::npos) return Bytes;
    return Bytes.substr(0, FormFeed);
}

// The smallest whole pitch from Least to Most that fits Count in Inches.
static int PitchFor(int Count, double Inches, int Least, int Most) {
    int Pitch = static_cast<int>(std::ceil(Count / Inches));
    return std::clamp(Pitch, Least, Most);
}

TextPrinterJob MakeTextPrinterJob(std::string_view Bytes) {
    TextPrinterJob Job = {{}, false, LeastCharactersPerInch, LeastLinesPerInch};
    std::string_view Rest = WithoutFinalFormFeed(Bytes);
    int Lines = 0, Widest = 0;
    while (!Rest.empty()) {
        std::size_t End = Rest.find_first_of("\r\n\f");
        std::string_view Line = Rest.substr(0, End);
        if (Line.find_first_not_of(std::string_view(" \0", 2)) != std::string_view::npos) Job.Printable = true;
        Job.Text += CodePage437ToUtf8(Line);
        Widest = std::max(Widest, static_cast<int>(Line.size()));
        if (End == std::string_view::npos) {
            Job.Text += '\n';
            ++Lines;
            break;
        }
        // A carriage return cannot be printed over its line in plain text:
        // alone or before a line feed, it ends the line.
        const char Separator = Rest[End];
        Rest.remove_prefix(End + 1);
        if (Separator == '\r' && !Rest.empty() && Rest.front() == '\n') Rest.remove_prefix(1);
        Job.Text += Separator == '\f' ? '\f' : '\n';
        if (Separator != '\f') ++Lines;
    }
    // One line more than the text holds, so that rounding in the filter
    // never pushes the last line onto a second sheet.
    const double UsableHeight = (LetterHeightPoints - 2 * TextJobPageMargin) / 72;
    const double UsableWidth = (A4WidthPoints - 2 * TextJobPageMargin) / 72;
    Job.LinesPerInch = PitchFor(Lines + 1, UsableHeight, LeastLinesPerInch, MostLinesPerInch);
    Job.CharactersPerInch = PitchFor(Widest + 1, UsableWidth, LeastCharactersPerInch, MostCharactersPerInch);
    return Job;
}
