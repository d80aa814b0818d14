// Loading and saving Kivora.DEF: nine CR LF lines, numbers in plain decimal,
// texts as stored (trailing blanks included), the last line one character.
// A file written elsewhere may end its lines in LF or CR alone, or start with a
// UTF-8 byte order mark; it reads the same.
#include "ui/settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "console/run_time_error.h"
#include "system/file_errors.h"
#include "system/file_replacement.h"
#include "system/number_text.h"
#include "system/working_directory.h"

SettingsRecord DefaultSettings() { return {1, 3, "", "", "A:", 31, 112, "", '3'}; }

SettingsRecord Settings = DefaultSettings();

// A settings file is a few hundred bytes; anything past this much is not
// looked at, as if the file ended there (it keeps memory use bounded).
static constexpr std::size_t MaxSettingsFileBytes = 4u << 20;

static constexpr char EndOfFileChar = 26;

namespace {
// Reading position in the file's text, with the way a text file is read
// field by field: a line ends at a carriage return, a line feed, or the two.
struct SettingsReader {
    std::string_view Text;
    std::size_t Pos = 0;
    bool Failed = false;
};
}  // namespace

// An editor that saves the file as UTF-8 may put a byte order mark before
// the first line; it is no part of the margin number there.
static SettingsReader StartReading(std::string_view Text) {
    static constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    SettingsReader Reader{Text};
    if (Text.substr(0, ByteOrderMark.size()) == ByteOrderMark) Reader.Pos = ByteOrderMark.size();
    return Reader;
}

static bool AtEnd(const SettingsReader& Reader) { return Reader.Pos >= Reader.Text.size(); }

static uint8_t NextByte(const SettingsReader& Reader) { return static_cast<uint8_t>(Reader.Text[Reader.Pos]); }

// Blanks and control characters (line ends included) separate numbers.
static bool IsSeparator(uint8_t Byte) { return Byte <= ' '; }

static bool IsLineEnd(uint8_t Byte) { return Byte == '\r' || Byte == '\n'; }

// The rest of the current line and its end: a carriage return and one line
// feed after it, or a line feed alone.
static void SkipRestOfLine(SettingsReader& Reader) {
    while (!AtEnd(Reader) && !IsLineEnd(NextByte(Reader))) ++Reader.Pos;
    if (AtEnd(Reader)) return;
    bool CarriageReturn = NextByte(Reader) == '\r';
    ++Reader.Pos;
    if (CarriageReturn && !AtEnd(Reader) && NextByte(Reader) == '\n') ++Reader.Pos;
}

// A number may stand after empty lines; at the end of the file it is 0. A
// value beyond 16 bits keeps its low 16 bits, like every number the program reads.
static int16_t ReadNumber(SettingsReader& Reader) {
    while (!AtEnd(Reader) && IsSeparator(NextByte(Reader))) ++Reader.Pos;
    std::size_t Start = Reader.Pos;
    while (!AtEnd(Reader) && !IsSeparator(NextByte(Reader))) ++Reader.Pos;
    int16_t Number = 0;
    if (Reader.Pos > Start) {
        int32_t Value = 0;
        int ErrorPosition = 0;
        if (ParseWholeNumber(Reader.Text.substr(Start, Reader.Pos - Start), Value, ErrorPosition))
            Number = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(Value) & 0xFFFFu));
        else
            Reader.Failed = true;
    }
    SkipRestOfLine(Reader);
    return Number;
}

// The line up to its end, cut to the field's capacity.
static std::string ReadText(SettingsReader& Reader, std::size_t Capacity) {
    std::size_t Start = Reader.Pos;
    while (!AtEnd(Reader) && !IsLineEnd(NextByte(Reader)) && Reader.Pos - Start < Capacity) ++Reader.Pos;
    std::string Text(Reader.Text.substr(Start, Reader.Pos - Start));
    SkipRestOfLine(Reader);
    return Text;
}

// The line's first character: a carriage return for an empty line (whatever
// ends it), the end-of-file character past the end.
static char ReadChar(SettingsReader& Reader) {
    char Char = AtEnd(Reader) ? EndOfFileChar : Reader.Text[Reader.Pos];
    if (Char == '\n') Char = '\r';
    SkipRestOfLine(Reader);
    return Char;
}

bool ColourIsReadable(int16_t Colour) {
    uint8_t Attr = static_cast<uint8_t>(Colour & 0xFF);
    return (Attr & 0x0F) != ((Attr >> 4) & 0x07);
}

