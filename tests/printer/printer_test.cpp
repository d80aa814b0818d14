// The printer over the print spooler, against a private print server started
// for this test program (tests/print_server/): its default queue writes every
// job to a file, which is compared byte for byte with what was written. The
// queue's state is changed with the spooler's own tools and requests, and the
// status read back; a missing or silent server must give a time-out quickly.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include "tests/print_server/print_server.h"
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "system/printer.h"
#include "console/run_time_error.h"

static const char QueueName[] = "kivora-test";

static SuitePrintServer Suite;
static PrintServer& Server = Suite.Server;  // the private server; Server.Dir holds everything of it


static std::string OutputPath() { return Server.JobFile(); }

static std::string ReadWholeFile(const std::string& Path) {
    std::ifstream File(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
}

// Runs a shell command with the private server as CUPS_SERVER; true on exit code 0.

static http_t* ConnectToTestServer() {
    return httpConnect2(Server.Socket.c_str(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000,
                        nullptr);
}

// Number of jobs of the test queue: active ones only, or all that it kept.
static int CountJobs(int WhichJobs) {
    http_t* Http = ConnectToTestServer();
    if (!Http) return -1;
    cups_job_t* Jobs = nullptr;
    int Count = cupsGetJobs2(Http, &Jobs, QueueName, 0, WhichJobs);
    cupsFreeJobs(Count, Jobs);
    httpClose(Http);
    return Count;
}

// Waits (up to 10 s) until the queue has finished every job; false on time-out.
static bool WaitForJobsDone() {
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < Deadline) {
        if (CountJobs(CUPS_WHICHJOBS_ACTIVE) == 0) return true;
        usleep(5000);
    }
    return false;
}

// Sets the queue's state reasons as a printer driver would report them.
static bool SetStateReasons(const char* Keyword) {
    http_t* Http = ConnectToTestServer();
    if (!Http) return false;
    ipp_t* Request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    std::string Uri = std::string("ipp://localhost/printers/") + QueueName;
    ippAddString(Request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, Uri.c_str());
    ippAddString(Request, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", nullptr, Keyword);
    ippDelete(cupsDoRequest(Http, Request, "/admin/"));
    bool Done = cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
    httpClose(Http);
    return Done;
}

static double SecondsSince(std::chrono::steady_clock::time_point Start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

class PrinterTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        StartSuitePrintServer(Suite);
        if (!Suite.Unavailable.empty() || !Suite.Failure.empty()) return;
        // Only the private server and its default queue count, whatever the
        // account running the tests has chosen.
        setenv("CUPS_SERVER", Server.Socket.c_str(), 1);
        setenv("HOME", Server.Dir.c_str(), 1);
        unsetenv("PRINTER");
        unsetenv("LPDEST");
    }

    static void TearDownTestSuite() { RemoveSuitePrintServer(Suite); }

    void SetUp() override {
        REQUIRE_SUITE_PRINT_SERVER(Suite);
        setenv("CUPS_SERVER", Server.Socket.c_str(), 1);
    }
};

TEST_F(PrinterTest, BothChannelsReachThePrinterByteForByteAsOneJob) {
    std::string Codes = {27, 69, 13, 10};  // what the printer port sends first
    std::string Report = "\r\n\r\n Title line\r\n";
    Report += std::string("\0\x0c\x1b\xff\r\n", 6);
    for (int Round = 0; Round < 40; ++Round)
        for (int Byte = 0; Byte < 256; ++Byte) Report += static_cast<char>(Byte);
    Report += "\x0c\r\n";
    int JobsBefore = CountJobs(CUPS_WHICHJOBS_ALL);

    ASSERT_TRUE(WriteToPrinter(Codes.data(), Codes.size()));
    ASSERT_TRUE(WriteToPrinter(Report.data(), 7));
    ASSERT_TRUE(WriteToPrinter(Report.data() + 7, Report.size() - 7));
    auto Start = std::chrono::steady_clock::now();
    ASSERT_TRUE(SubmitPrinterJob()) << std::strerror(errno);
    ASSERT_TRUE(WaitForJobsDone());
    RecordProperty("job_latency_ms", static_cast<int>(SecondsSince(Start) * 1000));

    EXPECT_EQ(ReadWholeFile(OutputPath()), Codes + Report);
    EXPECT_EQ(CountJobs(CUPS_WHICHJOBS_ALL), JobsBefore + 1);

    // Nothing pending: nothing is sent, not even an empty job.
    EXPECT_TRUE(SubmitPrinterJob());
    EXPECT_EQ(CountJobs(CUPS_WHICHJOBS_ALL), JobsBefore + 1);
}

// A relay in front of the private server that can drop a connection the way
// a network does once it has waited too long: the next request is taken,
// and the connection closed without an answer.
struct DroppingRelay {
    std::string Path;
    int Listener = -1;
    std::atomic<bool> DropNextRequest{false};
    std::atomic<bool> Stopping{false};
    std::atomic<int> Dropped{0};
    std::thread Worker;
};

static void RunDroppingRelay(DroppingRelay* Relay) {
    std::vector<std::pair<int, int>> Pairs;  // program side, server side
    while (!Relay->Stopping) {
        std::vector<pollfd> Watched = {{Relay->Listener, POLLIN, 0}};
        for (auto [Client, Upstream] : Pairs) {
            Watched.push_back({Client, POLLIN, 0});
            Watched.push_back({Upstream, POLLIN, 0});
        }
        if (poll(Watched.data(), Watched.size(), 5) <= 0) continue;
        for (std::size_t Index = Pairs.size(); Index-- > 0;) {
            auto [Client, Upstream] = Pairs[Index];
            bool Done = false;
            for (int Side = 0; Side < 2 && !Done; ++Side) {
                if (!Watched[1 + 2 * Index + Side].revents) continue;
                char Buffer[16384];
                ssize_t Got = read(Side == 0 ? Client : Upstream, Buffer, sizeof Buffer);
                if (Side == 0 && Got > 0 && Relay->DropNextRequest.exchange(false)) {
                    ++Relay->Dropped;
                    Done = true;
                } else {
                    Done = Got <= 0 || send(Side == 0 ? Upstream : Client, Buffer, static_cast<std::size_t>(Got),
                                            MSG_NOSIGNAL) != Got;
                }
            }
            if (Done) {
                close(Client);
                close(Upstream);
                Pairs.erase(Pairs.begin() + static_cast<std::ptrdiff_t>(Index));
            }
        }
        if (Watched[0].revents & POLLIN) {
            int Client = accept4(Relay->Listener, nullptr, nullptr, SOCK_CLOEXEC);
            int Upstream = Client >= 0 ? ConnectToServerSocket(Server.Socket) : -1;
            if (Upstream >= 0)
                Pairs.push_back({Client, Upstream});
            else if (Client >= 0)
                close(Client);
        }
    }
    for (auto [Client, Upstream] : Pairs) {
        close(Client);
        close(Upstream);
    }
}

TEST_F(PrinterTest, AJobAfterADroppedConnectionGoesOverAFreshOne) {
    DroppingRelay Relay;
    Relay.Path = Server.Dir + "/relay.sock";
    Relay.Listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un Address = {};
    Address.sun_family = AF_UNIX;
    std::snprintf(Address.sun_path, sizeof Address.sun_path, "%s", Relay.Path.c_str());
    ASSERT_EQ(bind(Relay.Listener, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);
    ASSERT_EQ(listen(Relay.Listener, 8), 0);
    Relay.Worker = std::thread(RunDroppingRelay, &Relay);
    setenv("CUPS_SERVER", Relay.Path.c_str(), 1);

    ASSERT_EQ(ReadPrinterStatus(), 0);
    Relay.DropNextRequest = true;  // the job's first request finds the connection gone
    const std::string Job = "after the drop\x0c\r\n";
    ASSERT_TRUE(WriteToPrinter(Job.data(), Job.size()));
    const bool Submitted = SubmitPrinterJob();
    const int Error = errno;
    Relay.Stopping = true;
    Relay.Worker.join();
    close(Relay.Listener);
    setenv("CUPS_SERVER", Server.Socket.c_str(), 1);
    EXPECT_EQ(Relay.Dropped, 1);
    EXPECT_TRUE(Submitted) << std::strerror(Error);
    EXPECT_TRUE(PrinterJobWentWell(nullptr));
    ASSERT_TRUE(WaitForJobsDone());
    EXPECT_EQ(ReadWholeFile(OutputPath()), Job);
}

TEST_F(PrinterTest, StatusFollowsTheQueueState) {
    struct StatusCase {
        const char* Name;
        bool (*Make)();
        bool (*Undo)();
        uint8_t Expected;
    };
    static const StatusCase StatusCases[] = {
        {"ready", [] { return true; }, [] { return true; }, 0},
        {"stopped", [] { return RunQuietly("cupsdisable kivora-test"); }, [] { return RunQuietly("cupsenable kivora-test"); },
         PrinterIoError},
        {"rejecting", [] { return RunQuietly("cupsreject kivora-test"); }, [] { return RunQuietly("cupsaccept kivora-test"); },
         PrinterIoError},
        {"media empty", [] { return SetStateReasons("media-empty-error"); }, [] { return SetStateReasons("none"); },
         PrinterOutOfPaper},
        {"media needed", [] { return SetStateReasons("media-needed-warning"); },
         [] { return SetStateReasons("none"); }, PrinterOutOfPaper},
        {"unknown queue chosen", [] { return setenv("PRINTER", "no-such-queue", 1) == 0; },
         [] { return unsetenv("PRINTER") == 0; }, PrinterTimeOut},
    };
    for (const StatusCase& Case : StatusCases) {
        SCOPED_TRACE(Case.Name);
        ASSERT_TRUE(Case.Make());
        auto Start = std::chrono::steady_clock::now();
        EXPECT_EQ(ReadPrinterStatus(), Case.Expected);
        EXPECT_LT(SecondsSince(Start), 1.5);
        ASSERT_TRUE(Case.Undo());
    }
    EXPECT_EQ(ReadPrinterStatus(), 0);
}

TEST_F(PrinterTest, AQueueRejectingJobsFailsTheJob) {
    ASSERT_TRUE(RunQuietly("cupsreject kivora-test"));
    ASSERT_TRUE(WriteToPrinter("refused\x0c", 8));
    errno = 0;
    EXPECT_FALSE(SubmitPrinterJob());
    EXPECT_NE(errno, 0);
    ASSERT_TRUE(RunQuietly("cupsaccept kivora-test"));
}

// Runs Body in a child process that then ends normally; gives its exit code.
static int ExitCodeOfChild(void (*Body)()) {
    std::fflush(nullptr);
    pid_t Child = fork();
    if (Child == 0) {
        Body();
        std::exit(0);
    }
    int Status = 0;
    waitpid(Child, &Status, 0);
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

TEST_F(PrinterTest, AJobPendingAtExitIsSubmitted) {
    EXPECT_EQ(ExitCodeOfChild([] { WriteToPrinter("left at exit\x0c\r\n", 15); }), 0);
    ASSERT_TRUE(WaitForJobsDone());
    EXPECT_EQ(ReadWholeFile(OutputPath()), "left at exit\x0c\r\n");

    // Losing it at exit is a run-time error.
    EXPECT_EQ(ExitCodeOfChild([] {
                  setenv("CUPS_SERVER", (Server.Dir + "/no-such.sock").c_str(), 1);
                  WriteToPrinter("lost", 4);
              }),
              RunTimeErrorExitCode);
}

// ---- without the private server ----

// Runs anywhere: the printer is pointed at servers that are not there, or
// that never answer, in a folder of the test's own.
class PrinterWithoutServer : public testing::Test {
protected:
    std::string Dir;

    void SetUp() override {
        Dir = MakeTemporaryDirectory("kivora-no-print-server-");
        ASSERT_NE(Dir, "");
        setenv("HOME", Dir.c_str(), 1);
        unsetenv("PRINTER");
        unsetenv("LPDEST");
    }

    void TearDown() override {
        RemoveDirectoryTree(Dir);
    }

    // A server that takes connections and never answers; -1 when it cannot be made.
    int ListenSilentlyAt(const std::string& Path) const {
        int Listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un Address = {};
        Address.sun_family = AF_UNIX;
        std::snprintf(Address.sun_path, sizeof Address.sun_path, "%s", Path.c_str());
        if (Listener >= 0 &&
            (bind(Listener, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 || listen(Listener, 8) != 0)) {
            close(Listener);
            return -1;
        }
        return Listener;
    }
};

static bool ConnectionWaiting(int Listener) {
    pollfd Waiting = {Listener, POLLIN, 0};
    return poll(&Waiting, 1, 0) == 1;
}

TEST_F(PrinterWithoutServer, NoServerIsATimeOutAndAFailedJob) {
    for (std::string Address : {Dir + "/no-such.sock", std::string("127.0.0.1:1")}) {
        SCOPED_TRACE(Address);
        setenv("CUPS_SERVER", Address.c_str(), 1);
        auto Start = std::chrono::steady_clock::now();
        EXPECT_EQ(ReadPrinterStatus(), PrinterTimeOut);
        EXPECT_LT(SecondsSince(Start), 1.5);
        RecordProperty("no_server_status_ms", static_cast<int>(SecondsSince(Start) * 1000));

        ASSERT_TRUE(WriteToPrinter("x\x0c", 2));  // appending cannot fail
        errno = 0;
        EXPECT_FALSE(SubmitPrinterJob());
        EXPECT_NE(errno, 0);
    }
    // The failed jobs are dropped, not sent later to a server that is there:
    // the next submission has nothing to send and makes no connection.
    int Listener = ListenSilentlyAt(Dir + "/back.sock");
    ASSERT_GE(Listener, 0);
    setenv("CUPS_SERVER", (Dir + "/back.sock").c_str(), 1);
    EXPECT_TRUE(SubmitPrinterJob());
    EXPECT_FALSE(ConnectionWaiting(Listener)) << "a dropped job was sent after all";
    close(Listener);
}

TEST_F(PrinterWithoutServer, SilentServerIsATimeOutWithinAboutASecond) {
    int Listener = ListenSilentlyAt(Dir + "/silent.sock");
    ASSERT_GE(Listener, 0);
    setenv("CUPS_SERVER", (Dir + "/silent.sock").c_str(), 1);

    auto Start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadPrinterStatus(), PrinterTimeOut);
    EXPECT_LT(SecondsSince(Start), 1.5);
    RecordProperty("silent_server_status_ms", static_cast<int>(SecondsSince(Start) * 1000));
    EXPECT_TRUE(ConnectionWaiting(Listener)) << "the status test never reached the silent server";
    close(Listener);
}
