// Replacing files; see the header for when a file is rewritten in place.
#include "system/file_replacement.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/file_attributes.h"
#include "system/file_reading.h"
#include "system/file_system_calls.h"

std::string ReplacementTarget(const char* Name, int& Error) {
    struct stat Link;
    if (FileCalls.LinkStat(Name, &Link) != 0 || !S_ISLNK(Link.st_mode)) return Name;
    char* Resolved = FileCalls.ResolvePath(Name, nullptr);
    if (!Resolved) {
        Error = errno;
        return {};
    }
    std::string Target = Resolved;
    std::free(Resolved);
    return Target;
}

static constexpr std::string_view TemporaryInfix = ".tmp-";
static constexpr std::string_view SuffixLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool IsTemporaryNameOf(std::string_view Entry, std::string_view Base) {
    if (Entry.size() != Base.size() + TemporaryInfix.size() + TemporarySuffixLetters) return false;
    if (Entry.substr(0, Base.size()) != Base || Entry.substr(Base.size(), TemporaryInfix.size()) != TemporaryInfix)
        return false;
    std::string_view Suffix = Entry.substr(Base.size() + TemporaryInfix.size());
    return Suffix.find_first_not_of(SuffixLetters) == std::string_view::npos;
}

// Eight letters or digits nobody can guess. The kernel's random bytes are
// mixed with the clock, the process and a count, so that even without them
// two processes, or two tries of one, never pick the same suffix.
static std::string RandomSuffix() {
    static uint64_t Count = 0;
    uint64_t Seed = 0;
    if (FileCalls.RandomBytes(&Seed, sizeof Seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof Seed)) Seed = 0;
    Seed ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    Seed ^= static_cast<uint64_t>(getpid()) << 40;
    Seed += ++Count * 0x9E3779B97F4A7C15u;
    // The finishing steps of splitmix64: every input bit reaches every output bit.
    Seed = (Seed ^ (Seed >> 30)) * 0xBF58476D1CE4E5B9u;
    Seed = (Seed ^ (Seed >> 27)) * 0x94D049BB133111EBu;
    Seed ^= Seed >> 31;
    std::string Suffix;
    for (int Index = 0; Index < TemporarySuffixLetters; ++Index, Seed /= SuffixLetters.size())
        Suffix += SuffixLetters[Seed % SuffixLetters.size()];
    return Suffix;
}

int CreateTemporaryFile(const std::string& Target, std::string& TemporaryName, int& Error, mode_t Mode) {
    // O_EXCL never opens what is already there, a planted link included: a
    // name that is taken is simply passed over for another.
    for (int Try = 0; Try < 100; ++Try) {
        TemporaryName = Target + std::string(TemporaryInfix) + RandomSuffix();
        int File = FileCalls.Open(TemporaryName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                                  Mode);
        if (File >= 0) return File;
        if (errno != EEXIST) break;
    }
    Error = errno;
    TemporaryName.clear();
    return -1;
}

// The old file's bytes from Start to End go to the same positions of the new
// one. Only the stretches that hold data are read, so a hole stays a hole,
// and nothing past End is copied however the old file grows meanwhile.
static bool CopyRest(int From, int To, long Start, long End, int& Error) {
    char Buffer[65536];
    for (long Position = Start; Position < End;) {
        long Data = FileCalls.Seek(From, Position, SEEK_DATA);
        if (Data < 0 && errno == ENXIO) break;  // nothing but a hole up to the end
        if (Data < 0) Data = Position;          // no hole finding here: take everything as data
        if (Data >= End) break;
        long Hole = FileCalls.Seek(From, Data, SEEK_HOLE);
        Hole = Hole < 0 ? End : std::min(Hole, End);
        for (long At = Data; At < Hole;) {
            long Got = ReadAt(From, Buffer, static_cast<std::size_t>(std::min<long>(sizeof Buffer, Hole - At)), At);
            if (Got < 0) {
                Error = errno;
                return false;
            }
            if (Got == 0) {  // the old file was cut short meanwhile: it ends here
                End = At;
                break;
            }
            if (!WriteAt(To, Buffer, static_cast<std::size_t>(Got), At)) {
                Error = errno;
                return false;
            }
            At += Got;
        }
        Position = Hole;
    }
    // A hole at the end is only a length.
    if (End > Start && FileCalls.Truncate(To, End) != 0) {
        Error = errno;
        return false;
    }
    return true;
}

namespace {
enum class NewFileResult { Written, WriteFailed, AttributesNotKept };
}

// Fills the temporary file and gives it what the old file had. The order
// matters: a write, and a change of owner, clear the set-user-ID and
// set-group-ID bits, so the mode comes last; and after the ACL, so that the
// group bits it sets are the ACL's mask as the old file had it.
static NewFileResult WriteNewFile(int File, int OldFile, const struct stat* Old, std::string_view Head, bool CarryRest,
                                  int& Error) {
    if (!WriteAt(File, Head.data(), Head.size(), 0)) {
        Error = errno;
        return NewFileResult::WriteFailed;
    }
    if (CarryRest && Old && !CopyRest(OldFile, File, static_cast<long>(Head.size()), static_cast<long>(Old->st_size), Error))
        return NewFileResult::WriteFailed;
    // A new file keeps the permissions it was created with (NewFileMode): a
    // directory's default ACL has set them as it sets any new file's.
    if (Old) {
        if (!KeepOwner(File, *Old)) {
            Error = EPERM;
            return NewFileResult::AttributesNotKept;
        }
        if (!CopyAttributes(OldFile, File, Error)) return NewFileResult::AttributesNotKept;
        if (FileCalls.ChangeMode(File, Old->st_mode & 07777) != 0) {
            Error = errno;
            return NewFileResult::AttributesNotKept;
        }
    }
    // A file system that cannot sync (EINVAL) has nothing more to write out.
    if (FileCalls.Sync(File) != 0 && errno != EINVAL) {
        Error = errno;
        return NewFileResult::WriteFailed;
    }
    return NewFileResult::Written;
}

