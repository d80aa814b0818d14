// The trimester timeline. Every line but the empty one starts with the margin;
// the checkpoints sit before the bar rows, the dates and the captions.
#include "report/timeline.h"

#include <algorithm>
#include <string>

#include "calendar/date_format.h"
#include "report/report_device.h"
#include "report/report_figures.h"

static constexpr int TermPosition = 38;
static const int BarPositions[] = {0, 14, 28};

static bool IsBar(int Position) {
    return std::find(std::begin(BarPositions), std::end(BarPositions), Position) != std::end(BarPositions);
}

const char* DueRuleLabel(uint8_t UseNaegele) { return UseNaegele != 0 ? "Naegele estimate)" : "Mittendorf estimate)"; }

int TimelineLength(uint8_t UseNaegele, uint8_t FirstChild) { return (UseNaegele == 0 && FirstChild != 0) ? 41 : 40; }

static std::string Blanks(int Count) { return std::string(static_cast<std::size_t>(std::max(Count, 0)), ' '); }

static void WriteChartLine(const std::string& Text) {
    WriteReportMargin();
    WriteReportLine(Text);
}

void DrawTimeline(int16_t Week, uint8_t UseNaegele, uint8_t FirstChild) {
    if (ReportMustStop()) return;
    const int L = TimelineLength(UseNaegele, FirstChild);
    const int Current = std::clamp<int>(Week, 0, LargestTimelineWeek);
    const int A = std::max(Current, L);

    // "You are here" ends at Current + 6, so the "r" of "are" stands over the week.
    WriteChartLine(Blanks(Current + 7 - 12) + "You are here");
    WriteChartLine(Blanks(Current) + "|");

    std::string Axis = " ";
    for (int P = 1; P <= A; ++P) Axis += P == Current ? 'X' : '_';
    WriteChartLine(Axis);

    // Row 1: "TERM" takes four columns, so the row runs three columns longer.
    if (CheckHaltPrinting()) return;
    std::string Row;
    for (int P = 0; P <= L; ++P) Row += P == TermPosition ? "TERM" : IsBar(P) ? "|" : " ";
    WriteChartLine(Row);

    if (CheckHaltPrinting()) return;
    Row.clear();
    for (int P = 0; P <= L; ++P) {
        if (IsBar(P))
            Row += '|';
        else if (P == L)
            Row += std::string("DUE (") + DueRuleLabel(UseNaegele);
        else
            Row += ' ';
    }
    WriteChartLine(Row);

    if (CheckHaltPrinting()) return;
    Row.clear();
    for (int P = 0; P <= L; ++P) Row += (IsBar(P) || P == L) ? '|' : ' ';
    WriteChartLine(Row);

    // Each date is 8 characters, so the four begin under their bars.
    if (CheckHaltPrinting()) return;
    WriteReportMargin();
    WriteToReport(SerialToDateText(ReportFigures.Trimesters[0].Start) + Blanks(6) +
                  SerialToDateText(ReportFigures.Trimesters[1].Start) + Blanks(6) +
                  SerialToDateText(ReportFigures.Trimesters[2].Start));
    if (CheckHaltPrinting()) return;
    WriteReportLine(Blanks(L - 36) + SerialToDateText(ReportFigures.DueDate));

    WriteReportLine();

    if (CheckHaltPrinting()) return;
    WriteChartLine("     First        Second         Third");
    if (CheckHaltPrinting()) return;
    WriteChartLine("   Trimester     Trimester     Trimester");
}
