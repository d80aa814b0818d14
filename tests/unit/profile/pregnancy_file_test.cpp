// kivora.dat where the file system stands in the way: a short file reached
// through a link is left as it is at its target, and a directory the user
// may not write to gets the record written in place, the bytes after it kept.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "profile/pregnancy_record.h"
#include "tests/unit/test_files.h"

TEST(PregnancyFile, ShortFileThroughALinkIsLeftAsItIs) {
    TempDirectory Dir;
    WriteFileBytes("real.dat", "short");
    symlink("real.dat", PregnancyFileName);
    LoadPregnancyRecord();
    EXPECT_EQ(ReadFileBytes("real.dat"), "short");
    struct stat Status;
    ASSERT_EQ(lstat(PregnancyFileName, &Status), 0);
    EXPECT_TRUE(S_ISLNK(Status.st_mode));
    EXPECT_EQ(CurrentPregnancy.CycleLength, 28);
}

TEST(PregnancyFile, NoTemporaryFilePossibleWritesTheRecordInPlace) {
    TempDirectory Dir;
    std::string Image(PregnancyRecordBytes, '\0');
    Image[91] = 28;
    WriteFileBytes(PregnancyFileName, Image + "tail");
    chmod(PregnancyFileName, 0666);
    chmod(".", 0555);
    int Result = RunUnprivileged([] {
        LoadPregnancyRecord();
        SetMotherName(CurrentPregnancy, "Jane");
        SavePregnancyRecord(CurrentPregnancy);
        return 0;
    });
    chmod(".", 0700);
    EXPECT_EQ(Result, 0);
    std::string Expected = Image;
    Expected[51] = 4;
    Expected.replace(52, 4, "Jane");
    EXPECT_EQ(ReadFileBytes(PregnancyFileName), Expected + "tail");
    EXPECT_TRUE(NoTemporaryFileLeft());
}
