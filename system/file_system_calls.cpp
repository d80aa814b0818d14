// The real system calls behind the file layer's table. Only open needs a
// wrapper of its own (it takes its mode as a variable argument).
#include "system/file_system_calls.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

static int OpenFile(const char* Path, int Flags, mode_t Mode) { return open(Path, Flags, Mode); }

const FileSystemCalls RealFileSystemCalls = {
    .Open = OpenFile,
    .Close = close,
    .Stat = stat,
    .LinkStat = lstat,
    .FileStat = fstat,
    .StatAt = fstatat,
    .ReadAt = pread,
    .WriteAt = pwrite,
    .Seek = lseek,
    .Truncate = ftruncate,
    .Sync = fsync,
    .ChangeMode = fchmod,
    .ChangeOwner = fchown,
    .Rename = rename,
    .Unlink = unlink,
    .UnlinkAt = unlinkat,
    .ReadDirectory = getdents64,
    .ReadLink = readlink,
    .ResolvePath = realpath,
    .RandomBytes = getrandom,
    .ListAttributes = flistxattr,
    .GetAttribute = fgetxattr,
    .SetAttribute = fsetxattr,
    .RemoveAttribute = fremovexattr,
    .GetPathAttribute = getxattr,
};

FileSystemCalls FileCalls = RealFileSystemCalls;
