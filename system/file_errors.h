// The file layer's own reasons beside the system's errno values, and the
// text every message gives for a reason.
#pragma once
#include <cstring>

#include "system/error_codes.h"

// The name is a symbolic link owned by another user (neither this user nor
// root) in a sticky directory that others may write: such a link may have been
// planted to make this program read or write a file of its owner's choosing,
// so it is not followed.
inline constexpr int ForeignLinkError = 0x10001;

inline const char* FileErrorText(int Error) {
    if (Error == NotARegularFileError) return "not a regular file";
    if (Error == ForeignLinkError)
        return "a symbolic link owned by another user in a directory others may write; not followed";
    return Error ? std::strerror(Error) : "failed";
}
