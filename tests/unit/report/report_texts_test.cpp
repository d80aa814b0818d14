// Shape of the fixed report texts: line widths and characters, the paragraph
// breaks that drive the screen paging, the opening words of each month and the
// asterisk frame of the notice box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "report/report_texts.h"

namespace {

struct MonthShape {
    const char* Key;
    std::set<int> EmptyLines;
};

std::set<int> LinesFrom(int First, int Last) {
    std::set<int> Lines;
    for (int Line = First; Line <= Last; ++Line) Lines.insert(Line);
    return Lines;
}

const MonthShape MonthShapes[MonthTextMonths] = {
    {"Fertilization occurs when", [] { auto S = LinesFrom(19, 29); S.insert({5, 10, 14}); return S; }()},
    {"The embryonic period begins", {6, 13, 19, 22, 24}},
    {"During the third month,", {4, 10, 15, 20, 26}},
    {"In the fourth month,", {5, 10, 15, 22, 26}},
    {"During the fifth month,", {5, 10, 19, 23, 28}},
    {"Most growth slows down", {8, 11, 20, 25}},
    {"During month seven,", {5, 12, 17, 22}},
    {"In month eight babies gain", {5, 9, 11, 16, 24}},
    {"In the ninth month", {6, 11, 14, 19, 25}},
    {"During these final weeks", {5, 9, 13, 18, 22, 27}},
};

// Printable ASCII only, and the grave accent in place of the apostrophe.
bool IsReportText(const std::string& Text) {
    for (char C : Text)
        if (C < 32 || C > 126 || C == '\'') return false;
    return true;
}

// A whole number, a decimal or a fraction, as the texts write amounts
// ("7", "100.4", "1,000", "1/2"), with any bracket before it. One that closes
// its sentence or clause ("week 12.") carries nothing over to the next line.
bool IsOpenAmount(std::string Word) {
    while (!Word.empty() && Word.front() == '(') Word.erase(Word.begin());
    if (!Word.empty() && Word.back() == ',') Word.pop_back();
    return !Word.empty() && std::isdigit(static_cast<unsigned char>(Word.front())) &&
           std::isdigit(static_cast<unsigned char>(Word.back())) &&
           Word.find_first_not_of("0123456789.,/") == std::string::npos;
}

// Units that the texts write before their number ("week 36").
bool IsUnitBeforeNumber(const std::string& Word) { return Word == "week" || Word == "weeks" || Word == "day"; }

std::string FirstWord(const std::string& Line) { return Line.substr(0, Line.find(' ')); }
std::string LastWord(const std::string& Line) { return Line.substr(Line.rfind(' ') + 1); }


}  // namespace

TEST(MonthTextTable, EveryLineIsPrintableAsciiOfAtMost78Characters) {
    for (int Month = 0; Month < MonthTextMonths; ++Month)
        for (int Line = 0; Line < MonthTextLines; ++Line) {
            SCOPED_TRACE("month " + std::to_string(Month + 1) + " line " + std::to_string(Line + 1));
            ASSERT_NE(MonthTexts[Month][Line], nullptr);
            const std::string Text = MonthTexts[Month][Line];
            EXPECT_LE(Text.size(), 78u);
            EXPECT_TRUE(IsReportText(Text)) << Text;
            if (!Text.empty()) {
                EXPECT_NE(Text.back(), ' ') << Text;
            }
        }
}

TEST(MonthTextTable, EmptyLinesStandExactlyAtTheParagraphBreaks) {
    for (int Month = 0; Month < MonthTextMonths; ++Month)
        for (int Line = 1; Line <= MonthTextLines; ++Line) {
            const bool Empty = MonthTexts[Month][Line - 1][0] == '\0';
            EXPECT_EQ(Empty, MonthShapes[Month].EmptyLines.count(Line) == 1)
                << "month " << Month + 1 << " line " << Line;
        }
}

TEST(MonthTextTable, EachMonthOpensWithItsKey) {
    for (int Month = 0; Month < MonthTextMonths; ++Month)
        EXPECT_TRUE(std::string(MonthTexts[Month][0]).starts_with(MonthShapes[Month].Key))
            << "month " << Month + 1 << ": " << MonthTexts[Month][0];
}

