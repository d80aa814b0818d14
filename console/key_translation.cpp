// Terminal bytes to PC key codes: the learned escape sequences, the shape of
// an escape sequence for the ones nobody taught us, mouse reports and the
// bracketed-paste marks, typed UTF-8 characters read so that a broken one
// never swallows the key after it, and the rules for typed characters. Nothing here
// talks to a terminal.
#include "console/key_translation.h"

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "console/code_page_437.h"
#include "system/utf8.h"

namespace {
struct LearnedSequence {
    std::string Sequence;
    PcKey Key;
};
std::vector<LearnedSequence> LearnedSequences;

constexpr char Escape = '\033';
}  // namespace

void LearnKeySequence(std::string_view Sequence, PcKey Key) {
    if (Sequence.size() < 2 || Sequence[0] != Escape) return;  // single bytes are read as characters
    for (const LearnedSequence& Learned : LearnedSequences)
        if (Learned.Sequence == Sequence) return;
    LearnedSequences.push_back({std::string(Sequence), Key});
}

void ForgetLearnedKeySequences() { LearnedSequences.clear(); }

PcKey TranslateTypedCharacter(char32_t Char) {
    if (Char == 0) return {KeyAction::Ignore, 0};   // Ctrl-Space: 0 would pose as an extended key
    if (Char == 127) return {KeyAction::Plain, 8};  // the Backspace of most terminals
    if (Char < 127) return {KeyAction::Plain, static_cast<uint8_t>(Char)};
    // Only the upper half is typed as characters: the glyphs of 1-31 and 127
    // would arrive as control keys.
    int Byte = CodePage437Byte(Char);
    if (Byte >= 128) return {KeyAction::Plain, static_cast<uint8_t>(Byte)};
    return {KeyAction::Refuse, 0};
}

// Length of the well-formed escape sequence at the front of Input, in the
// shape of ECMA-48 control sequences (ESC [ or ESC O, parameter bytes,
// intermediate bytes, one final byte; the Linux console's ESC [ [ letter for
// its first function keys); 0 when the bytes so far are its unfinished start,
// -1 when Input does not start with one.
static int EscapeSequenceLength(std::string_view Input) {
    if (Input.size() < 2) return 0;
    if (Input[1] != '[' && Input[1] != 'O') return -1;
    std::size_t At = 2;
    if (Input[1] == '[' && At < Input.size() && Input[At] == '[') return Input.size() > 3 ? 4 : 0;
    while (At < Input.size() && Input[At] >= 0x30 && Input[At] <= 0x3F) ++At;  // parameters
    while (At < Input.size() && Input[At] >= 0x20 && Input[At] <= 0x2F) ++At;  // intermediates
    if (At == Input.size()) return 0;
    return Input[At] >= 0x40 && Input[At] <= 0x7E ? static_cast<int>(At + 1) : -1;
}

// An X10 mouse report: ESC [ M and three bytes of button and position, which
// may take any value (printable ones too). Without this rule the head would
// end as a sequence of its own and the three bytes would arrive as keys.
static constexpr std::string_view MouseReportHead = "\033[M";
static constexpr std::size_t MouseReportLength = 6;

