/*
 * Makes uniquely named directories with mkdtemp, removes them again even where a test took away
 * the owner's rights, and ties both steps to the lifetime of two guards. TestDirectory holds the
 * path and reads and writes through it; TempDirectory wraps one and also moves the process into
 * it, so that relative file names land there. The working directory belongs to the whole process,
 * so nested TempDirectory guards must end in the reverse order of their making.
 */
#include "tests/support/temporary_directory.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

std::string MakeTemporaryDirectory(std::string_view Prefix, std::string* Failure) {
    const char* Base = std::getenv("TMPDIR");
    std::string Template = std::string(Base != nullptr && *Base != '\0' ? Base : "/tmp") + "/" +
                           std::string(Prefix) + "XXXXXX";
    // mkdtemp writes its random characters over the six X's in place, so Template itself becomes
    // the finished path.
    if (mkdtemp(Template.data()) == nullptr) {
        if (Failure != nullptr) *Failure = "mkdtemp " + Template + ": " + std::strerror(errno);
        return "";
    }
    return Template;
}

void RemoveDirectoryTree(const std::string& Path) {
    if (Path.empty()) return;
    // A test may have taken the owner's rights from a directory in it: they
    // come back first (each directory before the walk goes into it), or
    // nothing under that directory could go. Links are not followed.
    std::error_code Error;
    std::filesystem::permissions(Path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, Error);
    for (auto Entry = std::filesystem::recursive_directory_iterator(Path, Error);
         !Error && Entry != std::filesystem::recursive_directory_iterator(); Entry.increment(Error)) {
        // Kept apart from Error, which ends the walk: one entry that refuses its rights must not
        // stop the rest.
        std::error_code Ignored;
        // is_directory looks through a link, so a link to a directory outside the tree needs the
        // second test.
        if (Entry->is_directory(Ignored) && !Entry->is_symlink(Ignored))
            std::filesystem::permissions(Entry->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, Ignored);
    }
    std::filesystem::remove_all(Path, Error);
}

TestDirectory::TestDirectory(std::string_view Prefix) : Path(MakeTemporaryDirectory(Prefix, &Failure)) {}

TestDirectory::~TestDirectory() { RemoveDirectoryTree(Path); }

std::vector<std::string> TestDirectory::Entries() const {
    std::vector<std::string> Names;
    std::error_code Error;
    for (const auto& Entry : std::filesystem::directory_iterator(Path, Error))
        Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

bool TestDirectory::WriteFile(const std::string& Name, std::string_view Bytes) const {
    std::ofstream Stream(Path + "/" + Name, std::ios::binary | std::ios::trunc);
    Stream.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    // The stream buffers, so a full disk may show only at the flush; a failed open also ends here
    // as false.
    return static_cast<bool>(Stream.flush());
}

TempDirectory::TempDirectory(std::string_view Prefix)
    : Previous(std::filesystem::current_path()), Directory(Prefix) {
    // Without it the test would write into whatever directory it ran from.
    if (Directory.Path.empty()) {
        std::fprintf(stderr, "%s\n", Directory.Failure.c_str());
        std::abort();
    }
    std::filesystem::current_path(Directory.Path);
}

TempDirectory::~TempDirectory() {
    std::error_code Ignored;
    // The body runs before the members are destroyed, so the process has left the directory when
    // Directory removes it.
    std::filesystem::current_path(Previous, Ignored);
}
