// The printer over the spooler, against the private print server: what the
// printer check finds (server, queue and where they come from, state, raw or
// not), text jobs through the filters, and the watch of a submitted job.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "system/printer.h"
#include "tests/print_server/print_server.h"

static SuitePrintServer SetupSuite;
// An alias into SetupSuite, not a copy, so it shows whatever the suite's start stores there. Its
// static storage lets the captureless lambdas in the case tables use it.
static PrintServer& SetupServer = SetupSuite.Server;

class PrinterSetupTest : public testing::Test {
protected:
    static void SetUpTestSuite() { StartSuitePrintServer(SetupSuite); }

    static void TearDownTestSuite() { RemoveSuitePrintServer(SetupSuite); }

    // Besides running before each test, this is called by hand between the cases of the source
    // table, so its steps must bear repeating: unsetting an unset variable or removing an absent
    // folder changes nothing.
    void SetUp() override {
        REQUIRE_SUITE_PRINT_SERVER(SetupSuite);
        // Only the private server counts, with none of the account's own choices.
        setenv("CUPS_SERVER", SetupServer.Socket.c_str(), 1);
        setenv("HOME", SetupServer.Dir.c_str(), 1);
        // libcups looks for client.conf and the system-wide lpoptions under this root, so a path
        // inside the private folder keeps the machine's own settings out of the results.
        setenv("CUPS_SERVERROOT", (SetupServer.Dir + "/no-client-root").c_str(), 1);
        unsetenv("PRINTER");
        unsetenv("LPDEST");
        std::filesystem::remove_all(SetupServer.Dir + "/.cups");
        // The codes flag outlives a test: a failed ASSERT while the stopped-job test has it on
        // would otherwise carry the raw path into the next test.
        SetPrinterCodesInUse(false);
    }

    // The prefix overrides, for this one command, the CUPS_SERVER of the test's own environment.
    // The path stands in single quotes, so it must not hold one.
    static bool Spooler(const std::string& Command) {
        return RunQuietly("CUPS_SERVER='" + SetupServer.Socket + "' " + Command);
    }

    // Polls with 20 ms pauses for up to 20 s until the queue lists no jobs and the PDF is not
    // empty. Both are needed: the size alone could be met by a half-written file, and an empty
    // queue alone says nothing of the output.
    static bool WaitForPdf() {
        auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < Deadline) {
            // While lpstat lists a job, grep finds a character and the shell exits with 1, so the
            // loop goes on; with an empty list grep fails and test -s decides the result.
            if (RunQuietly("CUPS_SERVER='" + SetupServer.Socket + "' lpstat -o kivora-pdf | grep -q . && exit 1; "
                           "test -s " + SetupServer.PdfFile()))
                return true;
            usleep(20000);
        }
        return false;
    }
};

TEST_F(PrinterSetupTest, TheCheckNamesTheQueueAndWhereItComesFrom) {
    struct SourceCase {
        const char* Name;
        void (*Choose)();
        const char* Queue;
        const char* Source;  // the start of the source's description
    };
    static const SourceCase Cases[] = {
        {"server default", [] {}, "kivora-test", "the print server's default queue"},
        {"PRINTER", [] { setenv("PRINTER", "kivora-pdf", 1); }, "kivora-pdf", "the environment variable PRINTER"},
        {"PRINTER=lp is no choice", [] { setenv("PRINTER", "lp", 1); }, "kivora-test",
         "the print server's default queue"},
        {"LPDEST before PRINTER",
         [] {
             setenv("PRINTER", "kivora-test", 1);
             setenv("LPDEST", "kivora-pdf", 1);
         },
         "kivora-pdf", "the environment variable LPDEST"},
        {"lpoptions -d",
         [] {
             std::filesystem::create_directories(SetupServer.Dir + "/.cups");
             // The temporary stream is closed at the end of this statement, so the line is in the
             // file before the check reads it.
             std::ofstream(SetupServer.Dir + "/.cups/lpoptions") << "Default kivora-pdf\n";
         },
         "kivora-pdf", "the default set with lpoptions -d"},
    };
    for (const SourceCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Clears what the previous case chose; without it LPDEST from the fourth case would still
        // be set in the fifth, where the lpoptions file is to be the source.
        SetUp();
        Case.Choose();
        PrinterSetup Setup = DescribePrinterSetup();
        EXPECT_TRUE(Setup.LibraryFound);
        EXPECT_EQ(Setup.Server, SetupServer.Socket);
        EXPECT_EQ(Setup.ServerSource, "the environment variable CUPS_SERVER");
        EXPECT_TRUE(Setup.ServerAnswers);
        EXPECT_TRUE(Setup.QueueFound);
        EXPECT_EQ(Setup.Queue, Case.Queue);
        // rfind with position 0 tests for a prefix only: it gives 0 on a match and npos otherwise,
        // so the description may go on after the expected start.
        EXPECT_EQ(Setup.QueueSource.rfind(Case.Source, 0), 0u) << Setup.QueueSource;
    }
}

