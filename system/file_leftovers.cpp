// The sweep of leftover temporary files at start-up.
#include "system/file_leftovers.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "system/file_reading.h"
#include "system/file_replacement.h"
#include "system/file_system_calls.h"

namespace {
// The fixed start of each entry getdents64 returns; the name follows.
struct DirectoryEntryHead {
    uint64_t Inode;
    int64_t Offset;
    unsigned short Length;
    unsigned char Type;
};
}  // namespace

static constexpr std::size_t NameOffset = offsetof(DirectoryEntryHead, Type) + 1;
// The room the longest name takes, rounded as the kernel rounds entries.
static constexpr std::size_t LargestEntry = (NameOffset + NAME_MAX + 1 + 7) / 8 * 8;

// The names in the open Directory that are temporary names of any of Bases.
// Entries are read in blocks; a block that left room for one more entry of any
// length was the last, so a directory of a few hundred names takes one read.
static std::vector<std::string> CandidatesIn(int Directory, const std::vector<std::string>& Bases) {
    alignas(8) static char Block[32768];
    std::vector<std::string> Candidates;
    for (;;) {
        ssize_t Got = FileCalls.ReadDirectory(Directory, Block, sizeof Block);
        if (Got <= 0) break;
        for (ssize_t At = 0; At < Got;) {
            DirectoryEntryHead Head;
            std::memcpy(&Head, Block + At, sizeof Head);
            if (Head.Length == 0) return Candidates;  // never from a sound file system
            const char* Name = Block + At + NameOffset;
            if (std::any_of(Bases.begin(), Bases.end(),
                            [&](const std::string& Base) { return IsTemporaryNameOf(Name, Base); }))
                Candidates.push_back(Name);
            At += Head.Length;
        }
        if (static_cast<std::size_t>(Got) + LargestEntry <= sizeof Block) break;
    }
    return Candidates;
}

// Removes the leftovers named after any of Bases in the open Directory.
static void RemoveLeftoversIn(int Directory, const std::vector<std::string>& Bases) {
    const time_t Now = std::time(nullptr);
    for (const std::string& Candidate : CandidatesIn(Directory, Bases)) {
        // Looked at without following a link: only a regular file of ours,
        // left alone long enough that no save of ours can still be writing it.
        struct stat Status;
        if (FileCalls.StatAt(Directory, Candidate.c_str(), &Status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(Status.st_mode) || Status.st_uid != geteuid() || Now - Status.st_mtime <= LeftoverSeconds) continue;
        FileCalls.UnlinkAt(Directory, Candidate.c_str(), 0);
    }
}

void RemoveLeftoverTemporaryFiles(std::initializer_list<const char*> Names) {
    // Each directory is read once, for every file in it.
    std::map<std::string, std::vector<std::string>> BasesByDirectory;
    for (const char* Name : Names) {
        int Error = 0;
        std::string Target = ReplacementTarget(Name, Error);
        if (!Target.empty()) BasesByDirectory[DirectoryOf(Target)].push_back(BaseNameOf(Target));
    }
    for (const auto& [Directory, Bases] : BasesByDirectory) {
        int Opened = FileCalls.Open(Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
        if (Opened < 0) continue;
        RemoveLeftoversIn(Opened, Bases);
        FileCalls.Close(Opened);
    }
}
