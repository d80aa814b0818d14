// Loading and saving "kivora.dat". The record image is written and read as it
// stands in memory: the struct has no padding and every field is bytes.
#include "profile/pregnancy_record.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "console/file_replacement.h"
#include "console/run_time_error.h"

PregnancyRecord CurrentPregnancy = {};

PregnancyRecord DefaultPregnancyRecord() {
    PregnancyRecord Record;
    std::memset(&Record, 0, sizeof Record);
    Record.CycleLength = 28;
    return Record;
}

// Reads up to Count bytes, retrying short reads; returns the bytes read or -1.
static ssize_t ReadFully(int File, void* Buffer, std::size_t Count) {
    std::size_t Done = 0;
    while (Done < Count) {
        ssize_t Got = read(File, static_cast<char*>(Buffer) + Done, Count - Done);
        if (Got < 0 && errno == EINTR) continue;
        if (Got < 0) return -1;
        if (Got == 0) break;
        Done += static_cast<std::size_t>(Got);
    }
    return static_cast<ssize_t>(Done);
}

static bool WriteFully(int File, const void* Buffer, std::size_t Count) {
    std::size_t Done = 0;
    while (Done < Count) {
        ssize_t Put = write(File, static_cast<const char*>(Buffer) + Done, Count - Done);
        if (Put < 0 && errno == EINTR) continue;
        if (Put <= 0) return false;
        Done += static_cast<std::size_t>(Put);
    }
    return true;
}

// Opened with OpenMode, the file gives a whole record or false.
static bool ReadRecordFile(PregnancyRecord& Record, int OpenMode) {
    int File = open(PregnancyFileName, OpenMode | O_CLOEXEC);
    if (File < 0) return false;
    bool Loaded = ReadFully(File, &Record, sizeof Record) == static_cast<ssize_t>(sizeof Record);
    close(File);
    return Loaded;
}

bool ReadPregnancyFile(PregnancyRecord& Record) { return ReadRecordFile(Record, O_RDONLY); }

void LoadPregnancyRecord() {
    PregnancyRecord Record;
    // Opened for reading and writing: a file the program could not save to
    // counts as missing here, as it always has.
    if (ReadRecordFile(Record, O_RDWR)) {
        CurrentPregnancy = Record;
        return;
    }
    // Missing, unreadable or short: start again with an empty file and the default profile.
    int File = open(PregnancyFileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (File < 0) RunTimeError("create", PregnancyFileName, errno);
    close(File);
    CurrentPregnancy = DefaultPregnancyRecord();
}

void SavePregnancyRecord(PregnancyRecord Record) {
    // The file must exist: a save opens it, and never creates it.
    int File = open(PregnancyFileName, O_RDWR | O_CLOEXEC);
    if (File < 0) RunTimeError("open", PregnancyFileName, errno);
    // The new record and whatever followed the old one go to a temporary file
    // that replaces "kivora.dat" only once it is completely written: a disk that
    // fills part-way must not leave a record half old and half new.
    int Error = 0;
    std::string_view Image(reinterpret_cast<const char*>(&Record), sizeof Record);
    ReplaceResult Result = ReplaceResult::NotCreated;
    if (lseek(File, sizeof Record, SEEK_SET) >= 0) Result = ReplaceFile(PregnancyFileName, Image, File, Error);
    if (Result == ReplaceResult::NotCreated) {
        // No temporary file can be made here (a directory the user may not
        // write to): the record is written in place, as the only way left.
        if (lseek(File, 0, SEEK_SET) < 0 || !WriteFully(File, &Record, sizeof Record)) {
            Error = errno ? errno : EIO;
            close(File);
            RunTimeError("write", PregnancyFileName, Error);
        }
        Result = ReplaceResult::Replaced;
    }
    close(File);
    if (Result != ReplaceResult::Replaced) RunTimeError("write", PregnancyFileName, Error);
}

std::string MotherNameText(const PregnancyRecord& Record) {
    int Length = std::min<int>(Record.MotherName[0], MotherNameCapacity);
    return std::string(reinterpret_cast<const char*>(&Record.MotherName[1]), static_cast<std::size_t>(Length));
}

void SetMotherName(PregnancyRecord& Record, std::string_view Name) {
    std::size_t Length = std::min<std::size_t>(Name.size(), MotherNameCapacity);
    Record.MotherName[0] = static_cast<uint8_t>(Length);
    std::memcpy(&Record.MotherName[1], Name.data(), Length);
}
