// End-to-end tests of printing through the spooler's filters: with no printer
// codes the report goes as plain text to a queue with cups-filters' generic
// PDF printer, and comes back as one PDF page (on Letter and on A4, on the
// saved media from A6 to Legal, turned, with a saved pitch, with margins too
// large for a sheet) whose text holds the report; a PDF or driverless queue
// gets the same page even with codes set, beginning with the notice box; a
// text-only printer gets one sheet of at most 80 columns in its encoding;
// with codes, or on a queue that takes only raw data, the bytes go unchanged;
// a queue whose filter fails, one that rejects or holds jobs, one that cannot
// turn text into what its printer takes, and a printer that does not answer
// bring up the "Printer Problem" window; a halted text print is one page of
// what was printed before the halt; a key while a slow printer prints asks
// to halt (Y cancels the job in the spooler, N goes on); a double P prints
// once; the printer check tells a held instance and a stopped job of ours.
//
// Reading the PDF back: the text filter embeds its monospace font without a
// map back to Unicode, so pdftotext gives each glyph's number in the font
// instead of its character. The texts looked for are turned into glyph
// numbers with the character map of that same font file (fontconfig's
// "monospace", the one the filter asks for). Glyphs numbered 9 to 13 ("&'()*" in that font) come
// out as control characters that pdftotext drops, and number 32 ("=") looks
// like the blank of a gap: the texts are compared as glyph numbers, without
// these and without blanks. Should a later filter write the map, the text is
// compared as it is.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "system/printer.h"
#include "system/utf8.h"
#include "report/report_texts.h"
#include "tests/e2e/report_scenario.h"
#include "tests/e2e/terminal_harness.h"

static const std::string BlankCodes(60, ' ');  // an empty codes field, as the installation stores it
static const std::string StoredCodes = "27,18" + std::string(55, ' ');
static const std::string NameInFile = "Verar \x82";    // é is byte 130 in the program's character set
static const std::string NameInUtf8 = "Verar \xc3\xa9";  // and U+00E9 on paper

// ---- reading a PDF back ----

