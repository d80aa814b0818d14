// Reading a driver file line by line. Only the main keywords are looked at:
// the filter lines (what the printer takes), the default encoding and page
// size, the paper dimensions and a text-only driver's lines and columns.
#include "system/printer_driver_file.h"

#include <cstdlib>

static std::string QuotedValue(std::string_view Line) {
    std::size_t Open = Line.find('"'), Close = Line.rfind('"');
    if (Open == std::string_view::npos || Close <= Open) return {};
    return std::string(Line.substr(Open + 1, Close - Open - 1));
}

static std::string PlainValue(std::string_view Line) {
    std::size_t Colon = Line.find(':');
    if (Colon == std::string_view::npos) return {};
    std::string_view Value = Line.substr(Colon + 1);
    std::size_t Start = Value.find_first_not_of(" \t"), End = Value.find_last_not_of(" \t\r");
    return Start == std::string_view::npos ? std::string() : std::string(Value.substr(Start, End - Start + 1));
}

// The option choice a line is about: "*PaperDimension A5/A5: ..." gives "A5".
static std::string ChoiceOf(std::string_view Line) {
    std::size_t Space = Line.find(' ');
    if (Space == std::string_view::npos) return {};
    std::string_view Rest = Line.substr(Space + 1);
    return std::string(Rest.substr(0, Rest.find_first_of("/:")));
}

std::string PrinterEncodingName(std::string_view Stored) {
    std::size_t Start = Stored.find_first_not_of(" \t"), End = Stored.find_last_not_of(" \t\r");
    Stored = Start == std::string_view::npos ? std::string_view() : Stored.substr(Start, End - Start + 1);
    for (std::string_view Prefix : {"Custom.", "custom."})
        if (Stored.starts_with(Prefix)) Stored.remove_prefix(Prefix.size());
    return std::string(Stored);
}

DriverFacts ReadDriverFile(std::string_view Ppd) {
    DriverFacts Facts;
    Facts.Found = true;
    std::vector<std::pair<std::string, int>> Lines, Columns;  // per page size
    bool HasFilter2 = false;
    std::vector<std::string> OldStyle;
    while (!Ppd.empty()) {
        std::size_t End = Ppd.find('\n');
        std::string_view Line = Ppd.substr(0, End);
        Ppd.remove_prefix(End == std::string_view::npos ? Ppd.size() : End + 1);
        if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
        if (Line.starts_with("*cupsFilter2:")) {
            // "source destination cost program": the printer takes the destination.
            std::string Value = QuotedValue(Line);
            std::size_t First = Value.find(' ');
            std::size_t Second = Value.find(' ', First + 1);
            if (First != std::string::npos) Facts.PrinterFormats.push_back(Value.substr(First + 1, Second - First - 1));
            HasFilter2 = true;
        } else if (Line.starts_with("*cupsFilter:")) {
            // "source cost program": a program of "-" passes the source on.
            std::string Value = QuotedValue(Line);
            std::size_t Space = Value.find(' '), Last = Value.rfind(' ');
            OldStyle.push_back(Value.substr(Last + 1) == "-" ? Value.substr(0, Space) : "*");
        } else if (Line.starts_with("*DefaultPrinterEncoding:")) {
            Facts.Encoding = PrinterEncodingName(PlainValue(Line));
        } else if (Line.starts_with("*DefaultPageSize:")) {
            Facts.DefaultPageSize = PlainValue(Line);
        } else if (Line.starts_with("*PaperDimension ")) {
            const std::string Size = QuotedValue(Line);
            char* Rest = nullptr;
            const double Width = std::strtod(Size.c_str(), &Rest);
            const double Height = std::strtod(Rest, nullptr);
            if (Width > 0 && Height > 0) Facts.PaperSizes.push_back({ChoiceOf(Line), Width, Height});
        } else if (Line.starts_with("*Default")) {
            std::string_view Key = Line.substr(8, Line.find(':') - 8);
            for (auto [Suffix, List] : {std::pair{std::string_view("NumLines"), &Lines},
                                        std::pair{std::string_view("NumColumns"), &Columns}})
                if (Key.size() > Suffix.size() && Key.ends_with(Suffix))
                    List->push_back({std::string(Key.substr(0, Key.size() - Suffix.size())),
                                     std::atoi(PlainValue(Line).c_str())});
        }
    }
    // Where there are both, cupsFilter2 lines are the ones the server uses;
    // a driver without any is a PostScript printer's, as the server has it.
    if (!HasFilter2) Facts.PrinterFormats = OldStyle;
    if (Facts.PrinterFormats.empty()) Facts.PrinterFormats.push_back("application/postscript");
    // The smallest of Letter, A4 and the default size, so that one sheet of
    // any of them holds the report.
    auto Smallest = [&](const std::vector<std::pair<std::string, int>>& List) {
        int Least = 0;
        for (const auto& [Size, Count] : List)
            if ((Size == "Letter" || Size == "A4" || Size == Facts.DefaultPageSize) && Count > 0 &&
                (!Least || Count < Least))
                Least = Count;
        return Least;
    };
    Facts.SheetLines = Smallest(Lines);
    Facts.SheetColumns = Smallest(Columns);
    return Facts;
}
