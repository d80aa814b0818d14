// Opening and creating files; see the header for what each kind of name
// leads to.
#include "system/file_reading.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/file_errors.h"
#include "system/file_system_calls.h"

// Why a name that exists is no regular file.
static int KindError(mode_t Mode) { return S_ISDIR(Mode) ? EISDIR : NotARegularFileError; }

std::string DirectoryOf(const std::string& Path) {
    std::size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos) return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

std::string BaseNameOf(const std::string& Path) {
    std::size_t Slash = Path.rfind('/');
    return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

// Another user's link in a sticky directory others may write: the one case
// where following a link lets someone else choose the file (the kernel's own
// guard against it is switched off on many systems). A link of this user's or
// of root's is followed as any other. Every link of a chain is looked at, so
// that a link of ours into /tmp cannot lead through someone else's.
static bool IsForeignLinkItself(const std::string& Path, const struct stat& Link) {
    if (Link.st_uid == geteuid() || Link.st_uid == 0) return false;
    struct stat Directory;
    if (FileCalls.Stat(DirectoryOf(Path).c_str(), &Directory) != 0) return false;
    return (Directory.st_mode & S_ISVTX) && (Directory.st_mode & (S_IWGRP | S_IWOTH));
}

static bool IsForeignLink(const char* Name) {
    std::string Path = Name;
    // As many links as the system itself follows in one name.
    for (int Hop = 0; Hop < 40; ++Hop) {
        struct stat Link;
        if (FileCalls.LinkStat(Path.c_str(), &Link) != 0 || !S_ISLNK(Link.st_mode)) return false;
        if (IsForeignLinkItself(Path, Link)) return true;
        char Target[4096];
        ssize_t Length = FileCalls.ReadLink(Path.c_str(), Target, sizeof Target - 1);
        if (Length < 0) return false;
        std::string Next(Target, static_cast<std::size_t>(Length));
        Path = Next.front() == '/' ? Next : DirectoryOf(Path) + "/" + Next;
    }
    return false;
}

int OpenRegularFile(const char* Name, int Access, int& Error) {
    if (IsForeignLink(Name)) {
        Error = ForeignLinkError;
        return -1;
    }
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
    // it either, and what was opened is looked at again, the name too.
    int File = FileCalls.Open(Name, Access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (File < 0) {
        Error = errno;
        return -1;
    }
    struct stat Opened;
    bool Known = FileCalls.FileStat(File, &Opened) == 0;
    if (!Known || !S_ISREG(Opened.st_mode) || IsForeignLink(Name)) {
        Error = !Known ? errno : S_ISREG(Opened.st_mode) ? ForeignLinkError : KindError(Opened.st_mode);
        FileCalls.Close(File);
        return -1;
    }
    return File;
}

mode_t NewFileMode(const std::string& Directory) {
    bool DefaultAcl = FileCalls.GetPathAttribute(Directory.c_str(), "system.posix_acl_default", nullptr, 0) >= 0;
    return DefaultAcl ? 0666 : 0600;
}

int CreateNewFile(const char* Name, int& Error) {
    int File = FileCalls.Open(Name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                              NewFileMode(DirectoryOf(Name)));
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
