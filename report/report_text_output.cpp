// The driver that writes a whole report through the report channel's text
// destination, for the command line.
#include "report/report_text_output.h"

#include "calendar/date_style.h"
#include "report/report_body.h"
#include "report/report_device.h"
#include "report/report_figures.h"
#include "report/report_text_sink.h"

std::string TextReport(const PregnancyRecord& Record) {
    ComputeReportFigures(Record);
    UseLongDateStyle();
    OpenReportDevice(ReportDestination::Text);
    // The paper layout with no margin: the left margin and the top margin
    // belong to a sheet of paper.
    Margin = 0;
    WriteReportBody(Record, false);
    CloseReportDevice();
    return FinishReportText();
}
