// `kivora printer`: tells in plain words which print server and queue a
// report would go to and why, how they stand, whether the report would go
// raw or through the spooler's filters, or what is missing. Reads the
// settings file for the printer codes; never touches the terminal and never
// sends a job.
#include "app/printer_command.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "system/exit_statuses.h"
#include "system/file_leftovers.h"
#include "system/printer.h"
#include "system/printer_text_job.h"
#include "report/printer_codes.h"
#include "ui/settings.h"

// Prints a series of labelled lines, all drawn from one PrinterSetup that RunPrinterCommand
// obtains after loading the settings. The helpers only read that record and the global Settings,
// so LoadSettings has to run before they do. A missing library, server or queue ends the output at
// once with the not-ready status. Otherwise the report's route and sheet are described, and
// NotReady together with Setup.Status decides the last line and the exit status. Say does all the
// writing, and its indent matches the labels, which are padded to 14 characters.
static constexpr std::size_t LineWidth = 78, Indent = 14;  // the width of "Print server: "

// Writes a line, wrapped at blanks to LineWidth, the rest indented under the
// text after its label.
static void Say(const std::string& Line) {
    std::string Rest = Line, Out;
    while (Rest.size() > LineWidth) {
        // The search starts at index 78, one past the last column, so a blank found there still
        // leaves a full line of 78 characters.
        std::size_t Break = Rest.rfind(' ', LineWidth);
        // A blank at or before Indent belongs to the label or the indentation. Breaking there
        // would make no progress: 14 blanks and a very long word would break at index 13 and come
        // back unchanged, for ever. Such a word is instead left to run past the width up to the
        // next blank.
        if (Break == std::string::npos || Break <= Indent) Break = Rest.find(' ', LineWidth);
        // With no blank left to break at, the remainder is written whole, however long.
        if (Break == std::string::npos) break;
        Out += Rest.substr(0, Break) + "\n";
        Rest = std::string(Indent, ' ') + Rest.substr(Break + 1);
    }
    Out += Rest + "\n";
    std::fputs(Out.c_str(), stdout);
}

// What the queue's state means for a print, in the user's words.
static std::string QueueStanding(const PrinterSetup& Setup) {
    // Gives for instance "idle, accepting jobs (media-low)". The reason "none" is the server's
    // word for no reason, so it is left out like an empty one.
    std::string Text = Setup.QueueState + (Setup.Accepting ? ", accepting jobs" : ", rejecting jobs");
    if (Setup.StateReasons != "none" && !Setup.StateReasons.empty()) Text += " (" + Setup.StateReasons + ")";
    if (!Setup.StateMessage.empty()) Text += "; the server says: " + Setup.StateMessage;
    return Text;
}

static std::string CodesText() {
    // The field is padded with blanks, which would show inside the brackets of the messages. When
    // it is all blanks, find_last_not_of gives npos, npos + 1 wraps to 0, and erase(0) leaves an
    // empty string.
    std::string Codes = Settings.PrinterCodes;
    Codes.erase(Codes.find_last_not_of(' ') + 1);
    return Codes;
}

// Before and After vanish together with an unknown model, so callers can pass brackets without
// leaving an empty pair in the sentence.
static std::string Model(const PrinterSetup& Setup, const char* Before, const char* After) {
    return Setup.MakeAndModel.empty() ? std::string() : Before + Setup.MakeAndModel + After;
}

