// Finding the queue and reading what its server says of it. libcups finds
// the destination the way lp does (LPDEST, PRINTER, lpoptions and its
// instances, the server's default) and merges the user's saved options; the
// server then tells the queue's state and formats, its driver (the PPD file)
// tells what the printer takes, and the list of our unfinished jobs tells
// whether one of them is stuck there.
#include "system/printer_cups_queue.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "system/printer_cups_library.h"

bool HasStateReason(const std::string& Reasons, const char* Prefix) {
    std::string_view Rest = Reasons, Wanted = Prefix;
    while (!Rest.empty()) {
        std::size_t Comma = Rest.find(',');
        if (Rest.substr(0, Comma).substr(0, Wanted.size()) == Wanted) return true;
        if (Comma == std::string_view::npos) break;
        Rest.remove_prefix(Comma + 1);
    }
    return false;
}

bool PrinterDoesNotAnswer(const std::string& Reasons, const std::string& Message, bool WaitedLong) {
    // The words of the standard backends when the device cannot be reached.
    for (const char* Words : {"may not exist or is unavailable", "unreachable at this time", "not responding",
                              "Unable to locate printer"})
        if (Message.find(Words) != std::string::npos) return true;
    return HasStateReason(Reasons, "offline-report") || HasStateReason(Reasons, "timed-out") ||
           (WaitedLong && HasStateReason(Reasons, "connecting-to-device"));
}

static const char* DestOption(const cups_dest_t& Dest, const char* Name) {
    return Cups.GetOption(Name, Dest.num_options, Dest.options);
}

// The destination's own options that describe the printer rather than a job:
// libcups adds them to the saved ones, and lp leaves them out of a job too.
static bool DescribesThePrinter(const char* Name) {
    return std::strncmp(Name, "printer-", 8) == 0 || std::strncmp(Name, "marker-", 7) == 0 ||
           std::strcmp(Name, "device-uri") == 0 || std::strcmp(Name, "auth-info-required") == 0 ||
           std::strcmp(Name, "job-sheets-default") == 0;
}

// What the driver file says of the printer.
struct DriverFacts {
    bool Found = false;
    bool Missing = false;  // the server says the queue has none
    std::vector<std::string> PrinterFormats;  // what the printer takes; "*" a language of the driver's own
    std::string Encoding = "ASCII";
    int SheetLines = 0, SheetColumns = 0;
};

static std::string QuotedValue(std::string_view Line) {
    std::size_t Open = Line.find('"'), Close = Line.rfind('"');
    if (Open == std::string_view::npos || Close <= Open) return {};
    return std::string(Line.substr(Open + 1, Close - Open - 1));
}

static std::string PlainValue(std::string_view Line) {
    std::size_t Colon = Line.find(':');
    if (Colon == std::string_view::npos) return {};
    std::string_view Value = Line.substr(Colon + 1);
    std::size_t Start = Value.find_first_not_of(" \t"), End = Value.find_last_not_of(" \t\r");
    return Start == std::string_view::npos ? std::string() : std::string(Value.substr(Start, End - Start + 1));
}

