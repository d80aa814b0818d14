// Opening and creating files as the file system hands them: every kind of
// name the program may meet, another user's link in a shared directory, and
// the permissions a new file is made with.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "system/file_errors.h"
#include "system/file_reading.h"
#include "system/file_replacement.h"
#include "tests/case_names.h"
#include "tests/unit/system/acl_bytes.h"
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
// Another user's link to a file in a directory everyone may write, as a
// sticky one (/tmp) or as a plain one. Only root can give a link away; the
// tests run as root.
void MakeForeignLink(mode_t DirectoryMode) {
    chmod(".", DirectoryMode);
    WriteFileBytes("outside", "contents");
    symlink("outside", "f");
    lchown("f", 65534, 65534);
}
void MakeForeignLinkInStickyDirectory() { MakeForeignLink(01777); }
void MakeForeignLinkInGroupStickyDirectory() { MakeForeignLink(01770); }
void MakeForeignLinkInPlainDirectory() { MakeForeignLink(0777); }
// A link of our own that leads through another user's link in a sticky directory.
void MakeOwnLinkThroughAForeignOne() {
    mkdir("shared", 0700);
    chmod("shared", 01777);
    WriteFileBytes("outside", "contents");
    symlink("../outside", "shared/planted");
    lchown("shared/planted", 65534, 65534);
    symlink("shared/planted", "f");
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
    {"ForeignLinkInStickyDirectory", MakeForeignLinkInStickyDirectory, ForeignLinkError, EEXIST},
    {"ForeignLinkInGroupStickyDirectory", MakeForeignLinkInGroupStickyDirectory, ForeignLinkError, EEXIST},
    {"OwnLinkThroughAForeignOne", MakeOwnLinkThroughAForeignOne, ForeignLinkError, EEXIST},
    // Without the sticky bit the directory's writers could replace any name
    // anyway: the link is followed as any other.
    {"ForeignLinkInPlainDirectory", MakeForeignLinkInPlainDirectory, 0, EEXIST},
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

// Another user's link can only be made by root.
static bool NeedsRoot(const NameKind& Case) { return std::string(Case.Name).find("Foreign") != std::string::npos; }

// Nothing here may wait: a FIFO without a writer would hang an open or a read for good.
TEST_P(FileKinds, OnlyARegularFileOpens) {
    if (NeedsRoot(GetParam()) && geteuid() != 0) GTEST_SKIP() << "needs root";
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
    if (NeedsRoot(GetParam()) && geteuid() != 0) GTEST_SKIP() << "needs root";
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


// ---------------------------------------------------------------------------
// New files are the owner's alone whatever the umask; where the directory has
// a default ACL, that ACL decides, as for any new file there (the umask then
// plays no part). Both ways a file is new: created empty (kivora.dat at
// start-up) and saved where none was (the first Kivora.DEF).

namespace {
struct NewModeCase {
    const char* Name;
    mode_t Umask;
    bool DefaultAcl;
    mode_t Mode;
    bool AccessAcl;  // the new file has an ACL of its own (a named entry)
};
void PrintTo(const NewModeCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The owner reads and writes, the group reads, and the user nobody reads and
// writes (through the mask, which the group bits then show).
const std::string DirectoryDefault =
    AclBytes({{AclOwner, 7, AclNoId}, {AclUser, 6, 65534}, {AclOwningGroup, 4, AclNoId}, {AclMask, 6, AclNoId},
              {AclOther, 0, AclNoId}});

const NewModeCase NewModeCases[] = {
    {"Umask022", 022, false, 0600, false},
    {"Umask077", 077, false, 0600, false},
    {"Umask000", 0, false, 0600, false},
    {"DefaultAclUmask022", 022, true, 0660, true},
    {"DefaultAclUmask077", 077, true, 0660, true},
};

class NewFileModes : public testing::TestWithParam<NewModeCase> {
protected:
    TempDirectory Directory;
};

void ExpectMode(const char* Name, const NewModeCase& Case) {
    SCOPED_TRACE(Name);
    struct stat Status;
    ASSERT_EQ(stat(Name, &Status), 0);
    EXPECT_EQ(Status.st_mode & 07777, Case.Mode);
    EXPECT_EQ(getxattr(Name, "system.posix_acl_access", nullptr, 0) >= 0, Case.AccessAcl);
}
}  // namespace

TEST_P(NewFileModes, OwnersAloneUnlessTheDirectorySaysOtherwise) {
    const NewModeCase& Case = GetParam();
    if (Case.DefaultAcl) {
        ASSERT_EQ(setxattr(".", "system.posix_acl_default", DirectoryDefault.data(), DirectoryDefault.size(), 0), 0)
            << std::strerror(errno);
    }
    mode_t Mask = umask(Case.Umask);
    int Error = 0;
    int File = CreateNewFile("created", Error);
    ReplaceResult Saved = ReplaceFile("saved", -1, "new", false, Error);
    umask(Mask);
    ASSERT_GE(File, 0) << std::strerror(Error);
    close(File);
    ASSERT_EQ(Saved, ReplaceResult::Replaced) << std::strerror(Error);
    ExpectMode("created", Case);
    ExpectMode("saved", Case);
}

INSTANTIATE_TEST_SUITE_P(File, NewFileModes, testing::ValuesIn(NewModeCases), NamedAfterCase());
