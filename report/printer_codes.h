// The printer control codes of the settings, sent before a printed report.
#pragma once
#include <string_view>

// Codes is a list of numbers separated by commas or blanks. Each number below
// 256 (decimal or "$" and hexadecimal, the low 16 bits read as signed) goes
// out as one byte; any other item goes out as its text and a blank. A list
// whose last item is not empty is followed by a carriage return and a line
// feed. Every send is verified: a failure is a run-time error.
void SendPrinterCodes(std::string_view Codes);
// True when Codes holds anything but blanks. The installation stores an empty
// field as blanks, and blanks alone stand for no codes at all.
bool PrinterCodesGiven(std::string_view Codes);
