// Carrying owner, group and extended attributes over to a new file.
#include "system/file_attributes.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <sys/types.h>
#include <vector>

#include "system/file_system_calls.h"

// Root may give any owner; a user may give the group of a file of their own
// where they belong to it. A file that ends with any other owner or group
// than the old one's would lock its owner out.
bool KeepOwner(int File, const struct stat& Old) {
    struct stat New;
    if (FileCalls.FileStat(File, &New) != 0) return false;
    if (New.st_uid == Old.st_uid && New.st_gid == Old.st_gid) return true;
    if (FileCalls.ChangeOwner(File, Old.st_uid, Old.st_gid) != 0 &&
        FileCalls.ChangeOwner(File, static_cast<uid_t>(-1), Old.st_gid) != 0)
        return false;
    return FileCalls.FileStat(File, &New) == 0 && New.st_uid == Old.st_uid && New.st_gid == Old.st_gid;
}

// The names of File's extended attributes; false with Error set when they
// cannot be listed. A file system without them has none.
static bool AttributeNames(int File, std::vector<std::string>& Names, int& Error) {
    Names.clear();
    for (int Try = 0; Try < 8; ++Try) {
        ssize_t Size = FileCalls.ListAttributes(File, nullptr, 0);
        if (Size < 0 && (errno == ENOTSUP || errno == ENOSYS)) return true;
        if (Size < 0) break;
        std::string List(static_cast<std::size_t>(Size), '\0');
        ssize_t Got = Size == 0 ? 0 : FileCalls.ListAttributes(File, List.data(), List.size());
        if (Got < 0 && errno == ERANGE) continue;  // another attribute came meanwhile
        if (Got < 0) break;
        for (std::size_t At = 0; At < static_cast<std::size_t>(Got);) {
            std::string Name(List.c_str() + At);
            At += Name.size() + 1;
            if (!Name.empty()) Names.push_back(Name);
        }
        return true;
    }
    Error = errno;
    return false;
}

// One attribute's value; false with Error set (ENODATA: there is none).
static bool AttributeValue(int File, const std::string& Name, std::string& Value, int& Error) {
    for (int Try = 0; Try < 8; ++Try) {
        ssize_t Size = FileCalls.GetAttribute(File, Name.c_str(), nullptr, 0);
        if (Size < 0) break;
        Value.assign(static_cast<std::size_t>(Size), '\0');
        ssize_t Got = Size == 0 ? 0 : FileCalls.GetAttribute(File, Name.c_str(), Value.data(), Value.size());
        if (Got < 0 && errno == ERANGE) continue;  // it grew meanwhile
        if (Got < 0) break;
        Value.resize(static_cast<std::size_t>(Got));
        return true;
    }
    Error = errno;
    return false;
}

bool CopyAttributes(int From, int To, int& Error) {
    std::vector<std::string> Names, Present;
    if (!AttributeNames(From, Names, Error) || !AttributeNames(To, Present, Error)) return false;
    for (const std::string& Name : Names) {
        std::string Value, Current;
        int Ignored = 0;
        if (!AttributeValue(From, Name, Value, Error)) {
            if (Error == ENODATA) continue;  // removed since it was listed
            return false;
        }
        if (AttributeValue(To, Name, Current, Ignored) && Current == Value) continue;
        if (FileCalls.SetAttribute(To, Name.c_str(), Value.data(), Value.size(), 0) != 0) {
            Error = errno;
            return false;
        }
    }
    // What the new file was given and the old one lacks (the directory's
    // default ACL, say) would widen or narrow who may read it.
    for (const std::string& Name : Present) {
        if (std::find(Names.begin(), Names.end(), Name) != Names.end()) continue;
        if (FileCalls.RemoveAttribute(To, Name.c_str()) != 0 && errno != ENODATA) {
            Error = errno;
            return false;
        }
    }
    return true;
}