// The lines about the mode; the queue decides first, then the codes.
static void SayHowTheReportGoes(const PrinterSetup& Setup, bool SettingsFound) {
    const bool CodesGiven = PrinterCodesGiven(Settings.PrinterCodes);
    // Without a settings file the reason also says that defaults apply, so that a user in the
    // wrong directory can see why the codes are absent.
    const std::string NoCodes = "because no printer control codes are set" +
                                std::string(SettingsFound ? "" : std::string(" (no ") + SettingsFileName +
                                                                     " here: default settings)");
    // Cases that settle the route return. Only TextOnly, Raw and Filtered with codes set break
    // out, and they share the raw message after the switch; a new kind that breaks would get that
    // message too.
    switch (Setup.Kind) {
    case PrinterQueueKind::NoTextConversion:
    case PrinterQueueKind::RawToDriverless:
        return;  // nothing can go; the reason follows
    case PrinterQueueKind::Driverless:
        // Codes do not make this queue raw: they are named and reported as not sent. PostScript
        // below follows the same pattern.
        if (CodesGiven)
            Say("Report:       sent as plain text through the spooler's filters, without the printer control codes "
                "(" + CodesText() + ") set in " + SettingsFileName +
                ": they are not sent to this queue, because its printer takes PDF or raster images" +
                Model(Setup, " (", ")") +
                " and would print nothing from raw bytes. Clear the codes with (I)nstall to keep this note away.");
        else
            Say("Report:       sent as plain text through the spooler's filters, which turn it into the PDF or "
                "raster images the printer takes" + Model(Setup, " (", ")") + ", " + NoCodes + ".");
        return;
    case PrinterQueueKind::PostScript:
        if (CodesGiven)
            Say("Report:       sent as plain text through the spooler's filters, without the printer control codes "
                "(" + CodesText() + ") set in " + SettingsFileName +
                ": they are not sent to this queue, because its printer takes PostScript" + Model(Setup, " (", ")") +
                " and would print them as signs. Clear the codes with (I)nstall to keep this note away.");
        else
            Say("Report:       sent as plain text through the spooler's filters, which turn it into the PostScript "
                "the printer takes" + Model(Setup, " (", ")") + ", " + NoCodes + ".");
        return;
    case PrinterQueueKind::TextOnly:
        if (!CodesGiven) {
            // The promise about nearest ASCII characters is made only for an encoding that can be
            // converted; otherwise NotReady explains the encoding as the obstacle.
            if (!Setup.EncodingUnconvertible)
                Say("Report:       sent as plain text to a text-only printer" + Model(Setup, " (", ")") + ", " +
                    NoCodes + ": one sheet of at most 80 columns, characters its encoding (" + Setup.Encoding +
                    ") lacks as their nearest ASCII.");
            else
                Say("Report:       sent as plain text to a text-only printer" + Model(Setup, " (", ")") + ", " +
                    NoCodes + ".");
            return;
        }
        break;
    case PrinterQueueKind::Raw:
        // This queue is raw with or without codes; they change only the reason given.
        if (!CodesGiven) {
            Say("Report:       sent raw, byte for byte, because the queue takes raw data for the printer (a queue "
                "without a driver, or whose driver takes raw data only" + Model(Setup, ": ", "") + ").");
            return;
        }
        break;
    case PrinterQueueKind::Filtered:
        if (!CodesGiven) {
            Say("Report:       sent as plain text through the spooler's filters, which turn it into what the "
                "printer understands, " + NoCodes + " and the queue has a driver" + Model(Setup, " (", ")") + ".");
            return;
        }
        break;
    }
    Say("Report:       sent raw, byte for byte, because printer control codes are set (" + CodesText() + ") in " +
        SettingsFileName + ".");
    // Only for this kind does clearing the codes move the job from raw to the filters, so only
    // here is the advice given.
    if (Setup.Kind == PrinterQueueKind::Filtered)
        Say("              This queue has a driver: unless the printer understands those codes and plain "
            "text, clear the codes (with (I)nstall) to print through the spooler's filters.");
}

// The report's size on paper without its margins: the lines from the notice
// box to the month text, and its widest line. The margins are left out on a
// sheet too small for them.
static constexpr int PrintedReportLines = 60, PrintedReportColumns = 78;

