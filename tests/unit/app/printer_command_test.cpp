// The printer check of the command line over the captured printer: for each
// way the printer can stand, what it says on standard output and its exit
// status, with the printer codes read from Kivora.DEF.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/printer_command.h"
#include "system/exit_statuses.h"
#include "system/printer_capture.h"
#include "tests/case_names.h"
#include "tests/unit/test_files.h"

// The common starting point of all the cases: a queue on which printing would work. Each case then
// states only what it changes, so a value altered here changes the meaning of every case that does
// not set it itself.
static PrinterSetup ReadyFilterQueue() {
    PrinterSetup Setup = {};
    Setup.LibraryFound = true;
    Setup.Server = "/run/cups/cups.sock";
    Setup.ServerSource = "the built-in default, the local print service";
    Setup.ServerAnswers = true;
    Setup.Queue = "office";
    Setup.QueueSource = "the environment variable PRINTER";
    Setup.QueueFound = true;
    Setup.QueueState = "idle";
    Setup.Accepting = true;
    Setup.StateReasons = "none";
    Setup.MakeAndModel = "Generic PDF Printer";
    Setup.Kind = PrinterQueueKind::Filtered;
    return Setup;
}

// For cases that keep the ready queue. The test calls Change without looking whether there is one,
// so a null pointer would not do.
static void AsItIs(PrinterSetup&) {}

struct CheckCase {
    const char* Name;
    // A plain function pointer: the lambdas in the table convert to it only as long as they
    // capture nothing.
    void (*Change)(PrinterSetup& Setup);  // what differs from a ready filter queue
    // Written into the settings file as it stands, so a row gives the full 60 characters: 60
    // spaces for no codes, or "27,18" and 55 spaces.
    std::string Codes;  // "" : no Kivora.DEF at all
    int ExitStatus;
    // Pieces that must each occur somewhere in the output; neither their order nor the text
    // between them is checked.
    std::vector<std::string> Says;
};

// Lets gtest show a failing case by its name and not as raw bytes.
static void PrintTo(const CheckCase& Case, std::ostream* Stream) { *Stream << Case.Name; }

// The output with its wrapped lines joined again.
static std::string Unwrapped(const std::string& Text) {
    // A wrapped line goes on under the text of the line above: a newline and then 14 spaces, the
    // width of "Print server: " and of the other padded labels. If the labels change width, this
    // length has to follow.
    std::string Break(15, ' ');
    Break[0] = '\n';
    std::string Joined;
    for (std::size_t At = 0; At < Text.size(); ++At) {
        // Near the end compare takes only what is left, which is shorter than Break and so never
        // equal; no bounds test is needed.
        if (Text.compare(At, Break.size(), Break) == 0) {
            Joined += ' ';
            // One less than the length, since the loop's own step adds the last one.
            At += Break.size() - 1;
        } else {
            Joined += Text[At];
        }
    }
    return Joined;
}

class PrinterCheck : public testing::TestWithParam<CheckCase> {};

