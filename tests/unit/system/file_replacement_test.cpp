// Opening, creating and replacing files as the file system hands them:
// every kind of name the program may meet, saves through links, planted
// temporary names, owner and mode, holes, and the bounded copy of the rest.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "system/file_replacement.h"
#include "console/run_time_error.h"
#include "tests/case_names.h"
#include "tests/unit/test_files.h"

namespace fs = std::filesystem;

namespace {
struct NameKind {
    const char* Name;
    void (*Make)();   // puts the kind of file under the name "f" (and "outside" beside it)
    int OpenError;    // 0: opens
    int CreateError;  // 0: created or emptied
};
// Test listings show the case's name.
static void PrintTo(const NameKind& Case, std::ostream* Out) { *Out << Case.Name; }

void MakeNothing() {}
void MakeRegular() { WriteFileBytes("f", "contents"); }
void MakeFifo() { mkfifo("f", 0666); }
void MakeLinkToFifo() {
    mkfifo("outside", 0666);
    symlink("outside", "f");
}
void MakeLinkToDevice() { symlink("/dev/zero", "f"); }
void MakeDirectory() { mkdir("f", 0755); }
void MakeLinkToDirectory() {
    mkdir("outside", 0755);
    symlink("outside", "f");
}
void MakeDanglingLink() { symlink("outside", "f"); }
void MakeLinkToRegular() {
    WriteFileBytes("outside", "contents");
    symlink("outside", "f");
}
void MakeSocket() {
    int Socket = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un Address = {};
    Address.sun_family = AF_UNIX;
    std::strcpy(Address.sun_path, "f");
    bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address);
    close(Socket);
}

const NameKind NameKinds[] = {
    {"Missing", MakeNothing, ENOENT, 0},
    {"Regular", MakeRegular, 0, 0},
    {"Fifo", MakeFifo, NotARegularFileError, NotARegularFileError},
    {"LinkToFifo", MakeLinkToFifo, NotARegularFileError, NotARegularFileError},
    {"LinkToDevZero", MakeLinkToDevice, NotARegularFileError, NotARegularFileError},
    {"Directory", MakeDirectory, EISDIR, EISDIR},
    {"LinkToDirectory", MakeLinkToDirectory, EISDIR, EISDIR},
    {"DanglingLink", MakeDanglingLink, NotARegularFileError, NotARegularFileError},
    {"Socket", MakeSocket, NotARegularFileError, NotARegularFileError},
    {"LinkToRegular", MakeLinkToRegular, 0, 0},
};

class FileKinds : public testing::TestWithParam<NameKind> {
protected:
    TempDirectory Directory;
};

std::string Contents(int File) {
    char Buffer[64];
    long Got = ReadAt(File, Buffer, sizeof Buffer, 0);
    return Got < 0 ? "(unreadable)" : std::string(Buffer, static_cast<std::size_t>(Got));
}

bool IsLink(const char* Name) {
    struct stat Status;
    return lstat(Name, &Status) == 0 && S_ISLNK(Status.st_mode);
}
}  // namespace

// Nothing here may wait: a FIFO without a writer would hang an open or a read for good.
TEST_P(FileKinds, OnlyARegularFileOpens) {
    GetParam().Make();
    for (int Access : {O_RDONLY, O_WRONLY, O_RDWR}) {
        SCOPED_TRACE(Access);
        int Error = 0;
        int File = OpenRegularFile("f", Access, Error);
        if (GetParam().OpenError == 0) {
            ASSERT_GE(File, 0) << std::strerror(Error);
            if (Access != O_WRONLY) {
                EXPECT_EQ(Contents(File), "contents");
            }
            close(File);
        } else {
            EXPECT_EQ(File, -1);
            EXPECT_EQ(Error, GetParam().OpenError) << std::strerror(Error);
        }
    }
}

TEST_P(FileKinds, OnlyARegularFileIsCreatedOrEmptied) {
    GetParam().Make();
    bool WasLink = IsLink("f");
    int Error = 0;
    int File = CreateEmptyFile("f", Error);
    if (GetParam().CreateError == 0) {
        ASSERT_GE(File, 0) << std::strerror(Error);
        close(File);
        EXPECT_EQ(ReadFileBytes("f"), "");
        EXPECT_EQ(IsLink("f"), WasLink);  // a link's target is emptied, the link stays
    } else {
        EXPECT_EQ(File, -1);
        EXPECT_EQ(Error, GetParam().CreateError) << std::strerror(Error);
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status("outside")));  // nothing made at a link's target
    }
}

INSTANTIATE_TEST_SUITE_P(File, FileKinds, testing::ValuesIn(NameKinds),
                         NamedAfterCase());

namespace {
class FileReplacement : public testing::Test {
protected:
    TempDirectory Directory;

    // Replaces "f" as the program's saves do: the old file opened first.
    static ReplaceResult Save(const std::string& Head, bool CarryRest, const char* Name = "f") {
        int Error = 0;
        int Old = OpenRegularFile(Name, O_RDWR, Error);
        ReplaceResult Result = ReplaceFile(Name, Old, Head, CarryRest, Error);
        if (Old >= 0) close(Old);
        return Result;
    }

    static std::set<std::string> Entries(const fs::path& Where = ".") {
        std::set<std::string> Names;
        for (const auto& Entry : fs::directory_iterator(Where)) Names.insert(Entry.path().filename().string());
        return Names;
    }
};
}  // namespace

TEST_F(FileReplacement, NewFileGetsTheUsualPermissions) {
    mode_t Mask = umask(022);
    EXPECT_EQ(Save("new", false), ReplaceResult::Replaced);
    umask(Mask);
    EXPECT_EQ(ReadFileBytes("f"), "new");
    struct stat Status;
    ASSERT_EQ(stat("f", &Status), 0);
    EXPECT_EQ(Status.st_mode & 07777, 0644u);
    EXPECT_EQ(Entries(), std::set<std::string>{"f"});
}

