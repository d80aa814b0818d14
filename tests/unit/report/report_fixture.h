// Shared set-up of the report tests: the headless screen and keys, the
// captured printer, the report channel closed, and the worked example (Verar,
// pregnancy start 15 January 1991, today Monday 4 March 1991, Naegele's rule).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/date_style.h"
#include "console/cell_screen.h"
#include "system/printer_capture.h"
#include "system/system_date.h"
#include "console/terminal_headless.h"
#include "profile/pregnancy_record.h"
#include "report/report_device.h"
#include "report/report_figures.h"
#include "ui/interface_services.h"
#include "ui/settings.h"

inline PregnancyRecord WorkedExampleRecord() {
    PregnancyRecord Record = DefaultPregnancyRecord();
    SetMotherName(Record, "Verar");
    SetRecordDate(Record.PregnancyStart, 1991015);
    Record.UseNaegele = 1;
    Record.FirstChild = 1;
    return Record;
}

// The figures of the worked example, as the timeline and body read them.
inline void SetWorkedExampleFigures() {
    ReportFigures = {};
    ReportFigures.Today = 1991063;
    ReportFigures.Week = 8;
    ReportFigures.DayInWeek = 6;
    ReportFigures.Month = 3;
    ReportFigures.Trimester = 1;
    ReportFigures.Trimesters[0] = {1991001, 1991098};
    ReportFigures.Trimesters[1] = {1991099, 1991196};
    ReportFigures.Trimesters[2] = {1991197, 1991281};
    ReportFigures.DueDate = 1991281;
}

// The worked example's timeline with a margin of one blank.
inline const std::vector<std::string> WorkedExampleTimeline = {
    "    You are here",
    "         |",
    "  _______X________________________________",
    " |             |             |         TERM  ",
    " |             |             |           DUE (Naegele estimate)",
    " |             |             |           |",
    " 01/01/91      04/09/91      07/16/91    10/08/91",
    "",
    "      First        Second         Third",
    "    Trimester     Trimester     Trimester",
};

// Bytes split at each carriage return and line feed; a rest without a line
// end becomes the last element.
inline std::vector<std::string> SplitLines(const std::string& Bytes) {
    std::vector<std::string> Lines;
    std::size_t Start = 0;
    for (;;) {
        std::size_t End = Bytes.find("\r\n", Start);
        if (End == std::string::npos) break;
        Lines.push_back(Bytes.substr(Start, End - Start));
        Start = End + 2;
    }
    if (Start < Bytes.size()) Lines.push_back(Bytes.substr(Start));
    return Lines;
}

// The cell page as it stands now.
inline std::string CurrentScreen() { return std::string(reinterpret_cast<const char*>(ScreenPage), ScreenPageBytes); }

// A text without its trailing blanks (a screen cannot show them).
inline std::string Trimmed(std::string Text) {
    Text.erase(Text.find_last_not_of(' ') + 1);
    return Text;
}

inline std::string TrimmedRow(const std::string& Page, int Row) { return Trimmed(PageRowText(Page, Row)); }

// Scripts a user who presses a key at each of the next checkpoints and
// answers the question with N Noes times, then with Y: the report halts at
// checkpoint Noes + 1 from now.
inline void HaltAtCheckpoint(int Noes) {
    for (int I = 0; I < Noes; ++I) {
        HeadlessTypeAhead("k");
        HeadlessKeys("N");
    }
    HeadlessTypeAhead("k");
    HeadlessKeys("Y");
}

class ReportTest : public testing::Test {
protected:
    void SetUp() override {
        static bool Started = false;
        if (!Started) StartInterfaceServices();
        Started = true;
        HeadlessReset();
        ResetCapturedPrinter();
        ReportDevice = {false, ReportDestination::Screen, false};
        ReportAborted = false;
        ReportPrintLost = false;
        Margin = 1;
        Settings.PrimaryColour = 31;
        Settings.SecondaryColour = 112;
        Settings.LeftMargin = 1;
        Settings.TopMargin = 0;
        Settings.PrinterCodes.clear();
        ASSERT_TRUE(SetSystemDate(1991, 3, 4));
        UseShortDateStyle();
    }
};
