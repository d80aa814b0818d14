// Replacing a file without ever leaving it half-written: the new contents go
// to a temporary file created fresh beside the file (exclusively, under a
// random name no other process uses), take the old file's owner, extended
// attributes (its ACL among them) and permission bits, are synced, and the
// temporary file is renamed over the old one. Through a symbolic link the
// link's final target is replaced and the link stays. Where the directory
// will not let that happen, or what the old file has cannot be carried over,
// the old file is rewritten in place instead (see ReplaceFile). Every system
// call goes through FileCalls (file_system_calls.h).
#pragma once
#include <string>
#include <string_view>
#include <sys/types.h>

#include "system/file_reading.h"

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
// existing name or link, with the permissions Mode (the owner's alone unless
// told); the name goes to TemporaryName. A name that is taken is passed over
// for a fresh one. -1 with Error set when no such file can be made there.
int CreateTemporaryFile(const std::string& Target, std::string& TemporaryName, int& Error, mode_t Mode = 0600);

enum class ReplaceResult {
    Replaced,          // the new file is in place under the old name
    RewrittenInPlace,  // the old file was written over instead (see ReplaceFile)
    NotCreated,        // no temporary file could be created; nothing changed
    WriteFailed,       // writing or syncing failed (a full disk); the old file is intact
    NotRenamed,        // the old name could not be replaced; the old file is intact
    NotSynced,         // the new file is in place, but its directory could not be synced
};

// Replaces the file Name is (or links to) with Head. OldFile is the existing
// file opened for reading and writing, or -1 when Name does not exist yet (the
// new file then gets NewFileMode's permissions). The old file's owner and
// group, extended attributes and permission bits, set-ID bits included,
// carry over. With CarryRest, the old file's bytes after the first
// Head.size() follow Head, as many as the file held when the save began,
// holes kept as holes.
//
// The old file is rewritten in place (RewriteInPlace) where the new one could
// not be the same file to its owner and to the system:
// - the directory refuses the temporary file (EACCES or EPERM: a directory
//   the user may not write to);
// - the old file's owner or group cannot be given to the new one (a second
//   user granted the file through its group or an ACL);
// - its extended attributes cannot be read or given to the new one;
// - the rename is refused (EACCES or EPERM: a sticky directory holding
//   another user's file; EBUSY: a file mounted on its own, as containers
//   mount one).
// Before the rewrite, the file under the name is checked to be the one
// OldFile is, and opened again if another took its place meanwhile. Any other
// failure changes nothing. Error holds errno of the step that failed.
ReplaceResult ReplaceFile(const char* Name, int OldFile, std::string_view Head, bool CarryRest, int& Error);

// Head is written over the start of the open File, which is then cut to
// Head's length unless KeepRest, and synced; set-ID bits a write cleared are
// put back where the user owns the file. Not safe against a disk that fills
// part-way. False with Error set to the failed step's reason.
bool RewriteInPlace(int File, std::string_view Head, bool KeepRest, int& Error);
