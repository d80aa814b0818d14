// The working directory through the system's own calls.
#include "system/working_directory.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

// Wraps chdir, getcwd, mkdir and stat; the bool functions copy errno into Error right after the
// failing call and leave Error untouched on success.
bool ChangeWorkingDirectory(const std::string& Directory, int& Error) {
    if (chdir(Directory.c_str()) == 0) return true;
    Error = errno;
    return false;
}

std::string PathInWorkingDirectory(std::string_view Name) {
    char Buffer[PATH_MAX];
    if (getcwd(Buffer, sizeof Buffer) == nullptr) return std::string(Name);
    std::string Path = Buffer;
    // The root directory already ends in a slash, so only other paths gain one.
    if (Path.back() != '/') Path += '/';
    return Path + std::string(Name);
}

bool MakePrivateDirectory(const std::string& Directory, int& Error) {
    // Each part from the top: "a/b/c" makes a, then a/b, then a/b/c.
    for (std::size_t End = Directory.find('/', 1);; End = Directory.find('/', End + 1)) {
        std::string Part = Directory.substr(0, End);
        if (!Part.empty() && mkdir(Part.c_str(), 0700) != 0 && errno != EEXIST) {
            Error = errno;
            return false;
        }
        if (End == std::string::npos) break;
    }
    struct stat Status;
    // EEXIST above also covers a plain file, so stat, which follows links, decides whether
    // Directory is a directory.
    if (stat(Directory.c_str(), &Status) != 0) {
        Error = errno;
        return false;
    }
    if (!S_ISDIR(Status.st_mode)) {
        Error = ENOTDIR;
        return false;
    }
    return true;
}
