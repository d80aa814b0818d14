// The iCalendar writer's text rules: escaping, folding at 75 octets without
// splitting a UTF-8 character, and the month's first sentence.
#include <gtest/gtest.h>

#include <string>

#include "report/report_calendar.h"
#include "tests/case_names.h"

namespace {

struct TextCase {
    const char* Name;
    std::string Input;
    std::string Expected;
};
// Test listings show the case's name.
static void PrintTo(const TextCase& Case, std::ostream* Out) { *Out << Case.Name; }

class CalendarEscape : public testing::TestWithParam<TextCase> {};

TEST_P(CalendarEscape, Escapes) { EXPECT_EQ(EscapeCalendarText(GetParam().Input), GetParam().Expected); }

INSTANTIATE_TEST_SUITE_P(Texts, CalendarEscape,
                         testing::Values(TextCase{"Plain", "Month 3 begins", "Month 3 begins"},
                                         TextCase{"CommaAndSemicolon", "a, b; c", "a\\, b\\; c"},
                                         TextCase{"Backslash", "a\\b", "a\\\\b"},
                                         TextCase{"LineEnd", "a\nb", "a\\nb"},
                                         TextCase{"Utf8Untouched", "Am\xC3\xA9lie", "Am\xC3\xA9lie"}),
                         NamedAfterCase());

const std::string E = "\xC3\xA9";  // é, two octets

class CalendarFold : public testing::TestWithParam<TextCase> {};

TEST_P(CalendarFold, Folds) { EXPECT_EQ(FoldCalendarLine(GetParam().Input), GetParam().Expected); }

INSTANTIATE_TEST_SUITE_P(
    Lines, CalendarFold,
    testing::Values(TextCase{"Short", "VERSION:2.0", "VERSION:2.0\r\n"},
                    TextCase{"Exactly75", std::string(75, 'a'), std::string(75, 'a') + "\r\n"},
                    TextCase{"Octet76Folds", std::string(76, 'a'), std::string(75, 'a') + "\r\n a\r\n"},
                    // Continuation lines hold a blank and 74 octets.
                    TextCase{"TwoFolds", std::string(75 + 74 + 1, 'a'),
                             std::string(75, 'a') + "\r\n " + std::string(74, 'a') + "\r\n a\r\n"},
                    // An é on octets 75 and 76 goes whole to the next line.
                    TextCase{"Utf8NotSplit", std::string(74, 'a') + E + "b",
                             std::string(74, 'a') + "\r\n " + E + "b\r\n"},
                    TextCase{"Utf8EndingAt75Stays", std::string(73, 'a') + E + "b",
                             std::string(73, 'a') + E + "\r\n b\r\n"}),
    NamedAfterCase());

TEST(CalendarMonthSentence, FirstSentenceWithTheApostrophe) {
    EXPECT_EQ(FirstSentenceOfMonth(3), "During the third month, at about 10 weeks, the embryo becomes a fetus.");
    EXPECT_EQ(FirstSentenceOfMonth(7), "During month seven, the baby's weight grows by more than half.");
    // A sentence running over two lines of the text is joined with a blank.
    EXPECT_EQ(FirstSentenceOfMonth(1),
              "Fertilization occurs when a sperm meets the egg in a fallopian tube, about two weeks after your "
              "last period began.");
}

}  // namespace
