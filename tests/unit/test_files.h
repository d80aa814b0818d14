// Files for unit tests: a fresh temporary directory that a test works in
// (TempDirectory, tests/support), whole-file reads and writes, and running a
// piece of a test as an unprivileged user.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temporary_directory.h"

inline std::string ReadFileBytes(const char* Name) {
    std::ifstream File(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(File), {});
}

inline void WriteFileBytes(const char* Name, const std::string& Bytes) {
    std::ofstream File(Name, std::ios::binary | std::ios::trunc);
    File << Bytes;
}

// Runs Body in a child process, as the unprivileged user "nobody" when the
// tests run as root, so that file permissions hold as they do for a user.
// The child's exit code (Body's result), or -1 when it did not exit.
inline int RunUnprivileged(int (*Body)()) {
    std::fflush(nullptr);
    pid_t Child = fork();
    if (Child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
        _exit(Body());
    }
    int Status = 0;
    if (Child < 0 || waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status)) return -1;
    return WEXITSTATUS(Status);
}

// True when the working directory holds no temporary file of a save (any
// name with ".tmp" in it), as after every save that ended, well or not.
inline bool NoTemporaryFileLeft() {
    for (const auto& Entry : std::filesystem::directory_iterator("."))
        if (Entry.path().filename().string().find(".tmp") != std::string::npos) return false;
    return true;
}
