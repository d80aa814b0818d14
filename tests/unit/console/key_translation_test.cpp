// Translation of terminal bytes to PC key codes: typed characters, the UTF-8
// decoder with its broken and stray bytes, escape sequences (the keypad, a
// terminal description's keys, the common ones, unknown ones), the escape
// delay's setting, mouse and focus reports, the bracketed-paste marks and the
// text between them, and the key tables themselves.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "console/key_translation.h"

namespace {
const PcKey Refused = {KeyAction::Refuse, 0};
const PcKey Ignored = {KeyAction::Ignore, 0};
PcKey Char(uint8_t Code) { return {KeyAction::Plain, Code}; }
PcKey Extended(uint8_t Scan) { return {KeyAction::Extended, Scan}; }

std::string Describe(const std::vector<PcKey>& Keys) {
    static const char* const Names[] = {"ignore", "plain", "extended", "refuse", "paste start", "paste end"};
    std::string Text;
    for (const PcKey& Key : Keys)
        Text += std::string(Names[static_cast<int>(Key.Action)]) + " " + std::to_string(Key.Code) + "; ";
    return Text;
}

std::string Hex(const std::string& Bytes) {
    std::string Text;
    for (unsigned char Byte : Bytes) {
        if (!Text.empty()) Text += ' ';
        Text += std::to_string(Byte);
    }
    return Text;
}

// Every key in Bytes, read as they would be once the escape delay has run
// out, the paste marks switching between keys and pasted text as the back
// end switches.
std::vector<PcKey> KeysOf(const std::string& Bytes, bool Utf8 = true) {
    std::vector<PcKey> Keys;
    std::string_view Rest = Bytes;
    bool Pasting = false;
    while (!Rest.empty()) {
        InputKey Next = ReadInputKey(Rest, false, Utf8, Pasting);
        if (Next.Key.Action == KeyAction::PasteStart || Next.Key.Action == KeyAction::PasteEnd)
            Pasting = Next.Key.Action == KeyAction::PasteStart;
        if (Next.Length == 0 || Next.Length > Rest.size()) {
            ADD_FAILURE() << "no progress at " << Hex(std::string(Rest));
            break;
        }
        Keys.push_back(Next.Key);
        Rest.remove_prefix(Next.Length);
    }
    return Keys;
}

struct StreamCase {
    const char* Why;
    std::string Bytes;
    std::vector<PcKey> Keys;
};

void ExpectStreams(const std::vector<StreamCase>& Cases, bool Utf8 = true) {
    for (const StreamCase& Case : Cases) {
        std::vector<PcKey> Keys = KeysOf(Case.Bytes, Utf8);
        EXPECT_EQ(Describe(Keys), Describe(Case.Keys)) << Case.Why << " (bytes " << Hex(Case.Bytes) << ")";
    }
}

// The sequences a terminal like xterm teaches at start-up, in the back end's order.
class KeySequences : public ::testing::Test {
protected:
    void SetUp() override {
        ForgetLearnedKeySequences();
        for (const KeySequence& Key : KeypadSequences) LearnKeySequence(Key.Sequence, Key.Key);
        LearnKeySequence("\033OA", Extended(ScanUp));     // kcuu1
        LearnKeySequence("\033Ow", Extended(ScanHome));   // ka1: the keypad's 7 wins
        LearnKeySequence("\033[[A", Extended(ScanF1));    // kf1 of the Linux console
        for (const KeySequence& Key : TerminalKeySequences) LearnKeySequence(Key.Sequence, Key.Key);
    }
    void TearDown() override { ForgetLearnedKeySequences(); }
};
}  // namespace

TEST(KeyTranslationTest, TypedCharacters) {
    struct Case {
        char32_t Char;
        PcKey Key;
    };
    const Case Cases[] = {
        {'a', Char('a')},  {' ', Char(' ')},   {'~', Char('~')},   {'`', Char('`')},
        {13, Char(13)},    {10, Char(10)},     {9, Char(9)},       {27, Char(27)},  // Ctrl-J stays a line feed
        {127, Char(8)},    {8, Char(8)},       {1, Char(1)},       {3, Char(3)},    // Ctrl-C is a key
        {26, Char(26)},    {28, Char(28)},     {0, Ignored},       {U'é', Char(130)},  // Ctrl-\ is Break
        {U'Ñ', Char(165)}, {U'£', Char(156)},  {U'½', Char(171)},  {U'β', Char(225)},
        {U'€', Refused},   {U'中', Refused},   {U'☺', Refused},    {U'⌂', Refused},  // would pose as control keys
        {0x85, Refused},   {U'═', Char(205)},
    };
    for (const Case& C : Cases) {
        PcKey Key = TranslateTypedCharacter(C.Char);
        EXPECT_EQ(Describe({Key}), Describe({C.Key})) << "U+" << std::hex << static_cast<uint32_t>(C.Char);
    }
}

