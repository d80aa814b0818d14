// The report channel's third destination beside the screen and the printer:
// the report as plain text, collected for standard output. Lines end with LF
// and their code page 437 characters come out as UTF-8.
#pragma once
#include <string>
#include <string_view>

// Starts an empty text (the ReportDevice does this when it opens on text).
void StartReportText();
// Takes what the report's writers send. A piece that is exactly a line end
// ends the line; every other byte is a code page 437 character and comes out
// as its UTF-8 glyph, so no control byte of a damaged profile reaches the
// output.
void WriteReportText(std::string_view Text);
// Ends a line left unfinished and gives the whole text.
std::string FinishReportText();
