// End-to-end tests of the printed report: the worked example printed to a
// private print server and compared byte for byte with the report built here
// line by line; a halt confirmed during a print; a key pressed during the
// job's watch; and the printer-problem window when no print server answers.
// To stop the program at a chosen contact with the print server, it is
// pointed at a relay that passes every connection on to the server but can
// hold one of them until the test lets go.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "report/report_texts.h"
#include "tests/e2e/report_scenario.h"
#include "tests/e2e/terminal_harness.h"
#include "tests/support/temporary_directory.h"

// ---- the relay ----

struct ConnectionRelay {
    std::string Path;      // where the program connects
    std::string Upstream;  // the print server's socket
    int HoldNumber = 0;    // which connection (1-based) to hold from its start; 0: none
    // A request to hold once the program sends it (nothing of it is passed on
    // until the test lets go); empty: none.
    std::string HoldAtRequest;
    int Listener = -1;
    std::atomic<int> Accepted{0};
    std::atomic<bool> Holding{false};   // the held connection has arrived
    std::atomic<bool> Released{false};  // the test has let it go
    std::atomic<bool> Stopping{false};
    std::thread Worker;
};

struct RelayedConnection {
    int Client;
    int Server;
    bool Held;
    std::string Waiting;  // what the program sent since its connection was held, passed on at the release
    std::string Recent;   // the end of what the program sent, so that a request split between reads is seen
};

static bool SendAll(int To, const char* Bytes, std::size_t Count) {
    for (std::size_t Done = 0; Done < Count;) {
        ssize_t Sent = send(To, Bytes + Done, Count - Done, MSG_NOSIGNAL);
        if (Sent <= 0) return false;
        Done += static_cast<std::size_t>(Sent);
    }
    return true;
}

// Copies what one side sent to the other; false when either side is done.
// What the program sends from the request to hold on waits for the release.
static bool PassOn(ConnectionRelay& Relay, RelayedConnection& Connection, bool FromClient) {
    char Buffer[16384];
    ssize_t Got = read(FromClient ? Connection.Client : Connection.Server, Buffer, sizeof Buffer);
    if (Got <= 0) return false;
    std::size_t Count = static_cast<std::size_t>(Got);
    if (FromClient && !Relay.HoldAtRequest.empty() && !Relay.Holding) {
        Connection.Recent.append(Buffer, Count);
        if (Connection.Recent.find(Relay.HoldAtRequest) != std::string::npos) {
            Connection.Held = true;
            Connection.Waiting.assign(Buffer, Count);
            Relay.Holding = true;
            return true;
        }
        if (Connection.Recent.size() > Relay.HoldAtRequest.size())
            Connection.Recent.erase(0, Connection.Recent.size() - Relay.HoldAtRequest.size());
    }
    return SendAll(FromClient ? Connection.Server : Connection.Client, Buffer, Count);
}

