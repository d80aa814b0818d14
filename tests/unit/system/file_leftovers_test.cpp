// The leftover sweep: what killed saves left behind goes at the next start,
// and nothing else.
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "system/file_leftovers.h"
#include "system/file_system_calls.h"
#include "tests/unit/test_files.h"

namespace {
std::set<std::string> Entries() {
    std::set<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(".")) Names.insert(Entry.path().filename().string());
    return Names;
}
}  // namespace

// ---------------------------------------------------------------------------
// Leftovers of killed saves: only this user's regular files of exactly the
// temporary pattern, old enough, go; the directory both files share is read
// once for the two of them, in one read of its entries.

namespace {
int DirectoryOpens = 0;
int DirectoryReads = 0;

int CountingOpen(const char* Path, int Flags, mode_t Mode) {
    if (Flags & O_DIRECTORY) ++DirectoryOpens;
    return RealFileSystemCalls.Open(Path, Flags, Mode);
}

ssize_t CountingReadDirectory(int Directory, void* Buffer, std::size_t Size) {
    ++DirectoryReads;
    return RealFileSystemCalls.ReadDirectory(Directory, Buffer, Size);
}

void Leftover(const char* Name, int Minutes) {
    WriteFileBytes(Name, "left over");
    const time_t Then = time(nullptr) - Minutes * 60;
    struct timespec Times[2] = {{Then, 0}, {Then, 0}};
    utimensat(AT_FDCWD, Name, Times, AT_SYMLINK_NOFOLLOW);
}
}  // namespace

TEST(LeftoverTemporaryFiles, OldOnesOfBothFilesGoInOneReadOfTheirDirectory) {
    TempDirectory Directory;
    WriteFileBytes("a", "a");
    Leftover("a.tmp-Stale123", 11);
    Leftover("b.tmp-Stale456", 60);  // b itself need not exist
    Leftover("a.tmp-Fresh123", 1);
    Leftover("a.tmp-Stale12", 11);
    Leftover("a.tmp-Stale123.old", 11);
    Leftover("c.tmp-Stale123", 11);  // another file's
    mkdir("b.tmp-Directo", 0755);
    DirectoryOpens = DirectoryReads = 0;
    FileCalls.Open = CountingOpen;
    FileCalls.ReadDirectory = CountingReadDirectory;
    RemoveLeftoverTemporaryFiles({"a", "b"});
    FileCalls = RealFileSystemCalls;
    EXPECT_EQ(DirectoryOpens, 1);
    EXPECT_EQ(DirectoryReads, 1) << "a directory of a few names takes one read";
    EXPECT_EQ(Entries(), (std::set<std::string>{"a", "a.tmp-Fresh123", "a.tmp-Stale12", "a.tmp-Stale123.old",
                                                "b.tmp-Directo", "c.tmp-Stale123"}));
}

// A directory too big for one block of entries is read to its end: a leftover
// whose entry comes late is found too.
TEST(LeftoverTemporaryFiles, ALargeDirectoryIsReadToTheEnd) {
    TempDirectory Directory;
    for (int Index = 0; Index < 2000; ++Index) WriteFileBytes(("other-file-with-a-long-name-" + std::to_string(Index)).c_str(), "");
    Leftover("a.tmp-Stale123", 11);
    DirectoryReads = 0;
    FileCalls.ReadDirectory = CountingReadDirectory;
    RemoveLeftoverTemporaryFiles({"a"});
    FileCalls = RealFileSystemCalls;
    EXPECT_GT(DirectoryReads, 1);
    EXPECT_FALSE(std::filesystem::exists("a.tmp-Stale123"));
    EXPECT_EQ(Entries().size(), 2000u);
}