// The sheet line, for a job that the page filters lay out.
static void SayTheSheet(const PrinterSetup& Setup) {
    const bool CodesGiven = PrinterCodesGiven(Settings.PrinterCodes);
    // Driverless and PostScript queues go through the filters whatever the codes, but a Filtered
    // queue does so only without them. For the other routes no sheet line is printed.
    const bool LaidOut = Setup.Kind == PrinterQueueKind::Driverless || Setup.Kind == PrinterQueueKind::PostScript ||
                         (Setup.Kind == PrinterQueueKind::Filtered && !CodesGiven);
    if (!LaidOut || Setup.SheetName.empty()) return;
    char Size[64];
    // Sheet sizes are in points, 72 to the inch of 25.4 mm: 595 x 842 points prints as 210 x 297
    // mm.
    std::snprintf(Size, sizeof Size, " (%.0f x %.0f mm), %s", Setup.SheetWidth * 25.4 / 72,
                  Setup.SheetHeight * 25.4 / 72, Setup.Landscape ? "landscape" : "portrait");
    const std::string Sheet = "Sheet:        " + Setup.SheetName + Size;
    // Small type is only remarked on; it does not change the exit status.
    if (TextFitsSheetReadably(PrintedReportLines, PrintedReportColumns, Setup.SheetWidth, Setup.SheetHeight))
        Say(Sheet + ": the report fits on one sheet.");
    else
        Say(Sheet + ": the report fits on one sheet only in type smaller than about 6 points, too small to read "
                    "well. Choose a larger sheet, for instance lpoptions -p " + Setup.Queue + " -o media=A4.");
}

// Why the queue is not ready, with what to do; "" when it is.
static std::string NotReady(const PrinterSetup& Setup) {
    const std::string& Queue = Setup.Queue;
    // A queue can carry an instance after a slash. "office/draft" gives "office" for the
    // administrator's commands, while lpoptions is given the full Queue, where the saved options
    // belong. Without a slash the whole name is kept.
    const std::string Name = Queue.substr(0, Queue.find('/'));
    // One reason is returned, the first that matches, so the order sets what the user is told to
    // mend first: a queue that cannot take the report at all comes before paper, queue state,
    // holds, encoding and waiting jobs.
    if (Setup.Kind == PrinterQueueKind::NoTextConversion)
        return "the queue's printer takes PDF or raster images" + Model(Setup, " (", ")") +
               ", and this print server has no filter that turns plain text into them. Install cups-filters on "
               "the server (on Debian: apt install cups-filters), then try again.";
    if (Setup.Kind == PrinterQueueKind::RawToDriverless)
        return "the queue has no driver and passes jobs unchanged to a printer that speaks IPP (" + Setup.DeviceUri +
               "), which takes PDF or raster images, not raw text. Have the administrator set it up driverless: "
               "lpadmin -p " + Name + " -v '" + Setup.DeviceUri + "' -m everywhere.";
    // Status is a set of bits; trouble in its other bits gets no sentence here and is caught by
    // RunPrinterCommand.
    if (Setup.Status & PrinterOutOfPaper) return "the printer is out of paper. Load paper, then try again.";
    const bool Stopped = Setup.QueueState == "stopped";
    // Stopping and rejecting are separate states with separate cures. A queue "office" in both
    // gets "cupsenable office and cupsaccept office"; in one of them, only the matching command.
    if (Stopped || !Setup.Accepting) {
        const std::string Enable = "cupsenable " + Name, Accept = "cupsaccept " + Name;
        const std::string Remedy = Stopped && !Setup.Accepting ? Enable + " and " + Accept : Stopped ? Enable : Accept;
        return std::string("the queue ") +
               (Stopped && !Setup.Accepting ? "is stopped and rejects jobs" : Stopped ? "is stopped" : "rejects jobs") +
               ". Once the printer is fixed, the administrator starts it again with " + Remedy + ".";
    }
    // A hold saved in the options is lifted with lpoptions, a hold of the queue itself with
    // lpadmin. Testing the saved one first lets the next test stand for the queue's own.
    if (!Setup.HoldsJobs.empty() && Setup.HoldIsSaved)
        return "the options saved for " + Queue + " hold every new job (job-hold-until=" + Setup.HoldsJobs +
               "), so nothing would come out now. Remove that option with lpoptions -p " + Queue +
               " -r job-hold-until.";
    if (!Setup.HoldsJobs.empty())
        return "the queue holds every new job (job-hold-until " + Setup.HoldsJobs +
               "), so nothing would come out now. The administrator lets jobs through with lpadmin -p " + Name +
               " -o job-hold-until-default=no-hold.";
    if (Setup.EncodingUnconvertible)
        return "the text-only printer's character encoding (" + Setup.Encoding +
               ") is not one this computer can convert text to, so names would print as look-alikes. Set one it "
               "knows, for instance lpadmin -p " + Name + " -o PrinterEncoding=Custom.UTF-8 (or ASCII, CP437, ISO-8859-1).";
    // StuckJob is the job's number, 0 for none. Stopped and held jobs are tested first because
    // they need their own commands; what remains is a job waiting on a printer that does not
    // answer.
    if (Setup.StuckJob && Setup.StuckJobStopped)
        return "a Kivora job (" + std::to_string(Setup.StuckJob) + ") is stopped on this queue (" + Setup.StuckJobWords +
               "). Remove it with cancel " + std::to_string(Setup.StuckJob) + ", then try again.";
    if (Setup.StuckJob && Setup.StuckJobHeld)
        return "a Kivora job (" + std::to_string(Setup.StuckJob) + ") is held on this queue (" + Setup.StuckJobWords +
               "). Release it with lp -i " + std::to_string(Setup.StuckJob) + " -H resume, or remove it with cancel " +
               std::to_string(Setup.StuckJob) + ".";
    if (Setup.StuckJob)
        return "a Kivora job (" + std::to_string(Setup.StuckJob) + ") still waits on this queue: the printer does not "
               "answer (" + Setup.StuckJobWords + "). Switch the printer on and check its connection; cancel " +
               std::to_string(Setup.StuckJob) + " removes the job.";
    // Reached only when no Kivora job is stuck. The server's message is preferred, with the state
    // reasons standing in when it is empty.
    if (Setup.PrinterSilent)
        return "the printer does not answer (" +
               (Setup.StateMessage.empty() ? Setup.StateReasons : "the server says: " + Setup.StateMessage) +
               "). Switch it on and check its connection, then try again.";
    return "";
}