// A hand-edited file can hold values that lock the user out (every window
// drawn in one colour, so the installation cannot be read to mend it) or
// waste paper (a margin wider or longer than any page: thousands of blank
// lines at the top of a report). Such a value is replaced by its default; the
// other fields stay as read. A negative margin is kept as the installation
// took it: it prints as no margin.
static constexpr int16_t LargestMargin = 99;

static void ReplaceUnusableSettings(SettingsRecord& Record) {
    const SettingsRecord Defaults = DefaultSettings();
    auto MarginFits = [](int16_t Margin) { return Margin <= LargestMargin; };
    if (!MarginFits(Record.LeftMargin)) Record.LeftMargin = Defaults.LeftMargin;
    if (!MarginFits(Record.TopMargin)) Record.TopMargin = Defaults.TopMargin;
    if (!ColourIsReadable(Record.PrimaryColour)) Record.PrimaryColour = Defaults.PrimaryColour;
    if (!ColourIsReadable(Record.SecondaryColour)) Record.SecondaryColour = Defaults.SecondaryColour;
}

bool ReadSettingsText(std::string_view Text, SettingsRecord& Record) {
    SettingsReader Reader = StartReading(Text);
    Record.LeftMargin = ReadNumber(Reader);
    Record.TopMargin = ReadNumber(Reader);
    Record.Reserved3 = ReadText(Reader, Reserved3Capacity);
    Record.Reserved4 = ReadText(Reader, Reserved4Capacity);
    Record.Reserved5 = ReadText(Reader, Reserved5Capacity);
    Record.PrimaryColour = ReadNumber(Reader);
    Record.SecondaryColour = ReadNumber(Reader);
    Record.PrinterCodes = ReadText(Reader, PrinterCodesCapacity);
    Record.Reserved9 = ReadChar(Reader);
    // A zero primary colour also catches a file that ends before line 6.
    if (Reader.Failed || Record.PrimaryColour == 0) return false;
    ReplaceUnusableSettings(Record);
    return true;
}

// True when Text reaches the character of the ninth line, so that nothing
// after it can change what is read. The fields are passed over as
// ReadSettingsText reads them, in its order; a text's capacity does not
// change where it ends.
static bool HoldsNineFields(std::string_view Text) {
    SettingsReader Reader = StartReading(Text);
    static constexpr bool NumberLines[8] = {true, true, false, false, false, true, true, false};
    for (bool IsNumber : NumberLines) {
        if (IsNumber)
            ReadNumber(Reader);
        else
            ReadText(Reader, 0);
    }
    return !AtEnd(Reader);
}

namespace {
enum class SettingsFileState { Read, Missing, Unreadable, Damaged, TooLarge };
}

// How Kivora.DEF was found at start-up. One that was there but could not be
// read is never saved over, so that what it holds is not lost to the
// defaults; one that was read and not taken (damaged, or too large to be
// one) is replaced at the next save, and the user is told so.
static SettingsFileState FileState = SettingsFileState::Missing;
static int LoadError = 0;  // why an unreadable file was not read
// Whether the last save wrote the file, and if not, why.
static bool SettingsReplaced = false;
static std::string NotSavedReason;

// The file's bytes up to its ninth line, at most MaxSettingsFileBytes. Only a
// regular file is read: a FIFO, a device, a directory or a dangling link
// counts as a file that exists and cannot be read. Another user's link in a
// shared sticky directory is a run-time error: it is not followed.
static SettingsFileState ReadSettingsFile(std::string& Text) {
    int Error = 0;
    int File = OpenRegularFile(SettingsFileName, O_RDONLY, Error);
    if (File < 0 && Error == ForeignLinkError) RunTimeError("open", SettingsFileName, Error);
    LoadError = Error;
    if (File < 0) return Error == ENOENT ? SettingsFileState::Missing : SettingsFileState::Unreadable;
    Text.clear();
    bool ReadFailed = false;
    // Each read twice the one before: a few hundred bytes take one read, and a
    // huge file costs no more than twice its length to look at.
    for (std::size_t Block = 4096; Text.size() < MaxSettingsFileBytes; Block *= 2) {
        std::size_t Start = Text.size();
        std::size_t Wanted = std::min(Block, MaxSettingsFileBytes - Start);
        Text.resize(Start + Wanted);
        long Got = ReadAt(File, &Text[Start], Wanted, static_cast<long>(Start));
        Text.resize(Start + static_cast<std::size_t>(Got < 0 ? 0 : Got));
        ReadFailed = Got < 0;
        if (ReadFailed) LoadError = errno;
        if (Got < static_cast<long>(Wanted) || HoldsNineFields(Text)) break;
    }
    const bool Cut = Text.size() >= MaxSettingsFileBytes && !HoldsNineFields(Text);
    close(File);  // a failure to close changes nothing that was read
    return ReadFailed ? SettingsFileState::Unreadable : Cut ? SettingsFileState::TooLarge : SettingsFileState::Read;
}