TEST(KeyTranslationTest, Utf8Decoding) {
    ExpectStreams({
        {"two-byte character", "\xC3\xA9", {Char(130)}},
        {"three-byte character", "\xE2\x95\x90", {Char(205)}},
        {"character code page 437 lacks", "\xE2\x82\xAC", {Refused}},
        {"four-byte character", "\xF0\x9F\x98\x80x", {Refused, Char('x')}},
        {"C1 control", "\xC2\x85", {Refused}},
        {"lead byte, then a key", "\xC4" "E", {Refused, Char('E')}},
        {"lone continuation byte, then a key", "\x80" "E", {Refused, Char('E')}},
        {"byte that never occurs, then a key", "\xFF" "E", {Refused, Char('E')}},
        {"Latin-1 e acute, then a key", "\xE9" "E", {Refused, Char('E')}},
        {"two of three bytes, then a key", "\xE9\x80" "E", {Refused, Char('E')}},
        {"lead byte, then Enter", "\xC4\r", {Refused, Char(13)}},
        {"lead byte, then another character", "\xC4\xC3\xA9", {Refused, Char(130)}},
        {"unfinished at the end", "a\xE2\x82", {Char('a'), Refused}},
        {"overlong two-byte form", "\xC0\xAF", {Refused, Refused}},
        {"overlong three-byte form", "\xE0\x80\xAF", {Refused, Refused, Refused}},
        {"overlong a and blank between two keys", "x\xC1\xA1\xE0\x80\xA0y",
         {Char('x'), Refused, Refused, Refused, Refused, Refused, Char('y')}},
        {"surrogate", "\xED\xA0\x80", {Refused, Refused, Refused}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {Refused, Refused, Refused, Refused}},
        {"largest code point", "\xF4\x8F\xBF\xBF", {Refused}},
    });
}

TEST(KeyTranslationTest, UnfinishedCharacterWaitsForItsNextByte) {
    for (const char* Bytes : {"\xC3", "\xE2\x82", "\xF0\x9F\x98"}) {
        EXPECT_EQ(ReadInputKey(Bytes, true, true).Length, 0u) << Hex(Bytes);
        EXPECT_EQ(ReadInputKey(Bytes, false, true).Key.Action, KeyAction::Refuse) << Hex(Bytes);
    }
    EXPECT_EQ(ReadInputKey("\xC4" "E", true, true).Length, 1u);  // a byte that cannot continue ends it at once
}

TEST(KeyTranslationTest, SingleByteLocale) {
    // In the C locale a byte above 127 is no character: refused, and the next key stays a key.
    ExpectStreams({{"high byte", "\xE9" "E", {Refused, Char('E')}}, {"plain", "E\r", {Char('E'), Char(13)}}}, false);
}

TEST_F(KeySequences, Keypad) {
    ExpectStreams({
        {"keypad Enter", "\033OM", {Char(13)}},
        {"keypad digits", "\033Op\033Oq\033Or\033Os\033Ot\033Ou\033Ov\033Ow\033Ox\033Oy",
         {Char('0'), Char('1'), Char('2'), Char('3'), Char('4'), Char('5'), Char('6'), Char('7'), Char('8'),
          Char('9')}},
        {"keypad operators", "\033On\033Oo\033Oj\033Om\033Ok\033Ol\033OX",
         {Char('.'), Char('/'), Char('*'), Char('-'), Char('+'), Char(','), Char('=')}},
        {"a date typed on the keypad", "\033Oq\033Oo\033Ov\033Oo\033Ox\033Ox\033OM",
         {Char('1'), Char('/'), Char('6'), Char('/'), Char('8'), Char('8'), Char(13)}},
    });
}

// PuTTY's description names its keypad's operators at other places; they win over the usual ones.
TEST_F(KeySequences, KeypadAsTheTerminalDescriptionNamesIt) {
    ForgetLearnedKeySequences();
    LearnKeySequence("\033Ol", Char('+'));  // kpADD
    LearnKeySequence("\033OQ", Char('/'));  // kpDIV
    for (const KeySequence& Key : KeypadSequences) LearnKeySequence(Key.Sequence, Key.Key);
    for (const KeySequence& Key : TerminalKeySequences) LearnKeySequence(Key.Sequence, Key.Key);
    ExpectStreams({{"PuTTY keypad", "\033Ol\033OQ\033Ow\033OM", {Char('+'), Char('/'), Char('7'), Char(13)}},
                   {"F3 stays", "\033OR", {Extended(ScanF1 + 2)}}});
}

