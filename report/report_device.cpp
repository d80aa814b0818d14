// The report channel over the screen or the print job, the printer port, and
// the "Halt Printing?" question asked at the writers' checkpoints.
#include "report/report_device.h"

#include <string>

#include "console/cell_screen.h"
#include "console/keyboard.h"
#include "system/printer.h"
#include "report/report_text_output.h"
#include "ui/message_window.h"

ReportChannel ReportDevice = {false, true, false};
int16_t Margin = 1;
PrinterChannel PrinterPort = {false};
bool ReportAborted = false;
bool ReportPrintLost = false;
bool ReportDeviceIsText = false;

static constexpr uint8_t EscKey = 27;
static const char FormFeedLine[] = "\f\r\n";

void StartPrinterPort() { PrinterPort.Open = true; }

void OpenReportDevice(bool ToScreen) {
    CloseReportDevice();
    ReportDevice.OnScreen = ToScreen;
    ReportDevice.WriteFailed = false;
    ReportDevice.Open = true;
    ReportPrintLost = false;
}

// A key pressed while the progress window says "press a key to stop
// printing" is used up there: left waiting, the menu would take it as a
// command (a second print, the help screen).
static bool KeyEndsWatch() {
    if (!KeyPressed()) return false;
    while (KeyPressed()) ReadKey();
    return true;
}

void CloseReportDevice() {
    if (!ReportDevice.Open) return;
    ReportDevice.Open = false;
    if (ReportDeviceIsText) {
        ReportDeviceIsText = false;
        return;
    }
    if (ReportDevice.OnScreen) return;
    // A print that silently vanished would look like a success, so a failed
    // submission (or a write lost earlier, or a job the spooler stopped while
    // it was watched) is remembered for the print driver. A key pressed
    // meanwhile ends the watch: the user has gone on.
    bool Submitted = SubmitPrinterJob();
    if (!Submitted || ReportDevice.WriteFailed || !PrinterJobWentWell(KeyEndsWatch)) ReportPrintLost = true;
    // A key pressed while the job went out (and the watch, if any, had
    // already ended) answered the progress window too, not the menu.
    KeyEndsWatch();
}

void WriteToReport(std::string_view Text) {
    if (!ReportDevice.Open || Text.empty()) return;
    if (ReportDeviceIsText) {
        WriteReportText(Text);
        return;
    }
    if (ReportDevice.OnScreen) {
        WriteText(Text);
        return;
    }
    if (ReportDevice.WriteFailed) return;
    if (!WriteToPrinter(Text.data(), Text.size())) ReportDevice.WriteFailed = true;
}

void WriteReportLine(std::string_view Text) {
    WriteToReport(Text);
    WriteToReport("\r\n");
}

void WriteReportMargin() {
    if (Margin > 0) WriteToReport(std::string(static_cast<std::size_t>(Margin), ' '));
}

bool WriteToPrinterPort(std::string_view Bytes) {
    if (Bytes.empty()) return true;
    return WriteToPrinter(Bytes.data(), Bytes.size());
}

bool AskHaltPrinting() {
    uint8_t Key;
    for (;;) {
        // One character at a time: an extended key is two of them (0 and its
        // scan code), and each that is no answer beeps.
        Key = ReadKey();
        if (Key >= 'a' && Key <= 'z') Key = static_cast<uint8_t>(Key - 'a' + 'A');
        if (Key == 'Y' || Key == 'N' || Key == EscKey) break;
        Beep();
    }
    WriteLine(Key == 'Y' ? "Yes" : "No");
    return Key == 'Y';
}

bool CheckHaltPrinting() {
    // A text report has no terminal to read a key from.
    if (ReportDeviceIsText) return false;
    if (!KeyPressed()) return false;
    // However many keys were typed, they stand for one request to stop.
    while (KeyPressed()) ReadKey();
    // Restoring the screen leaves the cursor where the answer was written; a
    // view that goes on must go on where its text stopped.
    const int Column = WhereX(), Row = WhereY();
    OpenMessageWindow(32, 2, 0, 15, "Halt Printing?");
    WriteText("Stop printer now (Y or N) ");
    bool Halt = AskHaltPrinting();
    if (Halt) {
        ReportAborted = true;
        // The form feed ejects the page a halted print stopped on. A view on
        // the screen (or a report whose device is not open yet) has put
        // nothing on paper, and a form feed would only make the printer
        // eject an empty sheet.
        if (ReportDevice.Open && !ReportDevice.OnScreen) WriteToPrinterPort(FormFeedLine);
        CloseReportDevice();
    }
    RestoreScreen();
    GotoXY(Column, Row);
    return Halt;
}