TEST(MonthTextTable, SecondMonthNumbersNineWarningSigns) {
    std::string List;
    for (int Line = 22; Line < MonthTextLines; ++Line) List += std::string(MonthTexts[1][Line]) + "\n";
    for (int Sign = 1; Sign <= 9; ++Sign) {
        const std::string Number = std::to_string(Sign) + ". ";
        const auto At = List.find(Number);
        ASSERT_NE(At, std::string::npos) << "sign " << Sign;
        EXPECT_EQ(List.find(Number, At + 1), std::string::npos) << "sign " << Sign << " twice";
    }
    EXPECT_EQ(List.find("10. "), std::string::npos);
}

// An amount and its unit stay on one line ("7 1/2 pounds", "week 36"): no
// line ends with an amount that its sentence goes on from, and no line begins
// with the number of a week that the line before named.
TEST(MonthTextTable, NoAmountIsSplitFromItsUnitAcrossLines) {
    for (int Month = 0; Month < MonthTextMonths; ++Month)
        for (int Line = 0; Line < MonthTextLines; ++Line) {
            const std::string Text = MonthTexts[Month][Line];
            if (Text.empty()) continue;
            SCOPED_TRACE("month " + std::to_string(Month + 1) + " line " + std::to_string(Line + 1) + ": " + Text);
            EXPECT_FALSE(IsOpenAmount(LastWord(Text)));
            if (Line > 0 && MonthTexts[Month][Line - 1][0] != '\0') {
                EXPECT_FALSE(IsUnitBeforeNumber(LastWord(MonthTexts[Month][Line - 1])) && IsOpenAmount(FirstWord(Text)));
            }
        }
}

