// The working directory through the system's own calls.
#include "system/working_directory.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

bool ChangeWorkingDirectory(const std::string& Directory, int& Error) {
    if (chdir(Directory.c_str()) == 0) return true;
    // Read at once, before another call can change errno.
    Error = errno;
    return false;
}

std::string PathInWorkingDirectory(std::string_view Name) {
    char Buffer[PATH_MAX];
    if (getcwd(Buffer, sizeof Buffer) == nullptr) return std::string(Name);
    std::string Path = Buffer;
    // At the root getcwd gives "/", which already ends in a slash; a second one would make
    // "//name".
    if (Path.back() != '/') Path += '/';
    return Path + std::string(Name);
}
