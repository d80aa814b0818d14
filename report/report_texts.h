// The fixed texts of the pregnancy report: the development text of each month
// of pregnancy and the notice box printed at the head of a paper report.
// Every line is printable ASCII; the grave accent stands for the apostrophe.
#pragma once

inline constexpr int MonthTextMonths = 10, MonthTextLines = 29, NoticeBoxLines = 12;

// [month - 1][line - 1]: up to 78 characters a line; empty lines separate the
// paragraphs and tell the screen writer where a page may end.
extern const char* const MonthTexts[MonthTextMonths][MonthTextLines];
// A frame of asterisks, every line exactly 78 characters.
extern const char* const NoticeBox[NoticeBoxLines];
