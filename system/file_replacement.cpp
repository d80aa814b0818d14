// Opening, creating and replacing the program's files; see the header for
// what each kind of name leads to.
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

#include "system/error_codes.h"

// Why a name that exists is no regular file.
static int KindError(mode_t Mode) { return S_ISDIR(Mode) ? EISDIR : NotARegularFileError; }

int OpenRegularFile(const char* Name, int Access, int& Error) {
    // Looked at before it is opened: opening a FIFO or a device can wait, or
    // do something of its own (a tape rewinds, a modem line hangs up).
    struct stat Before;
    if (stat(Name, &Before) != 0) {
        Error = errno;
        struct stat Link;
        if (Error == ENOENT && lstat(Name, &Link) == 0) Error = NotARegularFileError;  // a link that leads nowhere
        return -1;
    }
    if (!S_ISREG(Before.st_mode)) {
        Error = KindError(Before.st_mode);
        return -1;
    }
    // Something else may take the name in between: the open must not wait for
    // it either, and what was opened is looked at again.
    int File = open(Name, Access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (File < 0) {
        Error = errno;
        return -1;
    }
    struct stat Opened;
    bool Known = fstat(File, &Opened) == 0;
    if (!Known || !S_ISREG(Opened.st_mode)) {
        Error = Known ? KindError(Opened.st_mode) : errno;
        close(File);
        return -1;
    }
    return File;
}

int CreateEmptyFile(const char* Name, int& Error) {
    int File = open(Name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (File >= 0) return File;
    if (errno != EEXIST) {
        Error = errno;
        return -1;
    }
    File = OpenRegularFile(Name, O_WRONLY, Error);
    if (File >= 0 && ftruncate(File, 0) != 0) {
        Error = errno;
        close(File);
        return -1;
    }
    return File;
}

long ReadAt(int File, void* Buffer, std::size_t Count, long Offset) {
    std::size_t Done = 0;
    while (Done < Count) {
        ssize_t Got = pread(File, static_cast<char*>(Buffer) + Done, Count - Done, Offset + static_cast<long>(Done));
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
        ssize_t Put =
            pwrite(File, static_cast<const char*>(Buffer) + Done, Count - Done, Offset + static_cast<long>(Done));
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
    if (lstat(Name, &Link) != 0 || !S_ISLNK(Link.st_mode)) return Name;
    char* Resolved = realpath(Name, nullptr);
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

// Eight letters or digits nobody can guess. The kernel's random bytes are
// mixed with the clock, the process and a count, so that even without them
// two processes, or two tries of one, never pick the same suffix.
static std::string RandomSuffix() {
    static uint64_t Count = 0;
    uint64_t Seed = 0;
    if (getrandom(&Seed, sizeof Seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof Seed)) Seed = 0;
    Seed ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    Seed ^= static_cast<uint64_t>(getpid()) << 40;
    Seed += ++Count * 0x9E3779B97F4A7C15u;
    // The finishing steps of splitmix64: every input bit reaches every output bit.
    Seed = (Seed ^ (Seed >> 30)) * 0xBF58476D1CE4E5B9u;
    Seed = (Seed ^ (Seed >> 27)) * 0x94D049BB133111EBu;
    Seed ^= Seed >> 31;
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string Suffix;
    for (int Index = 0; Index < 8; ++Index, Seed /= 62) Suffix += Letters[Seed % 62];
    return Suffix;
}

int CreateTemporaryFile(const std::string& Target, std::string& TemporaryName, int& Error) {
    // O_EXCL never opens what is already there, a planted link included: a
    // name that is taken is simply passed over for another.
    for (int Try = 0; Try < 100; ++Try) {
        TemporaryName = Target + ".tmp-" + RandomSuffix();
        int File = open(TemporaryName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        if (File >= 0) return File;
        if (errno != EEXIST) break;
    }
    Error = errno;
    TemporaryName.clear();
    return -1;
}

// The new file gets the old one's owner, group and permission bits (the
// owner only where the system allows it: as root, or when it is ours
// anyway), or, for a file new to the directory, what creating it would give.
static void TakeOwnerAndMode(int File, const struct stat* Old) {
    if (!Old) {
        mode_t Mask = umask(0);
        umask(Mask);
        fchmod(File, 0666 & ~Mask);
        return;
    }
    struct stat New;
    if (fstat(File, &New) == 0 && (New.st_uid != Old->st_uid || New.st_gid != Old->st_gid) &&
        fchown(File, Old->st_uid, Old->st_gid) != 0) {
        // Not root: at least the group, where the user belongs to it; failing
        // that the file becomes the saving user's, as any new file would.
        if (fchown(File, static_cast<uid_t>(-1), Old->st_gid) != 0) errno = 0;
    }
    // After the change of owner, which clears the set-user-ID and set-group-ID bits.
    fchmod(File, Old->st_mode & 07777);
}

// The old file's bytes from Start to End go to the same positions of the new
// one. Only the stretches that hold data are read, so a hole stays a hole,
// and nothing past End is copied however the old file grows meanwhile.
static bool CopyRest(int From, int To, long Start, long End) {
    char Buffer[65536];
    for (long Position = Start; Position < End;) {
        long Data = lseek(From, Position, SEEK_DATA);
        if (Data < 0 && errno == ENXIO) break;  // nothing but a hole up to the end
        if (Data < 0) Data = Position;          // no hole finding here: take everything as data
        if (Data >= End) break;
        long Hole = lseek(From, Data, SEEK_HOLE);
        Hole = Hole < 0 ? End : std::min(Hole, End);
        for (long At = Data; At < Hole;) {
            long Got = ReadAt(From, Buffer, static_cast<std::size_t>(std::min<long>(sizeof Buffer, Hole - At)), At);
            if (Got < 0) return false;
            if (Got == 0) {  // the old file was cut short meanwhile: it ends here
                End = At;
                break;
            }
            if (!WriteAt(To, Buffer, static_cast<std::size_t>(Got), At)) return false;
            At += Got;
        }
        Position = Hole;
    }
    // A hole at the end is only a length.
    return End <= Start || ftruncate(To, End) == 0;
}

ReplaceResult ReplaceFile(const char* Name, int OldFile, std::string_view Head, bool CarryRest, int& Error) {
    struct stat Old;
    bool HaveOld = OldFile >= 0 && fstat(OldFile, &Old) == 0;
    std::string Target = HaveOld ? ReplacementTarget(Name, Error) : std::string(Name);
    if (Target.empty()) return ReplaceResult::NotCreated;
    std::string TemporaryName;
    int File = CreateTemporaryFile(Target, TemporaryName, Error);
    if (File < 0) return ReplaceResult::NotCreated;
    TakeOwnerAndMode(File, HaveOld ? &Old : nullptr);
    long HeadEnd = static_cast<long>(Head.size());
    bool Written = WriteAt(File, Head.data(), Head.size(), 0) &&
                   (!CarryRest || !HaveOld || CopyRest(OldFile, File, HeadEnd, static_cast<long>(Old.st_size)));
    // A file system that cannot sync (EINVAL) has nothing more to write out.
    if (Written && fsync(File) != 0 && errno != EINVAL) Written = false;
    if (!Written) {
        Error = errno;
        close(File);
        unlink(TemporaryName.c_str());
        return ReplaceResult::WriteFailed;
    }
    close(File);
    if (rename(TemporaryName.c_str(), Target.c_str()) != 0) {
        Error = errno;
        unlink(TemporaryName.c_str());
        return ReplaceResult::NotRenamed;
    }
    // Make the new name itself durable; a directory that cannot sync changes nothing.
    int Directory = open(DirectoryOf(Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Directory >= 0) {
        fsync(Directory);
        close(Directory);
    }
    Error = 0;
    return ReplaceResult::Replaced;
}

bool RewriteInPlace(int File, std::string_view Head, bool KeepRest, int& Error) {
    if (WriteAt(File, Head.data(), Head.size(), 0) &&
        (KeepRest || ftruncate(File, static_cast<off_t>(Head.size())) == 0))
        return true;
    Error = errno ? errno : EIO;
    return false;
}