namespace {

// The opening of every month's "when to get help" block, word for word: the
// emergency numbers with where each applies and what they are for, then the
// maternity unit or midwife, day or night, and the emergency number again if
// they can't be reached.
const std::string HelpCore =
    "Call 911 in the US, 999 in the UK or 112 in the EU for chest pain, sudden or severe breathlessness, "
    "fainting, a seizure or heavy bleeding. Call it too for sudden severe belly pain or thoughts of harming "
    "yourself or your baby. Otherwise call your maternity unit, hospital or midwife, day or night, or the "
    "emergency number if you can`t reach them.";

// The last line of the first screen page of each month, as the paging rule
// gives it for the empty lines above.
const int FirstPageEnds[MonthTextMonths] = {19, 19, 20, 22, 19, 20, 22, 23, 19, 18};

// A sign or a piece of advice as a reader would look for it in a month's text.
// All Keys (each one of the alternatives it lists, split by '|') and all
// Urgency words must stand in one sentence; matching ignores case. The
// urgency words pin how soon to call, so that weakening one ("at once" to
// "soon") is caught. A warning sign belongs in the help block only; advice may
// stand anywhere.
struct SignRow {
    int First, Last;
    const char* Name;
    std::vector<std::string> Keys;
    std::vector<std::string> Urgency;
    bool Warning;
};

const SignRow SignRows[] = {
    {1, 10, "chest pain: emergency", {"chest pain"}, {"911 in the us", "999 in the uk", "112 in the eu"}, true},
    {1, 10, "sudden or severe breathlessness: emergency", {"sudden or severe breathlessness"}, {"911"}, true},
    {1, 10, "fainting: emergency", {"fainting"}, {"911"}, true},
    {1, 10, "seizure: emergency", {"seizure"}, {"911"}, true},
    {1, 10, "heavy bleeding: emergency", {"heavy bleeding"}, {"911"}, true},
    {1, 10, "sudden severe belly pain: emergency", {"sudden severe belly pain"}, {"call it too"}, true},
    {1, 10, "thoughts of harm: emergency", {"thoughts of harming yourself or your baby"}, {"call it too"}, true},
    {1, 10, "other bleeding", {"other bleeding|bright red bleeding"}, {"at once"}, true},
    {1, 9, "lasting belly pain", {"lasting belly pain"}, {"at once"}, true},
    {1, 10, "fever", {"fever", "38 c", "100.4 f"}, {"at once"}, true},
    {1, 10, "burning on passing urine", {"burning", "pee"}, {"at once"}, true},
    {1, 10, "clot in one leg", {"one leg", "swollen", "red", "painful"}, {"at once"}, true},
    {2, 6, "vomiting, water not kept down", {"vomiting", "water down"}, {"at once"}, true},
    {2, 10, "low mood", {"feel low"}, {"tell"}, true},
    {2, 4, "pain on one side or at a shoulder tip", {"one side", "shoulder"}, {"at once"}, true},
    {5, 9, "leaking fluid", {"leak", "fluid"}, {"at once"}, true},
    {5, 6, "no movements by 24 weeks", {"no movements by 24 weeks"}, {"call your midwife"}, true},
    {5, 9, "early labor", {"regular tightenings", "more than four an hour", "backache", "pelvi"}, {"at once"}, true},
    {6, 10, "preeclampsia explained", {"preeclampsia", "blood pressure"}, {}, true},
    {6, 10, "preeclampsia signs",
     {"severe headache", "blurred vision", "sudden swelling", "face", "hands", "feet", "severe pain", "below the ribs"},
     {"at once"}, true},
    {7, 9, "vomiting late in pregnancy", {"vomiting", "preeclampsia"}, {"at once"}, true},
    {7, 10, "fewer or changed movements", {"moves less or differently"},
     {"straight away", "day or night", "don`t wait", "home heartbeat monitor"}, true},
    {8, 10, "itching", {"itchy palms and soles"}, {"same day"}, true},
    {10, 10, "labor", {"contractions come regularly", "waters break"}, {"call"}, true},
    {10, 10, "green, brown or smelly waters", {"waters are green or brown", "smell"}, {"at once"}, true},
    {10, 10, "bright red bleeding", {"bright red bleeding"}, {"at once"}, true},
    {10, 10, "a show is normal", {"(a show)", "normal"}, {}, false},
    {10, 10, "signs after the birth", {"signs", "after the birth"}, {}, true},
    {10, 10, "week 41 and week 42", {"week 41", "induction", "week 42"}, {}, false},
    {1, 3, "no alcohol", {"no alcohol"}, {}, false},
    {1, 3, "no smoking", {"stop smoking|or smoking"}, {}, false},
    {1, 3, "check medicines", {"check", "medicine"}, {}, false},
    {1, 3, "folic acid until 12 weeks", {"folic acid", "until 12 weeks"}, {}, false},
    {8, 10, "sleep on your side", {"sleep on your side"}, {}, false},
};

std::string Lowered(std::string Text) {
    for (char& C : Text) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Text;
}

// Runs of blanks and line ends as one blank, so that a phrase wrapped over
// lines or paragraphs is found.
std::string Squeezed(const std::string& Text) {
    std::string Out;
    for (char C : Text) {
        const bool Blank = C == ' ' || C == '\n';
        if (Blank && (Out.empty() || Out.back() == ' ')) continue;
        Out += Blank ? ' ' : C;
    }
    if (!Out.empty() && Out.back() == ' ') Out.pop_back();
    return Out;
}

// The line (1-based) where a month's help block begins: the line that opens
// with the first words of the core.
int BlockStart(int Month) {
    for (int Line = 1; Line <= MonthTextLines; ++Line)
        if (std::string(MonthTexts[Month - 1][Line - 1]).starts_with("Call 911 in the US,")) return Line;
    return 0;
}

// True at a full stop, question or exclamation mark that ends a sentence: a
// blank or a line end follows, and it is not the number of a list item ("1."
// at the start of a line or of a column).
bool EndsSentence(const std::string& Prose, std::size_t At) {
    if ((Prose[At] != '.' && Prose[At] != '!' && Prose[At] != '?') || At + 1 >= Prose.size() ||
        (Prose[At + 1] != ' ' && Prose[At + 1] != '\n'))
        return false;
    const std::size_t Word = Prose.find_last_of(" \n", At) + 1;
    const bool ListNumber = Prose[At] == '.' && Word < At && Prose.find_first_not_of("0123456789", Word) == At &&
                            (Word == 0 || Prose[Word - 1] == '\n' || (Word >= 2 && Prose.compare(Word - 2, 2, "  ") == 0));
    return !ListNumber;
}

// The sentences of lines First to Last of a month, each on one line. A
// numbered list stays in the sentence that introduces it.
std::vector<std::string> Sentences(int Month, int First, int Last) {
    std::string Prose;
    for (int Line = First; Line <= Last; ++Line) Prose += std::string(MonthTexts[Month - 1][Line - 1]) + "\n";
    std::vector<std::string> Found;
    std::size_t Begin = 0;
    for (std::size_t At = 0; At < Prose.size(); ++At)
        if (EndsSentence(Prose, At)) {
            Found.push_back(Squeezed(Prose.substr(Begin, At + 1 - Begin)));
            Begin = At + 1;
        }
    if (!Squeezed(Prose.substr(Begin)).empty()) Found.push_back(Squeezed(Prose.substr(Begin)));
    return Found;
}

bool HasKey(const std::string& Text, const std::string& Key) {
    std::size_t Begin = 0;
    while (true) {
        const std::size_t End = Key.find('|', Begin);
        if (Text.find(Lowered(Key.substr(Begin, End - Begin))) != std::string::npos) return true;
        if (End == std::string::npos) return false;
        Begin = End + 1;
    }
}

bool HasAllKeys(const std::string& Text, const std::vector<std::string>& Keys) {
    for (const std::string& Key : Keys)
        if (!HasKey(Text, Key)) return false;
    return true;
}

bool CarriesSign(const std::vector<std::string>& Found, const SignRow& Row, bool WithUrgency) {
    for (const std::string& Sentence : Found) {
        const std::string Text = Lowered(Sentence);
        if (HasAllKeys(Text, Row.Keys) && (!WithUrgency || HasAllKeys(Text, Row.Urgency))) return true;
    }
    return false;
}

std::size_t WordCount(const std::string& Text) {
    std::size_t Count = 0;
    bool InWord = false;
    for (char C : Text) {
        const bool Blank = C == ' ';
        if (!Blank && !InWord) ++Count;
        InWord = !Blank;
    }
    return Count;
}

}  // namespace

