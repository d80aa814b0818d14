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
    std::string Encoding;  // of a text-only printer
    int SheetLines;        // of a text-only printer's sheet
    int SheetColumns;
    std::string HoldsJobs;  // the default hold of new jobs; "" for none
    bool PrinterSilent;
    int StuckJob;
    bool StuckJobHeld;
    std::string StuckJobWords;
    std::vector<std::pair<std::string, std::string>> SavedOptions;
    uint8_t Status;
};

enum class QueueLookup { Found, NoQueue, ServerSilent };

// The queue the user's settings choose, and what its server says of it.
QueueLookup FindQueue(http_t* Http, QueueFacts& Facts);

// True when a job's or a queue's state reasons and message say that its
// printer does not answer. Connecting counts only once a job has waited on
// it for the whole watch.
bool PrinterDoesNotAnswer(const std::string& Reasons, const std::string& Message, bool WaitedLong);

// Whether Reasons (comma-separated keywords) holds one that starts with Prefix.
bool HasStateReason(const std::string& Reasons, const char* Prefix);
