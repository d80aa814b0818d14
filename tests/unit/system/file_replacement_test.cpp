// Replacing files: saves through links, planted temporary names, owner and
// mode, holes, the bounded copy of the rest, a second user's save, and each
// step of a save made to fail.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "system/file_replacement.h"
#include "system/file_system_calls.h"
#include "tests/case_names.h"
#include "tests/unit/system/acl_bytes.h"
#include "tests/unit/test_files.h"

namespace fs = std::filesystem;

namespace {
bool IsLink(const char* Name) {
    struct stat Status;
    return lstat(Name, &Status) == 0 && S_ISLNK(Status.st_mode);
}
}  // namespace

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

// A second user the owner let in (an ACL entry naming them, or the file's
// group) saves: a new file would be the saver's, and the owner locked out of
// her own profile, so the file is kept and rewritten in place.
namespace {
struct GrantCase {
    const char* Name;
    void (*Grant)();
};
void PrintTo(const GrantCase& Case, std::ostream* Out) { *Out << Case.Name; }

void GrantThroughAcl() {
    const std::string Acl = AclBytes({{AclOwner, 6, AclNoId}, {AclUser, 6, 65534}, {AclOwningGroup, 0, AclNoId},
                                      {AclMask, 6, AclNoId}, {AclOther, 0, AclNoId}});
    setxattr("f", "system.posix_acl_access", Acl.data(), Acl.size(), 0);
}
// nobody's own group is nogroup (65534).
void GrantThroughGroup() {
    chown("f", 0, 65534);
    chmod("f", 0660);
}

const GrantCase GrantCases[] = {{"AclGrant", GrantThroughAcl}, {"GroupGrant", GrantThroughGroup}};

class SecondUserSave : public testing::TestWithParam<GrantCase> {
protected:
    TempDirectory Directory;
};
}  // namespace

TEST_P(SecondUserSave, OwnerKeepsTheFile) {
    ASSERT_EQ(geteuid(), 0u) << "needs root to make the owner and the second user";
    WriteFileBytes("f", "old contents");
    chmod("f", 0600);
    GetParam().Grant();
    struct stat Before;
    ASSERT_EQ(stat("f", &Before), 0);
    chmod(".", 0777);  // the second user may make files here: a rename would work
    int Result = RunUnprivileged([] {
        int Error = 0;
        int Old = OpenRegularFile("f", O_RDWR, Error);
        return Old < 0 ? 100 : static_cast<int>(ReplaceFile("f", Old, "new", false, Error));
    });
    EXPECT_EQ(Result, static_cast<int>(ReplaceResult::RewrittenInPlace));
    EXPECT_EQ(ReadFileBytes("f"), "new");
    struct stat After;
    ASSERT_EQ(stat("f", &After), 0);
    EXPECT_EQ(After.st_ino, Before.st_ino);
    EXPECT_EQ(After.st_uid, Before.st_uid);
    EXPECT_EQ(After.st_gid, Before.st_gid);
    EXPECT_EQ(After.st_mode & 07777, Before.st_mode & 07777);
    EXPECT_EQ(Entries(), std::set<std::string>{"f"});
}

INSTANTIATE_TEST_SUITE_P(Save, SecondUserSave, testing::ValuesIn(GrantCases), NamedAfterCase());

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
    DirectoryCannotSync,
    RenameBusy,
    AnotherSaveThenRenameBusy,
    OwnerCannotBeKept,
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
    if (Planted == Fault::DirectoryCannotSync && IsDirectory(File)) return errno = EINVAL, -1;
    return RealFileSystemCalls.Sync(File);
}

int FaultyRename(const char* From, const char* To) {
    if (Planted == Fault::RenameRefused) return errno = EPERM, -1;
    if (Planted == Fault::RenameFails) return errno = EIO, -1;
    if (Planted == Fault::RenameBusy) return errno = EBUSY, -1;
    if (Planted == Fault::AnotherSaveThenRenameBusy) {
        // Another program's save lands first, then ours finds the name busy.
        WriteFileBytes("other", "other program's save");
        RealFileSystemCalls.Rename("other", To);
        return errno = EBUSY, -1;
    }
    return RealFileSystemCalls.Rename(From, To);
}

int FaultySetAttribute(int File, const char* Name, const void* Value, std::size_t Size, int Flags) {
    if (Planted == Fault::AttributeCannotBeSet) return errno = EPERM, -1;
    return RealFileSystemCalls.SetAttribute(File, Name, Value, Size, Flags);
}

int FaultyChangeOwner(int File, uid_t Owner, gid_t Group) {
    if (Planted == Fault::OwnerCannotBeKept) return errno = EPERM, -1;
    return RealFileSystemCalls.ChangeOwner(File, Owner, Group);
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
    // A file system that cannot sync a directory has nothing to write out.
    {"DirectoryCannotSync", Fault::DirectoryCannotSync, ReplaceResult::Replaced, 0, "new", 1},
    // A file mounted on its own cannot be renamed over, only written.
    {"RenameBusy", Fault::RenameBusy, ReplaceResult::RewrittenInPlace, 0, "new", 1},
    // The file under the name is written, not the one opened before: the
    // other program's save is overwritten by this later one, never lost
    // unseen with both saying they succeeded.
    {"AnotherSaveThenRenameBusy", Fault::AnotherSaveThenRenameBusy, ReplaceResult::RewrittenInPlace, 0, "new", 1},
    {"OwnerCannotBeKept", Fault::OwnerCannotBeKept, ReplaceResult::RewrittenInPlace, 0, "new", 1},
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
        FileCalls.ChangeOwner = FaultyChangeOwner;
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
    // Another owner, for the save to give the new file (as root).
    if (geteuid() == 0) {
        ASSERT_EQ(chown("f", 65534, 65534), 0);
    }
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
    if (HasNote && Case.Plant != Fault::AnotherSaveThenRenameBusy) {  // that file is the other program's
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

