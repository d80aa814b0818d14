// What printing would do now, for the printer check of the command line:
// the same lookup of server and queue as a print, and where the user's
// settings named them. libcups finds the destination itself; only the
// setting that named it is worked out here, in the order libcups looks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/types.h>

#include "system/printer.h"
#include "system/printer_cups_library.h"
#include "system/printer_cups_queue.h"

static std::string EnvironmentValue(const char* Name) {
    const char* Value = std::getenv(Name);
    return Value ? Value : "";
}

// The value of the first line of File whose first word is Key (case
// ignored, as libcups reads these files), "" when none. Read with stdio: the
// stream classes would bring the whole locale machinery into the program.
static std::string ConfigurationValue(const std::string& File, const char* Key) {
    std::FILE* Stream = std::fopen(File.c_str(), "re");
    if (Stream == nullptr) return "";
    std::string Found;
    const std::size_t KeyLength = std::strlen(Key);
    char* Buffer = nullptr;
    std::size_t Capacity = 0;
    ssize_t Length;
    while ((Length = getline(&Buffer, &Capacity, Stream)) >= 0) {
        std::string Line(Buffer, static_cast<std::size_t>(Length));
        if (!Line.empty() && Line.back() == '\n') Line.pop_back();
        if (Line.size() <= KeyLength || strncasecmp(Line.c_str(), Key, KeyLength) != 0) continue;
        if (Line[KeyLength] != ' ' && Line[KeyLength] != '\t') continue;
        std::size_t Start = Line.find_first_not_of(" \t", KeyLength);
        if (Start == std::string::npos) continue;
        std::size_t End = Line.find_first_of(" \t\r", Start);
        Found = Line.substr(Start, End == std::string::npos ? End : End - Start);
        break;
    }
    std::free(Buffer);
    std::fclose(Stream);
    return Found;
}

static std::string ServerRoot() {
    std::string Root = EnvironmentValue("CUPS_SERVERROOT");
    return Root.empty() ? "/etc/cups" : Root;
}

static std::string HomeFile(const char* Name) {
    std::string Home = EnvironmentValue("HOME");
    return Home.empty() ? "" : Home + "/.cups/" + Name;
}

static std::string ServerSource() {
    if (!EnvironmentValue("CUPS_SERVER").empty()) return "the environment variable CUPS_SERVER";
    std::string User = HomeFile("client.conf");
    if (!User.empty() && !ConfigurationValue(User, "ServerName").empty()) return User;
    std::string System = ServerRoot() + "/client.conf";
    if (!ConfigurationValue(System, "ServerName").empty()) return System;
    return "the built-in default, the local print service";
}

// The setting that names the destination, and the name it gives ("" for the
// server's default). PRINTER=lp counts as no choice, as libcups has it.
struct QueueChoice {
    std::string Name;
    std::string Source;
};

static QueueChoice ChosenQueue() {
    if (std::string Name = EnvironmentValue("LPDEST"); !Name.empty()) return {Name, "the environment variable LPDEST"};
    if (std::string Name = EnvironmentValue("PRINTER"); !Name.empty() && Name != "lp")
        return {Name, "the environment variable PRINTER"};
    for (const std::string& File : {HomeFile("lpoptions"), ServerRoot() + "/lpoptions"})
        if (std::string Name = ConfigurationValue(File, "Default"); !File.empty() && !Name.empty())
            return {Name, "the default set with lpoptions -d (" + File + ")"};
    return {"", "the print server's default queue"};
}

static std::string Joined(const std::vector<std::pair<std::string, std::string>>& Options) {
    std::string Text;
    for (const auto& [Name, Value] : Options) Text += (Text.empty() ? "" : " ") + Name + "=" + Value;
    return Text;
}

PrinterSetup DescribePrinterSetup() {
    const QueueChoice Choice = ChosenQueue();
    PrinterSetup Setup = {};
    Setup.ServerSource = ServerSource();
    Setup.Queue = Choice.Name;
    Setup.QueueSource = Choice.Source;
    Setup.Status = PrinterTimeOut;
    if (!LoadCups()) return Setup;
    Setup.LibraryFound = true;
    http_t* Http = ConnectToPrintServer(StatusTimeLimit);
    Setup.Server = PrintServerName();
    if (!Http) return Setup;
    Setup.ServerAnswers = true;
    QueueFacts Facts;
    const QueueLookup Found = FindQueue(Http, Facts);
    Cups.Close(Http);
    if (Found == QueueLookup::ServerSilent) {
        Setup.ServerAnswers = false;
        Setup.ServerSilent = true;
        return Setup;
    }
    if (Found != QueueLookup::Found) return Setup;
    Setup.Queue = Facts.Name + (Facts.Instance.empty() ? "" : "/" + Facts.Instance);
    Setup.QueueFound = true;
    Setup.QueueState = Facts.StateName;
    Setup.Accepting = Facts.Accepting;
    Setup.StateReasons = Facts.Reasons;
    Setup.StateMessage = Facts.Message;
    Setup.MakeAndModel = Facts.MakeAndModel;
    Setup.DeviceUri = Facts.DeviceUri;
    Setup.Kind = Facts.Kind;
    Setup.Encoding = Facts.Encoding;
    Setup.EncodingUnconvertible = !Facts.EncodingKnown;
    Setup.SavedOptions = Joined(Facts.SavedOptions);
    Setup.HoldsJobs = Facts.HoldsJobs;
    Setup.HoldIsSaved = Facts.HoldIsSaved;
    Setup.SheetName = Facts.Sheet.Name;
    Setup.SheetWidth = Facts.Sheet.Width;
    Setup.SheetHeight = Facts.Sheet.Height;
    Setup.Landscape = Facts.Sheet.Landscape;
    Setup.PrinterSilent = Facts.PrinterSilent;
    Setup.StuckJob = Facts.StuckJob;
    Setup.StuckJobHeld = Facts.StuckJobHeld;
    Setup.StuckJobStopped = Facts.StuckJobStopped;
    Setup.StuckJobWords = Facts.StuckJobWords;
    Setup.Status = Facts.Status;
    return Setup;
}
