/*
 * Checks how the pregnancy record travels between kivora.dat and CurrentPregnancy:
 * LoadPregnancyRecord fills the global, a test may change it, and SavePregnancyRecord writes its
 * 152 bytes back. The file must exist before a save, and loading creates it when it is missing.
 * Tests that touch the file work in a TempDirectory, while the one on names needs only a record in
 * memory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "console/terminal_headless.h"
#include "profile/pregnancy_record.h"
#include "../test_files.h"

// A missing file is created empty; a short one is left as it is. Either
// gives the default profile.
TEST(PregnancyRecordFile, MissingOrShortFileGivesTheDefaults) {
    // Length 0 stands for the missing file, and 151 is one byte short of a record.
    for (std::size_t Length : {std::size_t(0), std::size_t(1), std::size_t(151)}) {
        TempDirectory Dir;
        if (Length > 0) WriteFileBytes(PregnancyFileName, std::string(Length, '\x55'));
        // Filled with 0x77 first, so a byte that loading failed to set would show up in the
        // comparison.
        std::memset(&CurrentPregnancy, 0x77, sizeof CurrentPregnancy);
        LoadPregnancyRecord();
        EXPECT_EQ(ReadFileBytes(PregnancyFileName), std::string(Length, '\x55')) << Length;
        PregnancyRecord Expected = DefaultPregnancyRecord();
        EXPECT_EQ(std::memcmp(&CurrentPregnancy, &Expected, sizeof Expected), 0) << Length;
        EXPECT_EQ(CurrentPregnancy.CycleLength, 28);
        EXPECT_EQ(MotherNameText(CurrentPregnancy), "");
    }
}

TEST(PregnancyRecordFile, RoundTripKeepsEveryByteAndTheTail) {
    TempDirectory Dir;
    std::string Image;
    // Multiplying by the odd number 37 gives 152 different bytes, so one that moved to another
    // position is noticed.
    for (int I = 0; I < PregnancyRecordBytes; ++I) Image += static_cast<char>((I * 37 + 11) & 0xFF);
    WriteFileBytes(PregnancyFileName, Image + "tail bytes");
    LoadPregnancyRecord();
    EXPECT_EQ(std::memcmp(&CurrentPregnancy, Image.data(), PregnancyRecordBytes), 0);
    SavePregnancyRecord(CurrentPregnancy);
    EXPECT_EQ(ReadFileBytes(PregnancyFileName), Image + "tail bytes");

    CurrentPregnancy.CycleLength = 35;
    CurrentPregnancy.Reserved92[0] = 0;
    SavePregnancyRecord(CurrentPregnancy);
    std::string Saved = ReadFileBytes(PregnancyFileName);
    EXPECT_EQ(static_cast<uint8_t>(Saved[91]), 35);
    EXPECT_EQ(static_cast<uint8_t>(Saved[92]), 0);
    EXPECT_EQ(Saved.substr(152), "tail bytes");
}

TEST(PregnancyRecordFile, DatesAreStoredAsSixByteReals) {
    TempDirectory Dir;
    LoadPregnancyRecord();
    SetRecordDate(CurrentPregnancy.LmpDate, 1991032);
    SavePregnancyRecord(CurrentPregnancy);
    std::string Saved = ReadFileBytes(PregnancyFileName);
    ASSERT_EQ(Saved.size(), 152u);
    EXPECT_EQ(Saved.substr(104, 6), std::string("\x95\x00\x00\xC0\x0B\x73", 6));
    LoadPregnancyRecord();
    EXPECT_EQ(RecordDate(CurrentPregnancy.LmpDate), 1991032);
}

TEST(PregnancyRecordFile, NameLengthAboveThirtyReadsAsThirty) {
    PregnancyRecord Record = DefaultPregnancyRecord();
    Record.MotherName[0] = 200;
    std::memset(&Record.MotherName[1], 'x', MotherNameCapacity);
    EXPECT_EQ(MotherNameText(Record), std::string(30, 'x'));
    // Forty characters are cut to 30; Jane then overwrites only the first four, which leaves a y
    // at position 5.
    SetMotherName(Record, std::string(40, 'y'));
    EXPECT_EQ(Record.MotherName[0], 30);
    SetMotherName(Record, "Jane");
    EXPECT_EQ(MotherNameText(Record), "Jane");
    EXPECT_EQ(Record.MotherName[5], 'y');  // bytes past the length are carried through
}

TEST(PregnancyRecordFileDeathTest, UncreatableFileIsARunTimeError) {
    TempDirectory Dir;
    // A directory of that name keeps the file from being opened. The load runs in a child process,
    // so its exit does not end the test.
    mkdir(PregnancyFileName, 0755);
    EXPECT_EXIT(LoadPregnancyRecord(), testing::ExitedWithCode(2), "kivora.dat");
}

TEST(PregnancyRecordFileDeathTest, SavingARemovedFileIsARunTimeError) {
    TempDirectory Dir;
    LoadPregnancyRecord();
    std::remove(PregnancyFileName);
    // The child process works in the same directory, so a file it made would be seen by the check
    // that follows.
    EXPECT_EXIT(SavePregnancyRecord(CurrentPregnancy), testing::ExitedWithCode(2), "kivora.dat");
    EXPECT_FALSE(std::ifstream(PregnancyFileName).good());  // a save never creates the file
}
