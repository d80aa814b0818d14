// The queue a print goes to, as libcups finds it (the user's choice of
// destination and instance, with its saved options) and as its server
// describes it: its state, what kind of printer it feeds, how a report must
// be sent to it, and any job of ours still stuck on it.
#pragma once
#include <cups/cups.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "system/printer.h"
#include "system/printer_sheet.h"

// The title of every job of ours, by which a stuck one is known again.
inline constexpr char PrinterJobTitle[] = "Kivora";

struct QueueFacts {
    std::string Name;      // the queue, without an instance
    std::string Instance;  // "" when none
    std::string Uri;
    std::string DeviceUri;
    std::string StateName;  // "idle", "printing", "stopped" or "unknown"
    bool Stopped;
    bool Accepting;
    std::string Reasons;   // "none" when none
    std::string Message;   // the server's last word on it
    std::string MakeAndModel;
    PrinterQueueKind Kind;
    std::string Encoding;  // of a text-only printer, as iconv names it
    bool EncodingKnown;    // text can be converted to it here
    int SheetLines;        // of a text-only printer's sheet
    int SheetColumns;
    std::string HoldsJobs;  // the hold of new jobs; "" for none
    bool HoldIsSaved;       // the hold is among the saved options, not the queue's default
    PrinterSheet Sheet;     // what a job is printed on
    bool PrinterSilent;
    int StuckJob;
    bool StuckJobHeld;
    bool StuckJobStopped;
    std::string StuckJobWords;
    std::vector<std::pair<std::string, std::string>> SavedOptions;
    uint8_t Status;
};

enum class QueueLookup { Found, NoQueue, ServerSilent };

// The queue the user's settings choose, and what its server says of it.
QueueLookup FindQueue(http_t* Http, QueueFacts& Facts);

