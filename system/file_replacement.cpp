// Opening, creating and replacing the program's files; see the header for
// what each kind of name leads to and when a file is rewritten in place.
#include "system/file_replacement.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "system/error_codes.h"
#include "system/file_system_calls.h"

// Why a name that exists is no regular file.
static int KindError(mode_t Mode) { return S_ISDIR(Mode) ? EISDIR : NotARegularFileError; }

int OpenRegularFile(const char* Name, int Access, int& Error) {
    // Looked at before it is opened: opening a FIFO or a device can wait, or
    // do something of its own (a tape rewinds, a modem line hangs up).
    struct stat Before;
    if (FileCalls.Stat(Name, &Before) != 0) {
        Error = errno;
        struct stat Link;
        if (Error == ENOENT && FileCalls.LinkStat(Name, &Link) == 0) Error = NotARegularFileError;  // a link that leads nowhere
        return -1;
    }
    if (!S_ISREG(Before.st_mode)) {
        Error = KindError(Before.st_mode);
        return -1;
    }
    // Something else may take the name in between: the open must not wait for
    // it either, and what was opened is looked at again.
    int File = FileCalls.Open(Name, Access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (File < 0) {
        Error = errno;
        return -1;
    }
    struct stat Opened;
    bool Known = FileCalls.FileStat(File, &Opened) == 0;
    if (!Known || !S_ISREG(Opened.st_mode)) {
        Error = Known ? KindError(Opened.st_mode) : errno;
        FileCalls.Close(File);
        return -1;
    }
    return File;
}

int CreateNewFile(const char* Name, int& Error) {
    int File = FileCalls.Open(Name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (File < 0) Error = errno;
    return File;
}

long ReadAt(int File, void* Buffer, std::size_t Count, long Offset) {
    std::size_t Done = 0;
    while (Done < Count) {
        ssize_t Got = FileCalls.ReadAt(File, static_cast<char*>(Buffer) + Done, Count - Done,
                                       Offset + static_cast<long>(Done));
        if (Got < 0 && errno == EINTR) continue;
        if (Got < 0) return -1;
        if (Got == 0) break;
        Done += static_cast<std::size_t>(Got);
    }
    return static_cast<long>(Done);
}

bool WriteAt(int File, const void* Buffer, std::size_t Count, long Offset) {
    std::size_t Done = 0;
    while (Done < Count) {
        ssize_t Put = FileCalls.WriteAt(File, static_cast<const char*>(Buffer) + Done, Count - Done,
                                        Offset + static_cast<long>(Done));
        if (Put < 0 && errno == EINTR) continue;
        if (Put <= 0) {
            if (Put == 0) errno = EIO;
            return false;
        }
        Done += static_cast<std::size_t>(Put);
    }
    return true;
}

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

static std::string DirectoryOf(const std::string& Path) {
    std::size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos) return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

static std::string BaseNameOf(const std::string& Path) {
    std::size_t Slash = Path.rfind('/');
    return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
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

int CreateTemporaryFile(const std::string& Target, std::string& TemporaryName, int& Error) {
    // O_EXCL never opens what is already there, a planted link included: a
    // name that is taken is simply passed over for another.
    for (int Try = 0; Try < 100; ++Try) {
        TemporaryName = Target + std::string(TemporaryInfix) + RandomSuffix();
        int File = FileCalls.Open(TemporaryName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                                  0600);
        if (File >= 0) return File;
        if (errno != EEXIST) break;
    }
    Error = errno;
    TemporaryName.clear();
    return -1;
}

// The new file gets the old one's owner and group where the system allows
// it (as root, or when it is ours anyway); not root, at least the group
// where the user belongs to it. Failing that the file becomes the saving
// user's, as any new file would.
static void KeepOwner(int File, const struct stat& Old) {
    struct stat New;
    if (FileCalls.FileStat(File, &New) != 0 || (New.st_uid == Old.st_uid && New.st_gid == Old.st_gid)) return;
    if (FileCalls.ChangeOwner(File, Old.st_uid, Old.st_gid) != 0)
        FileCalls.ChangeOwner(File, static_cast<uid_t>(-1), Old.st_gid);
}

// The names of File's extended attributes; false with Error set when they
// cannot be listed. A file system without them has none.
static bool AttributeNames(int File, std::vector<std::string>& Names, int& Error) {
    Names.clear();
    for (int Try = 0; Try < 8; ++Try) {
        ssize_t Size = FileCalls.ListAttributes(File, nullptr, 0);
        if (Size < 0 && (errno == ENOTSUP || errno == ENOSYS)) return true;
        if (Size < 0) break;
        std::string List(static_cast<std::size_t>(Size), '\0');
        ssize_t Got = Size == 0 ? 0 : FileCalls.ListAttributes(File, List.data(), List.size());
        if (Got < 0 && errno == ERANGE) continue;  // another attribute came meanwhile
        if (Got < 0) break;
        for (std::size_t At = 0; At < static_cast<std::size_t>(Got);) {
            std::string Name(List.c_str() + At);
            At += Name.size() + 1;
            if (!Name.empty()) Names.push_back(Name);
        }
        return true;
    }
    Error = errno;
    return false;
}

// One attribute's value; false with Error set (ENODATA: there is none).
static bool AttributeValue(int File, const std::string& Name, std::string& Value, int& Error) {
    for (int Try = 0; Try < 8; ++Try) {
        ssize_t Size = FileCalls.GetAttribute(File, Name.c_str(), nullptr, 0);
        if (Size < 0) break;
        Value.assign(static_cast<std::size_t>(Size), '\0');
        ssize_t Got = Size == 0 ? 0 : FileCalls.GetAttribute(File, Name.c_str(), Value.data(), Value.size());
        if (Got < 0 && errno == ERANGE) continue;  // it grew meanwhile
        if (Got < 0) break;
        Value.resize(static_cast<std::size_t>(Got));
        return true;
    }
    Error = errno;
    return false;
}

// Gives To exactly the extended attributes From has: the ACL (stored as the
// attribute system.posix_acl_access) and the user's own among them. What To
// was given on its creation (a security label, an ACL inherited from the
// directory) is left where it equals From's and removed where From has none.
// False with Error set when that cannot be done.
static bool CopyAttributes(int From, int To, int& Error) {
    std::vector<std::string> Names, Present;
    if (!AttributeNames(From, Names, Error) || !AttributeNames(To, Present, Error)) return false;
    for (const std::string& Name : Names) {
        std::string Value, Current;
        int Ignored = 0;
        if (!AttributeValue(From, Name, Value, Error)) {
            if (Error == ENODATA) continue;  // removed since it was listed
            return false;
        }
        if (AttributeValue(To, Name, Current, Ignored) && Current == Value) continue;
        if (FileCalls.SetAttribute(To, Name.c_str(), Value.data(), Value.size(), 0) != 0) {
            Error = errno;
            return false;
        }
    }
    for (const std::string& Name : Present) {
        if (std::find(Names.begin(), Names.end(), Name) != Names.end()) continue;
        if (FileCalls.RemoveAttribute(To, Name.c_str()) != 0 && errno != ENODATA) {
            Error = errno;
            return false;
        }
    }
    return true;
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
    mode_t Mode;
    if (Old) {
        KeepOwner(File, *Old);
        if (!CopyAttributes(OldFile, File, Error)) return NewFileResult::AttributesNotKept;
        Mode = Old->st_mode & 07777;
    } else {
        // What creating the file would have given it.
        mode_t Mask = umask(0);
        umask(Mask);
        Mode = 0666 & ~Mask;
    }
    if (FileCalls.ChangeMode(File, Mode) != 0) {
        Error = errno;
        return NewFileResult::AttributesNotKept;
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

static ReplaceResult RewriteOldFile(int OldFile, std::string_view Head, bool KeepRest, int& Error) {
    return RewriteInPlace(OldFile, Head, KeepRest, Error) ? ReplaceResult::RewrittenInPlace : ReplaceResult::WriteFailed;
}

ReplaceResult ReplaceFile(const char* Name, int OldFile, std::string_view Head, bool CarryRest, int& Error) {
    struct stat Old;
    bool HaveOld = OldFile >= 0 && FileCalls.FileStat(OldFile, &Old) == 0;
    std::string Target = HaveOld ? ReplacementTarget(Name, Error) : std::string(Name);
    if (Target.empty()) return ReplaceResult::NotCreated;
    std::string TemporaryName;
    int File = CreateTemporaryFile(Target, TemporaryName, Error);
    if (File < 0) return HaveOld && DirectoryRefuses(Error) ? RewriteOldFile(OldFile, Head, CarryRest, Error)
                                                            : ReplaceResult::NotCreated;
    NewFileResult Written = WriteNewFile(File, OldFile, HaveOld ? &Old : nullptr, Head, CarryRest, Error);
    if (FileCalls.Close(File) != 0 && errno != EINTR && Written == NewFileResult::Written) {
        Error = errno;
        Written = NewFileResult::WriteFailed;
    }
    if (Written != NewFileResult::Written) {
        FileCalls.Unlink(TemporaryName.c_str());
        return Written == NewFileResult::WriteFailed ? ReplaceResult::WriteFailed
                                                     : RewriteOldFile(OldFile, Head, CarryRest, Error);
    }
    if (FileCalls.Rename(TemporaryName.c_str(), Target.c_str()) != 0) {
        Error = errno;
        FileCalls.Unlink(TemporaryName.c_str());
        return HaveOld && DirectoryRefuses(Error) ? RewriteOldFile(OldFile, Head, CarryRest, Error)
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

// Removes the leftovers named after any of Bases in the open Directory.
static void RemoveLeftoversIn(int Directory, const std::vector<std::string>& Bases) {
    DIR* Listing = fdopendir(Directory);
    if (!Listing) {
        FileCalls.Close(Directory);
        return;
    }
    std::vector<std::string> Candidates;
    while (const dirent* Entry = readdir(Listing))
        if (std::any_of(Bases.begin(), Bases.end(),
                        [&](const std::string& Base) { return IsTemporaryNameOf(Entry->d_name, Base); }))
            Candidates.push_back(Entry->d_name);
    const time_t Now = std::time(nullptr);
    for (const std::string& Candidate : Candidates) {
        // Looked at without following a link: only a regular file of ours,
        // left alone long enough that no save of ours can still be writing it.
        struct stat Status;
        if (FileCalls.StatAt(Directory, Candidate.c_str(), &Status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(Status.st_mode) || Status.st_uid != geteuid() || Now - Status.st_mtime <= LeftoverSeconds) continue;
        FileCalls.UnlinkAt(Directory, Candidate.c_str(), 0);
    }
    closedir(Listing);  // closes Directory too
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
        if (Opened >= 0) RemoveLeftoversIn(Opened, Bases);
    }
}
