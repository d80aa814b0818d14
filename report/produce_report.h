// The print and view drivers: one report from start to end, on the screen or
// on paper, with the printer test, the control codes and the progress window.
#pragma once
#include <string_view>

#include "profile/pregnancy_record.h"

// The report of the record, on the screen (ToScreen) or the printer.
void ProduceReport(PregnancyRecord& Record, bool ToScreen);
// True when the printer reports ready; otherwise shows the "Printer Problem"
// window, waits for a key and gives false.
bool PrinterReady();
// Sends the printer codes, when the user has set any (blanks alone are none),
// and tells the printer whether the job is to go raw because of them.
void PreparePrinter();
// The "Printer Problem" window with its key wait.
void ShowPrinterProblem();
// Width of the progress window for a name: 30, or wider when "name." would
// fill the text area's whole row.
int ProgressWindowWidth(std::string_view MotherName);
