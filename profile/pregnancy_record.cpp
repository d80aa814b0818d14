// Loading and saving "kivora.dat". The record image is written and read as it
// stands in memory: the struct has no padding and every field is bytes.
#include "profile/pregnancy_record.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "system/file_replacement.h"
#include "console/run_time_error.h"

PregnancyRecord CurrentPregnancy = {};

PregnancyRecord DefaultPregnancyRecord() {
    PregnancyRecord Record;
    std::memset(&Record, 0, sizeof Record);
    Record.CycleLength = 28;
    return Record;
}

// Opened with OpenMode, the file gives a whole record or false. Only a regular
// file is read: a FIFO, a device, a directory or a link that leads nowhere
// counts as a file that cannot be opened.
static bool ReadRecordFile(PregnancyRecord& Record, int OpenMode) {
    int Error = 0;
    int File = OpenRegularFile(PregnancyFileName, OpenMode, Error);
    if (File < 0) return false;
    bool Loaded = ReadAt(File, &Record, sizeof Record, 0) == static_cast<long>(sizeof Record);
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
    // Missing, unreadable or short: start again with an empty file and the
    // default profile; a name that is not a regular file cannot be created.
    int Error = 0;
    int File = CreateEmptyFile(PregnancyFileName, Error);
    if (File < 0) RunTimeError("create", PregnancyFileName, Error);
    close(File);
    CurrentPregnancy = DefaultPregnancyRecord();
}

void SavePregnancyRecord(PregnancyRecord Record) {
    // The file must exist, as a regular file the user may write: a save
    // opens it, and never creates it.
    int Error = 0;
    int File = OpenRegularFile(PregnancyFileName, O_RDWR, Error);
    if (File < 0) RunTimeError("open", PregnancyFileName, Error);
    // The new record and whatever followed the old one go to a temporary file
    // that replaces "kivora.dat" (or the file it links to) only once it is
    // completely written: a disk that fills part-way must not leave a record
    // half old and half new.
    std::string_view Image(reinterpret_cast<const char*>(&Record), sizeof Record);
    ReplaceResult Result = ReplaceFile(PregnancyFileName, File, Image, true, Error);
    // No temporary file can be made there (a directory the user may not
    // write to): the record is written in place, as the only way left.
    if (Result == ReplaceResult::NotCreated)
        Result = RewriteInPlace(File, Image, true, Error) ? ReplaceResult::Replaced : ReplaceResult::WriteFailed;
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
