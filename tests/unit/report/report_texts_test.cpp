// Shape of the fixed report texts: line widths and characters, the paragraph
// breaks that drive the screen paging, the opening words of each month and the
// asterisk frame of the notice box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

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
