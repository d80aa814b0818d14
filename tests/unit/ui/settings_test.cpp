// Kivora.DEF: reading, damaged files, saving and the full disk. Every test
// works in a fresh temporary directory.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>

#include "console/cell_screen.h"
#include "console/run_time_error.h"
#include "system/file_system_calls.h"
#include "tests/unit/test_files.h"
#include "ui/interface_services.h"
#include "ui/key_waits.h"
#include "ui/message_window.h"
#include "ui/settings.h"

namespace {
void ExpectSettings(const SettingsRecord& Actual, const SettingsRecord& Expected) {
    EXPECT_EQ(Actual.LeftMargin, Expected.LeftMargin);
    EXPECT_EQ(Actual.TopMargin, Expected.TopMargin);
    EXPECT_EQ(Actual.Reserved3, Expected.Reserved3);
    EXPECT_EQ(Actual.Reserved4, Expected.Reserved4);
    EXPECT_EQ(Actual.Reserved5, Expected.Reserved5);
    EXPECT_EQ(Actual.PrimaryColour, Expected.PrimaryColour);
    EXPECT_EQ(Actual.SecondaryColour, Expected.SecondaryColour);
    EXPECT_EQ(Actual.PrinterCodes, Expected.PrinterCodes);
    EXPECT_EQ(Actual.Reserved9, Expected.Reserved9);
}

const char DefaultFile[] = "1\r\n3\r\n\r\n\r\nA:\r\n31\r\n112\r\n\r\n3\r\n";

// Something other than the defaults in every field, for telling a load from a reset.
SettingsRecord Unusual() { return {9, 9, "x", "x", "x", 9, 9, "x", 'x'}; }

class SettingsTest : public testing::Test {
protected:
    TempDirectory Directory;
    void SetUp() override { Settings = Unusual(); }
};
}  // namespace

TEST_F(SettingsTest, MissingFileGivesDefaults) {
    LoadSettings();
    ExpectSettings(Settings, DefaultSettings());
}

TEST_F(SettingsTest, DefaultsAreSavedAsNineLines) {
    Settings = DefaultSettings();
    SaveSettings();
    EXPECT_EQ(ReadFileBytes("Kivora.DEF"), DefaultFile);
    EXPECT_TRUE(NoTemporaryFileLeft());
}

