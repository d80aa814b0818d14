// Shape of the fixed report texts: line widths and characters, the paragraph
// breaks that drive the screen paging, the opening words of each month and the
// asterisk frame of the notice box.
#include <gtest/gtest.h>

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

// The signs that call for the doctor or midwife at once, in the months where a
// reader needs them.
TEST(MonthTextTable, SafetyMessagesStandInTheMonthsThatNeedThem) {
    const char* const PreEclampsiaSigns[] = {"severe headache", "vision changes such as flashing lights",
                                             "pain just below the ribs", "sudden swelling of the face, hands or feet"};
    struct Message {
        int Month;
        const char* Phrase;
    };
    std::vector<Message> Messages = {
        {1, "start now: 400 micrograms a day until week 12"},
        {2, "Keep taking folic acid"},
        {2, "Call emergency services"},
        {5, "From about week 25 a sudden loud noise"},
        {7, "at once if you have any bleeding, if fluid leaks or gushes from the vagina"},
        {7, "if the baby moves less,"},
        {9, "moves less than usual, or the pattern of its movements changes, call"},
        {9, "Sudden breathlessness or chest pain"},
        {10, "at once for bleeding, waters breaking or leaking, fewer movements or a change"},
        {10, "regular contractions"},
    };
    for (const char* Sign : PreEclampsiaSigns) {
        Messages.push_back({6, Sign});
        Messages.push_back({10, Sign});
    }
    for (const Message& M : Messages)
        EXPECT_NE(MonthProse(M.Month).find(M.Phrase), std::string::npos) << "month " << M.Month << ": " << M.Phrase;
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
