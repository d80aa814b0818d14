// The report's output channels and the halt check. Every line of a report goes
// to the ReportDevice, bound to the screen, to the printer or to text for
// standard output; the PrinterPort reaches the printer directly for the
// control codes and the form feed of a halted print. Both printer channels
// feed the same print job, which is handed to the spooler when the
// ReportDevice on paper closes.
#pragma once
#include <cstdint>
#include <string_view>

// Where the ReportDevice writes: the screen (the output window, in the colour
// in force), the printer (the print job), or text (report_text_sink.h), which
// has no printer and no keyboard: nothing there asks to halt.
enum class ReportDestination : uint8_t { Screen, Printer, Text };

struct ReportChannel {
    bool Open;
    ReportDestination Destination;
    // Sticky: once a write to the printer failed, the rest of the report is
    // dropped, and the print counts as lost when the channel closes.
    bool WriteFailed;
};

// The direct channel needs no opening of its own here (its bytes join the
// print job); Open records that start-up has taken the port.
struct PrinterChannel {
    bool Open;
};

extern ReportChannel ReportDevice;
// The ReportDevice's left margin: how many blanks every writer of the report
// puts before each of its lines (WriteReportMargin; centred lines and the
// timeline's columns count from it). Set by the driver once the device is
// open: 1 on screen, the LeftMargin setting on paper, 0 for text; below 1 no
// blank is written.
extern int16_t Margin;
extern PrinterChannel PrinterPort;
// Set by a confirmed halt; every writer stops at its next checkpoint.
extern bool ReportAborted;
// Set when the last print could not be handed to the printer in full (a write
// or the submission of the job failed); cleared when a report opens.
extern bool ReportPrintLost;

// Opens the printer port for the whole run. Nothing is sent and nothing can
// fail here: the print job is opened by the first byte either channel sends.
void StartPrinterPort();

// Closes the device if it is still open (any error discarded), then binds it
// to the destination and opens it; text starts empty.
void OpenReportDevice(ReportDestination Destination);
// The screen (ToScreen) or the printer.
inline void OpenReportDevice(bool ToScreen) {
    OpenReportDevice(ToScreen ? ReportDestination::Screen : ReportDestination::Printer);
}
// Closes the device. On paper the print job goes to the spooler; a failed
// write or submission sets ReportPrintLost. Closing a closed device does nothing.
void CloseReportDevice();

// Report output. Not verified one by one: a failure is remembered and
// everything after it is dropped. Writes to a closed device are dropped.
void WriteToReport(std::string_view Text);
// Text and a line end (carriage return, line feed).
void WriteReportLine(std::string_view Text = {});
// Margin blanks (none when Margin < 1).
void WriteReportMargin();

// Sends bytes through the printer port. False, with errno set, on failure.
bool WriteToPrinterPort(std::string_view Bytes);
// The same for the printer control codes, which only a job that goes raw keeps.
bool WriteCodesToPrinterPort(std::string_view Bytes);

// How long the progress window of a print stays up at least: long enough to
// take the second press of a double press.
inline constexpr int ProgressWindowMilliseconds = 700;
// Called once the progress window is drawn: the watch of the job writes into
// it that it waits for the printer, and holds it for ProgressWindowMilliseconds.
void NoteProgressWindow();

// True when a key was waiting and the user then confirmed a halt.
bool CheckHaltPrinting();
// Reads keys until Y, N or Esc; writes the answer. True for Y.
bool AskHaltPrinting();
// A full checkpoint: true when the writer must stop.
inline bool ReportMustStop() { return ReportAborted || CheckHaltPrinting(); }