static std::string CommandOutput(const std::string& Command) {
    std::string Output;
    if (FILE* Pipe = popen(Command.c_str(), "r")) {
        char Buffer[4096];
        std::size_t Got;
        while ((Got = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0) Output.append(Buffer, Got);
        pclose(Pipe);
    }
    return Output;
}

// The text's characters; a broken byte reads as U+FFFD, the replacement character.
static std::vector<char32_t> DecodeUtf8(std::string_view Text) {
    std::vector<char32_t> Points;
    while (!Text.empty()) {
        Utf8Character Char = DecodeUtf8Character(Text);
        Points.push_back(Char.Result == Utf8Result::Character ? Char.Point : 0xFFFD);
        Text.remove_prefix(Char.Length);
    }
    return Points;
}

static std::string FileBytes(const std::string& Path) {
    std::ifstream File(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
}

static unsigned Big16(const std::string& Font, std::size_t At) {
    if (At + 2 > Font.size()) return 0;
    return (static_cast<unsigned char>(Font[At]) << 8) | static_cast<unsigned char>(Font[At + 1]);
}

static uint32_t Big32(const std::string& Font, std::size_t At) { return (Big16(Font, At) << 16) | Big16(Font, At + 2); }

// Character -> glyph number, from the font's Unicode character map (a
// Windows Unicode subtable of format 4). Empty when the font has none.
static std::map<char32_t, char32_t> GlyphsOfCharacters(const std::string& FontPath) {
    const std::string Font = FileBytes(FontPath);
    std::map<char32_t, char32_t> Glyphs;
    std::size_t Cmap = 0;
    for (unsigned Table = 0, Tables = Big16(Font, 4); Table < Tables; ++Table)
        if (Font.compare(12 + 16 * Table, 4, "cmap") == 0) Cmap = Big32(Font, 12 + 16 * Table + 8);
    if (Cmap == 0) return Glyphs;
    std::size_t Map = 0;
    for (unsigned Entry = 0, Entries = Big16(Font, Cmap + 2); Entry < Entries; ++Entry) {
        std::size_t Record = Cmap + 4 + 8 * Entry;
        if (Big16(Font, Record) == 3 && Big16(Font, Record + 2) == 1) Map = Cmap + Big32(Font, Record + 4);
    }
    if (Map == 0 || Big16(Font, Map) != 4) return Glyphs;
    const unsigned Segments = Big16(Font, Map + 6) / 2;
    const std::size_t Ends = Map + 14, Starts = Ends + 2 * Segments + 2, Deltas = Starts + 2 * Segments,
                      Offsets = Deltas + 2 * Segments;
    for (unsigned Segment = 0; Segment < Segments; ++Segment) {
        unsigned Start = Big16(Font, Starts + 2 * Segment), End = Big16(Font, Ends + 2 * Segment);
        unsigned Delta = Big16(Font, Deltas + 2 * Segment), Offset = Big16(Font, Offsets + 2 * Segment);
        for (unsigned Code = Start; Code <= End && Code != 0xFFFF; ++Code) {
            unsigned Glyph = Offset == 0 ? Code + Delta
                                         : Big16(Font, Offsets + 2 * Segment + Offset + 2 * (Code - Start));
            if (Offset != 0 && Glyph != 0) Glyph += Delta;
            Glyph &= 0xFFFF;
            if (Glyph != 0) Glyphs.emplace(static_cast<char32_t>(Code), static_cast<char32_t>(Glyph));
        }
    }
    return Glyphs;
}

// Without blanks, line and page ends (how wide a gap comes out depends on the
// layout, not on the text) and the glyph numbers that cannot be read back.
static std::u32string Comparable(std::u32string Text) {
    std::erase_if(Text, [](char32_t Point) { return Point == 3 || (Point >= 9 && Point <= 13) || Point == 32; });
    return Text;
}

// A PDF of the text filter, read back for comparison with the texts it must hold.
struct PdfReading {
    std::u32string Text;                    // comparable
    bool GlyphNumbers;                      // the text is glyph numbers, not characters
    std::map<char32_t, char32_t> Glyphs;    // the font's character map, for the texts looked for
    std::string Shown;                      // pdftotext's output, for failure messages
};

static PdfReading ReadPdf(const std::string& Path) {
    PdfReading Reading;
    Reading.Shown = CommandOutput("pdftotext -layout '" + Path + "' - 2>/dev/null");
    std::vector<char32_t> Points = DecodeUtf8(Reading.Shown);
    Reading.Text = Comparable(std::u32string(Points.begin(), Points.end()));
    Reading.GlyphNumbers = Reading.Shown.find("Kivora") == std::string::npos;
    if (Reading.GlyphNumbers)
        Reading.Glyphs = GlyphsOfCharacters(CommandOutput("fc-match -f '%{file}' monospace 2>/dev/null"));
    return Reading;
}

// The text (UTF-8) as the reading gives it, comparable.
static std::u32string AsRead(const PdfReading& Reading, const std::string& Utf8) {
    std::u32string Wanted;
    for (char32_t Point : DecodeUtf8(Utf8)) {
        auto Found = Reading.Glyphs.find(Point);
        Wanted += !Reading.GlyphNumbers ? Point : Found == Reading.Glyphs.end() ? 0xFFFF : Found->second;
    }
    return Comparable(Wanted);
}

// True when the PDF holds the text (UTF-8).
static bool PdfHolds(const PdfReading& Reading, const std::string& Utf8) {
    return Reading.Text.find(AsRead(Reading, Utf8)) != std::u32string::npos;
}

// True when the PDF's text begins with it.
static bool PdfStartsWith(const PdfReading& Reading, const std::string& Utf8) {
    return Reading.Text.rfind(AsRead(Reading, Utf8), 0) == 0;
}

static int PdfPages(const std::string& Path) {
    std::string Info = CommandOutput("pdfinfo '" + Path + "' 2>/dev/null");
    std::size_t At = Info.find("Pages:");
    return At == std::string::npos ? -1 : std::atoi(Info.c_str() + At + 6);
}

static std::string PdfPageSize(const std::string& Path) {
    std::string Info = CommandOutput("pdfinfo '" + Path + "' 2>/dev/null");
    std::size_t At = Info.find("Page size:");
    if (At == std::string::npos) return "";
    std::size_t End = Info.find('\n', At);
    return Info.substr(At, End - At);
}

// ---- the tests ----

class PrintFilters : public PrintServerTest {
protected:
    void SetUp() override {
        PrintServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::error_code Ignored;
        std::filesystem::remove(Server.PdfFile(), Ignored);
    }

    static bool Spooler(const std::string& Command) {
        return RunQuietly("CUPS_SERVER='" + Socket() + "' " + Command);
    }

    // Unfinished jobs of a queue; -1 when the server cannot be asked.
    static int ActiveJobs(const std::string& Queue) {
        std::string Command = "CUPS_SERVER='" + Socket() + "' lpstat -o " + Queue + " 2>/dev/null; echo end";
        std::string Output = CommandOutput(Command);
        if (Output.size() < 4 || Output.compare(Output.size() - 4, 4, "end\n") != 0) return -1;
        return static_cast<int>(std::count(Output.begin(), Output.end(), '\n')) - 1;
    }

    // Every job a queue has had, finished or not; -1 when the server cannot be asked.
    static int AllJobs(const std::string& Queue) {
        std::string Command = "CUPS_SERVER='" + Socket() + "' lpstat -W all -o " + Queue + " 2>/dev/null; echo end";
        std::string Output = CommandOutput(Command);
        if (Output.size() < 4 || Output.compare(Output.size() - 4, 4, "end\n") != 0) return -1;
        return static_cast<int>(std::count(Output.begin(), Output.end(), '\n')) - 1;
    }

    static bool WaitForQueueDone(const std::string& Queue) {
        auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < Deadline) {
            if (ActiveJobs(Queue) == 0) return true;
            usleep(20000);
        }
        return false;
    }

    static TerminalOptions PrintTo(const std::string& Queue, const std::string& Codes, int TopMargin = 3,
                                   int LeftMargin = 10, const std::string& Name = NameInFile) {
        ProfileFields Profile = WorkedExampleProfile();
        Profile.MotherName = Name;
        TerminalOptions Options;
        Options.Date = WorkedExampleDate;
        Options.Files = {{"kivora.dat", PregnancyFile(Profile)},
                         {"Kivora.DEF", SettingsFile(LeftMargin, TopMargin, Codes)}};
        Options = WithServer(Options, Socket());
        Options.Environment.push_back({"PRINTER", Queue});
        return Options;
    }

    // Prints once and returns to the menu; false when the printer-problem window came.
    static bool PrintOnce(TerminalSession& Session) {
        const std::size_t Before = Session.Output.size();
        TypeText(Session, "P");
        // The progress window went out first ("press a key to stop printing";
        // blanks may go out as cursor moves), so the menu seen next is the new one.
        bool Printing = WaitUntil(Session, [Before](TerminalSession& S) {
            return S.Output.find("printing", Before) != std::string::npos || ScreenShows(S, "Printer Problem");
        });
        bool Back = Printing && WaitUntil(
                                    Session,
                                    [](TerminalSession& S) { return MenuShown(S) || ScreenShows(S, "Printer Problem"); },
                                    15000);
        return Back && !ScreenShows(Session, "Printer Problem");
    }
};

TEST_F(PrintFilters, WithoutCodesTheReportIsOnePdfPageOnLetterAndA4) {
    struct Paper {
        const char* PageSize;
        const char* Named;  // as pdfinfo names it
    };
    for (const Paper& Sheet : {Paper{"Letter", "(letter)"}, Paper{"A4", "(A4)"}}) {
        SCOPED_TRACE(Sheet.PageSize);
        ASSERT_TRUE(Spooler(std::string("lpadmin -p kivora-pdf -o PageSize=") + Sheet.PageSize));
        std::error_code Ignored;
        std::filesystem::remove(Server.PdfFile(), Ignored);
        TerminalSession Session;
        StartAtMenu(Session, PrintTo("kivora-pdf", BlankCodes));
        EXPECT_TRUE(PrintOnce(Session)) << ScreenDump(Session);
        EndAtMenu(Session);
        ASSERT_TRUE(WaitForQueueDone("kivora-pdf"));

        const std::string Pdf = Server.PdfFile();
        EXPECT_EQ(PdfPages(Pdf), 1);
        EXPECT_NE(PdfPageSize(Pdf).find(Sheet.Named), std::string::npos) << PdfPageSize(Pdf);
        RecordProperty(std::string("pages_") + Sheet.PageSize, PdfPages(Pdf));
        const PdfReading Reading = ReadPdf(Pdf);
        for (const std::string& Line :
             {"Kivora (tm) report for " + NameInUtf8, ExampleDateLine, ExampleWeekLine, ExampleAgeLine,
              ExampleCountdownLine, ExampleTimeline[0], ExampleTimeline[2], ExampleTimeline[6], ExampleTimeline[9],
              std::string(MonthTexts[2][0])})
            EXPECT_TRUE(PdfHolds(Reading, Line)) << Line << "\nin:\n" << Reading.Shown;
        EXPECT_FALSE(PdfHolds(Reading, "report for Verar \xc3\xa8")) << "è is not é: the reading can fail";
        EXPECT_EQ(JobBytes(), "") << "the raw queue got nothing";
    }
    ASSERT_TRUE(Spooler("lpadmin -p kivora-pdf -o PageSize=Letter"));
}

TEST_F(PrintFilters, CodesOrARawQueueSendTheBytesUnchanged) {
    struct RawCase {
        const char* Name;
        std::string Codes;
        std::string Start;  // the bytes before the notice box
    };
    const RawCase Cases[] = {
        {"codes 27,18", StoredCodes, "\x1b\x12 \r\n\r\n\r\n"},
        {"no codes, a queue that takes raw data only", BlankCodes, "\r\n\r\n\r\n"},
    };
    for (const RawCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::error_code Ignored;
        std::filesystem::remove(JobFile(), Ignored);
        TerminalSession Session;
        StartAtMenu(Session, PrintTo("kivora-test", Case.Codes));
        EXPECT_TRUE(PrintOnce(Session)) << ScreenDump(Session);
        EndAtMenu(Session);
        ASSERT_TRUE(WaitForJobsDone());
        const std::string Job = JobBytes();
        EXPECT_EQ(Job.substr(0, Case.Start.size()), Case.Start);
        EXPECT_EQ(Job.substr(Case.Start.size(), 12), WithMargin(NoticeBox[0], 10).substr(0, 12));
        EXPECT_NE(Job.find(CentredLine("Kivora (tm) report for " + NameInFile + "     ", 10) + "\r\n"),
                  std::string::npos);
        EXPECT_NE(Job.find(WithMargin(ExampleWeekLine, 10) + "\r\n"), std::string::npos);
        ASSERT_GE(Job.size(), 3u);
        EXPECT_EQ(Job.substr(Job.size() - 3), "\f\r\n");
        EXPECT_EQ(std::count(Job.begin(), Job.end(), '\n'), 3 + 60 + 1);
    }
}

// A loopback port that nobody listens on: a switched-off network printer.
static int UnusedLoopbackPort() {
    int Probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Address = {};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Length = sizeof Address;
    int Port = -1;
    if (Probe >= 0 && bind(Probe, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0 &&
        getsockname(Probe, reinterpret_cast<sockaddr*>(&Address), &Length) == 0)
        Port = ntohs(Address.sin_port);
    if (Probe >= 0) close(Probe);
    return Port;
}

TEST_F(PrintFilters, TroubleOnTheQueueBringsThePrinterProblem) {
    const int Port = UnusedLoopbackPort();
    ASSERT_GT(Port, 0);
    // What the backends say while a switched-off printer on the network gives
    // no route to it; a filter says it here in their place.
    const std::string Unreachable = Server.Dir + "/unreachable";
    std::ofstream(Unreachable) << "#!/bin/sh\necho 'WARNING: The printer is unreachable at this time.' >&2\nsleep 60\n";
    std::filesystem::permissions(Unreachable, std::filesystem::perms(0755));
    std::string Driver = FileBytes(Server.Dir + "/kivora-test.ppd");
    const std::size_t Filter = Driver.find("0 gziptoany");
    ASSERT_NE(Filter, std::string::npos);
    std::ofstream(Unreachable + ".ppd") << Driver.replace(Filter + 2, 9, Unreachable);
    struct TroubleCase {
        const char* Name;
        std::string Queue;
        std::string Make;  // spooler command that brings the trouble, or ""
        std::string Undo;
        int JobsAfter;     // jobs the queue has had after two tries: -1 not counted
        const char* LpOptions = "";  // the user's ~/.cups/lpoptions
    };
    const TroubleCase Cases[] = {
        {"its filter fails", "kivora-fail", "", "", -1},
        {"it rejects jobs", "kivora-pdf", "cupsreject kivora-pdf", "cupsaccept kivora-pdf", -1},
        {"it holds every new job", "kivora-held", "", "", 0},
        {"it cannot turn text into what its printer takes", "kivora-page", "", "", 0},
        {"its printer does not answer", "kivora-offline",
         "lpadmin -p kivora-offline -E -v socket://127.0.0.1:" + std::to_string(Port) + " -P " + Server.Dir +
             "/kivora-test.ppd",
         "lpadmin -x kivora-offline", 1},
        {"its printer cannot be reached", "kivora-unreachable",
         "lpadmin -p kivora-unreachable -E -v file:///dev/null -P " + Server.Dir + "/unreachable.ppd",
         "lpadmin -x kivora-unreachable", 1},
        {"the user's saved options hold the job", "kivora-test", "", "", 0,
         "Dest kivora-test job-hold-until=indefinite\n"},
    };
    for (const TroubleCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ASSERT_TRUE(Case.Make.empty() || Spooler(Case.Make));
        std::filesystem::create_directories(Server.Dir + "/.cups");
        std::ofstream(Server.Dir + "/.cups/lpoptions") << Case.LpOptions;
        const int JobsBefore = AllJobs(Case.Queue);
        TerminalSession Session;
        StartAtMenu(Session, PrintTo(Case.Queue, BlankCodes));
        // Twice: a second print finds the trouble again, and never joins a
        // job of ours still stuck there.
        for (int Try = 1; Try <= 2; ++Try) {
            SCOPED_TRACE(Try);
            auto Start = std::chrono::steady_clock::now();
            TypeText(Session, "P");
            bool Shown =
                WaitUntil(Session, [](TerminalSession& S) { return ScreenShows(S, "Printer Problem"); }, 15000);
            double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
            ASSERT_TRUE(Shown) << "no word of the trouble: " << ScreenDump(Session);
            EXPECT_TRUE(ScreenShows(Session, "Your printer is not responding.")) << ScreenDump(Session);
            EXPECT_TRUE(ScreenShows(Session, "kivora printer tells the reason.")) << ScreenDump(Session);
            // Within the watch of the job and the time the print itself takes.
            EXPECT_LT(Seconds, PrinterJobWatchMilliseconds / 1000.0 + 3.0);
            RecordProperty("problem_shown_ms_" + Case.Queue + "_" + std::to_string(Try),
                           static_cast<int>(Seconds * 1000));
            TypeText(Session, " ");
            ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
        }
        EndAtMenu(Session);
        std::filesystem::remove(Server.Dir + "/.cups/lpoptions");
        if (Case.JobsAfter >= 0) {
            EXPECT_EQ(AllJobs(Case.Queue) - JobsBefore, Case.JobsAfter);
        }
        if (Case.JobsAfter == 0) {
            EXPECT_FALSE(std::filesystem::exists(Server.OutputOf(Case.Queue.substr(7))));
        }
        Spooler("cancel -a " + Case.Queue);
        ASSERT_TRUE(Case.Undo.empty() || Spooler(Case.Undo));
    }
    ASSERT_TRUE(Spooler("cupsenable kivora-fail"));
}

TEST_F(PrintFilters, CodesNeverReachAQueueThatTakesNoRawBytes) {
    struct CodesCase {
        const char* Queue;
        std::string Output;
    };
    const CodesCase Cases[] = {{"kivora-pdf", Server.PdfFile()}, {"kivora-everywhere", Server.OutputOf("everywhere")}};
    for (const CodesCase& Case : Cases) {
        SCOPED_TRACE(Case.Queue);
        std::error_code Ignored;
        std::filesystem::remove(Case.Output, Ignored);
        TerminalSession Session;
        StartAtMenu(Session, PrintTo(Case.Queue, StoredCodes));
        EXPECT_TRUE(PrintOnce(Session)) << ScreenDump(Session);
        EndAtMenu(Session);
        ASSERT_TRUE(WaitForQueueDone(Case.Queue));
        EXPECT_EQ(PdfPages(Case.Output), 1);
        const PdfReading Reading = ReadPdf(Case.Output);
        // Not as signs, not as a line of their own: the sheet begins with the notice box.
        EXPECT_TRUE(PdfStartsWith(Reading, NoticeBox[0])) << Reading.Shown;
        EXPECT_TRUE(PdfHolds(Reading, "Kivora (tm) report for " + NameInUtf8)) << Reading.Shown;
        EXPECT_TRUE(PdfHolds(Reading, ExampleWeekLine)) << Reading.Shown;
        const std::string Bytes = FileBytes(Case.Output);
        EXPECT_EQ(Bytes.find("\x1b\x12"), std::string::npos) << "the codes reached the printer";
        EXPECT_NE(Bytes.find("%PDF-"), std::string::npos) << "not a PDF";
    }
}

TEST_F(PrintFilters, ATextOnlyPrinterGetsOneSheetOfAtMost80Columns) {
    struct EncodingCase {
        const char* Encoding;
        std::string Name;       // the name as the printer gets it
        const char* LpOptions;  // the user's ~/.cups/lpoptions: the job carries these
        std::string Stored = NameInFile;  // the name in the profile
    };
    const EncodingCase Cases[] = {
        {"ASCII", "Verar e", ""},
        {"CP437", "Verar \x82", ""},
        // The job's own encoding, not the queue's default, is what the filter converts to.
        {"CP850", "Verar e", "Dest kivora-text PrinterEncoding=ASCII\n"},
        // An encoding that is not among the driver's choices, in the form lpadmin keeps it.
        {"Custom.UTF-8", "Verar \xc3\xa9 Mu\xc3\xb1oz", "", "Verar \x82 Mu\xa4oz"},
    };
    for (const EncodingCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Encoding) + " " + Case.LpOptions);
        ASSERT_TRUE(Spooler(std::string("lpadmin -p kivora-text -o PrinterEncoding=") + Case.Encoding));
        std::filesystem::create_directories(Server.Dir + "/.cups");
        std::ofstream(Server.Dir + "/.cups/lpoptions") << Case.LpOptions;
        std::error_code Ignored;
        std::filesystem::remove(Server.OutputOf("text"), Ignored);
        TerminalSession Session;
        // The margins of the settings leave no room for the report's 78 columns.
        StartAtMenu(Session, PrintTo("kivora-text", BlankCodes, 3, 10, Case.Stored));
        EXPECT_TRUE(PrintOnce(Session)) << ScreenDump(Session);
        EndAtMenu(Session);
        ASSERT_TRUE(WaitForQueueDone("kivora-text"));
        const std::string Paper = FileBytes(Server.OutputOf("text"));
        EXPECT_NE(Paper.find("Kivora (tm) report for " + Case.Name), std::string::npos) << Paper;
        EXPECT_NE(Paper.find(ExampleWeekLine), std::string::npos) << Paper;
        EXPECT_NE(Paper.find(MonthTexts[2][0]), std::string::npos) << Paper;
        // One sheet: a single form feed, at its end.
        EXPECT_EQ(std::count(Paper.begin(), Paper.end(), '\f'), 1) << Paper;
        std::size_t Widest = 0, Lines = 0;
        for (std::size_t Start = 0, End; (End = Paper.find('\n', Start)) != std::string::npos; Start = End + 1) {
            std::string Line = Paper.substr(Start, End - Start);
            if (!Line.empty() && Line.back() == '\r') Line.pop_back();
            Widest = std::max(Widest, Line.size());
            ++Lines;
        }
        EXPECT_LE(Widest, 80u) << Paper;
        EXPECT_LE(Lines, 66u) << Paper;
        RecordProperty(std::string("text_columns_") + Case.Encoding, static_cast<int>(Widest));
    }
    std::filesystem::remove(Server.Dir + "/.cups/lpoptions");
    ASSERT_TRUE(Spooler("lpadmin -p kivora-text -o PrinterEncoding=ASCII"));
}