TEST_F(PrinterSetupTest, TheCheckTellsRawQueuesFilterQueuesAndTheirState) {
    // A queue without a driver, as lpadmin -m raw makes it (deprecated, still made).
    ASSERT_TRUE(Spooler("lpadmin -p kivora-raw -E -v file:///dev/null -m raw"));
    struct QueueCase {
        const char* Queue;
        const char* Make;  // spooler command that brings the state, or ""
        const char* Undo;
        bool Raw;
        const char* State;
        bool Accepting;
        uint8_t Status;
    };
    static const QueueCase Cases[] = {
        {"kivora-test", "", "", true, "idle", true, 0},  // takes raw data only
        {"kivora-raw", "", "", true, "idle", true, 0},
        {"kivora-pdf", "", "", false, "idle", true, 0},
        {"kivora-pdf", "cupsdisable kivora-pdf", "cupsenable kivora-pdf", false, "stopped", true, PrinterIoError},
        {"kivora-pdf", "cupsreject kivora-pdf", "cupsaccept kivora-pdf", false, "idle", false, PrinterIoError},
    };
    for (const QueueCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Queue) + " " + Case.Make);
        setenv("PRINTER", Case.Queue, 1);
        ASSERT_TRUE(!*Case.Make || Spooler(Case.Make));
        PrinterSetup Setup = DescribePrinterSetup();
        EXPECT_TRUE(Setup.QueueFound);
        EXPECT_EQ(Setup.Kind == PrinterQueueKind::Raw, Case.Raw);
        EXPECT_EQ(Setup.QueueState, Case.State);
        EXPECT_EQ(Setup.Accepting, Case.Accepting);
        EXPECT_EQ(Setup.Status, Case.Status);
        EXPECT_EQ(ReadPrinterStatus(), Case.Status) << "the check and the print agree";
        // The queue is shared by the cases and the other tests, so its state must be put back: a
        // kivora-pdf left disabled would read stopped in the reject case, which expects idle.
        ASSERT_TRUE(!*Case.Undo || Spooler(Case.Undo));
    }
    EXPECT_TRUE(Spooler("lpadmin -x kivora-raw"));
}

TEST_F(PrinterSetupTest, TheCheckSaysWhatIsMissing) {
    setenv("CUPS_SERVER", (SetupServer.Dir + "/no-such.sock").c_str(), 1);
    auto Start = std::chrono::steady_clock::now();
    PrinterSetup Setup = DescribePrinterSetup();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count(), 1.5);
    EXPECT_TRUE(Setup.LibraryFound);
    EXPECT_EQ(Setup.Server, SetupServer.Dir + "/no-such.sock");
    EXPECT_FALSE(Setup.ServerAnswers);
    EXPECT_FALSE(Setup.QueueFound);
    EXPECT_EQ(Setup.Status, PrinterTimeOut);

    setenv("CUPS_SERVER", SetupServer.Socket.c_str(), 1);
    setenv("PRINTER", "no-such-queue", 1);
    Setup = DescribePrinterSetup();
    EXPECT_TRUE(Setup.ServerAnswers);
    EXPECT_FALSE(Setup.QueueFound);
    EXPECT_EQ(Setup.Queue, "no-such-queue");
    EXPECT_EQ(Setup.QueueSource, "the environment variable PRINTER");
}

