// `kivora printer`: tells in plain words which print server and queue a
// report would go to and why, how they stand, whether the report would go
// raw or through the spooler's filters, or what is missing. Reads the
// settings file for the printer codes; never touches the terminal and never
// sends a job.
#include "app/printer_command.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "app/exit_statuses.h"
#include "system/printer.h"
#include "report/printer_codes.h"
#include "ui/settings.h"

static constexpr std::size_t LineWidth = 78, Indent = 14;  // the width of "Print server: "

// Writes a line, wrapped at blanks to LineWidth, the rest indented under the
// text after its label.
static void Say(const std::string& Line) {
    std::string Rest = Line, Out;
    while (Rest.size() > LineWidth) {
        std::size_t Break = Rest.rfind(' ', LineWidth);
        if (Break == std::string::npos || Break <= Indent) Break = Rest.find(' ', LineWidth);
        if (Break == std::string::npos) break;
        Out += Rest.substr(0, Break) + "\n";
        Rest = std::string(Indent, ' ') + Rest.substr(Break + 1);
    }
    Out += Rest + "\n";
    std::fputs(Out.c_str(), stdout);
}

// What the queue's state means for a print, in the user's words.
static std::string QueueStanding(const PrinterSetup& Setup) {
    std::string Text = Setup.QueueState + (Setup.Accepting ? ", accepting jobs" : ", rejecting jobs");
    if (Setup.StateReasons != "none" && !Setup.StateReasons.empty()) Text += " (" + Setup.StateReasons + ")";
    if (!Setup.StateMessage.empty()) Text += "; the server says: " + Setup.StateMessage;
    return Text;
}

// The lines about the mode; the codes decide first, then the queue.
static void SayHowTheReportGoes(const PrinterSetup& Setup, bool SettingsFound) {
    const bool CodesGiven = PrinterCodesGiven(Settings.PrinterCodes);
    if (CodesGiven) {
        std::string Codes = Settings.PrinterCodes;
        Codes.erase(Codes.find_last_not_of(' ') + 1);
        Say("Report:       sent raw, byte for byte, because printer control codes are set (" + Codes +
            ") in " + SettingsFileName + ".");
        if (!Setup.RawQueue)
            Say("              This queue has a driver: unless the printer understands those codes and plain "
                "text, clear the codes (with (I)nstall) to print through the spooler's filters.");
        return;
    }
    if (Setup.RawQueue) {
        Say("Report:       sent raw, byte for byte, because the queue takes raw data for the printer (a queue "
            "without a driver, or whose driver takes raw data only" +
            (Setup.MakeAndModel.empty() ? std::string() : ": " + Setup.MakeAndModel) + ").");
        return;
    }
    Say("Report:       sent as plain text through the spooler's filters, which turn it into what the printer "
        "understands, because no printer control codes are set" +
        std::string(SettingsFound ? "" : std::string(" (no ") + SettingsFileName + " here: default settings)") +
        " and the queue has a driver" + (Setup.MakeAndModel.empty() ? "" : " (" + Setup.MakeAndModel + ")") + ".");
}

int RunPrinterCommand() {
    struct stat Info;
    const bool SettingsFound = stat(SettingsFileName, &Info) == 0;
    LoadSettings();
    const PrinterSetup Setup = DescribePrinterSetup();
    if (!Setup.LibraryFound) {
        Say("Missing:      the printing library libcups (libcups.so.2) cannot be loaded; install it (on Debian: "
            "apt install libcups2) to print reports.");
        return PrinterNotReadyExitCode;
    }
    Say("Print server: " + Setup.Server + " (from " + Setup.ServerSource + ")");
    if (!Setup.ServerAnswers) {
        Say("Missing:      no print server answers there. Start the print service (on Debian: apt install cups), "
            "or name a running server with CUPS_SERVER or ServerName in ~/.cups/client.conf.");
        return PrinterNotReadyExitCode;
    }
    if (!Setup.QueueFound) {
        if (Setup.Queue.empty())
            Say("Missing:      the server has no default queue. Choose one with lpoptions -d NAME or PRINTER=NAME "
                "(lpstat -p lists the queues), or have the administrator set one (lpadmin -d NAME).");
        else
            Say("Missing:      the queue " + Setup.Queue + " (from " + Setup.QueueSource +
                ") is not known to this server. lpstat -p lists its queues.");
        return PrinterNotReadyExitCode;
    }
    Say("Queue:        " + Setup.Queue + " (from " + Setup.QueueSource + ")");
    Say("State:        " + QueueStanding(Setup));
    SayHowTheReportGoes(Setup, SettingsFound);
    if (Setup.Status & PrinterOutOfPaper) {
        Say("Not ready:    the printer is out of paper. Load paper, then try again.");
        return PrinterNotReadyExitCode;
    }
    if (Setup.Status & PrinterIoError) {
        const bool Stopped = Setup.QueueState == "stopped";
        const std::string Enable = "cupsenable " + Setup.Queue, Accept = "cupsaccept " + Setup.Queue;
        const std::string Remedy = Stopped && !Setup.Accepting ? Enable + " and " + Accept : Stopped ? Enable : Accept;
        Say(std::string("Not ready:    the queue ") +
            (Stopped && !Setup.Accepting ? "is stopped and rejects jobs" : Stopped ? "is stopped" : "rejects jobs") +
            ". Once the printer is fixed, the administrator starts it again with " + Remedy + ".");
        return PrinterNotReadyExitCode;
    }
    Say("Ready:        a report could be printed now.");
    return 0;
}
