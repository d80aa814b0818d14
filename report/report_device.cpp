// The report channel over the screen, the print job or text, the printer
// port, and the "Halt Printing?" question asked at the writers' checkpoints.
#include "report/report_device.h"

#include <chrono>
#include <string>

#include "calendar/ascii_case.h"
#include "console/cell_screen.h"
#include "console/code_page_437.h"
#include "console/keyboard.h"
#include "system/printer.h"
#include "report/report_text_sink.h"
#include "ui/message_window.h"

ReportChannel ReportDevice = {false, ReportDestination::Screen, false};
int16_t Margin = 1;
PrinterChannel PrinterPort = {false};
bool ReportAborted = false;
bool ReportPrintLost = false;

static constexpr uint8_t EscKey = 27;
static const char FormFeedLine[] = "\f\r\n";
static const char WaitingLine[] = "waiting for the printer";
static constexpr int WaitingRow = 3;  // the progress window's empty line

// The progress window of the print under way: its text area and colour, and
// when it came up.
struct ProgressWindow {
    bool Shown;
    bool Waiting;  // says that the watch waits for the printer
    TextWindow Area;
    uint8_t Attr;
    std::chrono::steady_clock::time_point Since;
};
static ProgressWindow Progress = {};

void StartPrinterPort() {
    PrinterPort.Open = true;
    // The printer's text jobs print the report's characters as the screen shows them.
    GiveCodePage437ToPrinter();
}

void OpenReportDevice(ReportDestination Destination) {
    CloseReportDevice();
    if (Destination == ReportDestination::Text) StartReportText();
    ReportDevice.Destination = Destination;
    ReportDevice.WriteFailed = false;
    ReportDevice.Open = true;
    ReportPrintLost = false;
    Progress.Shown = false;
}

void NoteProgressWindow() {
    Progress = {true, false, OutputWindow, TextAttr, std::chrono::steady_clock::now()};
}

static void ShowWaitingForPrinter() {
    if (!Progress.Shown || Progress.Waiting) return;
    Progress.Waiting = true;
    const TextWindow Current = OutputWindow;
    RestoreWindowCorners(Progress.Area);
    PutCells(1, WaitingRow, WaitingLine, Progress.Attr);
    RestoreWindowCorners(Current);
}

// The "Halt Printing?" question over whatever the screen shows; true for Y.
static bool AskHaltQuestion() {
    // Restoring the screen leaves the cursor where the answer was written; a
    // view that goes on must go on where its text stopped.
    const int Column = WhereX(), Row = WhereY();
    OpenMessageWindow(32, 2, 0, 15, "Halt Printing?");
    WriteText("Stop printer now (Y or N) ");
    const bool Halt = AskHaltPrinting();
    RestoreScreen();
    GotoXY(Column, Row);
    return Halt;
}

// A key pressed while the progress window says "press a key to stop
// printing" is used up there: left waiting, the menu would take it as a
// command (a second print, the help screen).
static bool KeyEndsWatch() {
    if (!KeyPressed()) return false;
    while (KeyPressed()) ReadKey();
    return true;
}

// Between two looks at the job. The report went into the job at once, so
// the writers' checkpoints saw no key: while the job is still being printed
// a key asks the halt question here, and Y cancels the job in the spooler.
// Once it is done (or after a halt already confirmed) a key only ends the
// watch.
static WatchStep AskDuringWatch(bool JobGoing) {
    if (JobGoing && !ReportAborted) ShowWaitingForPrinter();
    if (!KeyPressed()) return WatchStep::GoOn;
    while (KeyPressed()) ReadKey();
    if (!JobGoing || ReportAborted) return WatchStep::Stop;
    if (!AskHaltQuestion()) return WatchStep::GoOn;
    ReportAborted = true;
    return WatchStep::CancelJob;
}

void CloseReportDevice() {
    if (!ReportDevice.Open) return;
    ReportDevice.Open = false;
    if (ReportDevice.Destination != ReportDestination::Printer) return;
    // A print that silently vanished would look like a success, so a failed
    // submission (or a write lost earlier, or a job the spooler stopped while
    // it was watched) is remembered for the print driver. A key pressed
    // meanwhile ends the watch: the user has gone on.
    bool Submitted = SubmitPrinterJob();
    const auto HoldUntil = Progress.Shown ? Progress.Since + std::chrono::milliseconds(ProgressWindowMilliseconds)
                                          : std::chrono::steady_clock::time_point{};
    if (!Submitted || ReportDevice.WriteFailed || !PrinterJobWentWell(AskDuringWatch, HoldUntil))
        ReportPrintLost = true;
    Progress.Shown = false;
    // A key pressed while the job went out (and the watch, if any, had
    // already ended) answered the progress window too, not the menu.
    KeyEndsWatch();
}

void WriteToReport(std::string_view Text) {
    if (!ReportDevice.Open || Text.empty()) return;
    switch (ReportDevice.Destination) {
    case ReportDestination::Screen:
        WriteText(Text);
        return;
    case ReportDestination::Text:
        WriteReportText(Text);
        return;
    case ReportDestination::Printer:
        if (ReportDevice.WriteFailed) return;
        if (!WriteToPrinter(Text.data(), Text.size())) ReportDevice.WriteFailed = true;
        return;
    }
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

bool WriteCodesToPrinterPort(std::string_view Bytes) {
    if (Bytes.empty()) return true;
    return WritePrinterCodes(Bytes.data(), Bytes.size());
}

bool AskHaltPrinting() {
    uint8_t Key;
    for (;;) {
        // One character at a time: an extended key is two of them (0 and its
        // scan code), and each that is no answer beeps.
        Key = ReadKey();
        Key = AsciiUpperCase(Key);
        if (Key == 'Y' || Key == 'N' || Key == EscKey) break;
        Beep();
    }
    WriteLine(Key == 'Y' ? "Yes" : "No");
    return Key == 'Y';
}

bool CheckHaltPrinting() {
    // A text report has no terminal to read a key from.
    if (ReportDevice.Open && ReportDevice.Destination == ReportDestination::Text) return false;
    if (!KeyPressed()) return false;
    // However many keys were typed, they stand for one request to stop.
    while (KeyPressed()) ReadKey();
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
        if (ReportDevice.Open && ReportDevice.Destination == ReportDestination::Printer)
            WriteToPrinterPort(FormFeedLine);
        CloseReportDevice();
    }
    RestoreScreen();
    GotoXY(Column, Row);
    return Halt;
}
