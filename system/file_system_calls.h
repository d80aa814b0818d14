// The system calls of the file layer, gathered in one table. The program
// never changes it: every entry is the real call. A test replaces single
// entries to make one step fail (a sync, a rename, a name already taken) or
// to watch what the layer asks of the system, and puts the real ones back.
#pragma once
#include <cstddef>
#include <sys/stat.h>
#include <sys/types.h>

struct FileSystemCalls {
    int (*Open)(const char* Path, int Flags, mode_t Mode);
    int (*Close)(int File);
    int (*Stat)(const char* Path, struct stat* Status);
    int (*LinkStat)(const char* Path, struct stat* Status);
    int (*FileStat)(int File, struct stat* Status);
    // fstatat: an entry of an open directory.
    int (*StatAt)(int Directory, const char* Name, struct stat* Status, int Flags);
    ssize_t (*ReadAt)(int File, void* Buffer, std::size_t Count, off_t Offset);
    ssize_t (*WriteAt)(int File, const void* Buffer, std::size_t Count, off_t Offset);
    off_t (*Seek)(int File, off_t Offset, int Whence);
    int (*Truncate)(int File, off_t Length);
    int (*Sync)(int File);
    int (*ChangeMode)(int File, mode_t Mode);
    int (*ChangeOwner)(int File, uid_t Owner, gid_t Group);
    int (*Rename)(const char* From, const char* To);
    int (*Unlink)(const char* Path);
    int (*UnlinkAt)(int Directory, const char* Name, int Flags);
    // getdents64: a block of an open directory's entries.
    ssize_t (*ReadDirectory)(int Directory, void* Buffer, std::size_t Size);
    // readlink: where a symbolic link points, not ended by a zero.
    ssize_t (*ReadLink)(const char* Path, char* Target, std::size_t Size);
    // realpath, with a result the caller frees.
    char* (*ResolvePath)(const char* Path, char* Resolved);
    // getrandom: the random part of temporary names.
    ssize_t (*RandomBytes)(void* Buffer, std::size_t Count, unsigned Flags);
    // Extended attributes (an ACL is one of them) of an open file.
    ssize_t (*ListAttributes)(int File, char* Names, std::size_t Size);
    ssize_t (*GetAttribute)(int File, const char* Name, void* Value, std::size_t Size);
    int (*SetAttribute)(int File, const char* Name, const void* Value, std::size_t Size, int Flags);
    int (*RemoveAttribute)(int File, const char* Name);
    // getxattr: an attribute of a named file (a directory's default ACL).
    ssize_t (*GetPathAttribute)(const char* Path, const char* Name, void* Value, std::size_t Size);
};

// The real calls.
extern const FileSystemCalls RealFileSystemCalls;
// What the file layer calls; RealFileSystemCalls unless a test has changed it.
extern FileSystemCalls FileCalls;