// Puts the captured printer into the state of the case, runs the command once in an empty
// directory, and checks the exit status, the words and that nothing was printed.
TEST_P(PrinterCheck, SaysWhatPrintingWouldDo) {
    // Made before anything touches a file: Kivora.DEF is named without a directory, and
    // NoSettingsFile relies on there being none where the command looks.
    TempDirectory Directory;
    const CheckCase& Case = GetParam();
    // The codes are the eighth of nine lines, each ended by a carriage return and a newline. With
    // empty Codes no file is written, which is not the same as a file whose codes are blank.
    if (!Case.Codes.empty())
        WriteFileBytes("Kivora.DEF", "10\r\n3\r\n\r\n\r\nA:\r\n31\r\n112\r\n" + Case.Codes + "\r\n3\r\n");
    // Reset first, then the ready queue, then the change: a later reset could undo the setup, and
    // the change must come last to override the values it differs in.
    ResetCapturedPrinter();
    CapturedPrinterSetup = ReadyFilterQueue();
    Case.Change(CapturedPrinterSetup);
    testing::internal::CaptureStdout();
    const int Status = RunPrinterCommand();
    // The capture ends before the first check, so that what gtest says about a failure goes to the
    // real standard output.
    const std::string Output = testing::internal::GetCapturedStdout();
    // Walks the output newline by newline; End - Start is the length of a line without its
    // newline. It counts bytes and looks at the raw output, since joining the wrapped lines would
    // make them too long.
    for (std::size_t Start = 0, End; (End = Output.find('\n', Start)) != std::string::npos; Start = End + 1)
        EXPECT_LE(End - Start, 78u) << "lines fit a terminal";
    EXPECT_EQ(Status, Case.ExitStatus) << Output;
    // Searched in the joined text, because a phrase may be broken over two lines. The failure
    // message shows the output as it was really printed.
    for (const std::string& Words : Case.Says)
        EXPECT_NE(Unwrapped(Output).find(Words), std::string::npos) << Words << "\nin:\n" << Output;
    // The check must learn all it says from the setup alone; a status test or a submitted job
    // would mean that it had begun to print.
    EXPECT_EQ(PrinterStatusTestCount, 0) << "a check, not a print";
    EXPECT_EQ(SubmittedPrinterJobCount, 0);
}