// The directory's refusal: the user may not make or replace names there.
static bool DirectoryRefuses(int Error) { return Error == EACCES || Error == EPERM; }

// A rename that cannot work where writing in place can: the directory's
// refusal, or a file that is a mount point of its own (EBUSY).
static bool RenameRefused(int Error) { return DirectoryRefuses(Error) || Error == EBUSY; }

// True when the file under Target is the open File.
static bool StillUnderName(int File, const std::string& Target) {
    struct stat Opened, Named;
    return FileCalls.FileStat(File, &Opened) == 0 && FileCalls.Stat(Target.c_str(), &Named) == 0 &&
           Opened.st_dev == Named.st_dev && Opened.st_ino == Named.st_ino;
}

// Writing through the old descriptor after another program renamed a new
// file into place would write into a file nobody sees any more, and both
// saves would say they succeeded: the file under the name is the one written.
static ReplaceResult RewriteOldFile(const std::string& Target, int OldFile, std::string_view Head, bool KeepRest,
                                    int& Error) {
    int File = OldFile;
    if (!StillUnderName(OldFile, Target)) {
        File = OpenRegularFile(Target.c_str(), O_RDWR, Error);
        if (File < 0) return ReplaceResult::WriteFailed;
    }
    bool Rewritten = RewriteInPlace(File, Head, KeepRest, Error);
    if (File != OldFile) FileCalls.Close(File);
    return Rewritten ? ReplaceResult::RewrittenInPlace : ReplaceResult::WriteFailed;
}

ReplaceResult ReplaceFile(const char* Name, int OldFile, std::string_view Head, bool CarryRest, int& Error) {
    struct stat Old;
    bool HaveOld = OldFile >= 0 && FileCalls.FileStat(OldFile, &Old) == 0;
    std::string Target = HaveOld ? ReplacementTarget(Name, Error) : std::string(Name);
    if (Target.empty()) return ReplaceResult::NotCreated;
    std::string TemporaryName;
    int File = CreateTemporaryFile(Target, TemporaryName, Error, HaveOld ? 0600 : NewFileMode(DirectoryOf(Target)));
    if (File < 0) return HaveOld && DirectoryRefuses(Error) ? RewriteOldFile(Target, OldFile, Head, CarryRest, Error)
                                                            : ReplaceResult::NotCreated;
    NewFileResult Written = WriteNewFile(File, OldFile, HaveOld ? &Old : nullptr, Head, CarryRest, Error);
    if (FileCalls.Close(File) != 0 && errno != EINTR && Written == NewFileResult::Written) {
        Error = errno;
        Written = NewFileResult::WriteFailed;
    }
    if (Written != NewFileResult::Written) {
        FileCalls.Unlink(TemporaryName.c_str());
        return Written == NewFileResult::WriteFailed ? ReplaceResult::WriteFailed
                                                     : RewriteOldFile(Target, OldFile, Head, CarryRest, Error);
    }
    if (FileCalls.Rename(TemporaryName.c_str(), Target.c_str()) != 0) {
        Error = errno;
        FileCalls.Unlink(TemporaryName.c_str());
        return HaveOld && RenameRefused(Error) ? RewriteOldFile(Target, OldFile, Head, CarryRest, Error)
                                               : ReplaceResult::NotRenamed;
    }
    // Makes the new name itself durable. A directory that cannot be opened
    // for it, or a file system that cannot sync (EINVAL), changes nothing.
    int Directory = FileCalls.Open(DirectoryOf(Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (Directory >= 0) {
        bool Synced = FileCalls.Sync(Directory) == 0 || errno == EINVAL;
        int SyncError = errno;
        FileCalls.Close(Directory);
        if (!Synced) {
            Error = SyncError;
            return ReplaceResult::NotSynced;
        }
    }
    Error = 0;
    return ReplaceResult::Replaced;
}

bool RewriteInPlace(int File, std::string_view Head, bool KeepRest, int& Error) {
    struct stat Before;
    bool Known = FileCalls.FileStat(File, &Before) == 0;
    if (!WriteAt(File, Head.data(), Head.size(), 0)) {
        Error = errno;
        return false;
    }
    if (!KeepRest && FileCalls.Truncate(File, static_cast<off_t>(Head.size())) != 0) {
        Error = errno;
        return false;
    }
    if (FileCalls.Sync(File) != 0 && errno != EINVAL) {
        Error = errno;
        return false;
    }
    // A write by anyone but root clears the set-ID bits; the owner may set them again.
    struct stat After;
    if (Known && FileCalls.FileStat(File, &After) == 0 && After.st_uid == geteuid() &&
        (After.st_mode & 07777) != (Before.st_mode & 07777))
        FileCalls.ChangeMode(File, Before.st_mode & 07777);
    return true;
}