TEST_F(PrintFilters, SavedOptionsAndLargeMarginsKeepOnePage) {
    struct LayoutCase {
        const char* Name;
        const char* LpOptions;  // the user's ~/.cups/lpoptions, or ""
        int TopMargin, LeftMargin;
        const char* Named;      // the page size as pdfinfo gives it
    };
    const LayoutCase Cases[] = {
        {"lpoptions -o media=A4", "Dest kivora-pdf media=A4\n", 3, 10, "(A4)"},
        {"an instance's options", "Dest kivora-pdf/sheet media=A4\nDefault kivora-pdf/sheet\n", 3, 10, "(A4)"},
        {"margins too large for a sheet", "", 90, 80, "(letter)"},
        {"A5", "Dest kivora-pdf media=A5\n", 3, 10, "(A5)"},
        {"A6", "Dest kivora-pdf media=A6\n", 3, 10, "297 x 420 pts"},
        {"Executive", "Dest kivora-pdf media=Executive\n", 3, 10, "522 x 756 pts"},
        {"Legal", "Dest kivora-pdf media=Legal\n", 3, 10, "612 x 1008 pts"},
        {"landscape", "Dest kivora-pdf orientation-requested=4\n", 3, 10, "792 x 612 pts"},
        {"landscape A5", "Dest kivora-pdf media=A5 landscape=true\n", 3, 10, "595 x 420 pts"},
        // The job's pitch is what fits the sheet: a saved pitch must not undo it.
        {"saved cpi and lpi", "Dest kivora-pdf cpi=10 lpi=6\n", 3, 10, "(letter)"},
    };
    for (const LayoutCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::error_code Ignored;
        std::filesystem::remove(Server.PdfFile(), Ignored);
        std::filesystem::create_directories(Server.Dir + "/.cups");
        std::ofstream(Server.Dir + "/.cups/lpoptions") << Case.LpOptions;
        TerminalOptions Options = PrintTo("kivora-pdf", BlankCodes, Case.TopMargin, Case.LeftMargin);
        if (std::string(Case.LpOptions).find("Default") != std::string::npos) {
            // The destination comes from lpoptions -d, with its instance.
            std::erase_if(Options.Environment, [](const auto& Variable) { return Variable.first == "PRINTER"; });
            Options.Environment.push_back({"PRINTER", ""});
        }
        TerminalSession Session;
        StartAtMenu(Session, Options);
        EXPECT_TRUE(PrintOnce(Session)) << ScreenDump(Session);
        EndAtMenu(Session);
        std::filesystem::remove(Server.Dir + "/.cups/lpoptions", Ignored);
        ASSERT_TRUE(WaitForQueueDone("kivora-pdf"));
        EXPECT_EQ(PdfPages(Server.PdfFile()), 1);
        EXPECT_NE(PdfPageSize(Server.PdfFile()).find(Case.Named), std::string::npos) << PdfPageSize(Server.PdfFile());
        const PdfReading Reading = ReadPdf(Server.PdfFile());
        EXPECT_TRUE(PdfHolds(Reading, NoticeBox[0])) << Reading.Shown;
        EXPECT_TRUE(PdfHolds(Reading, std::string(MonthTexts[2][0]))) << Reading.Shown;
        EXPECT_TRUE(PdfHolds(Reading, std::string(MonthTexts[2][MonthTextLines - 1]))) << Reading.Shown;
        RecordProperty(std::string("pages_") + Case.Name, PdfPages(Server.PdfFile()));
    }
}