void LoadSettings() {
    std::string Text;
    SettingsRecord Record = DefaultSettings();
    FileState = ReadSettingsFile(Text);
    SettingsReplaced = false;
    NotSavedReason.clear();
    if (FileState == SettingsFileState::Read && !ReadSettingsText(Text, Record)) FileState = SettingsFileState::Damaged;
    if (FileState != SettingsFileState::Read) Record = DefaultSettings();
    Settings = Record;
}

std::string SettingsNotReadNotice() {
    if (FileState != SettingsFileState::Damaged && FileState != SettingsFileState::TooLarge) return {};
    return "kivora: " + PathInWorkingDirectory(SettingsFileName) + " was not read (" +
           (FileState == SettingsFileState::Damaged ? "damaged" : "too large for a settings file") +
           "): the defaults were used" +
           (SettingsReplaced ? ", and the file was replaced" : "; the next save of the settings replaces it") + "\n";
}

std::string SettingsNotSavedReason() { return NotSavedReason; }

static std::string SettingsFileText(const SettingsRecord& Record) {
    auto Line = [](std::string_view Text) { return std::string(Text) + "\r\n"; };
    auto Cut = [](const std::string& Text, std::size_t Capacity) { return std::string_view(Text).substr(0, Capacity); };
    return Line(std::to_string(Record.LeftMargin)) + Line(std::to_string(Record.TopMargin)) +
           Line(Cut(Record.Reserved3, Reserved3Capacity)) + Line(Cut(Record.Reserved4, Reserved4Capacity)) +
           Line(Cut(Record.Reserved5, Reserved5Capacity)) + Line(std::to_string(Record.PrimaryColour)) +
           Line(std::to_string(Record.SecondaryColour)) + Line(Cut(Record.PrinterCodes, PrinterCodesCapacity)) +
           Line(std::string_view(&Record.Reserved9, 1));
}

// Why the file was not saved, in a sentence that names its full path; a
// directory that refuses new files says how to choose another.
static bool NotSaved(const std::string& Reason) {
    NotSavedReason = Reason;
    return false;
}

static bool DirectoryRefusal(int Error) { return Error == EACCES || Error == EPERM || Error == EROFS; }

// The new settings are written to a temporary file beside Kivora.DEF (or
// the file it links to) and put in its place only once they are completely
// on disk. Writing over the file directly would leave it truncated, and the
// user's settings lost, when the disk fills half-way; this way a failed save
// keeps the previous file whole. Where the directory refuses that, the file
// is rewritten in place (file_replacement.h says when).
bool SaveSettings() {
    // A file that could not be read at start-up, one the user may not both
    // read and write (a read-only file, or one the user may only write), or a
    // name that is no regular file (a directory, a FIFO, a device, a dangling
    // link) is a file that cannot be created: not saved.
    const std::string Path = PathInWorkingDirectory(SettingsFileName);
    NotSavedReason.clear();
    if (FileState == SettingsFileState::Unreadable)
        return NotSaved(Path + ": " + FileErrorText(LoadError) + " (it could not be read, and is kept as it is)");
    int Error = 0;
    int Old = OpenRegularFile(SettingsFileName, O_RDWR, Error);
    if (Old < 0 && Error != ENOENT) return NotSaved(Path + ": " + FileErrorText(Error));
    const std::string Text = SettingsFileText(Settings);
    ReplaceResult Result = ReplaceFile(SettingsFileName, Old, Text, false, Error);
    if (Old >= 0) close(Old);
    switch (Result) {
    case ReplaceResult::WriteFailed:
    case ReplaceResult::NotSynced:
        RunTimeError("write", SettingsFileName, Error);
    case ReplaceResult::NotCreated:
        return NotSaved("cannot create " + Path + ": " + FileErrorText(Error) +
                        (DirectoryRefusal(Error) ? " (name a directory you may write with -C DIR or KIVORA_DIR)"
                                                 : ""));
    case ReplaceResult::NotRenamed:  // a directory of that name, say
        return NotSaved("cannot replace " + Path + ": " + FileErrorText(Error));
    case ReplaceResult::Replaced:
    case ReplaceResult::RewrittenInPlace:
        SettingsReplaced = true;
        return true;
    }
    return false;
}
