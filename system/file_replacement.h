// The program's two files as the file system hands them. Only a regular file
// (or a symbolic link that ends at one) is opened, and never in a way that can
// block: a FIFO, a device, a socket, a directory or a dangling link under the
// name is refused before anything reads or writes it.
//
// A file is replaced without ever being left half-written: the new contents go
// to a temporary file created fresh beside the file (exclusively, under a
// random name no other process uses), are synced, and the temporary file is
// renamed over the old one. Through a symbolic link the link's final target is
// replaced and the link stays. The old file's owner and permission bits are
// kept where the system allows it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Reasons for a name that is not a regular file: EISDIR for a directory (or a
// link to one), NotARegularFileError (error_codes.h) for a FIFO, device,
// socket or dangling link; ENOENT when nothing at all has the name.

// Opens the existing regular file Name is or links to, with Access O_RDONLY,
// O_WRONLY or O_RDWR; -1 with Error set otherwise (including open's own
// reason, such as EACCES for a file the user may not write).
int OpenRegularFile(const char* Name, int Access, int& Error);

// Creates Name as a new empty file, or empties the existing regular file it is
// or links to, and returns it open for writing; -1 with Error set otherwise.
int CreateEmptyFile(const char* Name, int& Error);

// Reads up to Count bytes at Offset, retrying short reads; the bytes read
// (fewer only at the end of the file), or -1 with errno set.
long ReadAt(int File, void* Buffer, std::size_t Count, long Offset);
// Writes all Count bytes at Offset; false with errno set when that fails.
bool WriteAt(int File, const void* Buffer, std::size_t Count, long Offset);

// Where the replacement of Name goes: Name itself, or the final target of the
// symbolic link Name is (an absolute path). Empty, with Error set, when the
// link cannot be followed.
std::string ReplacementTarget(const char* Name, int& Error);

// Creates a new file beside Target (in its directory), never through an
// existing name or link, with permissions for its owner alone; the name goes
// to TemporaryName. -1 with Error set when no such file can be made there.
int CreateTemporaryFile(const std::string& Target, std::string& TemporaryName, int& Error);

enum class ReplaceResult {
    Replaced,
    NotCreated,   // the temporary file could not be created; nothing changed
    WriteFailed,  // writing or syncing failed (a full disk); the old file is intact
    NotRenamed,   // the old name could not be replaced; the old file is intact
};

// Replaces the file Name is (or links to) with Head. OldFile is the existing
// file as OpenRegularFile gave it, or -1 when Name does not exist yet; its
// owner and mode carry over. With CarryRest, the old file's bytes after the
// first Head.size() follow Head, as many as the file held when the save
// began, holes kept as holes. Error holds errno for the failed step.
ReplaceResult ReplaceFile(const char* Name, int OldFile, std::string_view Head, bool CarryRest, int& Error);

// The way left where ReplaceFile could create no temporary file (a directory
// the user may not write to): Head is written over the start of the open
// File, which is then cut to Head's length unless KeepRest. Not safe against
// a disk that fills part-way. False with Error set when it fails.
bool RewriteInPlace(int File, std::string_view Head, bool KeepRest, int& Error);
