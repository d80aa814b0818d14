// Loading and saving "kivora.dat". The record image is written and read as it
// stands in memory: the struct has no padding and every field is bytes.
#include "profile/pregnancy_record.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "console/run_time_error.h"
#include "system/file_errors.h"
#include "system/file_replacement.h"

PregnancyRecord CurrentPregnancy = {};

PregnancyRecord DefaultPregnancyRecord() {
    PregnancyRecord Record;
    std::memset(&Record, 0, sizeof Record);
    Record.CycleLength = 28;
    return Record;
}

// Only a regular file is read: a FIFO, a device, a directory or a link that
// leads nowhere counts as a file that cannot be opened.
bool ReadPregnancyFile(PregnancyRecord& Record) {
    int Error = 0;
    int File = OpenRegularFile(PregnancyFileName, O_RDONLY, Error);
    if (File < 0) return false;
    bool Loaded = ReadAt(File, &Record, sizeof Record, 0) == static_cast<long>(sizeof Record);
    close(File);
    return Loaded;
}

// A directory that will not take a new file: the profile can live elsewhere.
static std::string_view RefusedDirectoryAdvice(int Error) {
    if (Error != EACCES && Error != EPERM && Error != EROFS) return {};
    return "name a directory you may write with -C DIR or KIVORA_DIR";
}

// A file that exists is never emptied or replaced here: one that cannot be
// opened for reading and writing, or cannot be read, stops the program with
// the system's reason and stays as it is. Only a missing file is created,
// empty. A name that holds no regular file is one where the file cannot be
// created.
void LoadPregnancyRecord() {
    // Twice at most: a file that appears between the look and the creation is read after all.
    for (int Try = 0; Try < 2; ++Try) {
        int Error = 0;
        int File = OpenRegularFile(PregnancyFileName, O_RDWR, Error);
        if (File >= 0) {
            PregnancyRecord Record;
            long Got = ReadAt(File, &Record, sizeof Record, 0);
            int ReadError = errno;
            close(File);
            if (Got < 0) RunTimeError("read", PregnancyFileName, ReadError);
            // A shorter file holds no profile: the defaults, the file left as it is
            // until the first save writes the record over its start.
            CurrentPregnancy = Got == static_cast<long>(sizeof Record) ? Record : DefaultPregnancyRecord();
            return;
        }
        if (Error == EISDIR || Error == NotARegularFileError) RunTimeError("create", PregnancyFileName, Error);
        if (Error != ENOENT) RunTimeError("open", PregnancyFileName, Error);
        File = CreateNewFile(PregnancyFileName, Error);
        if (File >= 0) {
            close(File);
            CurrentPregnancy = DefaultPregnancyRecord();
            return;
        }
        if (Error != EEXIST) RunTimeError("create", PregnancyFileName, Error, RefusedDirectoryAdvice(Error));
    }
    RunTimeError("create", PregnancyFileName, EEXIST);
}

void SavePregnancyRecord(PregnancyRecord Record) {
    // The file must exist, as a regular file the user may read and write: a
    // save opens it, and never creates it.
    int Error = 0;
    int File = OpenRegularFile(PregnancyFileName, O_RDWR, Error);
    if (File < 0) RunTimeError("open", PregnancyFileName, Error);
    // The new record and whatever followed the old one go to a temporary file
    // that replaces "kivora.dat" (or the file it links to) only once it is
    // completely written: a disk that fills part-way must not leave a record
    // half old and half new. Where the directory refuses that, the record is
    // written in place.
    std::string_view Image(reinterpret_cast<const char*>(&Record), sizeof Record);
    ReplaceResult Result = ReplaceFile(PregnancyFileName, File, Image, true, Error);
    close(File);
    if (Result != ReplaceResult::Replaced && Result != ReplaceResult::RewrittenInPlace)
        RunTimeError("write", PregnancyFileName, Error);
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