// Every month ends with its help block: from the paragraph that opens with
// the core, word for word, to the last line.
TEST(MonthTextTable, EachMonthEndsWithAHelpBlockOpeningWithTheSameCore) {
    for (int Month = 1; Month <= MonthTextMonths; ++Month) {
        SCOPED_TRACE("month " + std::to_string(Month));
        const int Start = BlockStart(Month);
        ASSERT_GT(Start, 1);
        EXPECT_STREQ(MonthTexts[Month - 1][Start - 2], "") << "the block opens a paragraph";
        std::string Block;
        for (int Line = Start; Line <= MonthTextLines; ++Line) Block += std::string(MonthTexts[Month - 1][Line - 1]) + "\n";
        EXPECT_TRUE(Squeezed(Block).starts_with(HelpCore)) << Squeezed(Block);
    }
}

// The block begins on the first screen page and its whole core stands there,
// so that the emergency numbers and the call to the maternity unit, day or
// night, are seen without a key press.
TEST(MonthTextTable, HelpCoreStandsWhollyOnTheFirstScreenPage) {
    for (int Month = 1; Month <= MonthTextMonths; ++Month) {
        EXPECT_LE(BlockStart(Month), FirstPageEnds[Month - 1]) << "month " << Month;
        std::string Page;
        for (int Line = 1; Line <= FirstPageEnds[Month - 1]; ++Line)
            Page += std::string(MonthTexts[Month - 1][Line - 1]) + "\n";
        EXPECT_NE(Squeezed(Page).find(HelpCore), std::string::npos) << "month " << Month;
    }
}

// Only the current month is shown, so each month's block carries the signs
// that matter in its own weeks, with how soon to call; the advice of its weeks
// stands somewhere in the month.
TEST(MonthTextTable, EachMonthCarriesTheWarningSignsOfItsWeeks) {
    for (int Month = 1; Month <= MonthTextMonths; ++Month) {
        const std::vector<std::string> Block = Sentences(Month, BlockStart(Month), MonthTextLines);
        const std::vector<std::string> Whole = Sentences(Month, 1, MonthTextLines);
        for (const SignRow& Row : SignRows)
            if (Month >= Row.First && Month <= Row.Last) {
                EXPECT_TRUE(CarriesSign(Row.Warning ? Block : Whole, Row, true))
                    << "month " << Month << " lacks: " << Row.Name;
            }
    }
}

