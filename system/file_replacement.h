// The program's two files as the file system hands them. Only a regular file
// (or a symbolic link that ends at one) is opened, and never in a way that can
// block: a FIFO, a device, a socket, a directory or a dangling link under the
// name is refused before anything reads or writes it. Every system call goes
// through FileCalls (file_system_calls.h).
//
// A file is replaced without ever being left half-written: the new contents go
// to a temporary file created fresh beside the file (exclusively, under a
// random name no other process uses), take the old file's owner, extended
// attributes (its ACL among them) and permission bits, are synced, and the
// temporary file is renamed over the old one. Through a symbolic link the
// link's final target is replaced and the link stays. Where the directory
// will not let that happen, or the attributes cannot be carried over, the
// old file is rewritten in place instead (see ReplaceFile).
#pragma once
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// Reasons for a name that is not a regular file: EISDIR for a directory (or a
// link to one), NotARegularFileError (error_codes.h) for a FIFO, device,
// socket or dangling link; ENOENT when nothing at all has the name.

// Opens the existing regular file Name is or links to, with Access O_RDONLY,
// O_WRONLY or O_RDWR; -1 with Error set otherwise (including open's own
// reason, such as EACCES for a file the user may not read or write).
int OpenRegularFile(const char* Name, int Access, int& Error);

// Creates Name as a new empty file and returns it open for writing. Whatever
// already has the name (a file, a link, anything) is left alone: -1 with
// Error EEXIST, or open's own reason.
int CreateNewFile(const char* Name, int& Error);

// Reads up to Count bytes at Offset, retrying short reads; the bytes read
// (fewer only at the end of the file), or -1 with errno set.
long ReadAt(int File, void* Buffer, std::size_t Count, long Offset);
// Writes all Count bytes at Offset; false with errno set when that fails.
bool WriteAt(int File, const void* Buffer, std::size_t Count, long Offset);

// Where the replacement of Name goes: Name itself, or the final target of the
// symbolic link Name is (an absolute path). Empty, with Error set, when the
// link cannot be followed.
std::string ReplacementTarget(const char* Name, int& Error);

// Temporary files are named after the file they replace: Target, ".tmp-" and
// eight letters or digits.
inline constexpr int TemporarySuffixLetters = 8;
// True when Entry is exactly such a name for the file named Base.
bool IsTemporaryNameOf(std::string_view Entry, std::string_view Base);

// Creates a new file beside Target (in its directory), never through an
// existing name or link, with permissions for its owner alone; the name goes
// to TemporaryName. A name that is taken is passed over for a fresh one. -1
// with Error set when no such file can be made there.
int CreateTemporaryFile(const std::string& Target, std::string& TemporaryName, int& Error);

enum class ReplaceResult {
    Replaced,          // the new file is in place under the old name
    RewrittenInPlace,  // the old file was written over instead (see ReplaceFile)
    NotCreated,        // no temporary file could be created; nothing changed
    WriteFailed,       // writing or syncing failed (a full disk); the old file is intact
    NotRenamed,        // the old name could not be replaced; the old file is intact
    NotSynced,         // the new file is in place, but its directory could not be synced
};

// Replaces the file Name is (or links to) with Head. OldFile is the existing
// file opened for reading and writing, or -1 when Name does not exist yet;
// its owner and group (where the system allows), extended attributes and
// permission bits, set-ID bits included, carry over. With CarryRest, the old
// file's bytes after the first Head.size() follow Head, as many as the file
// held when the save began, holes kept as holes.
//
// The old file is rewritten in place (RewriteInPlace) in exactly three cases:
// the directory refuses the temporary file (EACCES or EPERM: a directory the
// user may not write to), the directory refuses the rename (EACCES or EPERM:
// a sticky directory holding another user's file), or the old file's
// extended attributes cannot be read or given to the new one. Any other
// failure changes nothing. Error holds errno of the step that failed.
ReplaceResult ReplaceFile(const char* Name, int OldFile, std::string_view Head, bool CarryRest, int& Error);

// Head is written over the start of the open File, which is then cut to
// Head's length unless KeepRest, and synced; set-ID bits a write cleared are
// put back where the user owns the file. Not safe against a disk that fills
// part-way. False with Error set to the failed step's reason.
bool RewriteInPlace(int File, std::string_view Head, bool KeepRest, int& Error);

// A save killed between creating its temporary file and renaming it leaves
// that file behind. Removes, beside each file Names holds (or the file it
// links to), every regular file whose name is exactly such a temporary name,
// that belongs to this user and that nobody has written to for
// LeftoverSeconds; nothing else. A directory is read once, however many of
// the files are in it.
inline constexpr long LeftoverSeconds = 10 * 60;
void RemoveLeftoverTemporaryFiles(std::initializer_list<const char*> Names);
