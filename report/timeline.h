// The ten-line trimester timeline of a report: one column per week of
// gestational age, "You are here" over the current week, the trimester bars
// with the term and due labels, the dates under the bars and the captions.
#pragma once
#include <cstdint>

// Chart positions are weeks: position p is the column Margin + 1 + p. Weeks
// beyond this are drawn here (a report never shows more than week 47; the
// bound keeps a damaged figure from producing lines of thousands of columns).
inline constexpr int16_t LargestTimelineWeek = 71;

// The due week: 41 under the first-child rule (UseNaegele 0, FirstChild
// non-zero), 40 otherwise.
int TimelineLength(uint8_t UseNaegele, uint8_t FirstChild);
// The due-date rule as the due label names it, closing bracket included.
const char* DueRuleLabel(uint8_t UseNaegele);
// Writes the chart to the ReportDevice (short date style in force), reading
// the trimester starts and the due date from ReportFigures.
void DrawTimeline(int16_t Week, uint8_t UseNaegele, uint8_t FirstChild);
