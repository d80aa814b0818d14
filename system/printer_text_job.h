// A print job made ready for the spooler's text filters: the report's code
// page 437 bytes as UTF-8 plain text, and the character and line pitch that
// put all of it on one sheet of Letter and of A4 alike.
#pragma once
#include <string>
#include <string_view>

struct TextPrinterJob {
    std::string Text;       // UTF-8, lines ended by line feeds
    bool Printable;         // false when it holds nothing but blanks and line ends
    int CharactersPerInch;  // for the spooler's "cpi" option
    int LinesPerInch;       // for its "lpi" option
};

// The blank border left on every side of the sheet, in points (1/72 inch):
// printers cannot print to the edge, and half an inch suits them all.
inline constexpr int TextJobPageMargin = 36;

// Line ends become line feeds; every other byte its glyph (code 0 a blank),
// except form feeds between pages. The final form feed, and the line end
// after it, are dropped: in this mode the spooler ends the page itself, and
// a form feed there would make it eject an empty sheet.
TextPrinterJob MakeTextPrinterJob(std::string_view Bytes);