int RunPrinterCommand() {
    struct stat Info;
    // A missing file is no error; the result only changes the wording about absent codes.
    const bool SettingsFound = stat(SettingsFileName, &Info) == 0;
    RemoveLeftoverTemporaryFiles({SettingsFileName});
    LoadSettings();
    const PrinterSetup Setup = DescribePrinterSetup();
    // From here each test depends on the one before: without the library no server can be asked,
    // and without a server no queue can be looked up.
    if (!Setup.LibraryFound) {
        Say("Missing:      the printing library libcups (libcups.so.2) cannot be loaded; install it (on Debian: "
            "apt install libcups2) to print reports.");
        return PrinterNotReadyExitCode;
    }
    Say("Print server: " + Setup.Server + " (from " + Setup.ServerSource + ")");
    // Tested before ServerAnswers so that a server which accepts the connection and then stays
    // mute gets advice of its own, not the advice to start a print service.
    if (Setup.ServerSilent) {
        Say("Missing:      the print server there took the connection but does not answer. Check that it is a "
            "print server and that it runs, or name another with CUPS_SERVER or ServerName in "
            "~/.cups/client.conf.");
        return PrinterNotReadyExitCode;
    }
    if (!Setup.ServerAnswers) {
        Say("Missing:      no print server answers there. Start the print service (on Debian: apt install cups), "
            "or name a running server with CUPS_SERVER or ServerName in ~/.cups/client.conf.");
        return PrinterNotReadyExitCode;
    }
    if (!Setup.QueueFound) {
        // An empty name means that no queue was chosen anywhere; otherwise the name came from
        // QueueSource, which is shown so that the user knows where to correct it.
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
    if (!Setup.SavedOptions.empty())
        Say("Options:      " + Setup.SavedOptions + " (saved for the queue; every job carries them)");
    SayHowTheReportGoes(Setup, SettingsFound);
    SayTheSheet(Setup);
    const std::string Reason = NotReady(Setup);
    // Either sign is enough. A held queue can have a reason with Status 0, and a Status bit that
    // NotReady does not put into words gets the general sentence.
    if (!Reason.empty() || Setup.Status) {
        Say("Not ready:    " + (Reason.empty() ? std::string("the server reports trouble with the queue.") : Reason));
        return PrinterNotReadyExitCode;
    }
    Say("Ready:        a report could be printed now.");
    return SuccessExitCode;
}
