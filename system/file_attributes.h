// What a file has besides its bytes, carried from an old file to the new one
// that replaces it: owner and group, extended attributes (the ACL among
// them). Every system call goes through FileCalls (file_system_calls.h).
#pragma once
#include <sys/stat.h>

// Gives File the owner and group Old describes. True when File has them
// afterwards: always as root, and for a user's own file in a group the user
// belongs to; otherwise false, and the file stays as it was made (the saving
// user's), so that the caller can keep the old file in place instead.
bool KeepOwner(int File, const struct stat& Old);

// Gives To exactly the extended attributes From has: the ACL (stored as the
// attribute system.posix_acl_access) and the user's own among them. What To
// was given on its creation (a security label, an ACL inherited from the
// directory's default ACL) is left where it equals From's and removed where
// From has none. False with Error set when that cannot be done: an attribute
// that cannot be read, set or removed.
bool CopyAttributes(int From, int To, int& Error);