// The baby's story before the block is free of warning signs, in every month.
TEST(MonthTextTable, NoWarningSignStandsBeforeTheHelpBlock) {
    for (int Month = 1; Month <= MonthTextMonths; ++Month) {
        const std::vector<std::string> Story = Sentences(Month, 1, BlockStart(Month) - 1);
        for (const SignRow& Row : SignRows)
            if (Row.Warning) {
                EXPECT_FALSE(CarriesSign(Story, Row, false)) << "month " << Month << " tells of " << Row.Name;
            }
    }
}

// Plain words: no sentence, and no item of a numbered list, runs over 30 words.
TEST(MonthTextTable, NoSentenceIsLongerThanThirtyWords) {
    for (int Month = 1; Month <= MonthTextMonths; ++Month)
        for (const std::string& Sentence : Sentences(Month, 1, MonthTextLines)) {
            std::size_t Words = WordCount(Sentence);
            // A sentence that introduces a numbered list is counted up to the list.
            const std::size_t List = Sentence.find(" 1. ");
            if (List != std::string::npos) Words = WordCount(Sentence.substr(0, List));
            EXPECT_LE(Words, 30u) << "month " << Month << ": " << Sentence;
        }
}

// Chest pain and sudden breathlessness go to the emergency number first: every
// sentence that names them names 911 before any doctor or midwife.
TEST(MonthTextTable, ChestPainAndBreathingGoToTheEmergencyNumberFirst) {
    for (int Month = 1; Month <= MonthTextMonths; ++Month)
        for (const std::string& Sentence : Sentences(Month, 1, MonthTextLines)) {
            const std::string Text = Lowered(Sentence);
            if (!HasKey(Text, "chest pain|sudden or severe breathlessness|trouble breathing")) continue;
            SCOPED_TRACE("month " + std::to_string(Month) + ": " + Sentence);
            const std::size_t Emergency = Text.find("911 in the us");
            ASSERT_NE(Emergency, std::string::npos);
            EXPECT_LT(Emergency, Text.find("doctor"));
            EXPECT_LT(Emergency, Text.find("midwife"));
        }
}

TEST(NoticeBoxTable, IsAFrameOfAsterisks78CharactersWide) {
    for (int Line = 0; Line < NoticeBoxLines; ++Line) {
        SCOPED_TRACE("line " + std::to_string(Line + 1));
        ASSERT_NE(NoticeBox[Line], nullptr);
        const std::string Text = NoticeBox[Line];
        ASSERT_EQ(Text.size(), 78u) << Text;
        EXPECT_TRUE(IsReportText(Text)) << Text;
        EXPECT_EQ(Text.front(), '*');
        EXPECT_EQ(Text.back(), '*');
        if (Line == 0 || Line == NoticeBoxLines - 1) {
            // A row of asterisks with a caption set into its middle, one blank
            // on either side of it.
            const auto First = Text.find_first_not_of('*');
            const auto Last = Text.find_last_not_of('*');
            ASSERT_NE(First, std::string::npos);
            ASSERT_LT(First + 2, Last);
            EXPECT_EQ(Text[First], ' ');
            EXPECT_EQ(Text[Last], ' ');
            const std::string Caption = Text.substr(First + 1, Last - First - 1);
            EXPECT_NE(Caption.front(), ' ');
            EXPECT_NE(Caption.back(), ' ');
            EXPECT_EQ(Caption.find('*'), std::string::npos);
            const int Left = static_cast<int>(First), Right = static_cast<int>(77 - Last);
            EXPECT_LE(std::abs(Left - Right), 1) << Text;
        } else if (Line == 1 || Line == NoticeBoxLines - 2) {
            EXPECT_EQ(Text, "*" + std::string(76, ' ') + "*");
        } else {
            EXPECT_TRUE(Text.starts_with("*  ")) << Text;
            EXPECT_NE(Text[3], ' ') << Text;
            EXPECT_EQ(Text.find('*', 1), 77u) << Text;
        }
    }
}
