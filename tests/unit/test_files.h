// Files for unit tests: a fresh temporary directory that a test works in (the
// previous working directory comes back, and the directory goes, when the
// guard ends), and whole-file reads and writes.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

inline std::string ReadFileBytes(const char* Name) {
    std::ifstream File(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(File), {});
}

inline void WriteFileBytes(const char* Name, const std::string& Bytes) {
    std::ofstream File(Name, std::ios::binary | std::ios::trunc);
    File << Bytes;
}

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
