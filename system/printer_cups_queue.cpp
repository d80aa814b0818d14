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
#include "system/printer_job_states.h"
#include "system/printer_text_job.h"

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
    return Ppd.rfind("*PPD-Adobe", 0) == 0 ? ReadDriverFile(Ppd) : None;
}

// The driver file of the queue printed to last, kept while the server says
// the queue's configuration has not changed: a print then costs one request
// less.
struct DriverCache {
    std::string Queue;
    int ConfigChanged = 0;
    DriverFacts Driver;
};
static DriverCache LastDriver;

static DriverFacts CachedDriver(http_t* Http, const std::string& Queue, int ConfigChanged) {
    if (ConfigChanged && LastDriver.Queue == Queue && LastDriver.ConfigChanged == ConfigChanged)
        return LastDriver.Driver;
    DriverFacts Driver = FetchDriver(Http, Queue);
    if (Driver.Found || Driver.Missing) LastDriver = {Queue, ConfigChanged, Driver};
    return Driver;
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
    if (Formats.size() == 1 && Formats.front() == "application/postscript")
        return TakesText ? PrinterQueueKind::PostScript : PrinterQueueKind::NoTextConversion;
    if (std::find(Formats.begin(), Formats.end(), "text/plain") != Formats.end()) return PrinterQueueKind::TextOnly;
    return TakesText ? PrinterQueueKind::Filtered : PrinterQueueKind::Raw;
}

// Our unfinished job on the queue that is held, stopped, or waits on a
// printer that does not answer, if any.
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
            const bool Held = State == IPP_JSTATE_HELD, Stopped = State == IPP_JSTATE_STOPPED;
            if (Held || Stopped ||
                (State == IPP_JSTATE_PROCESSING && PrinterDoesNotAnswer(PrinterReasons, Message, true))) {
                Facts.StuckJob = Id;
                Facts.StuckJobHeld = Held;
                Facts.StuckJobStopped = Stopped;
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
    if (Facts.Stopped || !Facts.Accepting || !Facts.HoldsJobs.empty() ||
        (Facts.StuckJob && (Facts.StuckJobHeld || Facts.StuckJobStopped)) || !Facts.EncodingKnown ||
        Facts.Kind == PrinterQueueKind::NoTextConversion || Facts.Kind == PrinterQueueKind::RawToDriverless)
        Status |= PrinterIoError;
    if (HasStateReason(Facts.Reasons, "media-empty") || HasStateReason(Facts.Reasons, "media-needed"))
        Status |= PrinterOutOfPaper;
    if (Facts.PrinterSilent || (Facts.StuckJob && !Facts.StuckJobHeld && !Facts.StuckJobStopped))
        Status |= PrinterTimeOut;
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
                                         "queued-job-count", "printer-config-change-time",
                                         "printer-defaults"};  // the defaults hold job-hold-until and media
    Cups.AddStrings(Request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 6, nullptr, Wanted);
    ipp_t* Response = Cups.DoRequest(Http, Request, "/");
    ipp_attribute_t* Formats =
        Response ? Cups.FindAttribute(Response, "document-format-supported", IPP_TAG_MIMETYPE) : nullptr;
    // When the server does not say, the queue is taken to be an ordinary one.
    const bool TakesText = !Formats || Cups.ContainsString(Formats, "text/plain");
    Facts.Message = AttributeText(Response, "printer-state-message");
    // A queue with no unfinished job has none of ours stuck on it: no need to list them.
    ipp_attribute_t* Queued = Response ? Cups.FindAttribute(Response, "queued-job-count", IPP_TAG_INTEGER) : nullptr;
    const bool JobsWaiting = !Queued || Cups.GetInteger(Queued, 0) > 0;
    ipp_attribute_t* Changed =
        Response ? Cups.FindAttribute(Response, "printer-config-change-time", IPP_TAG_INTEGER) : nullptr;
    const int ConfigChanged = Changed ? Cups.GetInteger(Changed, 0) : 0;
    const std::string Hold = AttributeText(Response, "job-hold-until-default");
    Facts.HoldsJobs = Hold.empty() || Hold == "no-hold" ? "" : Hold;
    const std::string MediaDefault = AttributeText(Response, "media-default");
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
        Driver = CachedDriver(Http, Facts.Name, ConfigChanged);
    Facts.Kind = KindOfQueue(Facts, Driver, TakesText);
    Facts.Encoding = Driver.Encoding;
    // A job carrying its own encoding (the user's lpoptions, an instance's) is
    // converted to that one by the filter, not to the driver's default.
    for (const auto& [Name, Value] : Options)
        if (Name == "PrinterEncoding" && !Value.empty()) Facts.Encoding = PrinterEncodingName(Value);
    Facts.EncodingKnown =
        Facts.Kind != PrinterQueueKind::TextOnly || PrinterEncodingConvertible(Facts.Encoding);
    // A hold among the saved options (an instance's, the user's) holds every
    // job of ours as surely as the queue's own.
    for (const auto& [Name, Value] : Facts.SavedOptions)
        if (Name == "job-hold-until" && Value != "no-hold" && Facts.HoldsJobs.empty()) {
            Facts.HoldsJobs = Value;
            Facts.HoldIsSaved = true;
        }
    Facts.Sheet = ResolvePrinterSheet(Facts.SavedOptions, Driver, MediaDefault);
    Facts.SheetLines = Driver.SheetLines;
    Facts.SheetColumns = Driver.SheetColumns;
    // A message left from an earlier job says nothing while the queue is idle.
    Facts.PrinterSilent = HasStateReason(Facts.Reasons, "offline-report") ||
                          (Processing && PrinterDoesNotAnswer(Facts.Reasons, Facts.Message, false));
    if (JobsWaiting) FindStuckJob(Http, Facts);
    Facts.Status = StatusOfQueue(Facts);
    return QueueLookup::Found;
}
