// What a queue's driver file (its PPD) says of the printer, read from the
// file's text alone: the formats the printer takes, its character encoding,
// its sheet sizes and their text lines and columns. No print server is
// needed; the queue lookup fetches the file and hands its text here.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A named sheet size, in points (1/72 inch), portrait.
struct PaperSize {
    std::string Name;
    double Width;
    double Height;
};

struct DriverFacts {
    bool Found = false;
    bool Missing = false;  // the server says the queue has none
    // What the printer takes; "*" a language of the driver's own. A driver
    // that names no filter at all is a PostScript printer's.
    std::vector<std::string> PrinterFormats;
    std::string Encoding = "ASCII";  // of a text-only printer, as iconv names it
    std::string DefaultPageSize = "Letter";
    std::vector<PaperSize> PaperSizes;
    int SheetLines = 0, SheetColumns = 0;  // of a text-only printer; 0 when it does not say
};

// Reads a driver file's text (lines ended by LF or CR LF).
DriverFacts ReadDriverFile(std::string_view Ppd);

// An encoding as the text-only driver stores it, as iconv names it: the
// "Custom." that lpadmin puts before a value that is not one of the driver's
// own choices is dropped.
std::string PrinterEncodingName(std::string_view Stored);