TEST_F(PrinterSetupTest, TheCheckTellsASilentServerWithItsPort) {
    // A loopback listener that takes connections and never answers.
    int Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port asks the kernel for a free one at bind, and getsockname reads it back for
    // the address text.
    sockaddr_in Address = {};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Length = sizeof Address;
    ASSERT_GE(Listener, 0);
    ASSERT_EQ(bind(Listener, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);
    // Nothing here calls accept: the kernel completes connections from the backlog, so a client
    // connects and then waits for an answer in vain.
    ASSERT_EQ(listen(Listener, 8), 0);
    ASSERT_EQ(getsockname(Listener, reinterpret_cast<sockaddr*>(&Address), &Length), 0);
    const std::string Server = "127.0.0.1:" + std::to_string(ntohs(Address.sin_port));
    setenv("CUPS_SERVER", Server.c_str(), 1);

    auto Start = std::chrono::steady_clock::now();
    PrinterSetup Setup = DescribePrinterSetup();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count(), 1.5);
    // Closed only after the check, because without the listener a connection would be refused and
    // the server would be missing, not silent.
    close(Listener);
    EXPECT_EQ(Setup.Server, Server);
    EXPECT_TRUE(Setup.ServerSilent);
    EXPECT_FALSE(Setup.ServerAnswers);
    EXPECT_FALSE(Setup.QueueFound);
    EXPECT_EQ(Setup.Status, PrinterTimeOut);
}

// Kind and status are judged apart: kivora-held is as raw as kivora-test, but with its indefinite
// hold PrinterIoError is expected, and kivora-page, which holds nothing, gives it too.
TEST_F(PrinterSetupTest, TheCheckTellsWhatEachKindOfQueueGets) {
    struct KindCase {
        const char* Queue;
        PrinterQueueKind Kind;
        uint8_t Status;
        const char* HoldsJobs;
    };
    static const KindCase Cases[] = {
        {"kivora-text", PrinterQueueKind::TextOnly, 0, ""},
        {"kivora-everywhere", PrinterQueueKind::Driverless, 0, ""},
        {"kivora-pdf", PrinterQueueKind::Driverless, 0, ""},
        {"kivora-fail", PrinterQueueKind::Filtered, 0, ""},
        {"kivora-page", PrinterQueueKind::NoTextConversion, PrinterIoError, ""},
        {"kivora-held", PrinterQueueKind::Raw, PrinterIoError, "indefinite"},
    };
    for (const KindCase& Case : Cases) {
        SCOPED_TRACE(Case.Queue);
        setenv("PRINTER", Case.Queue, 1);
        PrinterSetup Setup = DescribePrinterSetup();
        ASSERT_TRUE(Setup.QueueFound);
        EXPECT_EQ(static_cast<int>(Setup.Kind), static_cast<int>(Case.Kind));
        EXPECT_EQ(Setup.Status, Case.Status);
        EXPECT_EQ(Setup.HoldsJobs, Case.HoldsJobs);
        EXPECT_EQ(Setup.SavedOptions, "") << "the queue's own defaults are not saved options";
    }
    // A queue without a driver in front of an IPP printer takes nothing of ours.
    ASSERT_TRUE(Spooler("lpadmin -p kivora-raw-ipp -E -v ipp://127.0.0.1:1/ipp/print -m raw"));
    setenv("PRINTER", "kivora-raw-ipp", 1);
    PrinterSetup Setup = DescribePrinterSetup();
    EXPECT_EQ(static_cast<int>(Setup.Kind), static_cast<int>(PrinterQueueKind::RawToDriverless));
    EXPECT_EQ(Setup.DeviceUri, "ipp://127.0.0.1:1/ipp/print");
    EXPECT_EQ(Setup.Status, PrinterIoError);
    EXPECT_EQ(ReadPrinterStatus(), PrinterIoError) << "the check and the print agree";
    EXPECT_TRUE(Spooler("lpadmin -x kivora-raw-ipp"));

    // The user's saved options, and those of an instance.
    std::filesystem::create_directories(SetupServer.Dir + "/.cups");
    // The slash names an instance of the queue. Choosing kivora-pdf/two must give copies=2 alone,
    // so media=A4 on the plain queue's line shows that the two are not merged.
    std::ofstream(SetupServer.Dir + "/.cups/lpoptions") << "Dest kivora-pdf media=A4\nDest kivora-pdf/two copies=2\n";
    setenv("PRINTER", "kivora-pdf/two", 1);
    Setup = DescribePrinterSetup();
    EXPECT_EQ(Setup.Queue, "kivora-pdf/two");
    // An instance has its own options: libcups gives them as lp has them.
    EXPECT_EQ(Setup.SavedOptions, "copies=2");
}

