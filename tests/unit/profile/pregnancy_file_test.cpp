// kivora.dat where the file system stands in the way: a short file reached
// through a link is left as it is at its target, a file that cannot be read
// stops start-up untouched, and a directory the user may not write to gets
// the record written in place, the bytes after it kept.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "console/run_time_error.h"
#include "profile/pregnancy_record.h"
#include "system/file_system_calls.h"
#include "tests/unit/test_files.h"

static ssize_t FailingRead(int, void*, std::size_t, off_t) {
    errno = EIO;
    return -1;
}

// A disk that fails under the file: the error and its reason, nothing written.
TEST(PregnancyFile, FileThatCannotBeReadStopsStartUpAndStaysAsItIs) {
    TempDirectory Dir;
    const std::string Image(PregnancyRecordBytes, 'r');
    WriteFileBytes(PregnancyFileName, Image);
    EXPECT_EXIT(
        {
            FileCalls.ReadAt = FailingRead;
            LoadPregnancyRecord();
        },
        testing::ExitedWithCode(RunTimeErrorExitCode), "cannot read .*/kivora.dat: Input/output error");
    EXPECT_EQ(ReadFileBytes(PregnancyFileName), Image);
}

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