TEST_F(KeySequences, EscapeSequences) {
    ExpectStreams({
        {"Esc alone", "\033", {Char(27)}},
        {"lead byte, then an arrow key", "\xC4\033[A", {Refused, Extended(ScanUp)}},
        {"arrows both ways", "\033[A\033OA\033[D", {Extended(ScanUp), Extended(ScanUp), Extended(ScanLeft)}},
        {"Ctrl-Left", "\033[1;5D", {Extended(ScanCtrlLeft)}},
        {"Linux console F1", "\033[[A", {Extended(ScanF1)}},
        {"F10", "\033[21~", {Extended(ScanF1 + 9)}},
        {"keys around a sequence", "a\033[Bb", {Char('a'), Extended(ScanDown), Char('b')}},
        {"unknown function key is ignored", "\033[24~x", {Ignored, Char('x')}},
        {"unknown modified arrow is ignored", "\033[1;3Ax", {Ignored, Char('x')}},
        {"unknown SS3 key is ignored", "\033O2Px", {Ignored, Char('x')}},
        {"Alt-x is Esc and x", "\033x", {Char(27), Char('x')}},
        {"Esc, then an arrow", "\033\033[A", {Char(27), Extended(ScanUp)}},
        {"unfinished sequence at the end", "\033[1;", {Char(27), Char('['), Char('1'), Char(';')}},
        {"sequence broken by a control byte", "\033[\r", {Char(27), Char('['), Char(13)}},
    });
}

// Reports a terminal sends for the mouse (left switched on by a program
// before) or for the focus are no keys: each is taken whole, and the key
// after it stays a key.
TEST_F(KeySequences, MouseAndFocusReportsAreIgnoredWhole) {
    ExpectStreams({
        {"X10 press at the top left", "\033[M !!E", {Ignored, Char('E')}},
        {"X10 bytes that look like keys", "\033[M#ab\033[Mbcdx", {Ignored, Ignored, Char('x')}},
        {"X10 far right on a wide terminal", "\033[M \xC8\x80x", {Ignored, Char('x')}},
        {"X10 release after a press", "\033[M !!\033[M#!!P", {Ignored, Ignored, Char('P')}},
        {"SGR press and release", "\033[<0;10;5M\033[<0;10;5mx", {Ignored, Ignored, Char('x')}},
        {"SGR wheel", "\033[<64;80;25Mx", {Ignored, Char('x')}},
        {"urxvt press", "\033[32;10;5Mx", {Ignored, Char('x')}},
        {"urxvt release far out", "\033[35;200;60Mx", {Ignored, Char('x')}},
        {"focus in and out", "\033[I\033[Ox", {Ignored, Ignored, Char('x')}},
        {"X10 report cut short by the delay", "\033[M ", {Ignored}},
    });
    for (const char* Bytes : {"\033[M", "\033[M ", "\033[M !", "\033[<0;1", "\033[32;1"})
        EXPECT_EQ(ReadInputKey(Bytes, true, true).Length, 0u) << Hex(Bytes);
}

const PcKey PasteStarts = {KeyAction::PasteStart, 0};
const PcKey PasteEnds = {KeyAction::PasteEnd, 0};

// Between the paste marks every byte is text: Esc, line ends and Ctrl-\ are
// characters for the field to drop, never keys or Break.
TEST_F(KeySequences, PastedText) {
    ExpectStreams({
        {"plain paste", "\033[200~Ann\033[201~x", {PasteStarts, Char('A'), Char('n'), Char('n'), PasteEnds, Char('x')}},
        {"empty paste", "\033[200~\033[201~", {PasteStarts, PasteEnds}},
        {"line ends and controls stay text", "\033[200~a\r\n\t\x1c\x7f\033[201~",
         {PasteStarts, Char('a'), Char(13), Char(10), Char(9), Char(28), Char(127), PasteEnds}},
        {"an arrow key's bytes are text", "\033[200~\033[A\033[201~",
         {PasteStarts, Char(27), Char('['), Char('A'), PasteEnds}},
        {"a second start mark is text", "\033[200~\033[200~\033[201~",
         {PasteStarts, Char(27), Char('['), Char('2'), Char('0'), Char('0'), Char('~'), PasteEnds}},
        {"UTF-8 characters", "\033[200~\xC3\xA9\xE2\x82\xAC\xC4" "b\033[201~",
         {PasteStarts, Char(130), Refused, Refused, Char('b'), PasteEnds}},
        {"NUL is refused", std::string("\033[200~\0\033[201~", 13), {PasteStarts, Refused, PasteEnds}},
        {"a lone end mark", "\033[201~x", {PasteEnds, Char('x')}},
    });
    // The end mark split between reads waits for its rest; once nothing more
    // can come, its Esc is text.
    for (const char* Bytes : {"\033", "\033[", "\033[20", "\033[201"})
        EXPECT_EQ(ReadInputKey(Bytes, true, true, true).Length, 0u) << Hex(Bytes);
    EXPECT_EQ(Describe({ReadInputKey("\033[20", false, true, true).Key}), Describe({Char(27)}));
    EXPECT_EQ(ReadInputKey("\033[202~", true, true, true).Length, 1u);
    EXPECT_EQ(ReadInputKey("\033[200", true, true).Length, 0u);  // the start mark waits too
}