static DriverFacts ReadDriver(std::string_view Ppd) {
    DriverFacts Facts;
    Facts.Found = true;
    std::vector<std::pair<std::string, int>> Lines, Columns;  // per page size
    std::string DefaultSize = "Letter";
    bool HasFilter2 = false;
    std::vector<std::string> OldStyle;
    while (!Ppd.empty()) {
        std::size_t End = Ppd.find('\n');
        std::string_view Line = Ppd.substr(0, End);
        Ppd.remove_prefix(End == std::string_view::npos ? Ppd.size() : End + 1);
        if (Line.rfind("*cupsFilter2:", 0) == 0) {
            // "source destination cost program": the printer takes the destination.
            std::string Value = QuotedValue(Line);
            std::size_t First = Value.find(' ');
            std::size_t Second = Value.find(' ', First + 1);
            if (First != std::string::npos) Facts.PrinterFormats.push_back(Value.substr(First + 1, Second - First - 1));
            HasFilter2 = true;
        } else if (Line.rfind("*cupsFilter:", 0) == 0) {
            // "source cost program": a program of "-" passes the source on.
            std::string Value = QuotedValue(Line);
            std::size_t Space = Value.find(' '), Last = Value.rfind(' ');
            OldStyle.push_back(Value.substr(Last + 1) == "-" ? Value.substr(0, Space) : "*");
        } else if (Line.rfind("*DefaultPrinterEncoding:", 0) == 0) {
            Facts.Encoding = PlainValue(Line);
        } else if (Line.rfind("*DefaultPageSize:", 0) == 0) {
            DefaultSize = PlainValue(Line);
        } else if (Line.rfind("*Default", 0) == 0) {
            std::string_view Key = Line.substr(8, Line.find(':') - 8);
            for (auto [Suffix, List] : {std::pair{std::string_view("NumLines"), &Lines},
                                        std::pair{std::string_view("NumColumns"), &Columns}})
                if (Key.size() > Suffix.size() && Key.substr(Key.size() - Suffix.size()) == Suffix)
                    List->push_back({std::string(Key.substr(0, Key.size() - Suffix.size())),
                                     std::atoi(PlainValue(Line).c_str())});
        }
    }
    // Where there are both, cupsFilter2 lines are the ones the server uses.
    if (!HasFilter2) Facts.PrinterFormats = OldStyle;
    // The smallest of Letter, A4 and the default size, so that one sheet of
    // any of them holds the report.
    auto Smallest = [&](const std::vector<std::pair<std::string, int>>& List) {
        int Least = 0;
        for (const auto& [Size, Count] : List)
            if ((Size == "Letter" || Size == "A4" || Size == DefaultSize) && Count > 0 && (!Least || Count < Least))
                Least = Count;
        return Least;
    };
    Facts.SheetLines = Smallest(Lines);
    Facts.SheetColumns = Smallest(Columns);
    return Facts;
}

// The queue's driver file, read from the server into memory; not Found when
// the queue has none (Missing: a queue without a driver) or the server did
// not give it in time.
static DriverFacts FetchDriver(http_t* Http, const std::string& Queue) {
    DriverFacts None;
    int Memory = memfd_create("kivora-ppd", MFD_CLOEXEC);
    if (Memory < 0) return None;
    std::string Ppd;
    const http_status_t Status = Cups.GetFd(Http, ("/printers/" + Queue + ".ppd").c_str(), Memory);
    None.Missing = Status == HTTP_STATUS_NOT_FOUND;
    if (Status == HTTP_STATUS_OK) {
        char Buffer[16384];
        ssize_t Got;
        lseek(Memory, 0, SEEK_SET);
        while ((Got = read(Memory, Buffer, sizeof Buffer)) > 0) Ppd.append(Buffer, static_cast<std::size_t>(Got));
    }
    close(Memory);
    return Ppd.rfind("*PPD-Adobe", 0) == 0 ? ReadDriver(Ppd) : None;
}

// Whether Value is the queue's own default for the option Name (libcups
// gives an enumeration's default as its number).
static bool QueueDefault(ipp_t* Response, const std::string& Name, const std::string& Value) {
    const std::string Default = Name + "-default";
    if (AttributeText(Response, Default.c_str()) == Value) return true;
    ipp_attribute_t* Number = Response ? Cups.FindAttribute(Response, Default.c_str(), IPP_TAG_ENUM) : nullptr;
    return Number && Value == std::to_string(Cups.GetInteger(Number, 0));
}

static bool IsPageImageFormat(const std::string& Format) {
    static const char* const PageImageFormats[] = {"application/pdf", "application/vnd.cups-pdf", "image/pwg-raster",
                                                   "image/urf", "application/PCLm"};
    return std::any_of(std::begin(PageImageFormats), std::end(PageImageFormats),
                       [&](const char* Known) { return Format == Known; });
}

// A device reached over IPP: today's network and USB printers that take PDF
// or raster images.
static bool IppDevice(const std::string& Uri) {
    for (const char* Scheme : {"ipp:", "ipps:", "ippusb:", "driverless:", "implicitclass:"})
        if (Uri.rfind(Scheme, 0) == 0) return true;
    return Uri.rfind("dnssd:", 0) == 0 && (Uri.find("._ipp") != std::string::npos);
}