// Cases that end with status 0 expect "Ready:", also when they carry a warning, such as codes that
// are not sent or type that is too small. The others expect PrinterNotReadyExitCode and words that
// tell the user what is wrong.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterCheck,
    testing::Values(
        CheckCase{"FilterQueueReady", AsItIs, std::string(60, ' '), 0,
                  {"Print server: /run/cups/cups.sock (from the built-in default, the local",
                   "Queue:        office (from the environment variable PRINTER)",
                   "State:        idle, accepting jobs", "through the spooler's", "no printer control codes",
                   "Ready:"}},
        CheckCase{"NoSettingsFile", AsItIs, "", 0, {"no Kivora.DEF here: default settings", "Ready:"}},
        CheckCase{"CodesGoRaw", AsItIs, "27,18" + std::string(55, ' '), 0,
                  {"sent raw", "(27,18)", "clear the codes", "Ready:"}},
        CheckCase{"RawQueue",
                  [](PrinterSetup& Setup) {
                      Setup.Kind = PrinterQueueKind::Raw;
                      Setup.MakeAndModel = "Local Raw Printer";
                  },
                  std::string(60, ' '), 0, {"sent raw", "takes raw data only: Local Raw Printer", "Ready:"}},
        CheckCase{"StoppedQueue",
                  [](PrinterSetup& Setup) {
                      Setup.QueueState = "stopped";
                      Setup.StateMessage = "Filter failed";
                      // Status is set by hand beside the state, since the change only fills in the
                      // setup and nothing here derives one from the other.
                      Setup.Status = PrinterIoError;
                  },
                  std::string(60, ' '), PrinterNotReadyExitCode,
                  {"State:        stopped", "Filter failed", "is stopped.", "cupsenable office."}},
        CheckCase{"OutOfPaper",
                  [](PrinterSetup& Setup) {
                      // The queue stays idle and accepting, so only the reason and the status tell
                      // of the missing paper.
                      Setup.StateReasons = "media-empty-error";
                      Setup.Status = PrinterOutOfPaper;
                  },
                  std::string(60, ' '), PrinterNotReadyExitCode, {"(media-empty-error)", "out of paper"}},
        CheckCase{"UnknownQueue",
                  [](PrinterSetup& Setup) {
                      // QueueSource still holds the ready queue's value, which is why the message
                      // can name the environment variable PRINTER.
                      Setup.QueueFound = false;
                      Setup.Queue = "gone";
                  },
                  std::string(60, ' '), PrinterNotReadyExitCode, {"the queue gone (from the environment variable PRINTER) is not known"}},
        CheckCase{"NoDefaultQueue",
                  [](PrinterSetup& Setup) {
                      Setup.QueueFound = false;
                      // The same QueueFound as in UnknownQueue, but with no name: this is what
                      // turns "is not known" into "no default queue".
                      Setup.Queue.clear();
                  },
                  std::string(60, ' '), PrinterNotReadyExitCode, {"no default queue", "lpoptions -d"}},
        CheckCase{"NoServer",
                  [](PrinterSetup& Setup) {
                      // The rest still describes an idle queue, so the case also shows that a
                      // missing server outweighs it.
                      Setup.ServerAnswers = false;
                  },
                  std::string(60, ' '), PrinterNotReadyExitCode, {"no print server answers", "CUPS_SERVER"}},
        CheckCase{"RejectingButNotStopped",
                  [](PrinterSetup& Setup) {
                      // The state stays idle: a queue can refuse jobs without being stopped, and
                      // the advice is then cupsaccept and not cupsenable.
                      Setup.Accepting = false;
                      Setup.Status = PrinterIoError;
                  },
                  std::string(60, ' '), PrinterNotReadyExitCode,
                  {"idle, rejecting jobs", "the queue rejects jobs.", "again with cupsaccept office."}},
        CheckCase{"DriverlessWithCodes",
                  [](PrinterSetup& Setup) { Setup.Kind = PrinterQueueKind::Driverless; },
                  "27,18" + std::string(55, ' '), 0,
                  {"without the printer control codes (27,18)", "not sent to this queue",
                   "takes PDF or raster images", "Ready:"}},
        CheckCase{"NoTextConversion",
                  [](PrinterSetup& Setup) {
                      Setup.Kind = PrinterQueueKind::NoTextConversion;
                      Setup.Status = PrinterIoError;
                  },
                  std::string(60, ' '), PrinterNotReadyExitCode,
                  {"Not ready:", "no filter that turns plain text", "apt install cups-filters"}},
        CheckCase{"RawQueueToAnIppPrinter",
                  [](PrinterSetup& Setup) {
                      Setup.Kind = PrinterQueueKind::RawToDriverless;
                      Setup.DeviceUri = "ipp://printer.local/ipp/print";
                      Setup.Status = PrinterIoError;
                  },
                  std::string(60, ' '), PrinterNotReadyExitCode,
                  {"Not ready:", "(ipp://printer.local/ipp/print)", "-m everywhere"}},
        CheckCase{"TextOnly",
                  [](PrinterSetup& Setup) {
                      Setup.Kind = PrinterQueueKind::TextOnly;
                      // Status is left alone, so a text-only printer counts as ready; the encoding
                      // is only named in the output.
                      Setup.Encoding = "ASCII";
                  },
                  std::string(60, ' '), 0, {"text-only printer", "at most 80 columns", "(ASCII)", "Ready:"}},
        CheckCase{"HoldsNewJobs",
                  [](PrinterSetup& Setup) {
                      Setup.HoldsJobs = "indefinite";
                      Setup.Status = PrinterIoError;
                  },
                  std::string(60, ' '), PrinterNotReadyExitCode, {"Not ready:", "holds every new job (job-hold-until indefinite)"}},
        CheckCase{"OurJobWaitsOnASilentPrinter",
                  [](PrinterSetup& Setup) {
                      // The job's number has to come back twice, in the message and in the cancel
                      // command that it suggests.
                      Setup.StuckJob = 12;
                      Setup.StuckJobWords = "job-printing; the server says: The printer may not exist";
                      Setup.Status = PrinterTimeOut;
                  },
                  std::string(60, ' '), PrinterNotReadyExitCode,
                  {"Not ready:", "a Kivora job (12) still waits", "The printer may not exist", "cancel 12"}},
        CheckCase{"HeldByTheInstancesOptions",
                  [](PrinterSetup& Setup) {
                      Setup.Queue = "office/held";
                      Setup.SavedOptions = "job-hold-until=indefinite";
                      Setup.HoldsJobs = "indefinite";
                      // With the same HoldsJobs as in HoldsNewJobs, this flag moves the blame from
                      // the queue to the saved options, and the advice becomes an lpoptions
                      // command for office/held.
                      Setup.HoldIsSaved = true;
                      Setup.Status = PrinterIoError;
                  },
                  std::string(60, ' '), PrinterNotReadyExitCode,
                  {"Not ready:", "the options saved for office/held hold every new job",
                   "lpoptions -p office/held -r job-hold-until."}},
        CheckCase{"OurJobStopped",
                  [](PrinterSetup& Setup) {
                      Setup.StuckJob = 31;
                      // Changes the words from "still waits" to "is stopped on this queue"; the
                      // rest of the setup is like that of the waiting job.
                      Setup.StuckJobStopped = true;
                      Setup.StuckJobWords = "job-stopped; the server says: Filter failed";
                      Setup.Status = PrinterIoError;
                  },
                  std::string(60, ' '), PrinterNotReadyExitCode,
                  {"Not ready:", "a Kivora job (31) is stopped on this queue", "Filter failed", "cancel 31,"}},
        CheckCase{"TextOnlyEncodingUnknownHere",
                  [](PrinterSetup& Setup) {
                      Setup.Kind = PrinterQueueKind::TextOnly;
                      Setup.Encoding = "KIVORA-NO-SUCH";
                      // This flag, and not the odd name, marks the encoding as unusable in the
                      // setup; the name is there to be quoted in the message.
                      Setup.EncodingUnconvertible = true;
                      Setup.Status = PrinterIoError;
                  },
                  std::string(60, ' '), PrinterNotReadyExitCode,
                  {"Not ready:", "encoding (KIVORA-NO-SUCH) is not one this computer can convert",
                   "PrinterEncoding=Custom.UTF-8"}},
        CheckCase{"PostScriptWithCodes",
                  [](PrinterSetup& Setup) { Setup.Kind = PrinterQueueKind::PostScript; },
                  "27,18" + std::string(55, ' '), 0,
                  {"without the printer control codes (27,18)", "takes PostScript", "Ready:"}},
        CheckCase{"SheetTooSmallToRead",
                  [](PrinterSetup& Setup) {
                      Setup.SheetName = "A6";
                      // Sheet sizes are in points, 72 to the inch, and the output gives
                      // millimetres: 297 * 25.4 / 72 is about 104.8, shown as 105, and 420 gives
                      // 148.
                      Setup.SheetWidth = 297;
                      Setup.SheetHeight = 420;
                  },
                  std::string(60, ' '), 0,
                  {"Sheet:        A6 (105 x 148 mm), portrait: the report fits on one sheet only in type smaller "
                   "than about 6 points", "-o media=A4", "Ready:"}},
        CheckCase{"LandscapeSheetFits",
                  [](PrinterSetup& Setup) {
                      Setup.SheetName = "A4";
                      // Width and height are those of the sheet as turned, so the longer side
                      // comes first: 842 points are 297 mm and 595 are 210 mm.
                      Setup.SheetWidth = 842;
                      Setup.SheetHeight = 595;
                      Setup.Landscape = true;
                  },
                  std::string(60, ' '), 0,
                  {"Sheet:        A4 (297 x 210 mm), landscape: the report fits on one sheet.", "Ready:"}},
        CheckCase{"SavedOptions",
                  [](PrinterSetup& Setup) { Setup.SavedOptions = "media=A4"; },
                  std::string(60, ' '), 0, {"Options:      media=A4", "Ready:"}},
        CheckCase{"SilentServer",
                  [](PrinterSetup& Setup) {
                      Setup.Server = "127.0.0.1:8631";
                      Setup.ServerAnswers = false;
                      // ServerAnswers is false here as in NoServer; this flag alone tells a server
                      // that took the connection from one that is not there.
                      Setup.ServerSilent = true;
                  },
                  std::string(60, ' '), PrinterNotReadyExitCode, {"127.0.0.1:8631", "took the connection but does not answer"}},
        CheckCase{"NoLibrary", [](PrinterSetup& Setup) { Setup = {}; }, std::string(60, ' '), PrinterNotReadyExitCode, {"libcups"}}),
    NamedAfterCase());
