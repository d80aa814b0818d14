// Temporary directories for every kind of test: each made fresh under $TMPDIR
// (or /tmp) with a name of its own, and removed with all it holds when its
// guard ends.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A fresh directory named Prefix and six random characters; its path, or ""
// with Failure (when given) saying why none could be made.
std::string MakeTemporaryDirectory(std::string_view Prefix, std::string* Failure = nullptr);

// Removes Path and everything under it, whatever it holds; nothing when Path
// is empty. What cannot be removed stays (a test's leftovers are no error).
void RemoveDirectoryTree(const std::string& Path);

// A fresh directory that a test fills and looks into; the working directory
// stays where it is.
struct TestDirectory {
    std::string Path;     // "" when none could be made
    std::string Failure;  // why not

    explicit TestDirectory(std::string_view Prefix = "kivora-test-");
    ~TestDirectory();
    TestDirectory(const TestDirectory&) = delete;
    TestDirectory& operator=(const TestDirectory&) = delete;

    // The names in it, sorted.
    std::vector<std::string> Entries() const;
    // Writes Name (relative to Path) with exactly Bytes; false when it cannot.
    bool WriteFile(const std::string& Name, std::string_view Bytes) const;
};

// A fresh temporary directory made the working directory, for code that
// reads and writes its files there; the previous working directory comes
// back before the directory goes.
struct TempDirectory {
    std::filesystem::path Previous;
    TestDirectory Directory;

    explicit TempDirectory(std::string_view Prefix = "kivora-test-");
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
};
