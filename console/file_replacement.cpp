/*
 * Writes the new contents to a temporary file and swaps it in by rename, which must come after the
 * sync. ReplaceFile puts down the head with WriteAll, then CopyRest streams the tail through the
 * same helper. Both helpers report failure by returning false with the cause in errno.
 */
#include "console/file_replacement.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// write may take fewer bytes than asked: with 4 of 10 taken, the next pass starts at byte 4 with 6
// left.
static bool WriteAll(int File, const char* Bytes, std::size_t Count) {
    while (Count > 0) {
        ssize_t Put = write(File, Bytes, Count);
        if (Put < 0 && errno == EINTR) continue;
        if (Put <= 0) {
            if (Put == 0) errno = EIO;
            return false;
        }
        Bytes += Put;
        Count -= static_cast<std::size_t>(Put);
    }
    return true;
}

static bool CopyRest(int From, int To) {
    char Buffer[65536];
    for (;;) {
        ssize_t Got = read(From, Buffer, sizeof Buffer);
        if (Got < 0 && errno == EINTR) continue;
        if (Got < 0) return false;
        if (Got == 0) return true;
        if (!WriteAll(To, Buffer, static_cast<std::size_t>(Got))) return false;
    }
}

ReplaceResult ReplaceFile(const char* Name, std::string_view Head, int TailFile, int& Error) {
    const std::string TemporaryName = std::string(Name) + ".tmp";
    // O_TRUNC empties a leftover temporary file of the same name.
    int File = open(TemporaryName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (File < 0) {
        Error = errno;
        return ReplaceResult::NotCreated;
    }
    struct stat Old;
    // fchmod is not cut by the umask as the creation mode is; the mask drops the file type, so
    // 0100644 gives 0644.
    if (stat(Name, &Old) == 0 && S_ISREG(Old.st_mode)) fchmod(File, Old.st_mode & 07777);
    bool Written = WriteAll(File, Head.data(), Head.size()) && (TailFile < 0 || CopyRest(TailFile, File));
    // A file system that cannot sync (EINVAL) has nothing more to write out.
    if (Written && fsync(File) != 0 && errno != EINVAL) Written = false;
    if (!Written) {
        // Saved first, since close and unlink may overwrite errno.
        Error = errno;
        close(File);
        unlink(TemporaryName.c_str());
        return ReplaceResult::WriteFailed;
    }
    close(File);
    if (rename(TemporaryName.c_str(), Name) != 0) {
        Error = errno;
        unlink(TemporaryName.c_str());
        return ReplaceResult::NotRenamed;
    }
    // Make the new name itself durable; a directory that cannot sync changes nothing.
    int Directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Directory >= 0) {
        fsync(Directory);
        close(Directory);
    }
    Error = 0;
    return ReplaceResult::Replaced;
}