TEST_F(SettingsTest, FileContents) {
    const SettingsRecord Defaults = DefaultSettings();
    struct FileCase {
        const char* Name;
        std::string Bytes;
        SettingsRecord Expected;
    } Cases[] = {
        {"empty file", "", Defaults},
        {"only the margin lines", "5\r\n7\r\n", Defaults},
        {"a letter on line 1", "x\r\n3\r\n\r\n\r\nA:\r\n31\r\n112\r\n\r\n3\r\n", Defaults},
        {"a number followed by text", "12ab\r\n3\r\n\r\n\r\nA:\r\n31\r\n112\r\n\r\n3\r\n", Defaults},
        {"zero primary colour", "1\r\n3\r\n\r\n\r\nA:\r\n0\r\n112\r\n\r\n3\r\n", Defaults},
        {"no line ends", "1 3 A: 31 112 27 3", Defaults},
        // Written elsewhere: lines ended by a line feed alone, or by CR LF and LF mixed.
        {"line feeds alone end lines", "2\n4\nr3\n\nA:\n30\n7\n27,18\n\n", {2, 4, "r3", "", "A:", 30, 7, "27,18", '\r'}},
        // An editor that saves as UTF-8 may put a byte order mark first.
        {"a byte order mark before line 1", "\xEF\xBB\xBF" "2\r\n4\r\nr3\r\n\r\nA:\r\n30\r\n7\r\n27\r\n3\r\n",
         {2, 4, "r3", "", "A:", 30, 7, "27", '3'}},
        {"mixed line ends", "2\r\n4\nr3\r\n\n\r\n30\n7\r27\n3", {2, 4, "r3", "", "", 30, 7, "27", '3'}},
        // A carriage return alone ends a line: what follows it is the next line.
        {"a lone carriage return ends a number line", "2\r4\r\nr3\r\nr4\r\nr5\r\n31\r\n112\r\n\r\n3\r\n",
         {2, 4, "r3", "r4", "r5", 31, 112, "", '3'}},
        {"a lone carriage return ends a text line", "2\r\n4\r\n\r\n\r\nA:\r\n31\r\n112\r\n27\r69\r\n3\r\n",
         {2, 4, "", "", "A:", 31, 112, "27", '6'}},
        {"every field read", "2\r\n4\r\nr3\r\nr4\r\nr5\r\n30\r\n7\r\n27\r\nZ\r\n",
         {2, 4, "r3", "r4", "r5", 30, 7, "27", 'Z'}},
        {"blanks and control characters before numbers; an empty number line",
         "\t 2 junk\r\n\r\n\x01 4\r\nr3\r\nr4\r\nr5\r\n31\r\n112\r\n\r\n3\r\n",
         {2, 4, "r3", "r4", "r5", 31, 112, "", '3'}},
        {"long lines are cut", "1\r\n3\r\n" + std::string(100, 'a') + "\r\n" + std::string(41, 'b') + "\r\n" +
                                   std::string(61, 'c') + "\r\n31\r\n112\r\n" + std::string(300, 'p') + "\r\n3\r\n",
         {1, 3, std::string(66, 'a'), std::string(40, 'b'), std::string(60, 'c'), 31, 112, std::string(255, 'p'), '3'}},
        {"beyond 16 bits the low bits; hexadecimal", "65546\r\n$10\r\n\r\n\r\n\r\n-65505\r\n$FFFF\r\n\r\n3\r\n",
         {10, 16, "", "", "", 31, -1, "", '3'}},
        {"ends after line 8", "1\r\n3\r\n\r\n\r\nA:\r\n31\r\n112\r\n27", {1, 3, "", "", "A:", 31, 112, "27", 26}},
        {"empty line 9", "1\r\n3\r\n\r\n\r\nA:\r\n31\r\n112\r\n\r\n\r\n", {1, 3, "", "", "A:", 31, 112, "", '\r'}},
    };
    for (const FileCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        WriteFileBytes("Kivora.DEF", C.Bytes);
        Settings = Unusual();
        LoadSettings();
        ExpectSettings(Settings, C.Expected);
    }
}

// Deliberate: a sound file's margin larger than any page (above 99), or a
// colour whose foreground equals its
// background (every window drawn in it unreadable, the installation's too),
// takes that field's default; every other field keeps what was read.
TEST_F(SettingsTest, UnusableMarginsAndColoursTakeTheirDefaults) {
    struct ValueCase {
        const char* Name;
        const char* Left;
        const char* Top;
        const char* Primary;
        const char* Secondary;
        SettingsRecord Expected;
    } Cases[] = {
        {"the edges of the margins' range", "0", "99", "8", "127", {0, 99, "r3", "r4", "r5", 8, 127, "27", 'Z'}},
        {"negative margins are kept", "-1", "-32768", "31", "112", {-1, -32768, "r3", "r4", "r5", 31, 112, "27", 'Z'}},
        {"margins of three digits", "100", "32767", "31", "112", {1, 3, "r3", "r4", "r5", 31, 112, "27", 'Z'}},
        {"black on black in the low byte", "5", "6", "256", "0", {5, 6, "r3", "r4", "r5", 31, 112, "27", 'Z'}},
        {"the same colour in front and behind", "5", "6", "119", "17", {5, 6, "r3", "r4", "r5", 31, 112, "27", 'Z'}},
        {"blinking does not tell them apart", "5", "6", "247", "-32734", {5, 6, "r3", "r4", "r5", 31, 112, "27", 'Z'}},
        {"a bright colour on its dark one is readable", "5", "6", "25", "1000",
         {5, 6, "r3", "r4", "r5", 25, 1000, "27", 'Z'}},
    };
    for (const ValueCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        WriteFileBytes("Kivora.DEF", std::string(C.Left) + "\r\n" + C.Top + "\r\nr3\r\nr4\r\nr5\r\n" + C.Primary +
                                         "\r\n" + C.Secondary + "\r\n27\r\nZ\r\n");
        Settings = Unusual();
        LoadSettings();
        ExpectSettings(Settings, C.Expected);
    }
    for (int Colour : {0x00, 0x11, 0x77, 0xF7, 0x100})
        EXPECT_FALSE(ColourIsReadable(static_cast<int16_t>(Colour))) << Colour;
    for (int Colour : {31, 112, 0x08, 0x78, 0x87})
        EXPECT_TRUE(ColourIsReadable(static_cast<int16_t>(Colour))) << Colour;
}

