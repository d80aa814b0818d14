// Driving one report: the checks and preparations of a print, the figures,
// the ReportDevice, the top margin and the body, with a halt check between.
#include "report/produce_report.h"

#include <string>

#include "calendar/date_style.h"
#include "console/cell_screen.h"
#include "system/printer.h"
#include "report/printer_codes.h"
#include "report/report_body.h"
#include "report/report_device.h"
#include "report/report_figures.h"
#include "ui/key_waits.h"
#include "ui/message_window.h"
#include "ui/settings.h"

static constexpr uint8_t PrinterNotReadyBits = PrinterTimeOut | PrinterIoError | PrinterOutOfPaper;

void ShowPrinterProblem() {
    OpenMessageWindow(33, 3, 0, 15, "Printer Problem");
    WriteLine("Your printer is not responding.");
    WriteLine("Please check it, then try again.");
    WriteLine("kivora printer tells the reason.");
    WaitForKey();
}

bool PrinterReady() {
    if ((ReadPrinterStatus() & PrinterNotReadyBits) == 0) return true;
    ShowPrinterProblem();
    return false;
}

void PreparePrinter() {
    // The status test just made holds for the whole print: asking the server
    // again would only cost another round trip.
    const bool CodesGiven = PrinterCodesGiven(Settings.PrinterCodes);
    SetPrinterCodesInUse(CodesGiven);
    if (CodesGiven) SendPrinterCodes(Settings.PrinterCodes);
}

int ProgressWindowWidth(std::string_view MotherName) {
    // The text area is one column wider than the window's width. A line that
    // fills it exactly would wrap and push the last line out of the window,
    // so from a name of 30 characters on the window grows with the name.
    int Length = static_cast<int>(MotherName.size());
    return Length >= 30 ? Length + 3 : 30;
}

static void OpenProgressWindow(const PregnancyRecord& Record) {
    std::string Name = MotherNameText(Record);
    OpenMessageWindow(static_cast<uint8_t>(ProgressWindowWidth(Name)), 4, 0, 15, "");
    WriteLine("Printing report for ");
    WriteLine(Name + ".");
    WriteLine();
    WriteLine("press a key to stop printing");
}

// Everything after the device is open; returns early after a confirmed halt,
// which has already closed the device.
static void WriteReport(PregnancyRecord& Record, bool ToScreen) {
    if (ReportMustStop()) return;
    Margin = ToScreen ? 1 : Settings.LeftMargin;
    if (!ToScreen)
        for (int Line = 0; Line < Settings.TopMargin; ++Line) WriteReportLine();
    if (ReportMustStop()) return;
    WriteReportBody(Record, ToScreen);
    if (ReportMustStop()) return;
    CloseReportDevice();
}

void ProduceReport(PregnancyRecord& Record, bool ToScreen) {
    if (ReportMustStop()) return;
    if (ToScreen) {
        ClearWindow();
    } else {
        if (!PrinterReady()) return;
        PreparePrinter();
        HideCursor();
        OpenProgressWindow(Record);
    }
    ComputeReportFigures(Record);
    UseLongDateStyle();
    OpenReportDevice(ToScreen);
    if (!ToScreen) NoteProgressWindow();
    WriteReport(Record, ToScreen);
    // The spooler reports trouble only when the job is handed over; a print
    // that was lost is told like a printer that is not ready, never passed
    // over as if it had been printed.
    if (!ToScreen && ReportPrintLost) ShowPrinterProblem();
}
