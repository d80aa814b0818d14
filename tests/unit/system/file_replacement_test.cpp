// Opening, creating and replacing files as the file system hands them:
// every kind of name the program may meet, saves through links, planted
// temporary names, owner and mode, holes, the bounded copy of the rest, and
// each step of a save made to fail.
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
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "system/file_replacement.h"
#include "system/file_system_calls.h"
#include "console/run_time_error.h"
#include "tests/case_names.h"
#include "tests/unit/test_files.h"

namespace fs = std::filesystem;

namespace {
struct NameKind {
    const char* Name;
    void (*Make)();   // puts the kind of file under the name "f" (and "outside" beside it)
    int OpenError;    // 0: opens
    int CreateError;  // 0: created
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
    {"Regular", MakeRegular, 0, EEXIST},
    {"Fifo", MakeFifo, NotARegularFileError, EEXIST},
    {"LinkToFifo", MakeLinkToFifo, NotARegularFileError, EEXIST},
    {"LinkToDevZero", MakeLinkToDevice, NotARegularFileError, EEXIST},
    {"Directory", MakeDirectory, EISDIR, EEXIST},
    {"LinkToDirectory", MakeLinkToDirectory, EISDIR, EEXIST},
    {"DanglingLink", MakeDanglingLink, NotARegularFileError, EEXIST},
    {"Socket", MakeSocket, NotARegularFileError, EEXIST},
    {"LinkToRegular", MakeLinkToRegular, 0, EEXIST},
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

// Whatever has the name already stays as it was: a file is never emptied,
// and nothing is made where a link points.
TEST_P(FileKinds, OnlyAMissingNameIsCreated) {
    GetParam().Make();
    bool WasLink = IsLink("f");
    bool HadContents = fs::is_regular_file("f");
    int Error = 0;
    int File = CreateNewFile("f", Error);
    if (GetParam().CreateError == 0) {
        ASSERT_GE(File, 0) << std::strerror(Error);
        close(File);
        EXPECT_EQ(ReadFileBytes("f"), "");
    } else {
        EXPECT_EQ(File, -1);
        EXPECT_EQ(Error, GetParam().CreateError) << std::strerror(Error);
        EXPECT_EQ(IsLink("f"), WasLink);
        if (HadContents) {
            EXPECT_EQ(ReadFileBytes("f"), "contents");
        }
        if (GetParam().Make == MakeDanglingLink) {
            EXPECT_FALSE(fs::exists(fs::symlink_status("outside")));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(File, FileKinds, testing::ValuesIn(NameKinds),
                         NamedAfterCase());

namespace {
std::set<std::string> Entries(const fs::path& Where = ".") {
    std::set<std::string> Names;
    for (const auto& Entry : fs::directory_iterator(Where)) Names.insert(Entry.path().filename().string());
    return Names;
}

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
// to) a file the user may write is rewritten in place, and nothing is left
// behind; a file new to the directory cannot be made at all.
TEST_F(FileReplacement, DirectoryThatCannotBeWrittenRewritesInPlace) {
    WriteFileBytes("f", "old contents");
    chmod("f", 0666);
    chmod(".", 0555);
    int Result = RunUnprivileged([] { return static_cast<int>(Save("new", false)); });
    int New = RunUnprivileged([] { return static_cast<int>(Save("new", false, "g")); });
    chmod(".", 0700);
    EXPECT_EQ(Result, static_cast<int>(ReplaceResult::RewrittenInPlace));
    EXPECT_EQ(New, static_cast<int>(ReplaceResult::NotCreated));
    EXPECT_EQ(ReadFileBytes("f"), "new");
    EXPECT_EQ(Entries(), std::set<std::string>{"f"});
}

// ---------------------------------------------------------------------------
// Steps that fail, through the table of system calls: each row plants one
// fault, saves "new" over "old contents", and shows what the save reports,
// what "f" holds afterwards, and that no temporary file of the save is left.
// Every temporary name tried is recorded: each try draws a fresh one, and
// each is opened exclusively, never through what is already there.

namespace {
enum class Fault {
    None,
    FileSyncFails,
    DirectorySyncFails,
    FirstTemporaryNamePlanted,
    TemporaryNamesTaken,
    NoSpaceForTemporaryFile,
    DirectoryRefusesTemporaryFile,
    RenameRefused,
    RenameFails,
    AttributeCannotBeSet,
    InPlaceCutFails,
};

Fault Planted = Fault::None;
std::vector<std::string> TemporaryNames;  // every temporary name an open tried
bool EveryTemporaryOpenExclusive = true;

bool IsTemporary(const char* Path) { return std::string(Path).find(".tmp-") != std::string::npos; }

bool IsDirectory(int File) {
    struct stat Status;
    return fstat(File, &Status) == 0 && S_ISDIR(Status.st_mode);
}

int FaultyOpen(const char* Path, int Flags, mode_t Mode) {
    if (IsTemporary(Path) && (Flags & O_CREAT)) {
        TemporaryNames.push_back(Path);
        constexpr int Exclusive = O_CREAT | O_EXCL | O_NOFOLLOW;
        if ((Flags & Exclusive) != Exclusive) EveryTemporaryOpenExclusive = false;
        std::size_t Try = TemporaryNames.size();
        if (Planted == Fault::FirstTemporaryNamePlanted && Try == 1) WriteFileBytes(Path, "planted");
        if (Planted == Fault::TemporaryNamesTaken && Try <= 3) return errno = EEXIST, -1;
        if (Planted == Fault::NoSpaceForTemporaryFile) return errno = ENOSPC, -1;
        if (Planted == Fault::DirectoryRefusesTemporaryFile || Planted == Fault::InPlaceCutFails)
            return errno = EACCES, -1;
    }
    return RealFileSystemCalls.Open(Path, Flags, Mode);
}

int FaultySync(int File) {
    if (Planted == Fault::FileSyncFails && !IsDirectory(File)) return errno = EIO, -1;
    if (Planted == Fault::DirectorySyncFails && IsDirectory(File)) return errno = EIO, -1;
    return RealFileSystemCalls.Sync(File);
}

int FaultyRename(const char* From, const char* To) {
    if (Planted == Fault::RenameRefused) return errno = EPERM, -1;
    if (Planted == Fault::RenameFails) return errno = EIO, -1;
    return RealFileSystemCalls.Rename(From, To);
}

int FaultySetAttribute(int File, const char* Name, const void* Value, std::size_t Size, int Flags) {
    if (Planted == Fault::AttributeCannotBeSet) return errno = EPERM, -1;
    return RealFileSystemCalls.SetAttribute(File, Name, Value, Size, Flags);
}

int FaultyTruncate(int File, off_t Length) {
    if (Planted == Fault::InPlaceCutFails) return errno = EFBIG, -1;
    return RealFileSystemCalls.Truncate(File, Length);
}

struct FaultCase {
    const char* Name;
    Fault Plant;
    ReplaceResult Result;
    int Error;              // the reason the save gives; 0 where it succeeds
    const char* Contents;   // of "f" afterwards
    std::size_t Tries;      // temporary names tried
};
void PrintTo(const FaultCase& Case, std::ostream* Out) { *Out << Case.Name; }

const FaultCase FaultCases[] = {
    {"FileSyncFails", Fault::FileSyncFails, ReplaceResult::WriteFailed, EIO, "old contents", 1},
    // The new file is in place, but the save says its name may not last.
    {"DirectorySyncFails", Fault::DirectorySyncFails, ReplaceResult::NotSynced, EIO, "new", 1},
    {"FirstTemporaryNamePlanted", Fault::FirstTemporaryNamePlanted, ReplaceResult::Replaced, 0, "new", 2},
    {"TemporaryNamesTaken", Fault::TemporaryNamesTaken, ReplaceResult::Replaced, 0, "new", 4},
    // Only the directory's refusal leads to the in-place rewrite.
    {"NoSpaceForTemporaryFile", Fault::NoSpaceForTemporaryFile, ReplaceResult::NotCreated, ENOSPC, "old contents", 1},
    {"DirectoryRefusesTemporaryFile", Fault::DirectoryRefusesTemporaryFile, ReplaceResult::RewrittenInPlace, 0, "new",
     1},
    {"RenameRefused", Fault::RenameRefused, ReplaceResult::RewrittenInPlace, 0, "new", 1},
    {"RenameFails", Fault::RenameFails, ReplaceResult::NotRenamed, EIO, "old contents", 1},
    {"AttributeCannotBeSet", Fault::AttributeCannotBeSet, ReplaceResult::RewrittenInPlace, 0, "new", 1},
    // The reason is the failed step's, not the refused temporary file's.
    {"InPlaceCutFails", Fault::InPlaceCutFails, ReplaceResult::WriteFailed, EFBIG, "new contents", 1},
};

class FaultySteps : public testing::TestWithParam<FaultCase> {
protected:
    TempDirectory Directory;
    void SetUp() override {
        Planted = GetParam().Plant;
        TemporaryNames.clear();
        EveryTemporaryOpenExclusive = true;
        FileCalls.Open = FaultyOpen;
        FileCalls.Sync = FaultySync;
        FileCalls.Rename = FaultyRename;
        FileCalls.SetAttribute = FaultySetAttribute;
        FileCalls.Truncate = FaultyTruncate;
    }
    void TearDown() override {
        FileCalls = RealFileSystemCalls;
        Planted = Fault::None;
    }
};
}  // namespace

TEST_P(FaultySteps, OldFileOrWholeNewOneAndNothingLeftBehind) {
    const FaultCase& Case = GetParam();
    WriteFileBytes("f", "old contents");
    // An attribute for the save to carry over (where the file system has them).
    bool HasNote = setxattr("f", "user.note", "kept", 4, 0) == 0;
    int Error = 0;
    int Old = OpenRegularFile("f", O_RDWR, Error);
    ASSERT_GE(Old, 0);
    ReplaceResult Result = ReplaceFile("f", Old, "new", false, Error);
    close(Old);
    FileCalls = RealFileSystemCalls;
    EXPECT_EQ(Result, Case.Result);
    if (Case.Error != 0) {
        EXPECT_EQ(Error, Case.Error) << std::strerror(Error);
    }
    EXPECT_EQ(ReadFileBytes("f"), Case.Contents);
    char Note[8] = {};
    if (HasNote) {
        EXPECT_EQ(getxattr("f", "user.note", Note, sizeof Note), 4);
        EXPECT_EQ(std::string(Note, 4), "kept");
    }
    std::set<std::string> Left = {"f"};
    if (Case.Plant == Fault::FirstTemporaryNamePlanted) {
        ASSERT_FALSE(TemporaryNames.empty());
        EXPECT_EQ(ReadFileBytes(TemporaryNames[0].c_str()), "planted") << "the planted file was written";
        Left.insert(TemporaryNames[0]);
    }
    EXPECT_EQ(Entries(), Left);
    EXPECT_EQ(TemporaryNames.size(), Case.Tries);
    EXPECT_EQ(std::set<std::string>(TemporaryNames.begin(), TemporaryNames.end()).size(), TemporaryNames.size())
        << "a temporary name was tried twice";
    EXPECT_TRUE(EveryTemporaryOpenExclusive);
}

INSTANTIATE_TEST_SUITE_P(Save, FaultySteps, testing::ValuesIn(FaultCases), NamedAfterCase());

// ---------------------------------------------------------------------------
// Leftovers of killed saves: only this user's regular files of exactly the
// temporary pattern, old enough, go; the directory both files share is read
// once for the two of them.

namespace {
int DirectoryOpens = 0;

int CountingOpen(const char* Path, int Flags, mode_t Mode) {
    if (Flags & O_DIRECTORY) ++DirectoryOpens;
    return RealFileSystemCalls.Open(Path, Flags, Mode);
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
    DirectoryOpens = 0;
    FileCalls.Open = CountingOpen;
    RemoveLeftoverTemporaryFiles({"a", "b"});
    FileCalls = RealFileSystemCalls;
    EXPECT_EQ(DirectoryOpens, 1);
    EXPECT_EQ(Entries(), (std::set<std::string>{"a", "a.tmp-Fresh123", "a.tmp-Stale12", "a.tmp-Stale123.old",
                                                "b.tmp-Directo", "c.tmp-Stale123"}));
}