TEST_F(KeySequences, UnfinishedSequenceWaits) {
    for (const char* Bytes : {"\033", "\033[", "\033O", "\033[1;5", "\033[2", "\033[["})
        EXPECT_EQ(ReadInputKey(Bytes, true, true).Length, 0u) << Hex(Bytes);
    EXPECT_EQ(ReadInputKey("\033x", true, true).Length, 1u);  // no sequence starts so
}

TEST_F(KeySequences, FirstLearnedWins) {
    LearnKeySequence("\033[A", Extended(ScanDown));
    LearnKeySequence("x", Extended(ScanDown));  // single bytes stay characters
    ExpectStreams({{"learned twice", "\033[A", {Extended(ScanUp)}}, {"single byte", "x", {Char('x')}}});
    ForgetLearnedKeySequences();
    ExpectStreams({{"forgotten: unknown, ignored", "\033[A", {Ignored}}, {"forgotten keypad", "\033OM", {Ignored}}});
}

TEST(KeyTranslationTest, EscapeDelaySetting) {
    struct Case {
        const char* Value;
        int Milliseconds;
    };
    const Case Cases[] = {{nullptr, DefaultEscapeDelayMilliseconds}, {"", DefaultEscapeDelayMilliseconds},
                          {"0", 0},                                 {"25", 25},
                          {"1000", 1000},                           {"10000", 10000},
                          {"10001", DefaultEscapeDelayMilliseconds}, {"-5", DefaultEscapeDelayMilliseconds},
                          {"25ms", DefaultEscapeDelayMilliseconds},  {"fast", DefaultEscapeDelayMilliseconds}};
    for (const Case& C : Cases) EXPECT_EQ(EscapeDelayFrom(C.Value), C.Milliseconds) << (C.Value ? C.Value : "unset");
    EXPECT_GT(DefaultEscapeDelayMilliseconds, 60);   // a sequence split by 60 ms stays one key
    EXPECT_LE(DefaultEscapeDelayMilliseconds, 200);  // Esc alone still answers at once
}

TEST(KeyTranslationTest, TablesHoldDistinctEscapeSequences) {
    std::set<std::string> Seen;
    auto Check = [&Seen](const char* Bytes, PcKey Key) {
        std::string Sequence = Bytes;
        EXPECT_GE(Sequence.size(), 3u) << Hex(Sequence);
        EXPECT_EQ(Sequence[0], '\033');
        EXPECT_TRUE(Seen.insert(Sequence).second) << "repeated " << Sequence.substr(1);
        EXPECT_NE(Key.Action, KeyAction::Ignore) << Sequence.substr(1);
    };
    for (const KeySequence& Key : KeypadSequences) Check(Key.Sequence, Key.Key);
    for (const KeySequence& Key : TerminalKeySequences) Check(Key.Sequence, Key.Key);
    std::set<std::string> Capabilities;
    for (const KeyCapability& Key : KeypadCapabilities)
        EXPECT_TRUE(Capabilities.insert(Key.Capability).second) << Key.Capability;
    for (const KeyCapability& Key : KeyCapabilities)
        EXPECT_TRUE(Capabilities.insert(Key.Capability).second) << Key.Capability;
}

// Whatever arrives, each read takes at least one byte once nothing more is
// awaited (the back end would otherwise wait for ever), and never more than there is.
TEST_F(KeySequences, AnyBytesAreTakenToTheEnd) {
    std::mt19937 Random(19910304u);
    const std::string Alphabet = "\033[O;1~AMpx\xC3\xA9\xE2\x82\xAC\x80\xFF\xF0\r<2010";
    for (int Round = 0; Round < 5000; ++Round) {
        std::string Bytes;
        for (int Length = 1 + static_cast<int>(Random() % 12); Length > 0; --Length)
            Bytes += Random() % 4 == 0 ? static_cast<char>(Random() % 256) : Alphabet[Random() % Alphabet.size()];
        for (bool Utf8 : {true, false}) {
            for (bool Pasting : {false, true}) {
                EXPECT_LE(ReadInputKey(Bytes, true, Utf8, Pasting).Length, Bytes.size()) << Hex(Bytes);
                InputKey Last = ReadInputKey(Bytes, false, Utf8, Pasting);
                EXPECT_GE(Last.Length, 1u) << Hex(Bytes);
                EXPECT_LE(Last.Length, Bytes.size()) << Hex(Bytes);
            }
            KeysOf(Bytes, Utf8);  // fails on a read that takes nothing
            KeysOf("\033[200~" + Bytes, Utf8);
        }
        if (HasFailure()) break;
    }
}