static InputKey ReadEscape(std::string_view Input, bool MoreMayCome) {
    const InputKey LoneEscape = {1, {KeyAction::Plain, 27}};
    if (Input.starts_with(MouseReportHead)) {
        if (Input.size() >= MouseReportLength) return {MouseReportLength, {KeyAction::Ignore, 0}};
        // A report cut short by the escape delay is dropped as far as it came.
        return {MoreMayCome ? 0 : Input.size(), {KeyAction::Ignore, 0}};
    }
    if (Input.starts_with(PasteStartMark)) return {PasteStartMark.size(), {KeyAction::PasteStart, 0}};
    if (Input.starts_with(PasteEndMark)) return {PasteEndMark.size(), {KeyAction::PasteEnd, 0}};
    std::size_t Longest = 0;
    PcKey Key{KeyAction::Ignore, 0};
    bool Longer = false;  // Input is the unfinished start of a learned sequence
    for (const LearnedSequence& Learned : LearnedSequences) {
        std::string_view Sequence = Learned.Sequence;
        if (Sequence.size() <= Input.size()) {
            if (Sequence.size() > Longest && Input.substr(0, Sequence.size()) == Sequence) {
                Longest = Sequence.size();
                Key = Learned.Key;
            }
        } else if (Sequence.substr(0, Input.size()) == Input) {
            Longer = true;
        }
    }
    if (Longer && MoreMayCome) return {0, Key};
    if (Longest > 0) return {Longest, Key};
    int Length = EscapeSequenceLength(Input);
    if (Length > 0) return {static_cast<std::size_t>(Length), {KeyAction::Ignore, 0}};  // an unknown function key
    if (Length == 0 && MoreMayCome) return {0, Key};
    return LoneEscape;
}

// A broken character is refused as far as it went; the byte that broke it
// starts the next key. One that may yet be finished waits while more may come.
static InputKey ReadUtf8(std::string_view Input, bool MoreMayCome) {
    const PcKey Broken = {KeyAction::Refuse, 0};
    Utf8Character Char = DecodeUtf8Character(Input);
    if (Char.Result == Utf8Result::Character) return {Char.Length, TranslateTypedCharacter(Char.Point)};
    if (Char.Result == Utf8Result::Unfinished && MoreMayCome) return {0, Broken};
    return {Char.Length, Broken};
}

// A character beyond ASCII, in UTF-8 or the locale's single-byte set.
static InputKey ReadWideCharacter(std::string_view Input, bool MoreMayCome, bool Utf8) {
    if (Utf8) return ReadUtf8(Input, MoreMayCome);
    std::wint_t Wide = std::btowc(static_cast<uint8_t>(Input[0]));
    return {1, Wide == WEOF ? PcKey{KeyAction::Refuse, 0} : TranslateTypedCharacter(static_cast<char32_t>(Wide))};
}

// Inside a paste only the end mark is a sequence. Control characters come as
// their own codes (127 too, which typed would be Backspace), for whoever takes
// the paste to drop; NUL is refused, as it has no character to stand for.
static InputKey ReadPastedKey(std::string_view Input, bool MoreMayCome, bool Utf8) {
    auto First = static_cast<uint8_t>(Input[0]);
    if (First == static_cast<uint8_t>(Escape)) {
        if (Input.starts_with(PasteEndMark)) return {PasteEndMark.size(), {KeyAction::PasteEnd, 0}};
        if (MoreMayCome && PasteEndMark.starts_with(Input)) return {0, {KeyAction::Ignore, 0}};
        return {1, {KeyAction::Plain, First}};
    }
    if (First == 0) return {1, {KeyAction::Refuse, 0}};
    if (First < 0x80) return {1, {KeyAction::Plain, First}};
    return ReadWideCharacter(Input, MoreMayCome, Utf8);
}

InputKey ReadInputKey(std::string_view Input, bool MoreMayCome, bool Utf8, bool Pasting) {
    if (Pasting) return ReadPastedKey(Input, MoreMayCome, Utf8);
    auto First = static_cast<uint8_t>(Input[0]);
    if (First == static_cast<uint8_t>(Escape)) return ReadEscape(Input, MoreMayCome);
    if (First < 0x80) return {1, TranslateTypedCharacter(First)};
    return ReadWideCharacter(Input, MoreMayCome, Utf8);
}

int EscapeDelayFrom(const char* Value) {
    if (Value == nullptr || *Value == 0) return DefaultEscapeDelayMilliseconds;
    char* End = nullptr;
    long Milliseconds = std::strtol(Value, &End, 10);
    if (*End != 0 || Milliseconds < 0 || Milliseconds > 10000) return DefaultEscapeDelayMilliseconds;
    return static_cast<int>(Milliseconds);
}