TEST_F(SettingsTest, AnyBytesLoadWithinTheCapacities) {
    std::string Bytes;
    for (int Repeat = 0; Repeat < 40; ++Repeat)
        for (int Byte = 255; Byte >= 0; --Byte) Bytes += static_cast<char>((Byte * 7 + Repeat) & 0xFF);
    WriteFileBytes("Kivora.DEF", Bytes);
    LoadSettings();
    EXPECT_LE(Settings.Reserved3.size(), Reserved3Capacity);
    EXPECT_LE(Settings.Reserved4.size(), Reserved4Capacity);
    EXPECT_LE(Settings.Reserved5.size(), Reserved5Capacity);
    EXPECT_LE(Settings.PrinterCodes.size(), PrinterCodesCapacity);
}

TEST_F(SettingsTest, SaveAndLoadGiveBackEveryField) {
    const SettingsRecord Saved = {99, 0, "reserved three  ", std::string(40, 'r'), "C:\\KIVORA", 287, 7, "27,64,1  ", 'Z'};
    Settings = Saved;
    SaveSettings();
    Settings = Unusual();
    LoadSettings();
    ExpectSettings(Settings, Saved);
}

TEST_F(SettingsTest, SavingKeepsTheFilePermissions) {
    WriteFileBytes("Kivora.DEF", DefaultFile);
    std::filesystem::permissions("Kivora.DEF", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    Settings = DefaultSettings();
    Settings.LeftMargin = 4;
    SaveSettings();
    EXPECT_EQ(ReadFileBytes("Kivora.DEF").substr(0, 3), "4\r\n");
    EXPECT_EQ(std::filesystem::status("Kivora.DEF").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Saves as a user who may not write to the directory, so that no new file
// can be made beside Kivora.DEF.
static void SaveInALockedDirectory() {
    chmod(".", 0555);
    EXPECT_EQ(RunUnprivileged([] {
                  SaveSettings();
                  return 0;
              }),
              0);
    chmod(".", 0700);
}

TEST_F(SettingsTest, FileThatCannotBeCreatedIsSilentlyNotSaved) {
    // A directory the user may not write to: a file the user may write is
    // rewritten in place, a read-only one is a file that cannot be created.
    WriteFileBytes("Kivora.DEF", std::string(400, 'x'));
    chmod("Kivora.DEF", 0666);
    SaveInALockedDirectory();
    Settings = DefaultSettings();
    LoadSettings();
    ExpectSettings(Settings, Unusual());
    EXPECT_LT(ReadFileBytes("Kivora.DEF").size(), 100u) << "the old, longer text is cut off";
    WriteFileBytes("Kivora.DEF", DefaultFile);
    chmod("Kivora.DEF", 0444);
    SaveInALockedDirectory();
    chmod("Kivora.DEF", 0644);
    EXPECT_EQ(ReadFileBytes("Kivora.DEF"), DefaultFile);

    std::filesystem::remove("Kivora.DEF");
    std::filesystem::create_directory("Kivora.DEF");  // nor can the name be replaced
    SaveSettings();
    EXPECT_TRUE(std::filesystem::is_directory("Kivora.DEF"));
    EXPECT_TRUE(NoTemporaryFileLeft());
    ExpectSettings(Settings, Unusual());
}

static ssize_t FailingRead(int, void*, std::size_t, off_t) {
    errno = EIO;
    return -1;
}

// A file that is there but gives an error when read (a failing disk) means
// the defaults, and the installation does not save them over it.
TEST_F(SettingsTest, FileThatCannotBeReadIsNeverSavedOver) {
    const std::string Written = "2\r\n4\r\n\r\n\r\nA:\r\n30\r\n7\r\n27\r\nZ\r\n";
    WriteFileBytes("Kivora.DEF", Written);
    FileCalls.ReadAt = FailingRead;
    LoadSettings();
    FileCalls = RealFileSystemCalls;
    ExpectSettings(Settings, DefaultSettings());
    Settings.LeftMargin = 7;
    SaveSettings();
    EXPECT_EQ(ReadFileBytes("Kivora.DEF"), Written);
    // Read once more, as a new start would, the file counts again.
    LoadSettings();
    EXPECT_EQ(Settings.LeftMargin, 2);
}

static void SaveOnFullDisk() {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with an error instead
    struct rlimit Limit = {128, 128};  // room for the error line on the captured standard error
    setrlimit(RLIMIT_FSIZE, &Limit);
    Settings.PrinterCodes = std::string(255, '7');
    SaveSettings();
    std::_Exit(0);
}

// A disk that fills during the save ends the program with a run-time error;
// the previous file stays as it was and no partial file is left behind.
TEST_F(SettingsTest, FullDiskStopsTheProgramAndKeepsTheOldFile) {
    WriteFileBytes("Kivora.DEF", DefaultFile);
    // The forked child inherits the working directory; files may grow to 128 bytes only.
    EXPECT_EXIT(SaveOnFullDisk(), testing::ExitedWithCode(RunTimeErrorExitCode), "cannot write .*/Kivora.DEF");
    EXPECT_EQ(ReadFileBytes("Kivora.DEF"), DefaultFile);
    EXPECT_TRUE(NoTemporaryFileLeft());
}

TEST_F(SettingsTest, StartInterfaceServicesLoadsAllocatesAndSavesTheCursor) {
    WriteFileBytes("Kivora.DEF", "2\r\n4\r\n\r\n\r\n\r\n30\r\n113\r\n\r\n3\r\n");
    ConsoleCursorShape = 0x0B0C;
    StartInterfaceServices();
    EXPECT_EQ(Settings.SecondaryColour, 113);
    EXPECT_NE(ScreenSave, nullptr);
    EXPECT_EQ(CursorShape, 0x0B0C);
    ConsoleCursorShape = StartCursorShape;
    CursorShape = StartCursorShape;
}

// A file that was there and not taken is named, with what became of it; one
// that could not be saved says why, by its full path.
TEST_F(SettingsTest, WhatWasNotReadOrNotSavedIsNamed) {
    const std::string Path = std::filesystem::current_path().string() + "/Kivora.DEF";
    struct {
        const char* Name;
        std::string Text;  // of Kivora.DEF; "(none)": no file
        std::string Notice;
    } const Cases[] = {
        {"Sound", DefaultFile, ""},
        {"Missing", "(none)", ""},
        {"Damaged", "x\r\n", "kivora: " + Path + " was not read (damaged): the defaults were used"},
        {"TooLarge", std::string(5 << 20, '\r'),
         "kivora: " + Path + " was not read (too large for a settings file): the defaults were used"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::filesystem::remove("Kivora.DEF");
        if (Case.Text != "(none)") WriteFileBytes("Kivora.DEF", Case.Text);
        LoadSettings();
        const std::string Notice = SettingsNotReadNotice();
        EXPECT_EQ(Notice.substr(0, Case.Notice.size()), Case.Notice);
        if (Case.Notice.empty()) {
            EXPECT_EQ(Notice, "");
            continue;
        }
        EXPECT_EQ(Notice.substr(Case.Notice.size()), "; the next save of the settings replaces it\n");
        ASSERT_TRUE(SaveSettings());
        EXPECT_EQ(SettingsNotReadNotice().substr(Case.Notice.size()), ", and the file was replaced\n");
        EXPECT_EQ(ReadFileBytes("Kivora.DEF"), DefaultFile);
    }
    std::filesystem::remove("Kivora.DEF");
    std::filesystem::create_directory("Kivora.DEF");
    LoadSettings();
    EXPECT_FALSE(SaveSettings());
    EXPECT_EQ(SettingsNotSavedReason(), Path + ": Is a directory (it could not be read, and is kept as it is)");
}