static void RunRelay(ConnectionRelay* Relay) {
    std::vector<RelayedConnection> Connections;
    while (!Relay->Stopping) {
        std::vector<pollfd> Watched = {{Relay->Listener, POLLIN, 0}};
        std::vector<std::size_t> Owner = {0};
        for (std::size_t Index = 0; Index < Connections.size(); ++Index) {
            if (Connections[Index].Held && !Relay->Released) continue;
            if (!Connections[Index].Waiting.empty()) {
                SendAll(Connections[Index].Server, Connections[Index].Waiting.data(), Connections[Index].Waiting.size());
                Connections[Index].Waiting.clear();
            }
            Watched.push_back({Connections[Index].Client, POLLIN, 0});
            Watched.push_back({Connections[Index].Server, POLLIN, 0});
            Owner.push_back(Index);
            Owner.push_back(Index);
        }
        if (poll(Watched.data(), Watched.size(), 5) <= 0) continue;
        std::vector<bool> Finished(Connections.size(), false);
        for (std::size_t Slot = 1; Slot < Watched.size(); ++Slot) {
            if (Watched[Slot].revents == 0 || Finished[Owner[Slot]]) continue;
            RelayedConnection& Connection = Connections[Owner[Slot]];
            if (!PassOn(*Relay, Connection, Watched[Slot].fd == Connection.Client)) Finished[Owner[Slot]] = true;
        }
        for (std::size_t Index = Connections.size(); Index-- > 0;)
            if (Finished[Index]) {
                close(Connections[Index].Client);
                close(Connections[Index].Server);
                Connections.erase(Connections.begin() + static_cast<std::ptrdiff_t>(Index));
            }
        if (Watched[0].revents & POLLIN) {
            int Client = accept4(Relay->Listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (Client < 0) continue;
            int Server = ConnectToServerSocket(Relay->Upstream);
            if (Server < 0) {
                close(Client);
                continue;
            }
            bool Held = ++Relay->Accepted == Relay->HoldNumber;
            Connections.push_back({Client, Server, Held, {}, {}});
            if (Held) Relay->Holding = true;
        }
    }
    for (const RelayedConnection& Connection : Connections) {
        close(Connection.Client);
        close(Connection.Server);
    }
}

// Start it only once the program runs: the program is forked from this process.
static bool StartRelay(ConnectionRelay& Relay, const std::string& Path, const std::string& Upstream, int HoldNumber,
                       const std::string& HoldAtRequest = {}) {
    Relay.Path = Path;
    Relay.Upstream = Upstream;
    Relay.HoldNumber = HoldNumber;
    Relay.HoldAtRequest = HoldAtRequest;
    Relay.Listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un Address = {};
    Address.sun_family = AF_UNIX;
    std::snprintf(Address.sun_path, sizeof Address.sun_path, "%s", Path.c_str());
    unlink(Path.c_str());
    if (Relay.Listener < 0 || bind(Relay.Listener, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 ||
        listen(Relay.Listener, 8) != 0)
        return false;
    Relay.Worker = std::thread(RunRelay, &Relay);
    return true;
}

static void StopRelay(ConnectionRelay& Relay) {
    Relay.Released = true;
    Relay.Stopping = true;
    if (Relay.Worker.joinable()) Relay.Worker.join();
    if (Relay.Listener >= 0) close(Relay.Listener);
    Relay.Listener = -1;
    unlink(Relay.Path.c_str());
}

struct RelayGuard {
    ConnectionRelay& Relay;
    ~RelayGuard() { StopRelay(Relay); }
};

// ---- the report as it must reach the paper ----

static const std::string StoredPrinterCodes = "27,18" + std::string(55, ' ');  // as the installation keeps them
static const std::string PrinterCodeBytes = "\x1b\x12 ";
static const std::string LineEnd = "\r\n";
static const std::string HaltFormFeed = "\f\r\n";

static std::string ExpectedPaperReport(int LeftMargin, int TopMargin) {
    std::string Job = PrinterCodeBytes;
    for (int Line = 0; Line < TopMargin; ++Line) Job += LineEnd;
    for (const char* Line : NoticeBox) Job += WithMargin(Line, LeftMargin) + LineEnd;
    Job += LineEnd;
    Job += CentredLine(ExampleTitle, LeftMargin) + LineEnd;
    Job += CentredLine(ExampleDateLine, LeftMargin) + LineEnd;
    Job += LineEnd;  // on paper no second empty line after the date
    Job += WithMargin(ExampleWeekLine, LeftMargin) + LineEnd;
    Job += WithMargin(ExampleAgeLine, LeftMargin) + LineEnd;
    Job += WithMargin(ExampleCountdownLine, LeftMargin) + LineEnd;
    Job += LineEnd;
    for (const std::string& Line : ExampleTimeline) Job += (Line.empty() ? "" : WithMargin(Line, LeftMargin)) + LineEnd;
    Job += LineEnd;
    for (const char* Line : MonthTexts[2]) Job += WithMargin(Line, LeftMargin) + LineEnd;
    Job += "\f" + LineEnd;
    return Job;
}

// Where two byte strings first differ, with the lines around it, for a failure message.
static std::string FirstDifference(const std::string& Got, const std::string& Expected) {
    std::size_t At = 0;
    while (At < Got.size() && At < Expected.size() && Got[At] == Expected[At]) ++At;
    if (At == Got.size() && At == Expected.size()) return "the same";
    std::size_t From = At < 120 ? 0 : At - 120;
    return "first difference at byte " + std::to_string(At) + " of " + std::to_string(Got.size()) + " (expected " +
           std::to_string(Expected.size()) + ")\n got: " + testing::PrintToString(Got.substr(From, 240)) +
           "\n expected: " + testing::PrintToString(Expected.substr(From, 240));
}

class ReportPrint : public PrintServerTest {
protected:
    std::string RelayPath() const { return Server.Dir + "/relay.sock"; }

    static TerminalOptions PrintOptions(const std::string& Server) {
        return WithServer(WorkedExampleOptions(SettingsFile(10, 3, StoredPrinterCodes)), Server);
    }

    // After the program has ended: the finished job's bytes, "" when none came.
    std::string FinishedJob() {
        EXPECT_TRUE(WaitForJobsDone());
        return JobFileExists() ? JobBytes() : std::string();
    }
};

TEST_F(ReportPrint, WorkedExampleReachesThePaperByteForByte) {
    // The texts the report is built from keep their shape.
    for (const char* Line : NoticeBox) ASSERT_EQ(std::strlen(Line), 78u) << Line;
    ASSERT_EQ(std::string(MonthTexts[2][0]).rfind("During the third month,", 0), 0u);

    TerminalSession Session;
    StartAtMenu(Session, PrintOptions(RelayPath()));
    ConnectionRelay Relay;
    RelayGuard Guard{Relay};
    // Holding the job's document keeps the progress window up.
    ASSERT_TRUE(StartRelay(Relay, RelayPath(), Socket(), 0, "POST /printers/"));
    TypeText(Session, "P");
    ASSERT_TRUE(WaitUntil(Session, [&](TerminalSession& S) { return Relay.Holding && ScreenShows(S, "Verar."); }))
        << ScreenDump(Session);
    EXPECT_TRUE(ScreenShows(Session, "Printing report for ")) << ScreenDump(Session);
    EXPECT_TRUE(ScreenShows(Session, "press a key to stop printing")) << ScreenDump(Session);
    EXPECT_FALSE(ScreenShows(Session, "[ MAIN MENU ]"));
    // The window in the message colour over the title screen with its logo.
    for (int Row = 1; Row <= 25; ++Row) {
        std::size_t At = RowText(Session, Row).find("Printing report for ");
        if (At != std::string::npos) {
            EXPECT_EQ(AttrAt(Session, static_cast<int>(At) + 1, Row), 112);
        }
    }
    EXPECT_EQ(CharAt(Session, 15, 2), 219) << ScreenDump(Session);
    EXPECT_FALSE(JobFileExists());
    Relay.Released = true;

    EndAtMenu(Session);
    std::string Expected = ExpectedPaperReport(10, 3);
    std::string Job = FinishedJob();
    EXPECT_TRUE(Job == Expected) << FirstDifference(Job, Expected);
    EXPECT_EQ(CountJobs(true), JobsBefore + 1);
}

TEST_F(ReportPrint, HaltAfterThePrinterCodesEndsTheJobWithAFormFeed) {
    TerminalSession Session;
    StartAtMenu(Session, PrintOptions(RelayPath()));
    ConnectionRelay Relay;
    RelayGuard Guard{Relay};
    // The key arrives while the program waits for the first printer test; the
    // codes go out after the second, and the next checkpoint finds the key.
    ASSERT_TRUE(StartRelay(Relay, RelayPath(), Socket(), 1));
    TypeText(Session, "P");
    ASSERT_TRUE(WaitUntil(Session, [&](TerminalSession&) { return Relay.Holding.load(); })) << ScreenDump(Session);
    int Terminal = OpenProgramTerminal(Session);
    ASSERT_GE(Terminal, 0);
    bool Delivered = DeliverKeys(Session, Terminal, "x");
    close(Terminal);
    Relay.Released = true;
    ASSERT_TRUE(Delivered);
    AnswerHaltQuestion(Session, "y");

    EndAtMenu(Session);
    std::string Expected = PrinterCodeBytes + HaltFormFeed;
    std::string Job = FinishedJob();
    EXPECT_TRUE(Job == Expected) << FirstDifference(Job, Expected);
    EXPECT_EQ(CountJobs(true), JobsBefore + 1);
}

TEST_F(ReportPrint, HaltBeforeThePrinterTestSendsNoCodesAndNoReport) {
    TerminalSession Session;
    StartAtMenu(Session, PrintOptions(Socket()));
    PressThenTypeAhead(Session, "P", "x");
    AnswerHaltQuestion(Session, "y");
    EndAtMenu(Session);
    // Halted before the printer was even tested: no codes, no line of the
    // report and no form feed either (nothing is on paper to eject), so no job.
    ASSERT_TRUE(WaitForJobsDone());
    EXPECT_FALSE(JobFileExists()) << "job bytes: " << testing::PrintToString(JobBytes());
    EXPECT_EQ(CountJobs(true), JobsBefore);
}

// A key pressed once the job has gone to the server, while the program still
// watches it under the progress window, answers that window: while the job
// is still being printed it asks the halt question (N goes on), once it is
// done it is used up; it never reaches the menu as a command (a second
// print, the help).
class ReportPrintKeyDuringWatch : public ReportPrint, public testing::WithParamInterface<const char*> {};

TEST_P(ReportPrintKeyDuringWatch, IsUsedUpThere) {
    TerminalSession Session;
    StartAtMenu(Session, PrintOptions(RelayPath()));
    ConnectionRelay Relay;
    RelayGuard Guard{Relay};
    // A look at the job is held until the key has arrived.
    ASSERT_TRUE(StartRelay(Relay, RelayPath(), Socket(), 0, "job-state-reasons"));
    TypeText(Session, "P");
    ASSERT_TRUE(WaitUntil(Session, [&](TerminalSession& S) {
        return Relay.Holding && ScreenShows(S, "press a key to stop printing");
    })) << ScreenDump(Session);
    SendBytes(Session, GetParam());
    usleep(100000);
    Relay.Released = true;
    ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return MenuShown(S) || ScreenShows(S, "Halt Printing?"); }))
        << ScreenDump(Session);
    if (ScreenShows(Session, "Halt Printing?")) AnswerHaltQuestion(Session, "n");
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    WaitForQuiet(Session, 500);
    EXPECT_TRUE(MenuShown(Session)) << ScreenDump(Session);
    EXPECT_FALSE(HelpShown(Session));
    EXPECT_FALSE(ScreenShows(Session, "Printing report for ")) << "a second print\n" << ScreenDump(Session);
    EndAtMenu(Session);
    ASSERT_TRUE(WaitForJobsDone());
    EXPECT_EQ(CountJobs(true), JobsBefore + 1);
    const std::string Job = FinishedJob();
    ASSERT_GE(Job.size(), 3u) << "cancelled";
    EXPECT_EQ(Job.substr(Job.size() - 3), HaltFormFeed) << "printed in full, not cancelled";
}

