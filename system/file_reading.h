// Opening and creating the program's two files as the file system hands
// them. Only a regular file (or a symbolic link that ends at one) is opened,
// and never in a way that can block: a FIFO, a device, a socket, a directory
// or a dangling link under the name is refused before anything reads or
// writes it. Every system call goes through FileCalls (file_system_calls.h).
#pragma once
#include <cstddef>
#include <string>
#include <sys/types.h>

// Reasons for a name that cannot be opened: EISDIR for a directory (or a link
// to one), NotARegularFileError (error_codes.h) for a FIFO, device, socket or
// dangling link, ForeignLinkError (file_errors.h) for another user's link in
// a sticky directory others may write (the name itself, or any link it leads
// through); ENOENT when nothing has the name.

// Opens the existing regular file Name is or links to, with Access O_RDONLY,
// O_WRONLY or O_RDWR; -1 with Error set otherwise (including open's own
// reason, such as EACCES for a file the user may not read or write).
int OpenRegularFile(const char* Name, int Access, int& Error);

// The permissions a new file is created with in Directory: 0600, the owner's
// alone whatever the umask, since a profile is health data; 0666 where the
// directory has a default ACL, so that the ACL decides as for any new file.
mode_t NewFileMode(const std::string& Directory);

// Creates Name as a new empty file (NewFileMode) and returns it open for
// writing. Whatever already has the name (a file, a link, anything) is left
// alone: -1 with Error EEXIST, or open's own reason.
int CreateNewFile(const char* Name, int& Error);

// Reads up to Count bytes at Offset, retrying short reads; the bytes read
// (fewer only at the end of the file), or -1 with errno set.
long ReadAt(int File, void* Buffer, std::size_t Count, long Offset);
// Writes all Count bytes at Offset; false with errno set when that fails.
bool WriteAt(int File, const void* Buffer, std::size_t Count, long Offset);

// The directory part of Path ("." for a bare name, "/" at the root), and its
// last part.
std::string DirectoryOf(const std::string& Path);
std::string BaseNameOf(const std::string& Path);