TEST_F(PrinterSetupTest, WithoutCodesAJobGoesThroughTheFiltersAndIsWatched) {
    setenv("PRINTER", "kivora-pdf", 1);
    // A PDF left by an earlier job could satisfy WaitForPdf before this one is printed.
    std::filesystem::remove(SetupServer.PdfFile());
    ASSERT_EQ(ReadPrinterStatus(), 0);
    const std::string Job = "\r\nA line \x82\r\n\f\r\n";
    ASSERT_TRUE(WriteToPrinter(Job.data(), Job.size()));
    ASSERT_TRUE(SubmitPrinterJob());
    EXPECT_TRUE(PrinterJobWentWell(nullptr));
    ASSERT_TRUE(WaitForPdf());
    std::ifstream File(SetupServer.PdfFile(), std::ios::binary);
    std::string Pdf((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    EXPECT_NE(Pdf.find("%PDF-"), std::string::npos) << "the filters made a PDF of the text";

    // Only blanks and line ends: nothing worth a sheet, so no job at all.
    ASSERT_EQ(ReadPrinterStatus(), 0);
    ASSERT_TRUE(WriteToPrinter("\r\n  \r\n\f\r\n", 9));
    EXPECT_TRUE(SubmitPrinterJob());
    EXPECT_TRUE(PrinterJobWentWell(nullptr));
}

TEST_F(PrinterSetupTest, TheWatchFindsAJobTheSpoolerStops) {
    setenv("PRINTER", "kivora-fail", 1);
    ASSERT_EQ(ReadPrinterStatus(), 0);
    ASSERT_TRUE(WriteToPrinter("text\r\n", 6));
    ASSERT_TRUE(SubmitPrinterJob()) << "the spooler takes the job";
    auto Start = std::chrono::steady_clock::now();
    EXPECT_FALSE(PrinterJobWentWell(nullptr));
    double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    EXPECT_LT(Seconds, PrinterJobWatchMilliseconds / 1000.0 + 1.0);
    RecordProperty("stopped_job_found_ms", static_cast<int>(Seconds * 1000));

    // The stopped job stays ours on the queue: the check and the next print
    // say so, until it is removed.
    PrinterSetup Setup = DescribePrinterSetup();
    EXPECT_NE(Setup.StuckJob, 0);
    EXPECT_TRUE(Setup.StuckJobStopped);
    EXPECT_EQ(Setup.Status, PrinterIoError);
    EXPECT_EQ(ReadPrinterStatus(), PrinterIoError) << "the check and the print agree";
    // Comes before the queue is enabled again: while the old job remains, the status would stay
    // PrinterIoError and the assertion of 0 below would fail.
    ASSERT_TRUE(Spooler("cancel " + std::to_string(Setup.StuckJob)));

    // Codes force the raw path, which the failing filter never sees.
    SetPrinterCodesInUse(true);
    // A stopped queue also gives PrinterIoError, so it must run again before the status can be 0.
    ASSERT_TRUE(Spooler("cupsenable kivora-fail"));
    ASSERT_EQ(ReadPrinterStatus(), 0);
    // Eight bytes: two codes, four letters, CR and LF. The second hex escape ends at the t, which
    // is no hex digit.
    ASSERT_TRUE(WriteToPrinter("\x1b\x12text\r\n", 8));
    ASSERT_TRUE(SubmitPrinterJob());
    EXPECT_TRUE(PrinterJobWentWell(nullptr));

    // A watch that is told to stop ends at once, whatever the job does.
    SetPrinterCodesInUse(false);
    ASSERT_EQ(ReadPrinterStatus(), 0);
    ASSERT_TRUE(WriteToPrinter("text\r\n", 6));
    ASSERT_TRUE(SubmitPrinterJob());
    Start = std::chrono::steady_clock::now();
    // The callback stops the watch when it is first called, so the job's fate may still be open
    // and the result is not checked.
    PrinterJobWentWell([](bool) { return WatchStep::Stop; });
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count(), 1.0);
    // This last job goes through the failing filter too and may stop the queue, so it is enabled
    // again.
    ASSERT_TRUE(Spooler("cupsenable kivora-fail"));
}