INSTANTIATE_TEST_SUITE_P(ReportPrint, ReportPrintKeyDuringWatch, testing::Values("P", "x"),
                         [](const testing::TestParamInfo<const char*>& Info) {
                             return std::string(Info.index == 0 ? "PrintAgain" : "HelpKey");
                         });

TEST(ReportPrintWithoutServer, PrinterProblemWindowAtOnce) {
    std::string Folder = MakeTemporaryDirectory("kivora-no-print-server-");
    ASSERT_NE(Folder, "");
    TerminalOptions Options = WorkedExampleOptions(SettingsFile(10, 3, StoredPrinterCodes));
    Options.Environment = {{"CUPS_SERVER", Folder + "/no-such.sock"}, {"HOME", Folder}, {"PRINTER", ""}, {"LPDEST", ""}};
    TerminalSession Session;
    StartAtMenu(Session, Options);
    auto Start = std::chrono::steady_clock::now();
    TypeText(Session, "P");
    bool Shown = WaitUntil(Session, [](TerminalSession& S) { return ScreenShows(S, "Printer Problem"); }, 5000);
    double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    RemoveDirectoryTree(Folder);
    ASSERT_TRUE(Shown) << ScreenDump(Session);
    EXPECT_LT(Seconds, 2.0);
    EXPECT_TRUE(ScreenShows(Session, "Your printer is not responding.")) << ScreenDump(Session);
    EXPECT_TRUE(ScreenShows(Session, "Please check it, then try again.")) << ScreenDump(Session);
    EXPECT_TRUE(ScreenShows(Session, " press a key to continue ")) << ScreenDump(Session);
    EXPECT_FALSE(ScreenShows(Session, "Printing report for ")) << "nothing is printed";
    TypeText(Session, " ");
    // Nothing was left to print at the end, so the program ends cleanly.
    EndAtMenu(Session);
}
