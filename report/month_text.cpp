// Writing the month text and the notice box to the ReportDevice, with a
// checkpoint before every line.
#include "report/month_text.h"

#include "console/cell_screen.h"
#include "report/report_device.h"
#include "report/report_figures.h"
#include "report/report_texts.h"
#include "ui/key_waits.h"

// A screen page ends after this many lines, or earlier at a paragraph break
// once more than ShortestScreenPage lines are shown.
static constexpr int FullScreenPage = 23;
static constexpr int ShortestScreenPage = 17;

void WriteMonthText(bool ToScreen) {
    if (ReportMustStop()) return;
    if (ToScreen) ClearWindow();
    int Shown = 0;
    // Week 40 on gives months 11 and 12; their text is that of month 10. A
    // month below 1 cannot come from a report's figures, but must not index
    // outside the table either.
    if (ReportFigures.Month > MonthTextMonths) ReportFigures.Month = MonthTextMonths;
    if (ReportFigures.Month < 1) ReportFigures.Month = 1;
    const char* const* Lines = MonthTexts[ReportFigures.Month - 1];
    for (int Line = 0; Line < MonthTextLines; ++Line) {
        if (CheckHaltPrinting()) return;
        WriteReportMargin();
        WriteReportLine(Lines[Line]);
        ++Shown;
        if (ToScreen && (Shown == FullScreenPage || (Shown > ShortestScreenPage && Lines[Line][0] == '\0'))) {
            PausePage();
            ClearWindow();
            Shown = 0;
        }
    }
    if (ToScreen) {
        PausePage();
        ClearWindow();
    }
}

void WriteNoticeBox() {
    if (ReportMustStop()) return;
    for (int Line = 0; Line < NoticeBoxLines; ++Line) {
        if (CheckHaltPrinting()) return;
        WriteReportMargin();
        WriteReportLine(NoticeBox[Line]);
    }
}
