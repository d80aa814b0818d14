// The leftover sweep: a save killed between creating its temporary file and
// renaming it leaves that file behind, and the next start removes it.
#pragma once
#include <initializer_list>

// Removes, beside each file Names holds (or the file it links to), every
// regular file whose name is exactly one of our temporary names for it
// (IsTemporaryNameOf, file_replacement.h), that belongs to this user and that
// nobody has written to for LeftoverSeconds; nothing else. A directory is
// read once, however many of the files are in it, and in one read of its
// entries where they fit.
inline constexpr long LeftoverSeconds = 10 * 60;
void RemoveLeftoverTemporaryFiles(std::initializer_list<const char*> Names);
