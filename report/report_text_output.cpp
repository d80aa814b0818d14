// The text destination of the report channel and the driver that writes a
// report through it, with the printed report's body writers.
#include "report/report_text_output.h"

#include "console/code_page_437.h"
#include "report/report_body.h"
#include "report/report_device.h"
#include "report/report_figures.h"

static std::string TextOutput;
// The bytes of the line being written, still in code page 437.
static std::string PendingLine;

void WriteReportText(std::string_view Text) {
    if (Text != "\r\n") {
        PendingLine += Text;
        return;
    }
    // The form feed that ends a printed report stands on a line of its own;
    // text has no pages, so that line is left out.
    if (PendingLine != "\f") {
        TextOutput += CodePage437ToUtf8(PendingLine);
        TextOutput += '\n';
    }
    PendingLine.clear();
}

std::string TextReport(const PregnancyRecord& Record) {
    TextOutput.clear();
    PendingLine.clear();
    ComputeReportFigures(Record);
    OpenReportDevice(false);
    ReportDeviceIsText = true;
    // The paper layout with no margin: the left margin and the top margin
    // belong to a sheet of paper.
    Margin = 0;
    WriteReportBody(Record, false);
    CloseReportDevice();
    if (!PendingLine.empty()) WriteReportText("\r\n");
    return TextOutput;
}