// Counts how often the halt question has been drawn so far.
static std::size_t HaltQuestionsShown(const TerminalSession& Session) {
    std::size_t Count = 0;
    for (std::size_t At = Session.Output.find("Printing?"); At != std::string::npos;
         At = Session.Output.find("Printing?", At + 1))
        ++Count;
    return Count;
}

TEST_F(PrintFilters, AHaltedTextPrintIsOnePageOfWhatCameBefore) {
    TerminalSession Session;
    StartAtMenu(Session, PrintTo("kivora-pdf", BlankCodes, 0));
    // Each key reaches the program at its next checkpoint: the first stops
    // the print at its start, and each "no, go on" lets it reach one more.
    // Once a few lines of the notice box are out, the halt is confirmed.
    PressThenTypeAhead(Session, "P", "x");
    const int Rounds = 9;
    for (int Round = 1; Round <= Rounds; ++Round) {
        ASSERT_TRUE(WaitUntil(Session, [Round](TerminalSession& S) {
            return HaltQuestionsShown(S) >= static_cast<std::size_t>(Round);
        })) << ScreenDump(Session);
        if (Round < Rounds)
            PressThenTypeAhead(Session, "n", "x");
        else
            TypeText(Session, "y");
    }
    EndAtMenu(Session);
    ASSERT_TRUE(WaitForQueueDone("kivora-pdf"));
    const std::string Pdf = Server.PdfFile();
    EXPECT_EQ(PdfPages(Pdf), 1);
    const PdfReading Reading = ReadPdf(Pdf);
    EXPECT_TRUE(PdfHolds(Reading, NoticeBox[0])) << Reading.Shown;
    EXPECT_TRUE(PdfHolds(Reading, NoticeBox[2])) << Reading.Shown;
    EXPECT_FALSE(PdfHolds(Reading, NoticeBox[NoticeBoxLines - 1])) << Reading.Shown;
    EXPECT_FALSE(PdfHolds(Reading, "Kivora (tm) report")) << Reading.Shown;
}