TEST_F(FileReplacement, RestIsCarriedAndOwnerAndModeKept) {
    WriteFileBytes("f", "old head|the rest");
    chmod("f", 0640);
    bool Root = geteuid() == 0;
    if (Root) {
        ASSERT_EQ(chown("f", 65534, 65534), 0);
    }
    EXPECT_EQ(Save("NEW HEAD", true), ReplaceResult::Replaced);
    EXPECT_EQ(ReadFileBytes("f"), "NEW HEAD|the rest");
    struct stat Status;
    ASSERT_EQ(stat("f", &Status), 0);
    EXPECT_EQ(Status.st_mode & 07777, 0640u);
    if (Root) {
        EXPECT_EQ(Status.st_uid, 65534u);
        EXPECT_EQ(Status.st_gid, 65534u);
    }
    EXPECT_EQ(Entries(), std::set<std::string>{"f"});
}

// The target changes, the link stays a link, and the temporary file was made
// beside the target (a rename cannot cross file systems), leaving nothing behind.
TEST_F(FileReplacement, ThroughALinkTheTargetIsReplaced) {
    fs::create_directory("elsewhere");
    WriteFileBytes("elsewhere/real", "old head|the rest");
    symlink("elsewhere/real", "link1");
    symlink("link1", "f");  // a chain of links
    EXPECT_EQ(Save("NEW HEAD", true), ReplaceResult::Replaced);
    EXPECT_TRUE(IsLink("f"));
    EXPECT_TRUE(IsLink("link1"));
    EXPECT_EQ(ReadFileBytes("elsewhere/real"), "NEW HEAD|the rest");
    EXPECT_EQ(Entries(), (std::set<std::string>{"elsewhere", "f", "link1"}));
    EXPECT_EQ(Entries("elsewhere"), std::set<std::string>{"real"});
}

// Links planted where a temporary file might go are passed over, never written through.
TEST_F(FileReplacement, PlantedTemporaryNamesAreLeftAlone) {
    WriteFileBytes("victim", "victim");
    WriteFileBytes("f", "old");
    for (const char* Planted : {"f.tmp", "f.tmp-", "f.tmp-AAAAAAAA"}) symlink("victim", Planted);
    EXPECT_EQ(Save("new", false), ReplaceResult::Replaced);
    EXPECT_EQ(ReadFileBytes("f"), "new");
    EXPECT_FALSE(IsLink("f"));
    EXPECT_EQ(ReadFileBytes("victim"), "victim");
    EXPECT_EQ(Entries(), (std::set<std::string>{"f", "f.tmp", "f.tmp-", "f.tmp-AAAAAAAA", "victim"}));
}

TEST_F(FileReplacement, TemporaryFilesAreFreshAndPrivate) {
    std::set<std::string> Names;
    for (int Count = 0; Count < 200; ++Count) {
        std::string Name;
        int Error = 0;
        int File = CreateTemporaryFile("f", Name, Error);
        ASSERT_GE(File, 0) << std::strerror(Error);
        struct stat Status;
        ASSERT_EQ(fstat(File, &Status), 0);
        EXPECT_EQ(Status.st_size, 0);
        EXPECT_EQ(Status.st_mode & 07777, 0600u);
        close(File);
        EXPECT_EQ(Name.rfind("f.tmp-", 0), 0u) << Name;
        Names.insert(Name);
    }
    EXPECT_EQ(Names.size(), 200u);
}

// A sparse file stays sparse: only what holds data is copied, and what lies
// past the size the file had when the save began is not copied at all.
TEST_F(FileReplacement, HolesStayHolesAndTheCopyIsBounded) {
    constexpr long Gap = 64L << 20;
    int File = open("f", O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(File, 0);
    ASSERT_TRUE(WriteAt(File, "head", 4, 0));
    ASSERT_TRUE(WriteAt(File, "tail", 4, Gap));
    close(File);
    EXPECT_EQ(Save("HEAD", true), ReplaceResult::Replaced);
    struct stat Status;
    ASSERT_EQ(stat("f", &Status), 0);
    EXPECT_EQ(Status.st_size, Gap + 4);
    EXPECT_LT(Status.st_blocks * 512, 1L << 20) << "the hole was filled in";
    File = open("f", O_RDONLY);
    char Bytes[4];
    EXPECT_EQ(ReadAt(File, Bytes, 4, 0), 4);
    EXPECT_EQ(std::string(Bytes, 4), "HEAD");
    EXPECT_EQ(ReadAt(File, Bytes, 4, Gap / 2), 4);
    EXPECT_EQ(std::string(Bytes, 4), std::string(4, '\0'));
    EXPECT_EQ(ReadAt(File, Bytes, 4, Gap), 4);
    EXPECT_EQ(std::string(Bytes, 4), "tail");
    close(File);
}

// Where no temporary file can be made (a directory the user may not write
// to) nothing changes and nothing is left behind.
TEST_F(FileReplacement, DirectoryThatCannotBeWrittenChangesNothing) {
    WriteFileBytes("f", "old");
    chmod("f", 0666);
    chmod(".", 0555);
    int Result = RunUnprivileged([] { return static_cast<int>(Save("new", false)); });
    chmod(".", 0700);
    EXPECT_EQ(Result, static_cast<int>(ReplaceResult::NotCreated));
    EXPECT_EQ(ReadFileBytes("f"), "old");
    EXPECT_EQ(Entries(), std::set<std::string>{"f"});
}
