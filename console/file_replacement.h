// Replacing a file's contents without ever leaving it half-written: the new
// contents go to "<name>.tmp" in the same directory, are synced, and the
// temporary file is renamed over the old one. The old file's permission bits
// are kept.
#pragma once
#include <string_view>

enum class ReplaceResult {
    Replaced,
    NotCreated,   // the temporary file could not be created; nothing changed
    WriteFailed,  // writing or syncing failed (a full disk); the old file is intact
    NotRenamed,   // the old name could not be replaced; the old file is intact
};

// Writes Head, then, when TailFile is an open descriptor, everything that can be
// read from it at its current offset. Error holds errno for the failed step.
ReplaceResult ReplaceFile(const char* Name, std::string_view Head, int TailFile, int& Error);