// ---- keys during the watch, double presses and the printer check ----

TEST_F(PrintFilters, AKeyWhileASlowPrinterPrintsAsksToHalt) {
    struct SlowCase {
        const char* Name;
        const char* Answer;  // to the halt question; "" for no key at all
        bool Cancelled;
    };
    // The slow printer connects for a second, then takes a line every 50 ms:
    // the job is still connecting, and then still printing, when the watch
    // looks, and neither is a printer problem.
    const SlowCase Cases[] = {{"no key", "", false}, {"a key, then N", "n", false}, {"a key, then Y", "y", true}};
    const std::string Output = Server.OutputOf("slow");
    for (const SlowCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::error_code Ignored;
        std::filesystem::remove(Output, Ignored);
        const int JobsBefore = AllJobs("kivora-slow");
        TerminalSession Session;
        StartAtMenu(Session, PrintTo("kivora-slow", BlankCodes));
        TypeText(Session, "P");
        ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return ScreenShows(S, "waiting for the printer"); }))
            << ScreenDump(Session);
        EXPECT_TRUE(ScreenShows(Session, "press a key to stop printing")) << ScreenDump(Session);
        if (*Case.Answer) {
            TypeText(Session, "x");
            AnswerHaltQuestion(Session, Case.Answer);
        }
        const std::size_t AtAnswer = FileBytes(Output).size();
        ASSERT_TRUE(WaitUntil(
            Session, [](TerminalSession& S) { return MenuShown(S) || ScreenShows(S, "Printer Problem"); }, 15000))
            << ScreenDump(Session);
        EXPECT_FALSE(ScreenShows(Session, "Printer Problem")) << ScreenDump(Session);
        EndAtMenu(Session);
        ASSERT_TRUE(WaitForQueueDone("kivora-slow"));
        EXPECT_EQ(AllJobs("kivora-slow") - JobsBefore, 1);
        if (Case.Cancelled) {
            // Cancelled in the spooler: nothing more reaches the printer.
            const std::size_t AfterCancel = FileBytes(Output).size();
            usleep(1500000);
            EXPECT_EQ(FileBytes(Output).size(), AfterCancel);
            EXPECT_LT(AfterCancel, AtAnswer + 400) << "the printer went on getting lines";
            EXPECT_EQ(FileBytes(Output).find('\f'), std::string::npos) << "printed to the end";
            EXPECT_NE(CommandOutput("CUPS_SERVER='" + Socket() + "' lpstat -W completed -l -o kivora-slow"),
                      "");
        } else {
            const std::string Paper = FileBytes(Output);
            EXPECT_EQ(std::count(Paper.begin(), Paper.end(), '\n'), 3 + 60 + 1);
            ASSERT_GE(Paper.size(), 3u);
            EXPECT_EQ(Paper.substr(Paper.size() - 3), "\f\r\n");
        }
    }
}

