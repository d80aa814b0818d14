// A fresh temporary directory that a test works in; the previous working
// directory comes back (and the directory goes) when the guard ends.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

struct TempDirectory {
    std::filesystem::path Previous;
    std::filesystem::path Path;
    TempDirectory() {
        Previous = std::filesystem::current_path();
        std::string Template = (std::filesystem::temp_directory_path() / "kivora-test-XXXXXX").string();
        Path = mkdtemp(Template.data());
        std::filesystem::current_path(Path);
    }
    ~TempDirectory() {
        std::filesystem::current_path(Previous);
        std::error_code Ignored;
        std::filesystem::remove_all(Path, Ignored);
    }
};
