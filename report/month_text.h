// The writers of the two fixed text blocks of a report: the development text
// of the current month (paged on the screen) and the notice box at the head of
// a printed report. The texts themselves are in report_texts.
#pragma once

// Writes the 29 lines of the month in ReportFigures (a month above 10 is
// capped to 10 and stored back). On the screen it pages with PausePage.
void WriteMonthText(bool ToScreen);
// Writes the 12 lines of the notice box.
void WriteNoticeBox();
