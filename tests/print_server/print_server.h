// The private print server of the tests, started and stopped with the scripts
// beside this header (they need root). Shared by the printer tests and the
// end-to-end tests; KIVORA_SOURCE_DIR names the source tree.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/support/temporary_directory.h"

inline std::string PrintServerScript(const char* Name) {
    return std::string(KIVORA_SOURCE_DIR) + "/tests/print_server/" + Name;
}

// A connection to the server's local socket (for the relays that tests put
// between the program and the server); -1 when it cannot be made.
inline int ConnectToServerSocket(const std::string& Path) {
    int Socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un Address = {};
    Address.sun_family = AF_UNIX;
    std::snprintf(Address.sun_path, sizeof Address.sun_path, "%s", Path.c_str());
    if (Socket >= 0 && connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0) {
        close(Socket);
        return -1;
    }
    return Socket;
}

inline bool RunQuietly(const std::string& Command) { return std::system((Command + " >/dev/null 2>&1").c_str()) == 0; }

// Why the private print server cannot run here; empty when it can.
inline std::string PrintServerUnavailable() {
    if (geteuid() != 0) return "the private print server needs root";
    if (access("/usr/sbin/cupsd", X_OK) != 0 && std::system("command -v cupsd >/dev/null 2>&1") != 0)
        return "cupsd is not installed";
    return {};
}

// Set (to anything but "0") where every test must run, as in CI: a test that
// cannot run here then fails, saying why, instead of being skipped.
inline bool EveryTestMustRun() {
    const char* Value = std::getenv("KIVORA_REQUIRE_ALL_TESTS");
    return Value && *Value && std::string(Value) != "0";
}

// Skips the current test, saying why; fails it instead where every test must
// run. Like GTEST_SKIP, it returns from the function it stands in.
#define SKIP_TEST_UNLESS_REQUIRED(Reason)                                                       \
    switch (0)                                                                                  \
    case 0:                                                                                     \
    default:                                                                                    \
        if (EveryTestMustRun())                                                                 \
            GTEST_FAIL() << "cannot run here, and KIVORA_REQUIRE_ALL_TESTS is set: " << (Reason); \
        else                                                                                    \
            GTEST_SKIP() << (Reason)

struct PrintServer {
    std::string Dir;     // everything of the server lives here, its log folder among it
    std::string Socket;  // the server's CUPS_SERVER
    std::string JobFile() const { return Dir + "/out/out.prn"; }  // each job of the test queue
    std::string PdfFile() const { return Dir + "/out/pdf.out"; }  // each job of kivora-pdf
    // Each job of one of the other queues that write a file (kivora-text: "text").
    std::string OutputOf(const std::string& Queue) const { return Dir + "/out/" + Queue + ".out"; }
};

// Makes a folder and starts a server in it. On failure, Failure says why
// (with the script's own output) and the folder stays for its logs.
inline bool StartPrintServer(PrintServer& Server, std::string* Failure = nullptr) {
    Server.Dir = MakeTemporaryDirectory("kivora-print-");
    if (Server.Dir.empty()) {
        if (Failure) *Failure = "cannot make a folder for the print server";
        return false;
    }
    Server.Socket = Server.Dir + "/cups.sock";
    std::string Output;
    bool Started = false;
    if (FILE* Pipe = popen((PrintServerScript("start-print-server.sh") + " " + Server.Dir + " 2>&1").c_str(), "r")) {
        char Buffer[512];
        while (std::fgets(Buffer, sizeof Buffer, Pipe)) Output += Buffer;
        Started = pclose(Pipe) == 0 && Output.find("CUPS_SERVER=" + Server.Socket + "\n") != std::string::npos;
    }
    if (!Started && Failure) *Failure = "start-print-server.sh failed (see " + Server.Dir + "/log):\n" + Output;
    return Started;
}

inline bool StopPrintServer(const PrintServer& Server) {
    return RunQuietly(PrintServerScript("stop-print-server.sh") + " " + Server.Dir);
}

// Stops the server and removes its folder (kept, with the logs, when asked).
inline void RemovePrintServer(PrintServer& Server, bool KeepFiles) {
    if (Server.Dir.empty()) return;
    StopPrintServer(Server);
    if (KeepFiles)
        std::fprintf(stderr, "print server files kept in %s\n", Server.Dir.c_str());
    else
        RemoveDirectoryTree(Server.Dir);
    Server.Dir.clear();
}

// One server for a whole test suite: started before its first test and
// removed after its last (kept, with its logs, after a failure).
struct SuitePrintServer {
    PrintServer Server;
    std::string Unavailable;  // why it cannot run here; empty when it can
    std::string Failure;      // why it did not start; empty when it did
};

inline void StartSuitePrintServer(SuitePrintServer& Suite) {
    Suite.Failure.clear();
    Suite.Unavailable = PrintServerUnavailable();
    if (Suite.Unavailable.empty()) StartPrintServer(Suite.Server, &Suite.Failure);
}

inline void RemoveSuitePrintServer(SuitePrintServer& Suite) {
    const testing::TestSuite* Running = testing::UnitTest::GetInstance()->current_test_suite();
    RemovePrintServer(Suite.Server, !Suite.Failure.empty() || !Running || !Running->Passed());
}

// For a test's SetUp: skips the test (or fails it where every test must run)
// when the server cannot run here, and fails it when the server did not start.
#define REQUIRE_SUITE_PRINT_SERVER(Suite)                     \
    do {                                                      \
        if (!(Suite).Unavailable.empty()) {                   \
            SKIP_TEST_UNLESS_REQUIRED((Suite).Unavailable);   \
        }                                                     \
        ASSERT_TRUE((Suite).Failure.empty()) << (Suite).Failure; \
    } while (0)
