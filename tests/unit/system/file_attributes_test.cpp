// What a save carries from the old file to the new one besides its bytes:
// extended attributes and the ACL exactly as the old file had them, nothing
// the directory would give a new file, the owner and the group.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "system/file_attributes.h"
#include "system/file_replacement.h"
#include "tests/case_names.h"
#include "tests/unit/system/acl_bytes.h"
#include "tests/unit/test_files.h"

namespace {
// The user nobody may read: an ACL of the file's own.
const std::string NobodyReads = AclBytes(
    {{AclOwner, 6, AclNoId}, {AclUser, 4, 65534}, {AclOwningGroup, 0, AclNoId}, {AclMask, 4, AclNoId},
     {AclOther, 0, AclNoId}});
// Whoever the directory's default ACL names may read and write every new file.
const std::string NobodyWritesNewFiles = AclBytes(
    {{AclOwner, 7, AclNoId}, {AclUser, 6, 65534}, {AclOwningGroup, 0, AclNoId}, {AclMask, 6, AclNoId},
     {AclOther, 0, AclNoId}});

struct AttributeCase {
    const char* Name;
    const char* Attribute;        // on the old file ("" for none)
    const std::string* Value;
    bool DirectoryDefaultAcl;     // the directory gives new files an ACL
    const char* Absent;           // an attribute the new file must not have ("" for none)
};
void PrintTo(const AttributeCase& Case, std::ostream* Out) { *Out << Case.Name; }

const std::string Note = "kept";

const AttributeCase AttributeCases[] = {
    {"UserAttributeKept", "user.note", &Note, false, ""},
    {"AccessAclKept", "system.posix_acl_access", &NobodyReads, false, ""},
    {"AccessAclKeptOverTheDirectoryDefault", "system.posix_acl_access", &NobodyReads, true, ""},
    // The temporary file is born with the directory's default ACL; the old
    // file never had one, so the new one must not either (nobody would
    // otherwise read and write the profile).
    {"NoAclFromTheDirectoryDefault", "", nullptr, true, "system.posix_acl_access"},
};

class AttributesKept : public testing::TestWithParam<AttributeCase> {
protected:
    TempDirectory Directory;
};

std::string AttributeOf(const char* File, const char* Name) {
    char Value[256];
    ssize_t Got = getxattr(File, Name, Value, sizeof Value);
    return Got < 0 ? "(none)" : std::string(Value, static_cast<std::size_t>(Got));
}
}  // namespace

TEST_P(AttributesKept, NewFileHasExactlyWhatTheOldOneHad) {
    const AttributeCase& Case = GetParam();
    WriteFileBytes("f", "old");
    chmod("f", 0640);
    if (*Case.Attribute) {
        ASSERT_EQ(setxattr("f", Case.Attribute, Case.Value->data(), Case.Value->size(), 0), 0) << std::strerror(errno);
    }
    struct stat Before;
    ASSERT_EQ(stat("f", &Before), 0);
    if (Case.DirectoryDefaultAcl) {
        ASSERT_EQ(setxattr(".", "system.posix_acl_default", NobodyWritesNewFiles.data(), NobodyWritesNewFiles.size(), 0),
                  0);
    }
    int Error = 0;
    int Old = OpenRegularFile("f", O_RDWR, Error);
    ASSERT_GE(Old, 0);
    EXPECT_EQ(ReplaceFile("f", Old, "new", false, Error), ReplaceResult::Replaced) << std::strerror(Error);
    close(Old);
    EXPECT_EQ(ReadFileBytes("f"), "new");
    struct stat After;
    ASSERT_EQ(stat("f", &After), 0);
    EXPECT_NE(After.st_ino, Before.st_ino) << "not replaced";
    EXPECT_EQ(After.st_mode & 07777, Before.st_mode & 07777);
    if (*Case.Attribute) {
        EXPECT_EQ(AttributeOf("f", Case.Attribute), *Case.Value);
    }
    if (*Case.Absent) {
        EXPECT_EQ(AttributeOf("f", Case.Absent), "(none)");
    }
}

INSTANTIATE_TEST_SUITE_P(Save, AttributesKept, testing::ValuesIn(AttributeCases), NamedAfterCase());

// A user may not give a file away, nor a group they are not in: KeepOwner says
// so, and the file stays the saving user's.
TEST(KeepOwner, OnlyWhereTheSystemAllows) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    TempDirectory Directory;
    chmod(".", 0777);
    int Kept = RunUnprivileged([] {
        int File = open("mine", O_RDWR | O_CREAT | O_EXCL, 0600);
        struct stat Root = {};
        Root.st_uid = 0;
        Root.st_gid = 0;
        struct stat Own;
        fstat(File, &Own);
        return (KeepOwner(File, Root) ? 1 : 0) + (KeepOwner(File, Own) ? 2 : 0);
    });
    EXPECT_EQ(Kept, 2);
    struct stat Status;
    ASSERT_EQ(stat("mine", &Status), 0);
    EXPECT_EQ(Status.st_uid, 65534u);
}
