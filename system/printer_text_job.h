// A print job made ready for the spooler's text filters: the report's bytes
// as UTF-8 plain text, fitted to one sheet. For the filters that lay text out
// on a page (PDF, raster), the character and line pitch that put all of it on
// the job's sheet (or on one of Letter and of A4 alike, where the sheet is
// not known); for a text-only printer, at most as
// many columns and lines as its sheet holds, and only characters its
// encoding has (the others as their nearest ASCII).
#pragma once
#include <string>
#include <string_view>

struct TextPrinterJob {
    std::string Text;       // UTF-8, lines ended by line feeds
    bool Printable;         // false when it holds nothing but blanks and line ends
    int CharactersPerInch;  // for the spooler's "cpi" option
    int LinesPerInch;       // for its "lpi" option
    bool Readable;          // the pitch keeps the type at about 6 points or more
};

// The blank border left on every side of the sheet, in points (1/72 inch):
// printers cannot print to the edge, and half an inch suits them all.
inline constexpr int TextJobPageMargin = 36;

// A text-only printer's sheet, in characters: the most a report may take.
inline constexpr int TextOnlySheetColumns = 80;
inline constexpr int TextOnlySheetLines = 66;

// Line ends become line feeds; every other byte its glyph (code 0 a blank),
// except form feeds between pages. The final form feed, and the line end
// after it, are dropped: in this mode the spooler ends the page itself, and
// a form feed there would make it eject an empty sheet. Where the report is
// longer or wider than one sheet can take, empty lines at its top and blanks
// at the start of every line (its margins) are left out until it fits.
// The sheet is given as it lies, in points; without one, the smaller of
// Letter and A4 in each direction.
TextPrinterJob MakeTextPrinterJob(std::string_view Bytes);
TextPrinterJob MakeTextPrinterJob(std::string_view Bytes, double SheetWidth, double SheetHeight);
// Whether text of Lines lines and Columns columns fits the sheet readably:
// at about 6 points or more.
bool TextFitsSheetReadably(int Lines, int Columns, double SheetWidth, double SheetHeight);
// Whether this computer can convert text to the encoding (as iconv names it).
bool PrinterEncodingConvertible(const std::string& Encoding);
// The same for a text-only printer with the given character encoding (as
// the text-only driver names it, "ASCII" when unknown) and sheet (0 for the
// usual 80 columns and 66 lines). The pitch is of no use there.
TextPrinterJob MakeTextOnlyPrinterJob(std::string_view Bytes, const std::string& Encoding, int SheetLines,
                                      int SheetColumns);