static PrinterQueueKind KindOfQueue(const QueueFacts& Facts, const DriverFacts& Driver, bool TakesText) {
    if (Driver.Missing || Facts.MakeAndModel == "Local Raw Printer")
        return IppDevice(Facts.DeviceUri) ? PrinterQueueKind::RawToDriverless : PrinterQueueKind::Raw;
    // Where the driver file could not be read, the formats are not known and
    // the printer's name and the server's list of formats decide.
    const auto& Formats = Driver.PrinterFormats;
    bool PageImages = !Formats.empty() && std::all_of(Formats.begin(), Formats.end(), IsPageImageFormat);
    for (const char* Words : {"IPP Everywhere", "driverless"})
        if (Facts.MakeAndModel.find(Words) != std::string::npos) PageImages = true;
    if (PageImages) return TakesText ? PrinterQueueKind::Driverless : PrinterQueueKind::NoTextConversion;
    if (std::find(Formats.begin(), Formats.end(), "text/plain") != Formats.end()) return PrinterQueueKind::TextOnly;
    return TakesText ? PrinterQueueKind::Filtered : PrinterQueueKind::Raw;
}

// Our unfinished job on the queue that is held or waits on a printer that
// does not answer, if any.
static void FindStuckJob(http_t* Http, QueueFacts& Facts) {
    ipp_t* Request = Cups.NewRequest(IPP_OP_GET_JOBS);
    Cups.AddString(Request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, Facts.Uri.c_str());
    Cups.AddString(Request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, Cups.User());
    Cups.AddBoolean(Request, IPP_TAG_OPERATION, "my-jobs", 1);
    Cups.AddString(Request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
    static const char* const Wanted[] = {"job-id", "job-name", "job-state", "job-state-reasons",
                                         "job-printer-state-message", "job-printer-state-reasons"};
    Cups.AddStrings(Request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 6, nullptr, Wanted);
    ipp_t* Response = Cups.DoRequest(Http, Request, "/");
    int Id = 0, State = 0;
    std::string Name, Reasons, Message, PrinterReasons;
    // One job after another: each ends at a group separator or the end.
    auto Judge = [&] {
        if (Id && Name == PrinterJobTitle && !Facts.StuckJob) {
            const bool Held = State == IPP_JSTATE_HELD;
            if (Held || (State == IPP_JSTATE_PROCESSING && PrinterDoesNotAnswer(PrinterReasons, Message, true))) {
                Facts.StuckJob = Id;
                Facts.StuckJobHeld = Held;
                Facts.StuckJobWords = Reasons + (Message.empty() ? "" : "; the server says: " + Message);
            }
        }
        Id = State = 0;
        Name = Reasons = Message = PrinterReasons = "";
    };
    for (ipp_attribute_t* Attribute = Response ? Cups.FirstAttribute(Response) : nullptr; Attribute;
         Attribute = Cups.NextAttribute(Response)) {
        const char* Which = Cups.GetName(Attribute);
        if (!Which) {
            Judge();
            continue;
        }
        const std::string_view Key = Which;
        if (Key == "job-id") Id = Cups.GetInteger(Attribute, 0);
        else if (Key == "job-state") State = Cups.GetInteger(Attribute, 0);
        else if (Key == "job-name") Name = ValueText(Attribute);
        else if (Key == "job-state-reasons") Reasons = ValueText(Attribute);
        else if (Key == "job-printer-state-message") Message = ValueText(Attribute);
        else if (Key == "job-printer-state-reasons") PrinterReasons = ValueText(Attribute);
    }
    Judge();
    Cups.Delete(Response);
}

static uint8_t StatusOfQueue(const QueueFacts& Facts) {
    uint8_t Status = 0;
    if (Facts.Stopped || !Facts.Accepting || !Facts.HoldsJobs.empty() || (Facts.StuckJob && Facts.StuckJobHeld) ||
        Facts.Kind == PrinterQueueKind::NoTextConversion || Facts.Kind == PrinterQueueKind::RawToDriverless)
        Status |= PrinterIoError;
    if (HasStateReason(Facts.Reasons, "media-empty") || HasStateReason(Facts.Reasons, "media-needed"))
        Status |= PrinterOutOfPaper;
    if (Facts.PrinterSilent || (Facts.StuckJob && !Facts.StuckJobHeld)) Status |= PrinterTimeOut;
    return Status;
}

QueueLookup FindQueue(http_t* Http, QueueFacts& Facts) {
    Facts = {};
    cups_dest_t* Dest = Cups.GetNamedDest(Http, nullptr, nullptr);
    if (!Dest) return ServerTimeRanOut() ? QueueLookup::ServerSilent : QueueLookup::NoQueue;
    Facts.Name = Dest->name;
    Facts.Instance = Dest->instance ? Dest->instance : "";
    const char* Uri = DestOption(*Dest, "printer-uri-supported");
    Facts.Uri = Uri ? std::string(Uri).substr(0, std::string_view(Uri).find(','))  // the first of several
                    : "ipp://localhost/printers/" + Facts.Name;
    const char* State = DestOption(*Dest, "printer-state");
    const char* Accepting = DestOption(*Dest, "printer-is-accepting-jobs");
    const char* Reasons = DestOption(*Dest, "printer-state-reasons");
    const char* Model = DestOption(*Dest, "printer-make-and-model");
    const char* Device = DestOption(*Dest, "device-uri");
    Facts.Stopped = State && std::strcmp(State, "5") == 0;
    const bool Processing = State && std::strcmp(State, "4") == 0;
    Facts.StateName = !State ? "unknown" : Facts.Stopped ? "stopped" : Processing ? "printing" : "idle";
    Facts.Accepting = !Accepting || std::strcmp(Accepting, "false") != 0;
    Facts.Reasons = Reasons && *Reasons ? Reasons : "none";
    Facts.MakeAndModel = Model ? Model : "";
    Facts.DeviceUri = Device ? Device : "";
    std::vector<std::pair<std::string, std::string>> Options;
    for (int Index = 0; Index < Dest->num_options; ++Index)
        if (!DescribesThePrinter(Dest->options[Index].name))
            Options.push_back({Dest->options[Index].name, Dest->options[Index].value});
    Cups.FreeDests(1, Dest);

    ipp_t* Request = Cups.NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    Cups.AddString(Request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, Facts.Uri.c_str());
    static const char* const Wanted[] = {"document-format-supported", "printer-state-message", "device-uri",
                                         "printer-defaults"};
    Cups.AddStrings(Request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, Wanted);
    ipp_t* Response = Cups.DoRequest(Http, Request, "/");
    ipp_attribute_t* Formats =
        Response ? Cups.FindAttribute(Response, "document-format-supported", IPP_TAG_MIMETYPE) : nullptr;
    // When the server does not say, the queue is taken to be an ordinary one.
    const bool TakesText = !Formats || Cups.ContainsString(Formats, "text/plain");
    Facts.Message = AttributeText(Response, "printer-state-message");
    const std::string Hold = AttributeText(Response, "job-hold-until-default");
    Facts.HoldsJobs = Hold.empty() || Hold == "no-hold" ? "" : Hold;
    if (Facts.DeviceUri.empty()) Facts.DeviceUri = AttributeText(Response, "device-uri");
    // libcups gives the queue's own defaults among the options; the saved
    // ones are those that differ (the user's lpoptions, an instance's).
    for (const auto& [Name, Value] : Options)
        if (!QueueDefault(Response, Name, Value)) Facts.SavedOptions.push_back({Name, Value});
    Cups.Delete(Response);

    DriverFacts Driver;
    if (Facts.MakeAndModel == "Local Raw Printer")
        Driver.Missing = true;
    else
        Driver = FetchDriver(Http, Facts.Name);
    Facts.Kind = KindOfQueue(Facts, Driver, TakesText);
    Facts.Encoding = Driver.Encoding;
    // A job carrying its own encoding (the user's lpoptions, an instance's) is
    // converted to that one by the filter, not to the driver's default.
    for (const auto& [Name, Value] : Options)
        if (Name == "PrinterEncoding" && !Value.empty()) Facts.Encoding = Value;
    Facts.SheetLines = Driver.SheetLines;
    Facts.SheetColumns = Driver.SheetColumns;
    // A message left from an earlier job says nothing while the queue is idle.
    Facts.PrinterSilent = HasStateReason(Facts.Reasons, "offline-report") ||
                          (Processing && PrinterDoesNotAnswer(Facts.Reasons, Facts.Message, false));
    FindStuckJob(Http, Facts);
    Facts.Status = StatusOfQueue(Facts);
    return QueueLookup::Found;
}
