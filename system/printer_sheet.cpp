// Resolving the job's sheet. A media option may list several keywords
// (size, type, source: "A5,Plain"); the first that names a size counts.
#include "system/printer_sheet.h"

#include <algorithm>
#include <cstdlib>

static constexpr double PointsPerInch = 72, PointsPerMillimetre = 72 / 25.4;

// The names that drivers and lpoptions use for the common sizes.
struct CommonSize {
    const char* Name;
    double Width, Height;
};
// Portrait, in whole points. MediaSize turns to these last, so a driver's own dimensions for the
// same name win.
static constexpr CommonSize CommonSizes[] = {
    {"Letter", 612, 792}, {"Legal", 612, 1008}, {"Executive", 522, 756}, {"Statement", 396, 612},
    {"A3", 842, 1191},    {"A4", 595, 842},     {"A5", 420, 595},        {"A6", 297, 420},
    {"B5", 516, 729},     {"ISOB5", 499, 709},  {"Tabloid", 792, 1224},
};

// Setting bit 0x20 folds the case of ASCII letters and leaves digits and hyphens as they are, so
// "a4" equals "A4". The lengths are compared first because std::equal reads as many characters of
// Other as One has.
static bool SameName(std::string_view One, std::string_view Other) {
    return One.size() == Other.size() && std::equal(One.begin(), One.end(), Other.begin(), [](char A, char B) {
               return (A | 0x20) == (B | 0x20);
           });
}

// "class_name_WIDTHxHEIGHTunit", unit "mm" or "in".
static bool SelfDescribingSize(std::string_view Name, double& Width, double& Height) {
    std::size_t Underscore = Name.rfind('_');
    if (Underscore == std::string_view::npos || Name.size() < Underscore + 4) return false;
    // The copy gives strtod the terminating null it needs, which a string_view does not promise.
    const std::string Size(Name.substr(Underscore + 1));
    const bool Millimetres = Size.ends_with("mm"), Inches = Size.ends_with("in");
    if (!Millimetres && !Inches) return false;
    char* Rest = nullptr;
    const double W = std::strtod(Size.c_str(), &Rest);
    if (*Rest != 'x') return false;
    const double H = std::strtod(Rest + 1, &Rest);
    // The second number must end exactly where the two-letter unit begins, so stray characters
    // between them refuse the name. For "iso_a5_148x210mm" the numbers are 148 and 210, giving
    // about 419.5 by 595.3 points.
    if (W <= 0 || H <= 0 || Rest != Size.c_str() + Size.size() - 2) return false;
    const double Unit = Millimetres ? PointsPerMillimetre : PointsPerInch;
    Width = W * Unit;
    Height = H * Unit;
    return true;
}

// Width and Height are written only when a size is found.
bool MediaSize(std::string_view Name, const std::vector<PaperSize>& DriverSizes, double& Width, double& Height) {
    for (const PaperSize& Size : DriverSizes)
        if (SameName(Size.Name, Name)) {
            Width = Size.Width;
            Height = Size.Height;
            return true;
        }
    if (SelfDescribingSize(Name, Width, Height)) return true;
    for (const CommonSize& Size : CommonSizes)
        if (SameName(Size.Name, Name)) {
            Width = Size.Width;
            Height = Size.Height;
            return true;
        }
    return false;
}

// The first pair of that exact name wins. The pointer leads into Options and lasts only as long as
// that vector is unchanged; null means absent, as distinct from an empty value.
static const std::string* OptionValue(const std::vector<std::pair<std::string, std::string>>& Options,
                                      std::string_view Name) {
    for (const auto& [Key, Value] : Options)
        if (Key == Name) return &Value;
    return nullptr;
}

PrinterSheet ResolvePrinterSheet(const std::vector<std::pair<std::string, std::string>>& Options,
                                 const DriverFacts& Driver, const std::string& QueueDefault) {
    PrinterSheet Sheet = {"Letter", 612, 792, false, false};
    std::vector<std::string> Candidates;
    // Candidates keep this order of preference: "A5,Plain" under media puts A5, then Plain, ahead
    // of anything from PageSize.
    for (const char* Name : {"media", "PageSize", "PageRegion"})
        if (const std::string* Value = OptionValue(Options, Name)) {
            std::string_view Rest = *Value;
            while (!Rest.empty()) {
                std::size_t Comma = Rest.find(',');
                Candidates.emplace_back(Rest.substr(0, Comma));
                Rest.remove_prefix(Comma == std::string_view::npos ? Rest.size() : Comma + 1);
            }
        }
    // The default comes last, so it counts only when no option names a known size.
    Candidates.push_back(Driver.Found ? Driver.DefaultPageSize : QueueDefault);
    for (const std::string& Name : Candidates) {
        double Width = 0, Height = 0;
        if (!Name.empty() && MediaSize(Name, Driver.PaperSizes, Width, Height)) {
            Sheet = {Name, Width, Height, false, true};
            break;
        }
    }
    // 4 is landscape and 5 reverse landscape; "landscape" alone asks the same.
    const std::string* Orientation = OptionValue(Options, "orientation-requested");
    Sheet.Landscape = (Orientation && (*Orientation == "4" || *Orientation == "5" || *Orientation == "landscape" ||
                                       *Orientation == "reverse-landscape")) ||
                      OptionValue(Options, "landscape") != nullptr;
    // Swaps the sides only when they disagree with the orientation: A5 at 420 by 595 becomes 595
    // by 420 in landscape, and a driver size listed wider than high is turned upright for
    // portrait.
    if (Sheet.Landscape != (Sheet.Width > Sheet.Height)) std::swap(Sheet.Width, Sheet.Height);
    return Sheet;
}
