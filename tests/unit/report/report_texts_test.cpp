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

// A month's lines joined by blanks, so that a phrase wrapped over two lines is found.
std::string MonthProse(int Month) {
    std::string Prose;
    for (int Line = 0; Line < MonthTextLines; ++Line) Prose += std::string(MonthTexts[Month - 1][Line]) + " ";
    return Prose;
}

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

// A warning sign as a reader would look for it in a month's text: every key
// must be there (any one of the alternatives a key lists, split by '|'), all
// within one sentence when OneSentence is set. Matching ignores case.
struct Sign {
    const char* Name;
    std::vector<std::string> Keys;
    bool OneSentence;
};

// The signs each month must carry, for the months from First to Last.
struct SignRow {
    int First, Last;
    Sign Wanted;
};

const SignRow SignRows[] = {
    {1, 10, {"emergency number", {"emergency services (911, 999 or 112)"}, false}},
    {1, 10, {"heavy bleeding: emergency", {"emergency services", "heavy bleeding"}, true}},
    {1, 10, {"chest pain, breathing: emergency", {"emergency services", "chest pain", "trouble breathing"}, true}},
    {1, 10, {"fainting, collapse: emergency", {"emergency services", "faint", "collapse"}, true}},
    {1, 10, {"other bleeding: midwife", {"midwife", "other bleeding|any bleeding"}, true}},
    {1, 10, {"severe or lasting belly pain", {"midwife", "severe", "belly pain", "lasting|won`t go away"}, true}},
    {1, 10, {"fever", {"fever", "38 c", "100.4 f"}, true}},
    {1, 10, {"fit: emergency", {"emergency services", "a fit|seizure"}, true}},
    {1, 10, {"clot in one leg", {"one leg", "swollen|swelling", "red", "pain", "clot"}, true}},
    {1, 10, {"low mood, self-harm: midwife", {"midwife", "low|anxious", "harming yourself"}, true}},
    {1, 10, {"urine", {"midwife", "burning", "urine"}, true}},
    {1, 10, {"vomiting", {"midwife", "vomit", "water"}, true}},
    {1, 2, {"no alcohol at any time", {"alcohol", "no safe|at any time|at all"}, true}},
    {1, 2, {"stop smoking", {"stop smoking"}, false}},
    {1, 2, {"check medicines", {"medicine", "check|ask"}, true}},
    {1, 2, {"folic acid, both doses", {"folic acid", "400 micrograms", "5 mg"}, false}},
    {1, 4, {"ectopic: emergency", {"emergency", "one-sided", "shoulder", "faint"}, true}},
    {5, 9, {"leaking fluid", {"leak", "fluid"}, true}},
    {6, 10, {"pre-eclampsia explained", {"pre-eclampsia", "blood pressure"}, true}},
    {6, 10, {"severe headache", {"severe headache"}, false}},
    {6, 10, {"vision changes", {"vision"}, false}},
    {6, 10, {"sudden swelling", {"sudden swelling", "face", "hands", "feet"}, true}},
    {6, 10, {"pain below the ribs", {"severe pain just below the ribs"}, false}},
    {6, 9, {"regular tightenings", {"tightening|contraction", "more than four", "hour"}, true}},
    {6, 9, {"low backache", {"constant", "dull", "backache"}, true}},
    {6, 9, {"pelvic pressure", {"pressure", "pelvi"}, true}},
    {7, 10, {"fewer movements: same day", {"move", "fewer|less|change", "same day"}, true}},
    {8, 10, {"itching", {"itch", "palms", "soles"}, true}},
    {8, 10, {"sleep on your side", {"sleep", "on your side", "back"}, true}},
    {10, 10, {"waters breaking", {"waters"}, false}},
    {10, 10, {"regular contractions", {"regular contractions"}, false}},
    {10, 10, {"induction from 41 weeks", {"maternity team", "41 weeks", "induc"}, true}},
    {10, 10, {"42 weeks: same day", {"42 weeks", "same day"}, true}},
    {10, 10, {"term words", {"early term", "full term", "late term"}, true}},
};

std::string Lowered(std::string Text) {
    for (char& C : Text) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Text;
}

// The sentences of a month: a full stop, question or exclamation mark ends one
// where a blank or a line end follows, except after the number of a list item
// ("1." at the start of a line or of a column).
std::vector<std::string> MonthSentences(int Month) {
    std::string Prose;
    for (int Line = 0; Line < MonthTextLines; ++Line) Prose += std::string(MonthTexts[Month - 1][Line]) + "\n";
    std::vector<std::string> Sentences;
    std::size_t Begin = 0;
    for (std::size_t At = 0; At + 1 < Prose.size(); ++At) {
        if ((Prose[At] != '.' && Prose[At] != '!' && Prose[At] != '?') || (Prose[At + 1] != ' ' && Prose[At + 1] != '\n'))
            continue;
        const std::size_t Word = Prose.find_last_of(" \n", At) + 1;
        const bool ListNumber = Prose[At] == '.' && Word < At && Prose.find_first_not_of("0123456789", Word) == At &&
                                (Word == 0 || Prose[Word - 1] == '\n' || (Word >= 2 && Prose.compare(Word - 2, 2, "  ") == 0));
        if (ListNumber) continue;
        Sentences.push_back(Prose.substr(Begin, At + 1 - Begin));
        Begin = At + 2;
    }
    Sentences.push_back(Prose.substr(Begin));
    for (std::string& Sentence : Sentences) std::replace(Sentence.begin(), Sentence.end(), '\n', ' ');
    return Sentences;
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

bool CarriesSign(int Month, const Sign& Wanted) {
    if (!Wanted.OneSentence) return HasAllKeys(Lowered(MonthProse(Month)), Wanted.Keys);
    for (const std::string& Sentence : MonthSentences(Month))
        if (HasAllKeys(Lowered(Sentence), Wanted.Keys)) return true;
    return false;
}

}  // namespace

// Only the current month is shown, so each month carries the warning signs
// that matter in its own weeks, and says whom to call.
TEST(MonthTextTable, EachMonthCarriesTheWarningSignsOfItsWeeks) {
    for (int Month = 1; Month <= MonthTextMonths; ++Month)
        for (const SignRow& Row : SignRows)
            if (Month >= Row.First && Month <= Row.Last) {
                EXPECT_TRUE(CarriesSign(Month, Row.Wanted)) << "month " << Month << " lacks: " << Row.Wanted.Name;
            }
}

// Chest pain and trouble breathing go to emergency services first: every
// sentence that names them names emergency services before any doctor or
// midwife.
TEST(MonthTextTable, ChestPainAndBreathingGoToEmergencyServicesFirst) {
    for (int Month = 1; Month <= MonthTextMonths; ++Month)
        for (const std::string& Sentence : MonthSentences(Month)) {
            const std::string Text = Lowered(Sentence);
            if (!HasKey(Text, "chest pain|trouble breathing|sudden breathlessness")) continue;
            SCOPED_TRACE("month " + std::to_string(Month) + ": " + Sentence);
            const std::size_t Emergency = Text.find("emergency services");
            if (Emergency == std::string::npos) {
                ADD_FAILURE() << "no emergency services";
                continue;
            }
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
