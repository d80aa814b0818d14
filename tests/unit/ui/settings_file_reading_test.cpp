// Kivora.DEF is read only as far as its ninth line: whatever a file holds,
// what loads is what the whole text gives, and a long tail is not read.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/case_names.h"
#include "tests/unit/test_files.h"
#include "ui/settings.h"

namespace {
struct ReadingCase {
    const char* Name;
    std::string Text;
};
// Test listings show the case's name.
static void PrintTo(const ReadingCase& Case, std::ostream* Out) { *Out << Case.Name; }

std::string Lines(const std::string& Line1, const std::string& Line3, const std::string& Line8) {
    return Line1 + "\r\n4\r\n" + Line3 + "\r\nr4\r\nr5\r\n30\r\n113\r\n" + Line8 + "\r\nZ\r\n";
}

// Bytes this process has read through read calls so far (-1 where the system does not count them).
long long BytesRead() {
    std::ifstream Io("/proc/self/io");
    std::string Key;
    long long Value = -1;
    while (Io >> Key >> Value)
        if (Key == "rchar:") return Value;
    return -1;
}

class SettingsFileReading : public testing::TestWithParam<ReadingCase> {
protected:
    TempDirectory Directory;
};
}  // namespace

TEST_P(SettingsFileReading, LoadsWhatTheWholeTextGives) {
    const std::string& Text = GetParam().Text;
    WriteFileBytes("Kivora.DEF", Text);
    SettingsRecord Expected = DefaultSettings();
    ASSERT_TRUE(ReadSettingsText(Text, Expected));
    Settings = {9, 9, "x", "x", "x", 9, 9, "x", 'x'};
    LoadSettings();
    EXPECT_EQ(Settings.LeftMargin, Expected.LeftMargin);
    EXPECT_EQ(Settings.Reserved3, Expected.Reserved3);
    EXPECT_EQ(Settings.SecondaryColour, Expected.SecondaryColour);
    EXPECT_EQ(Settings.PrinterCodes, Expected.PrinterCodes);
    EXPECT_EQ(Settings.Reserved9, Expected.Reserved9);
    EXPECT_EQ(Settings.Reserved9, 'Z');
}

// The blocks read grow from 4 KiB, so the boundaries at 4096 and 12288 are
// where a line end or a field can be split between two reads.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsFileReading,
    testing::Values(ReadingCase{"NineLinesThenFourMebibytes", Lines("2", "r3", "27") + std::string(4 << 20, 'x')},
                    ReadingCase{"BlankLinesBeforeTheFirstNumber", std::string(10000, '\r') + Lines("2", "r3", "27")},
                    ReadingCase{"EighthLineLongerThanTheFirstBlocks", Lines("2", "r3", std::string(20000, '7'))},
                    ReadingCase{"NumberSplitByTheFirstBlock", std::string(4094, ' ') + Lines("12", "r3", "27")},
                    // Line 8's carriage return is byte 4096, its line feed the first of the next read.
                    ReadingCase{"LineEndSplitByTheFirstBlock", Lines("2", std::string(4068, 'a'), "27")},
                    ReadingCase{"NinthLineFirstInTheSecondBlock", Lines("2", std::string(4067, 'a'), "27")}),
    NamedAfterCase());

TEST(SettingsFileReadingCost, TailAfterTheNinthLineIsNotRead) {
    TempDirectory Directory;
    WriteFileBytes("Kivora.DEF", Lines("2", "r3", "27") + std::string(4 << 20, 'x'));
    long long Before = BytesRead();
    if (Before < 0) GTEST_SKIP() << "the system does not count the bytes a process reads";
    LoadSettings();
    EXPECT_LT(BytesRead() - Before, 64 * 1024);
    EXPECT_EQ(Settings.Reserved9, 'Z');
}