TEST_F(PrintFilters, PPressedTwiceAFifthOfASecondApartPrintsOnce) {
    const int JobsBefore = AllJobs("kivora-test");
    TerminalSession Session;
    StartAtMenu(Session, PrintTo("kivora-test", BlankCodes));
    TypeText(Session, "P");
    usleep(200000);
    TypeText(Session, "P");
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    WaitForQuiet(Session, 1000);
    EXPECT_TRUE(MenuShown(Session)) << ScreenDump(Session);
    EXPECT_FALSE(ScreenShows(Session, "Halt Printing?")) << ScreenDump(Session);
    EndAtMenu(Session);
    ASSERT_TRUE(WaitForJobsDone());
    EXPECT_EQ(AllJobs("kivora-test") - JobsBefore, 1);
}

TEST_F(PrintFilters, ThePrinterCheckTellsAHeldInstanceAndAStoppedJobOfOurs) {
    struct CheckCase {
        const char* Name;
        const char* Printer;
        const char* LpOptions;
        std::vector<std::string> Says;
    };
    // A job of ours that the failing filter stops.
    std::ofstream(Server.Dir + "/stopped.txt") << "a report\n";
    ASSERT_TRUE(Spooler("lp -d kivora-fail -t Kivora " + Server.Dir + "/stopped.txt"));
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (CommandOutput("CUPS_SERVER='" + Socket() + "' lpstat -l -o kivora-fail").find("Filter failed") ==
               std::string::npos &&
           std::chrono::steady_clock::now() < Deadline)
        usleep(50000);
    const CheckCase Cases[] = {
        {"a held instance", "kivora-test/held", "Dest kivora-test/held job-hold-until=indefinite\n",
         {"the options saved for kivora-test/held hold every new job", "lpoptions -p kivora-test/held -r job-hold-until"}},
        {"a stopped job of ours", "kivora-fail", "", {"is stopped on this queue", "Remove it with cancel "}},
    };
    for (const CheckCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::filesystem::create_directories(Server.Dir + "/.cups");
        std::ofstream(Server.Dir + "/.cups/lpoptions") << Case.LpOptions;
        const std::string Output = CommandOutput("cd '" + Server.Dir + "' && HOME='" + Server.Dir + "' CUPS_SERVER='" +
                                                 Socket() + "' PRINTER='" + Case.Printer + "' env -u LPDEST " +
                                                 KIVORA_BINARY + " printer; echo \"exit $?\"");
        EXPECT_NE(Output.find("Not ready:"), std::string::npos) << Output;
        EXPECT_NE(Output.find("exit 4\n"), std::string::npos) << Output;
        std::string Joined = Output;
        for (std::size_t At; (At = Joined.find("\n              ")) != std::string::npos;) Joined.replace(At, 15, 1, ' ');
        for (const std::string& Words : Case.Says) EXPECT_NE(Joined.find(Words), std::string::npos) << Output;
    }
    std::filesystem::remove(Server.Dir + "/.cups/lpoptions");
    Spooler("cancel -a kivora-fail");
    ASSERT_TRUE(Spooler("cupsenable kivora-fail"));
}
